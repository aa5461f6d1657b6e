/*
 * Gives a document entry its normalised name key and forwards building and merging to its content.
 */
#include "documents/DocEntry.h"

DocEntry::DocEntry(const char* name) : name(NameKey(name)) {}

TextString DocEntry::NameKey(const char* name) {
    TextString key(name);
    key.Trim();
    key.MakeUpper();
    return key;
}

void DocEntry::BuildContents(const char* label, bool all, bool every, bool top, bool sub,
                             bool current) {
    DocContentsOptions options;
    options.all = all;
    options.every = every;
    options.top = top;
    options.sub = sub;
    options.current = current;
    content.BuildContents(label, options);
}

void DocEntry::AppendDocument(DocEntry& source) {
    // With the scratch copy in between, content is never appended to itself, even when source is
    // this very entry.
    DocContent scratch;
    scratch.Append(source.content);
    content.Append(scratch);
}
