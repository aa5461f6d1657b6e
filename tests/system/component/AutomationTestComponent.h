#pragma once

#include "platform/dispatch/Guid.h"

// Identity of the automation test component libFrelkAutomationTest.so, which the COM statement
// tests drive. Its class Calculator has:
//   Text, Number, Flag, Ratio, Moment   properties of type text, I4, bool, R8 and date
//   PutType                             the type name of the value last written to a property
//   Item(index)                         an indexed text property; IndexType names the type of
//                                       the index it was last used with
//   Lookups                             how often a member number was looked up by name
//   Self                                the object itself
//   Add(a, b)                           a + b
//   TypeOf(value)                       the type name of the value ("I4", "BSTR", "BOOL", "R8",
//                                       "DATE", "DISPATCH", "ERROR", "EMPTY")
//   Increment(n)                        n + 1 into n; returns the type name n arrived with
//   Clone()                             a new object with the same Text
//   Absorb(object)                      appends the other object's Text to Text; returns it
//   MakeChild(child)                    a new object with the Text "child" into child
//   Fail()                              raises "Calculation failed"
namespace automation_test {

inline constexpr platform::Guid kCalculatorClassId{
    0x5E0B7C21, 0x94A3, 0x4C1E, {0xA6, 0x2D, 0x31, 0x7F, 0x08, 0xC4, 0x5B, 0x92}};
inline constexpr const char* kProgId = "FrelkAutomationTest.Calculator.1";
inline constexpr const char* kVersionIndependentProgId = "FrelkAutomationTest.Calculator";

}  // namespace automation_test
