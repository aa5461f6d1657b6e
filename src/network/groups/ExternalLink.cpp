/*
 * Ties one link client to the script's statements and to the local group fields that mirror remote
 * ones. Values arrive in two ways, with the sign-on in Connect and through the client's callback.
 * Both end in PutFieldValue, which updates the local copies and then gives the lines to the
 * client's cache. The callback takes the statement lock itself, while Connect relies on its caller
 * to hold it. The script's own requests go to the client directly and report through a status
 * variable that may be null.
 */
#include "network/groups/ExternalLink.h"

#include <algorithm>

#include "datastores/objects/ObjectStoreLock.h"
#include "language/ScriptVariable.h"
#include "network/groups/ExternalGroups.h"
#include "network/groups/GroupField.h"

namespace {

void SetStatus(ScriptVariable* status, const TextString& text) {
    if (status != nullptr) {
        status->SetText(text);
    }
}

// "OK" unless a request failed.
void SetStatusOrOk(ScriptVariable* status, const TextString& failure) {
    SetStatus(status, failure.IsNotEmpty() ? failure : TextString("OK"));
}

void ClearList(ScriptVariable* list) {
    if (list != nullptr) {
        list->ClearLines();
    }
}

// Adds to what the list holds, so callers clear it first. The cast needs each item to be a
// TextItem.
void AppendToList(ScriptVariable* list, const StringList& lines) {
    if (list == nullptr) {
        return;
    }
    for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
        list->AppendLine(static_cast<const TextItem*>(line)->text);
    }
}

}  // namespace

ExternalLink::ExternalLink(const TextString& linkName, ExternalGroups& groups)
    : name(linkName), owner(groups) {
    // Set before any Connect can run, so no pushed change is missed. The client gets this object's
    // address as the callback's argument.
    client.SetCallbacks(this, &ExternalLink::OnFieldChanged, nullptr, nullptr);
}

ExternalLink::~ExternalLink() {
    client.Stop();
}

void ExternalLink::Connect(const char* host, int port, const TextString& group,
                           const TextString& password, bool updateMode, int32_t reconnectSeconds,
                           ScriptVariable* fields, ScriptVariable* status) {
    // OK stands until a later step overwrites it, and the fields list is emptied even when the
    // connection fails.
    SetStatus(status, "OK");
    ClearList(fields);
    TextString signOnPassword(password);
    signOnPassword.Trim();
    // A blank password becomes the one every FieldGroup starts with, so a group that was opened
    // without a password accepts it.
    if (signOnPassword.IsEmpty()) {
        signOnPassword = ExternalLinkClient::kDefaultGroupPassword;
    }
    TextString error;
    LinkFieldValues values;
    if (!client.Connect(host, port, FieldGroup::GroupNameOf(group.GetText()).GetText(),
                        signOnPassword.GetText(), updateMode, reconnectSeconds, error, &values)) {
        SetStatus(status, error);
        return;
    }
    // Here, not as pushed values that wait for the statement's end: a change the script makes
    // after this statement is newer than the sign-on, and must not be overwritten by it.
    for (LinkFieldValue& value : values) {
        PutFieldValue(value.name, std::move(value.lines));
    }
    if (fields != nullptr) {
        AppendToList(fields, *client.GetFieldNames(&error));
        // A failure here changes only the status: the link stays connected and the values stored
        // above are kept.
        if (error.IsNotEmpty()) {
            SetStatus(status, error);
        }
    }
}

// A link that is not connected only affects the status; the binding is made all the same. A blank
// remote name means that the remote field has the local one's name.
void ExternalLink::BindField(const TextString& fieldName, const TextString& remote,
                             const TextString& groupName, ScriptVariable* status) {
    if (!client.IsConnected()) {
        TextString text("External link '");
        text.Append(name);
        text.Append("' is not connected to any server");
        SetStatus(status, text);
    } else {
        SetStatus(status, "OK");
    }
    TextString remoteName(remote);
    remoteName.Trim();
    if (remoteName.IsEmpty()) {
        remoteName = fieldName;
    }
    std::lock_guard groupsGuard(owner.GroupsLock());
    ObjectStoreLock storeGuard(owner.GetStore());
    GroupField& field =
        owner.GetOrCreateGroup(groupName.GetText()).GetOrCreateField(fieldName.GetText(), true);
    field.BindLink(*this, remoteName);
    // Put in front so that PutFieldValue, which stops at its first match, picks the newest binding
    // of a remote name. The store lock covers the list here and there.
    linkedFields.insert(linkedFields.begin(), &field);
}

void ExternalLink::RemoveLinkedField(GroupField& field) {
    linkedFields.erase(std::remove(linkedFields.begin(), linkedFields.end(), &field),
                       linkedFields.end());
    field.ClearLink();
}

// Needs the store lock, which both callers in ExternalGroups hold. It calls ClearLink and not
// RemoveLinkedField, which would erase from the list while the loop walks it.
void ExternalLink::ReleaseLinkedFields() {
    for (GroupField* field : linkedFields) {
        field->ClearLink();
    }
    linkedFields.clear();
}

void ExternalLink::GetFields(ScriptVariable* list, ScriptVariable* status) {
    // Cleared before the connection is tested, so that a failed call leaves an empty list.
    ClearList(list);
    if (!client.IsConnected()) {
        SetStatus(status, "Link not connected");
        return;
    }
    TextString failure;
    AppendToList(list, *client.GetFieldNames(&failure));
    SetStatusOrOk(status, failure);
}

void ExternalLink::GetFieldValue(const char* fieldName, ScriptVariable* list,
                                 ScriptVariable* status) {
    ClearList(list);
    if (!client.IsConnected()) {
        SetStatus(status, "Link not connected");
        return;
    }
    TextString failure;
    AppendToList(list, *client.GetField(fieldName, &failure));
    SetStatusOrOk(status, failure);
}

void ExternalLink::SetFieldValue(const TextString& fieldName, ScriptVariable* source,
                                 const TextString& text, bool append, ScriptVariable* status) {
    if (!client.IsConnected()) {
        SetStatus(status, "Link not connected");
        return;
    }
    if (!client.IsUpdateMode()) {
        SetStatus(status, "Link not connected in UPDATE mode");
        return;
    }
    TextString failure;
    const bool updatable = client.CanUpdateField(fieldName.GetText(), &failure);
    // Looked at before the answer itself: a query that failed would otherwise be reported as a
    // field that may not be updated.
    if (failure.IsNotEmpty()) {
        SetStatus(status, failure);
        return;
    }
    if (!updatable) {
        TextString refusal("Update of external field '");
        refusal.Append(fieldName);
        refusal.Append("' not allowed");
        SetStatus(status, refusal);
        return;
    }
    auto lines = std::make_unique<StringList>();
    // A source variable takes precedence, and the text is then ignored.
    if (source != nullptr) {
        ScriptVariable::AddVariableLines(*lines, source);
    } else {
        lines->AddString(text.GetText());
    }
    client.SetField(std::move(lines), fieldName.GetText(), append, &failure);
    SetStatusOrOk(status, failure);
}

// The first argument is the link that the constructor registered.
void ExternalLink::OnFieldChanged(void* link, const TextString& fieldName,
                                  std::unique_ptr<StringList> lines) {
    static_cast<ExternalLink*>(link)->ApplyFieldChange(fieldName, std::move(lines));
}

// Between the script's statements.
void ExternalLink::ApplyFieldChange(const TextString& fieldName,
                                    std::unique_ptr<StringList> lines) {
    std::lock_guard statementGuard(owner.StatementLock());
    PutFieldValue(fieldName, std::move(lines));
}

// The copies of the field that mirrors the remote one take the value, and the link's cache
// keeps it for the group's own clients and later bindings.
void ExternalLink::PutFieldValue(const TextString& fieldName, std::unique_ptr<StringList> lines) {
    ObjectStoreLock storeGuard(owner.GetStore());
    for (GroupField* field : linkedFields) {
        if (field->GetRemoteName().IsEqual(fieldName.GetText(), false)) {
            // Must come before StoreField, as the lines are moved away there. Remote names match
            // without regard to case.
            field->ReplaceCopies(*lines);
            break;
        }
    }
    client.StoreField(fieldName.GetText(), std::move(lines));
}
