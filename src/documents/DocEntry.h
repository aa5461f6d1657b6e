#pragma once

#include <cstdint>
#include <memory>

#include "documents/DocContent.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One named document of a program.
class DocFormat;
class ScriptVariable;

// The outcome of loading or saving a document.
struct DocTransfer {
    TextString status;
    int32_t lineCount = 0;
};

class DocEntry final : public ListItem {
public:
    // The name is stored trimmed of blanks and tabs and upper-cased.
    explicit DocEntry(const char* name);

    // Trimmed and upper-cased, the form in which entries keep their names.
    static TextString NameKey(const char* name);

    const char* GetName() const { return name.GetText(); }
    DocContent& Content() { return content; }
    const DocContent& Content() const { return content; }

    void BuildContents(const char* label, bool all, bool every, bool top, bool sub, bool current);
    // Merges a normalised copy of the source document into this one; the source itself is only
    // normalised.
    void AppendDocument(DocEntry& source);

    // Format codes of loading and saving.
    static constexpr int32_t kAscii = 0;
    static constexpr int32_t kHtml = 1;
    static constexpr int32_t kRtf = 2;
    static constexpr int32_t kInternal = 3;

    // The reader or writer of a format code; null for an unknown code.
    static std::unique_ptr<DocFormat> MakeFormat(int32_t code);
    // Reads the document from the file, or from the variable when one is given; with append
    // the loaded document is merged into this one.
    DocTransfer Load(int32_t code, const char* fileName, ScriptVariable* variable, bool free,
                     bool append);
    // Writes the document; a width of 1 or more replaces the default line width.
    DocTransfer Save(int32_t code, const char* fileName, ScriptVariable* variable, int32_t width,
                     bool help, const char* contentsTitle);

private:
    TextString name;
    DocContent content;
};
