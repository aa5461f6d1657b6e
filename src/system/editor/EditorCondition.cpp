/*
 * Decides from the edited object's fields, or from the selection in its lists, whether a control
 * is enabled. The constructors cut the condition's text into field names or tests once, while
 * Evaluate reads first lines anew at each call, so the result follows the object's present
 * contents. ChildSelectCondition looks at the window's frame instead and therefore needs Bind
 * first.
 */
#include "system/editor/EditorCondition.h"

#include "foundation/TextString.h"
#include "system/editor/EditorControl.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/EditorFrame.h"
#include "system/editor/FieldBinder.h"
#include "system/editor/ObjectEditorWindow.h"

namespace {

std::vector<std::string> BlankSeparated(const std::string& text) {
    std::vector<std::string> words;
    size_t position = 0;
    while ((position = text.find_first_not_of(' ', position)) != std::string::npos) {
        const size_t end = text.find(' ', position);
        // At the last word end is npos: the count then covers the rest of the text, and the next
        // search starts at npos and finds nothing.
        words.push_back(text.substr(position, end - position));
        position = end;
    }
    return words;
}

bool HasNonBlankFirstLine(StoreObjectInterface& object, const std::string& field) {
    TextString line;
    FieldBinder::ReadFirstLine(object, field.c_str(), false, line);
    return !line.IsBlank();
}

}  // namespace

NonEmptyCondition::NonEmptyCondition(const std::string& names) : fields(BlankSeparated(names)) {}

bool NonEmptyCondition::Evaluate(StoreObjectInterface* object, const char*, const char*) {
    if (object == nullptr) {
        // A missing object fails here but satisfies EmptyCondition; with an object and no names
        // both hold.
        return false;
    }
    for (const std::string& field : fields) {
        if (!HasNonBlankFirstLine(*object, field)) {
            return false;
        }
    }
    return true;
}

EmptyCondition::EmptyCondition(const std::string& names) : fields(BlankSeparated(names)) {}

bool EmptyCondition::Evaluate(StoreObjectInterface* object, const char*, const char*) {
    if (object == nullptr) {
        return true;
    }
    for (const std::string& field : fields) {
        if (HasNonBlankFirstLine(*object, field)) {
            return false;
        }
    }
    return true;
}

ChildSelectCondition::ChildSelectCondition(const std::string& names, bool single)
    : fields(BlankSeparated(names)), single(single) {}

bool ChildSelectCondition::Evaluate(StoreObjectInterface*, const char*, const char*) {
    if (window == nullptr || window->GetFrame() == nullptr) {
        return false;
    }
    for (const std::string& field : fields) {
        EditorControl* list = window->GetFrame()->FindControlByField(
            field.c_str(), editor::kSelectChild | editor::kList);
        // The first field that has a list decides alone; later names aren't tried even when this
        // list has no selection.
        if (list != nullptr) {
            return single ? list->HasSingleSelection() : list->HasSelection();
        }
    }
    return false;
}

IfCondition::IfCondition(const std::string& text) {
    // "A=1 B <> 2": a field name, an operator and a value, blanks around the operator allowed.
    std::string spaced;
    // Blanks are put around the operators so that "A=1 B <> 2" splits into A, =, 1, B, <> and 2,
    // which gives one test for A equal to 1 and one for B other than 2.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "<>") == 0) {
            spaced += " <> ";
            ++i;
        } else if (text[i] == '=') {
            spaced += " = ";
        } else {
            spaced += text[i];
        }
    }
    const std::vector<std::string> words = BlankSeparated(spaced);
    for (size_t i = 0; i < words.size(); ++i) {
        // A word that no operator follows is skipped.
        if (i + 1 >= words.size() || (words[i + 1] != "=" && words[i + 1] != "<>")) {
            continue;
        }
        // "A<>" at the end of the text compares with an empty value, so the test holds while A's
        // first line isn't blank.
        TextString value(i + 2 < words.size() ? words[i + 2].c_str() : "");
        value.Trim();
        value.MakeUpper();
        tests.push_back({words[i], value.GetText(), words[i + 1] == "="});
        i += 2;
    }
}

bool IfCondition::Evaluate(StoreObjectInterface* object, const char*, const char*) {
    if (object == nullptr) {
        return true;
    }
    for (const Test& test : tests) {
        TextString line;
        FieldBinder::ReadFirstLine(*object, test.field.c_str(), false, line);
        line.Trim();
        line.MakeUpper();
        if ((line == test.value.c_str()) != test.equal) {
            return false;
        }
    }
    return true;
}
