#pragma once

#include <memory>

#include "documents/DocRangeMark.h"
#include "foundation/TextString.h"

// An anchor (a start with a name is a jump target) or a hypertext link (a start with a target
// file or a target anchor). An empty target file means this document, an empty target anchor
// the top of the target. End marks carry empty texts.
class DocAnchor final : public DocRangeMark {
public:
    explicit DocAnchor(int role) : DocRangeMark(DocKind::kAnchor, role) {}

    // Also keeps the name as first name while that is still empty.
    void SetName(const char* name);
    void SetAlias(const char* alias) { alias_.Assign(alias); }
    void SetTargetFile(const char* file) { targetFile_.Assign(file); }
    void SetTargetAnchor(const char* anchor) { targetAnchor_.Assign(anchor); }

    bool IsNamed() const { return name_.IsNotEmpty(); }
    bool HasTargetFile() const { return targetFile_.IsNotEmpty(); }
    bool HasTargetAnchor() const { return targetAnchor_.IsNotEmpty(); }
    // The alias when set, else the name.
    const char* GetTopicName() const { return alias_.IsNotEmpty() ? alias_ : name_; }

    const char* GetName() const { return name_.GetText(); }
    const char* GetAlias() const { return alias_.GetText(); }
    const char* GetFirstName() const { return firstName_.GetText(); }
    const char* GetTargetFile() const { return targetFile_.GetText(); }
    const char* GetTargetAnchor() const { return targetAnchor_.GetText(); }

    std::unique_ptr<DocElement> MakeEndMark() const override {
        return std::make_unique<DocAnchor>(DocRole::kEnd);
    }
    std::unique_ptr<DocElement> Clone() const override;

private:
    TextString name_;
    TextString alias_;
    TextString firstName_;
    TextString targetFile_;
    TextString targetAnchor_;
};
