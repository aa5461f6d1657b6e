#pragma once

#include "platform/dispatch/Guid.h"

// Identity and member numbers of the test component library libFrelkTestComponent.so.
namespace test_component {

inline constexpr platform::Guid kWidgetClassId{
    0x3B046DF0, 0x8B1F, 0x4EA1, {0x8C, 0xD4, 0x75, 0x04, 0xAA, 0x4C, 0xB1, 0x14}};
inline constexpr const char* kProgId = "FrelkTestComponent.Widget.1";
inline constexpr const char* kVersionIndependentProgId = "FrelkTestComponent.Widget";
inline constexpr const char* kLibraryName = "FrelkTestComponent";

// Members: Add(a, b) -> a + b; Text (get/put); Cell(row, column) (get/put, indexed);
// Fail() raises "Widget failure"; Notify(text) fires event 1 (text) to the sinks;
// Divide(dividend, divisor, remainder out) -> quotient.
enum MemberId : int32_t { kAdd = 1, kText = 2, kCell = 3, kFail = 4, kNotify = 5, kDivide = 6 };

inline constexpr int32_t kNotifiedEvent = 1;

}  // namespace test_component
