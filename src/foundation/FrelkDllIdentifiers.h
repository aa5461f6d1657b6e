#pragma once

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Guid.h"

// The fixed identifiers of the engine module FrelkDll, shared by its registration, its
// object map, its type library and the hosts that create the engine by class.
inline constexpr platform::Guid CLSID_Frelk{
    0xDC96BD7F, 0x66CE, 0x4C6B, {0xB9, 0x9A, 0x50, 0x72, 0xC1, 0x24, 0x19, 0x96}};
inline constexpr platform::Guid LIBID_FRELKDLLLib{
    0xB28D0062, 0xE7E6, 0x4234, {0x9E, 0x0E, 0xD5, 0xD2, 0x7B, 0x9B, 0xB7, 0x5A}};
inline constexpr platform::Guid IID_IFrelk{
    0x634FC46F, 0x6C4B, 0x41CE, {0xB9, 0x3A, 0x1F, 0xF0, 0x7C, 0xC9, 0xDC, 0x15}};
inline constexpr platform::Guid DIID__IFrelkEvents{
    0xFCDC7825, 0xD1F8, 0x470A, {0x94, 0x21, 0x59, 0xCE, 0x0E, 0x76, 0xB2, 0x4F}};

// The dispatch ids of the members of IFrelk and of its event interface _IFrelkEvents, shared by
// the engine object and the hosts that call it.
struct FrelkDispatchIds {
    enum : platform::DispId {
        kExecute = 1,
        kFrelkVersion = 2,
        kFrelkCopyright = 3,
        kFrelkAuthor = 4,
        kFrelkEmail = 5,
        kFrelkCompiled = 6,
        kConsoleIoMode = 7,
        kWinHostStatus = 8,
        kWinHostResult = 9,
        kWinHostList = 10,
        kApplicationName = 11,
        kApplicationVersion = 12,
        kApplicationCopyright = 13,
        kApplicationAuthor = 14,
        kApplicationEmail = 15,
        kApplicationCompiled = 16,
        kCancelExecution = 21,
    };
    // The members of the event interface _IFrelkEvents.
    enum : platform::DispId { kLogMessageEvent = 1, kWinHostEvent = 2 };
};
