#pragma once

#include "documents/DocContent.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One named document of a program.
class DocEntry final : public ListItem {
public:
    // The name is stored trimmed of blanks and tabs and upper-cased.
    explicit DocEntry(const char* name);

    // Trimmed and upper-cased, the form in which entries keep their names.
    static TextString NameKey(const char* name);

    const char* GetName() const { return name_.GetText(); }
    DocContent& Content() { return content_; }
    const DocContent& Content() const { return content_; }

    void BuildContents(const char* label, bool all, bool every, bool top, bool sub, bool current);
    // Merges a normalised copy of the source document into this one; the source itself is only
    // normalised.
    void AppendDocument(DocEntry& source);

private:
    TextString name_;
    DocContent content_;
};
