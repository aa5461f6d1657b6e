// Feeds arbitrary bytes, as lines, to the XML reader under settings taken from the first byte,
// then writes the tree read back as XML, so that the reader and the writer meet whatever a
// hostile file can hold.

#include <cstddef>
#include <cstdint>

#include "datastores/objects/ObjectStore.h"
#include "documents/xml/XmlAccess.h"
#include "language/ScriptVariable.h"

namespace {

class FuzzVariable final : public ScriptVariable {
public:
    FuzzVariable() : ScriptVariable(nullptr) {}
    void SetProfileSection(const TextString& /*section*/) override {}
};

// Two bits work in reverse: quotesRequired and trim are on when their bit is clear. Flags of 0
// thus turn on just those two, and 0x12 turns all seven settings off.
void Configure(XmlAccess& definition, uint8_t flags) {
    XmlReader::Settings& settings = definition.settings;
    settings.autoEnd = (flags & 0x01) != 0;
    settings.quotesRequired = (flags & 0x02) == 0;
    settings.strict = (flags & 0x04) != 0;
    settings.single = (flags & 0x08) != 0;
    settings.trim = (flags & 0x10) == 0;
    settings.split = (flags & 0x20) != 0;
    settings.simpleTags = (flags & 0x40) != 0;
    // The top bit adds a small HTML-like set of declarations and shorter comment marks; without it
    // the definition keeps the marks it was built with.
    if ((flags & 0x80) != 0) {
        settings.commentStart = "<!";
        settings.commentEnd = ">";
        definition.DeclareInline(TextString("A"));
        definition.DeclareEmpty(TextString("BR"), false, true);
        definition.DeclareContains(TextString("HTML"), TextString());
        definition.DeclareContains(TextString("BODY"), TextString("HTML"));
        definition.DeclareKeyword(TextString("BODY"), TextString("BGCOLOR"));
        definition.DeclareText(TextString("BODY"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first byte holds the flags, and size - 1 would wrap around for an empty input.
    if (size == 0) {
        return 0;
    }
    ObjectStore store;
    ObjectPool* pool = store.GetOrCreatePool("fuzz");
    XmlAccess definition(TextString("FUZZ"), store);
    Configure(definition, data[0]);
    FuzzVariable input;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    const std::size_t length = size - 1;
    std::size_t start = 0;
    // The loop runs one step past the last byte to add the final line, and the test for the end
    // comes first so that text[length] is not read. "a\nb" gives two lines, "a\n" gives "a" and an
    // empty line, and a lone flag byte gives one empty line.
    for (std::size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            TextString line;
            line.AssignBytes(text + start, static_cast<int>(i - start));
            input.AppendLine(line);
            start = i + 1;
        }
    }
    TextString status;
    definition.ReadXml(&input, *pool, "", nullptr, status);
    FuzzVariable output;
    // The result of the read is not looked at, so whatever a failed read left in the pool is
    // written as well.
    definition.WriteXml(&output, pool, "", nullptr, status);
    return 0;
}
