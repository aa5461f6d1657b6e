/*
 * Checks that names differing only in case or outer blanks reach one entry, and that deleting an
 * entry leaves the other with its content.
 */
#include "documents/DocumentList.h"

#include <gtest/gtest.h>

TEST(DocumentListTest, NamesIgnoreCaseAndSurroundingBlanks) {
    DocumentList documents;
    DocEntry* first = documents.FindOrCreate(" report");
    DocEntry* second = documents.FindOrCreate("Report\t ");
    EXPECT_EQ(first, second);
    EXPECT_STREQ("REPORT", first->GetName());
    EXPECT_EQ(1, documents.Count());
    EXPECT_EQ(first, documents.Find("REPORT"));
    EXPECT_EQ(nullptr, documents.Find("other"));
}

TEST(DocumentListTest, DeleteRemovesOnlyThatDocument) {
    DocumentList documents;
    DocEntry* a = documents.FindOrCreate("a");
    documents.FindOrCreate("b")->Content().AddText("x");
    a->Content().AddText("y");
    documents.DeleteDocument(a);
    EXPECT_EQ(nullptr, documents.Find("a"));
    ASSERT_NE(nullptr, documents.Find("b"));
    // Content is held per document: the 1 is the x added to b, not the y added to a.
    EXPECT_EQ(1, documents.Find("b")->Content().ElementCount());
}
