#include "language/ProgramValueStack.h"

#include <gtest/gtest.h>

#include <memory>

#include "language/TestLanguage.h"

namespace {

// A pushed value reuses the storage of the one popped before it, but never a value that was
// handed out or one the stack does not own as a plain value.
TEST(ProgramValueStack, ReusesOnlyItsOwnPlainValues) {
    ProgramValueStack stack;
    ProgramValue& first = stack.PushPlain(ProgramValue::kText);
    first.OwnText() = "first";
    ProgramValue& second = stack.PushPlain(ProgramValue::kNumber);
    EXPECT_EQ(stack.Peek(1), &first);
    EXPECT_EQ(stack.PopInPlace(), &second);
    ProgramValue& again = stack.PushPlain(ProgramValue::kText);
    EXPECT_EQ(&again, &second) << "a popped value's storage is reused";
    EXPECT_EQ(again.GetType(), ProgramValue::kText);
    EXPECT_EQ(again.GetText().GetLength(), 0);

    const std::unique_ptr<ProgramValue> taken = stack.Pop();
    EXPECT_EQ(taken.get(), &second);
    ProgramValue& afterTaken = stack.PushPlain(ProgramValue::kText);
    EXPECT_NE(&afterTaken, &second);
    EXPECT_TRUE(afterTaken.IsPlainValue());

    stack.Clear();
    stack.Push(std::make_unique<TestVariable>("variable"));
    ProgramValue* variable = stack.PopInPlace();
    EXPECT_FALSE(variable->IsPlainValue());
    ProgramValue& plain = stack.PushPlain(ProgramValue::kText);
    EXPECT_NE(&plain, variable) << "a variable's slot takes a new plain value";
    EXPECT_TRUE(plain.IsPlainValue());
    ProgramValue& above = stack.PushPlain(ProgramValue::kText);
    EXPECT_NE(&above, &plain);
    EXPECT_EQ(stack.Peek(2), nullptr);

    stack.Clear();
    EXPECT_EQ(stack.PopInPlace(), nullptr);
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(&stack.PushPlain(ProgramValue::kText), &plain);
}

}  // namespace
