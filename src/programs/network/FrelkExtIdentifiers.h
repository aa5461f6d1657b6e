#pragma once

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Guid.h"

// The fixed identifiers of the control FrelkExt, shared by its registration, its object map,
// its type library and the containers that create it.
inline constexpr platform::Guid CLSID_FrelkExtCtl{
    0x5B0E3A41, 0x8C2D, 0x4F7E, {0xA1, 0x63, 0x2D, 0x94, 0x7B, 0x10, 0xC8, 0x3E}};
inline constexpr platform::Guid LIBID_FRELKEXTLib{
    0x9D47C1F2, 0x31B6, 0x4E0A, {0x8F, 0x25, 0x6A, 0xE3, 0x51, 0x0C, 0x97, 0xB4}};
inline constexpr platform::Guid IID_IFrelkExtCtl{
    0x2E8A64D5, 0x7F19, 0x4B3C, {0x96, 0x0D, 0xC4, 0x5B, 0x28, 0xE1, 0x7A, 0x6F}};
inline constexpr platform::Guid DIID__IFrelkExtCtlEvents{
    0xC3159B7E, 0x4A02, 0x46D8, {0xB7, 0x4E, 0x09, 0x8F, 0xD2, 0x63, 0x1C, 0x55}};

// The dispatch ids of IFrelkExtCtl and of its event interface _IFrelkExtCtlEvents.
struct FrelkExtDispatchIds {
    enum : platform::DispId {
        kConnect = 1,
        kDisconnect = 2,
        kIsConnected = 3,
        kFieldNames = 4,
        kField = 5,
        kLineCount = 6,
        kMoreLines = 7,
        kLine = 8,
        kPutField = 9,
        kSend = 10,
        kAppend = 11,
        kUpdatable = 12,
    };
    enum : platform::DispId {
        kFieldChangedEvent = 1,
        kDisconnectedEvent = 2,
        kReconnectedEvent = 3,
    };
};
