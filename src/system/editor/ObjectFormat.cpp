/*
 * Splits a display template once into literals and field references, then applies the parsed
 * elements to an object as often as needed. Apply joins them in template order, replacing a
 * field's first line where a mapping matches.
 */
#include "system/editor/ObjectFormat.h"

#include "datastores/objects/StoreObjectInterface.h"
#include "foundation/TextString.h"
#include "system/editor/FieldBinder.h"

ObjectFormat::ObjectFormat(const char* text) {
    const std::string format(text);
    size_t position = 0;
    while (position < format.size()) {
        const size_t open = format.find('[', position);
        // Text before the bracket becomes a literal. With no further bracket, open is npos and the
        // rest of the template is taken.
        if (open != position) {
            elements.push_back({false, format.substr(position, open - position), {}});
        }
        if (open == std::string::npos) {
            return;
        }
        const size_t close = format.find(']', open);
        // An unclosed bracket ends the parsing, and the text from it on is not shown.
        if (close == std::string::npos) {
            return;
        }
        AddField(format.substr(open + 1, close - open - 1));
        position = close + 1;
    }
}

// The first word names the field and the later ones are mappings: "a=Active" maps A to "Active",
// while a word without an equals sign maps to an empty text. Empty brackets add no element.
void ObjectFormat::AddField(std::string reference) {
    TextString rest(reference.c_str());
    TextString token;
    Element element{true, {}, {}};
    while (rest.TakeWord(token, true, nullptr) > 0 && token.IsNotEmpty()) {
        if (element.text.empty()) {
            element.text = token.GetText();
            continue;
        }
        const int equals = token.Find('=');
        TextString value(token);
        TextString replacement;
        if (equals >= 0) {
            token.GetMid(0, equals, value);
            token.GetFrom(equals + 1, replacement);
        }
        value.Trim();
        value.MakeUpper();
        element.mappings.push_back({value.GetText(), replacement.GetText()});
    }
    if (!element.text.empty()) {
        elements.push_back(std::move(element));
    }
}

void ObjectFormat::Apply(StoreObjectInterface* object, TextString& out) const {
    out.Clear();
    for (const Element& element : elements) {
        if (!element.isField) {
            out.Append(element.text.c_str());
            continue;
        }
        if (object == nullptr) {
            continue;
        }
        TextString line;
        FieldBinder::ReadFirstLine(*object, element.text.c_str(), true, line);
        // Only the copy is trimmed and upper-cased, so a value without a mapping is shown as
        // stored. The first matching mapping wins.
        TextString key(line);
        key.Trim();
        key.MakeUpper();
        for (const Mapping& mapping : element.mappings) {
            if (key == mapping.value.c_str()) {
                line = mapping.replacement.c_str();
                break;
            }
        }
        out.Append(line);
    }
}
