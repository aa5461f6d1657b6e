/*
 * Carries control values to and from the lines of an object's field. Setting a value only marks it
 * as changed; Store then selects the field, clears it and writes the new lines, so an untouched
 * control leaves its field alone. Without an object nothing is written.
 */
#include "system/editor/FieldBinder.h"

#include "datastores/objects/StoreObjectInterface.h"

void FieldBinder::StoreNow(const TextString& text) {
    if (object == nullptr) {
        return;
    }
    object->SelectField(field.c_str(), false);
    object->ClearField();
    object->AddLine(text);
}

void FieldBinder::StoreLines(const TextString& text) {
    if (object == nullptr) {
        return;
    }
    object->SelectField(field.c_str(), false);
    object->ClearField();
    const std::string_view all = text.GetView();
    size_t start = 0;
    // A break at the very end adds no empty line, but blank lines inside stay: "a\n\nb\n" gives
    // "a", "" and "b". Empty text leaves the field without lines, whereas StoreNow adds one empty
    // line.
    while (start < all.size()) {
        const size_t end = all.find_first_of("\r\n", start);
        const std::string_view line =
            all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        object->AddLine(TextString(std::string(line).c_str()));
        if (end == std::string_view::npos) {
            return;
        }
        // A break is CR LF, LF CR, or either alone.
        const bool pair = end + 1 < all.size() && all[end + 1] != all[end] &&
                          (all[end + 1] == '\r' || all[end + 1] == '\n');
        start = end + (pair ? 2 : 1);
    }
}

void FieldBinder::ReadFirstLine(StoreObjectInterface& object, const char* field, bool create,
                                TextString& out) {
    object.SelectField(field, !create);
    if (!object.NextLine(out)) {
        // Clears what the caller's variable held before, so no old text passes for the field's.
        out.Clear();
    }
}

std::vector<std::string> FieldBinder::ReadLines(StoreObjectInterface& object, const char* field) {
    std::vector<std::string> lines;
    object.SelectField(field, false);
    TextString line;
    while (object.NextLine(line)) {
        lines.emplace_back(line.GetView());
    }
    return lines;
}

void TextBinder::SetText(const TextString& text, bool upperCase) {
    value = text;
    if (upperCase) {
        value.MakeUpper();
    }
    changed = true;
}

void TextBinder::Store() {
    if (!changed) {
        return;
    }
    changed = false;
    if (multiLine) {
        StoreLines(value);
        return;
    }
    // Works on a copy, so the held value keeps its line breaks. CRs go first, so that a CR LF ends
    // up as one blank.
    TextString single(value);
    single.RemoveChar('\r');
    single.Translate("\n", " ");
    StoreNow(single);
}

void ListBinder::ClearValues() {
    values.clear();
    // Marked even when nothing is added afterwards, so that an emptied selection also empties the
    // field.
    changed = true;
}

void ListBinder::AddValue(const TextString& text) {
    values.emplace_back(text.GetView());
    changed = true;
}

// Leaves the changed mark as it is, so loading alone causes no write.
void ListBinder::Load() {
    values.clear();
    if (object == nullptr) {
        return;
    }
    for (std::string& line : ReadLines(*object, field.c_str())) {
        values.push_back(std::move(line));
        if (!multiple) {
            return;
        }
    }
}

void ListBinder::Store() {
    if (!changed || object == nullptr) {
        return;
    }
    changed = false;
    object->SelectField(field.c_str(), false);
    object->ClearField();
    for (const std::string& value : values) {
        object->AddLine(TextString(value.c_str()));
        if (!multiple) {
            return;
        }
    }
}
