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
    void SetAlias(const char* alias) { this->alias.Assign(alias); }
    void SetTargetFile(const char* file) { targetFile.Assign(file); }
    void SetTargetAnchor(const char* anchor) { targetAnchor.Assign(anchor); }

    bool IsNamed() const { return name.IsNotEmpty(); }
    bool HasTargetFile() const { return targetFile.IsNotEmpty(); }
    bool HasTargetAnchor() const { return targetAnchor.IsNotEmpty(); }
    // The alias when set, else the name.
    const char* GetTopicName() const { return alias.IsNotEmpty() ? alias : name; }

    const char* GetName() const { return name.GetText(); }
    const char* GetAlias() const { return alias.GetText(); }
    const char* GetFirstName() const { return firstName.GetText(); }
    const char* GetTargetFile() const { return targetFile.GetText(); }
    const char* GetTargetAnchor() const { return targetAnchor.GetText(); }

    std::unique_ptr<DocElement> MakeEndMark() const override {
        return std::make_unique<DocAnchor>(DocRole::kEnd);
    }
    std::unique_ptr<DocElement> Clone() const override;

private:
    TextString name;
    TextString alias;
    TextString firstName;
    TextString targetFile;
    TextString targetAnchor;
};
