/*
 * Checks that a node held in a list keeps its name and returns its text lines in the order they
 * were added.
 */
#include "foundation/XmlTreeNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/LinkedList.h"

namespace {

TEST(XmlTreeNodeTest, KeepsItsNameAndLinesInOrder) {
    LinkedList tree;
    // The list takes ownership, so the returned pointer is valid only while the tree holds the
    // node.
    XmlTreeNode* node = tree.AppendItem(std::make_unique<XmlTreeNode>("item"));
    EXPECT_EQ(node->GetFirstLine(), nullptr);
    node->AddTextLine("one");
    node->AddTextLine("two");
    EXPECT_STREQ(node->name.GetText(), "item");
    std::string lines;
    for (ListItem* line = node->GetFirstLine(); line != nullptr; line = line->GetNext()) {
        lines += static_cast<TextItem*>(line)->GetText();
        lines += ';';
    }
    EXPECT_EQ(lines, "one;two;");
}

}  // namespace
