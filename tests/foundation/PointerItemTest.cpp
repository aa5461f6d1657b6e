#include "foundation/PointerItem.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/LinkedList.h"

namespace {

TEST(PointerItemTest, ClearingAListOfReferencesLeavesTheTargetsAlone) {
    int target = 42;  // on the stack: deleting it would be reported by the sanitizer
    LinkedList references;
    references.AppendItem(std::make_unique<PointerItem<int>>(&target));
    references.AppendItem(std::make_unique<PointerItem<int>>(&target));
    EXPECT_EQ(*static_cast<PointerItem<int>*>(references.GetFirst())->pointer, 42);
    references.Clear();
    EXPECT_EQ(target, 42);
}

}  // namespace
