/*
 * Lets the dialog read and write script variables as named fields. SelectField chooses the entry
 * that the reading, clearing, adding and binding calls then work on; without a selection or a
 * variable they change no lines. The store does not own the variables.
 */
#include "system/input/InputValueStore.h"

#include "language/ScriptVariable.h"
#include "language/TextLine.h"

void InputValueStore::SelectField(const char* name, bool existingOnly) {
    current = nullptr;
    for (const auto& entry : entries) {
        if (entry->name == name) {
            current = entry.get();
            break;
        }
    }
    if (current == nullptr) {
        if (existingOnly) {
            return;
        }
        // Entries are held by pointer, so the current one stays valid when the vector grows.
        entries.push_back(std::make_unique<Entry>());
        entries.back()->name = name;
        current = entries.back().get();
    }
    // Each selection rewinds the reading to the first line.
    current->lineCursor =
        current->variable != nullptr ? current->variable->GetLineList().GetFirst() : nullptr;
}

bool InputValueStore::NextLine(TextString& out) {
    if (current == nullptr || current->lineCursor == nullptr) {
        return false;
    }
    out = static_cast<const TextLine*>(current->lineCursor)->GetText();
    current->lineCursor = current->lineCursor->GetNext();
    return true;
}

void InputValueStore::ClearField() {
    if (current == nullptr || current->variable == nullptr) {
        return;
    }
    current->variable->Clear();
    // The next AddLine now starts the value afresh with SetText, and later ones append. The cursor
    // is dropped because it may point to a cleared line.
    current->firstPut = true;
    current->lineCursor = nullptr;
}

void InputValueStore::AddLine(const TextString& text) {
    if (current == nullptr || current->variable == nullptr) {
        return;
    }
    if (current->firstPut) {
        current->variable->SetText(text);
    } else {
        current->variable->AppendLine(text);
    }
    current->firstPut = false;
}

std::string InputValueStore::NextFieldName() {
    return "field" + std::to_string(fieldCounter++);
}

void InputValueStore::BindVariable(ScriptVariable* variable) {
    if (current != nullptr) {
        current->variable = variable;
        // The cursor is set here too, so a freshly bound field can be read without selecting it
        // again.
        current->lineCursor = variable != nullptr ? variable->GetLineList().GetFirst() : nullptr;
    }
}
