/*
 * Carries out what the controls of an object editor do when used: ending the run, changing frames,
 * and deleting, moving, creating or choosing things for the edited object. The actions work
 * through the window given by Bind and the control given by SetControl, so both have to be set
 * before an Execute that uses them. A true result makes the control refresh the frame. Frames
 * named in a definition are filled in later through SetFrame or the slot from AddValue, and a
 * frame can still be null when an action runs.
 */
#include "system/editor/EditorAction.h"

#include <strings.h>

#include "datastores/objects/StoreObject.h"
#include "foundation/TextString.h"
#include "system/editor/EditorControl.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/FieldBinder.h"
#include "system/editor/ObjectEditor.h"
#include "system/editor/ObjectEditorWindow.h"

void EditorAction::EndEditor(int result) {
    window->EndEditor(result);
}

void EditorAction::Return() {
    if (!window->ReturnToPrevious()) {
        EndEditor(1);
    }
}

void EditorAction::Goto(EditorFrame* frame, StoreObjectInterface* object, bool recordReturn) {
    window->GotoFrame(frame, object, recordReturn);
}

std::vector<StoreObjectInterface*> EditorAction::GetSelectedChildren() const {
    return window->GetSelectedChildren();
}

bool ExitAction::Execute(StoreObjectInterface*, const char*) {
    // A control without PARM text collects the ids in a fresh one.
    TextString& parm = control->ProvideParm();
    if (child) {
        for (StoreObjectInterface* selected : GetSelectedChildren()) {
            // The id is read from a StoreObject; a child of another type is passed over.
            const auto* stored = dynamic_cast<StoreObject*>(selected);
            if (stored == nullptr) {
                continue;
            }
            // The ids follow any PARM text already there: "X" with children 7 and 9 becomes "X 7
            // 9".
            if (parm.IsNotEmpty()) {
                parm.AppendChar(' ');
            }
            parm.AppendNumber(stored->GetId());
        }
    }
    // The editor is handed the control's own text, not a local one, so it outlives this call.
    window->GetEditor().SetLastParameter(&parm);
    EndEditor(1);
    return true;
}

bool DialogOkAction::Execute(StoreObjectInterface*, const char*) {
    EndEditor(1);
    return false;
}

bool DialogCancelAction::Execute(StoreObjectInterface*, const char*) {
    EndEditor(0);
    return false;
}

bool DialogReturnAction::Execute(StoreObjectInterface*, const char*) {
    Return();
    return false;
}

bool ReturnRemoveAction::Execute(StoreObjectInterface* object, const char*) {
    if (object != nullptr) {
        window->ReturnRemove(object);
    }
    return false;
}

bool DeleteChildrenAction::Execute(StoreObjectInterface* object, const char*) {
    // The selection is taken as a separate list before the first deletion, so the loop doesn't
    // depend on the list control while children vanish.
    const std::vector<StoreObjectInterface*> children = GetSelectedChildren();
    if (object == nullptr || children.empty()) {
        return false;
    }
    for (StoreObjectInterface* child : children) {
        window->DeleteChild(*object, child);
    }
    return true;
}

bool MoveChildrenAction::Execute(StoreObjectInterface*, const char*) {
    const std::vector<StoreObjectInterface*> children = GetSelectedChildren();
    if (children.empty()) {
        return false;
    }
    // Down and First go from the last to the first, so that the children keep their order.
    const bool backwards = move == Move::Down || move == Move::First;
    // With B and D of A B C D selected, First moves D and then B, giving B D A C; the other order
    // would give D B A C.
    for (size_t n = 0; n < children.size(); ++n) {
        StoreObjectInterface* child = children[backwards ? children.size() - 1 - n : n];
        switch (move) {
            case Move::Up:
                child->MoveUp();
                break;
            case Move::Down:
                child->MoveDown();
                break;
            case Move::First:
                child->MoveFirst();
                break;
            case Move::Last:
                child->MoveLast();
                break;
        }
    }
    return true;
}

bool GotoAction::Execute(StoreObjectInterface* object, const char*) {
    switch (target) {
        case Target::Object:
            if (frame == nullptr || targetObject == nullptr) {
                return false;
            }
            Goto(frame, targetObject, recordReturn);
            return true;
        case Target::Selected:
            if (object == nullptr) {
                return false;
            }
            if (StoreObjectInterface* child = window->GetSelectedChild();
                child != nullptr && frame != nullptr) {
                Goto(frame, child, recordReturn);
            }
            return true;
        case Target::Current:
            if (object == nullptr) {
                return false;
            }
            if (frame != nullptr) {
                Goto(frame, object, recordReturn);
            }
            return true;
    }
    return false;
}

bool CreateChildAction::Execute(StoreObjectInterface* object, const char*) {
    if (object == nullptr) {
        return false;
    }
    StoreObjectInterface* child = object->CreateChild(model);
    // Without a frame the editor stays where it is, and the true result refreshes the frame around
    // the new child.
    if (child != nullptr && frame != nullptr) {
        Goto(frame, child, recordReturn);
    }
    return true;
}

EditorFrame** CondAction::AddValue(std::string value) {
    // Each value is allocated separately because the caller keeps the address of its frame slot; a
    // vector of plain values would move them when it grows.
    values.push_back(std::make_unique<CondValue>(CondValue{std::move(value), nullptr}));
    return &values.back()->frame;
}

bool CondAction::Execute(StoreObjectInterface* object, const char*) {
    StoreObjectInterface* target = child ? window->GetSelectedChild() : object;
    if (target == nullptr) {
        return false;
    }
    TextString line;
    FieldBinder::ReadFirstLine(*target, valueField.c_str(), true, line);
    line.Trim();
    if (line.IsEmpty()) {
        return false;
    }
    for (const auto& value : values) {
        // The comparison is case-sensitive, and the first value that matches and has a frame wins;
        // a matching value whose frame is still null is passed over.
        if (value->value == line.GetText() && value->frame != nullptr) {
            Goto(value->frame, target, recordReturn);
            return true;
        }
    }
    return false;
}

std::string FileBrowseAction::FilterText(const std::string& currentName,
                                         const std::string& suffix) {
    std::string filter;
    std::string extension;
    if (const size_t dot = currentName.rfind('.'); dot != std::string::npos) {
        extension = currentName.substr(dot + 1);
        // For "plan.doc" and the suffix "pdf" the entries are doc, pdf, txt and all files;
        // "notes.txt" without a suffix gives txt and all files, as no extension is listed twice.
        filter += extension + " Files (*." + extension + ")|*." + extension + "|";
    }
    if (!suffix.empty() && strcasecmp(suffix.c_str(), extension.c_str()) != 0) {
        filter += suffix + " Files (*." + suffix + ")|*." + suffix + "|";
    }
    if (strcasecmp(suffix.c_str(), "TXT") != 0 && strcasecmp(extension.c_str(), "TXT") != 0) {
        filter += "Text Files (*.txt)|*.txt|";
    }
    return filter + "All Files (*.*)|*.*||";
}

bool FileBrowseAction::Execute(StoreObjectInterface* object, const char* text) {
    if (object == nullptr) {
        return false;
    }
    TextString current;
    FieldBinder::ReadFirstLine(*object, text, true, current);
    std::string suffix;
    if (control != nullptr && control->kind == editor::kEdit) {
        suffix = control->secondText;
    }
    std::string start(current.GetView());
    std::string filter = FilterText(start, suffix);
    // The chooser holds the window until it closes, so the object is still shown then.
    window->RequestFile({std::move(filter), std::move(suffix), std::move(start)},
                        [object, field = std::string(text)](const std::string& chosen) {
                            // The user may choose long after Execute has returned, hence the
                            // copied field name. The old lines are cleared first, so the chosen
                            // name becomes the field's one line.
                            object->SelectField(field.c_str(), false);
                            object->ClearField();
                            object->AddLine(TextString(chosen.c_str()));
                        });
    return false;
}
