#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ListItem.h"

// The element kind numbers. Every reader and writer, and the internal tagged format, keys on
// them, so they never change.
namespace DocKind {
constexpr int32_t kText = 0;
constexpr int32_t kPreformatted = 1;
constexpr int32_t kBreak = 2;
constexpr int32_t kParagraph = 3;
constexpr int32_t kHeadline1 = 4;  // headline level n has kind n + 3
constexpr int32_t kHeadline9 = 12;
constexpr int32_t kLine = 13;
constexpr int32_t kBold = 14;
constexpr int32_t kItalic = 15;
constexpr int32_t kUnderline = 16;
constexpr int32_t kCode = 17;
constexpr int32_t kIndent = 18;
constexpr int32_t kFont = 19;
constexpr int32_t kOrderedList = 20;
constexpr int32_t kUnorderedList = 21;
constexpr int32_t kListItem = 22;
constexpr int32_t kAnchor = 23;
constexpr int32_t kFileMark = 24;
}  // namespace DocKind

// What an element is in the flat element list: structure is expressed by start and end marks
// around the elements they govern. Only kept in memory, so the values only need to differ.
namespace DocRole {
enum : int { kPlain, kStart, kEnd, kSingle };
}  // namespace DocRole

// Base of every document element: one entry of a document's ordered element list.
class DocElement : public ListItem {
public:
    explicit DocElement(int32_t kind) : kind(kind) {}
    ~DocElement() override;

    virtual const char* GetText() const { return ""; }
    int32_t GetKind() const { return kind; }
    virtual int GetMarkRole() const { return DocRole::kPlain; }
    // The paired mark of a start or end mark, valid after a check pass until the list changes.
    virtual DocElement* GetPartner() const { return nullptr; }
    virtual void SetPartner(DocElement*) {}
    // A new end mark of the same class and kind; null for elements that are not marks.
    virtual std::unique_ptr<DocElement> MakeEndMark() const { return nullptr; }
    // A copy of the element without partner.
    virtual std::unique_ptr<DocElement> Clone() const = 0;
    virtual bool IsHeadline() const { return false; }

    bool IsText() const { return kind == DocKind::kText; }
    bool IsStart() const { return GetMarkRole() == DocRole::kStart; }
    bool IsEnd() const { return GetMarkRole() == DocRole::kEnd; }
    bool IsStartOf(int32_t kind) const { return this->kind == kind && IsStart(); }
    bool IsEndOf(int32_t kind) const { return this->kind == kind && IsEnd(); }
    bool IsHeadlineStart() const { return IsHeadline() && IsStart(); }
    bool IsHeadlineEnd() const { return IsHeadline() && IsEnd(); }

    DocElement* Next() const { return static_cast<DocElement*>(GetNext()); }
    DocElement* Previous() const { return static_cast<DocElement*>(GetPrevious()); }

    // Where the element stands while the check pass untangles crossing ranges; set by that
    // pass and meaningless outside it.
    struct CheckPlace {
        int64_t textsBefore = 0;
        uint64_t range = 0;  // the last range it was found inside
    };
    CheckPlace& GetCheckPlace() { return checkPlace; }

private:
    int32_t kind;
    CheckPlace checkPlace;
};
