/*
 * Holds the fields of one group and the client tasks that want to hear of changes. Fields are
 * looked up without regard to case, and an unknown one is no error: it reads as an empty list,
 * ignores a write and counts as not updatable. The subscribers have a lock of their own, while the
 * field list takes none here and depends on the caller's.
 */
#include "network/groups/FieldGroup.h"

#include <algorithm>

#include "network/ExternalLinkClient.h"
#include "network/ExternalLinkMessage.h"
#include "network/groups/GroupClientTask.h"

namespace {

const char* const kDefaultGroupName = "FrelkGroup";

}  // namespace

FieldGroup::FieldGroup(const TextString& groupName, ExternalGroups& groups)
    : name(groupName), password(ExternalLinkClient::kDefaultGroupPassword), owner(groups) {}

// " sales " gives SALES, and a blank name gives FRELKGROUP.
TextString FieldGroup::GroupNameOf(const char* given) {
    TextString groupName(given);
    groupName.Trim();
    if (groupName.IsEmpty()) {
        groupName = kDefaultGroupName;
    }
    groupName.MakeUpper();
    return groupName;
}

GroupField* FieldGroup::FindField(const char* fieldName) const {
    for (const auto& field : fields) {
        if (field->GetName().IsEqual(fieldName, false)) {
            return field.get();
        }
    }
    return nullptr;
}

GroupField& FieldGroup::GetOrCreateField(const char* fieldName, bool updatable) {
    // An existing field keeps its own updatable setting; the argument counts only for a new one.
    if (GroupField* field = FindField(fieldName)) {
        return *field;
    }
    TextString stored(fieldName);
    stored.Trim();
    stored.MakeUpper();
    fields.push_back(std::make_unique<GroupField>(stored, *this, updatable));
    return *fields.back();
}

std::unique_ptr<StringList> FieldGroup::GetFieldNames() const {
    auto names = std::make_unique<StringList>();
    for (const auto& field : fields) {
        names->AddString(field->GetName().GetText());
    }
    return names;
}

std::unique_ptr<StringList> FieldGroup::GetFieldLines(const char* fieldName) const {
    const GroupField* field = FindField(fieldName);
    return field != nullptr ? field->GetLines() : std::make_unique<StringList>();
}

void FieldGroup::SetFieldLines(const char* fieldName, const StringList& lines, bool append) {
    if (GroupField* field = FindField(fieldName)) {
        field->SetLines(lines, append, true);
    }
}

bool FieldGroup::IsFieldUpdatable(const char* fieldName) const {
    const GroupField* field = FindField(fieldName);
    return field != nullptr && field->IsUpdatable();
}

// Writes one block for each field, in the order in which the fields were created.
void FieldGroup::AppendBlocks(ExternalLinkMessage& answer) const {
    for (const auto& field : fields) {
        answer.AppendBlock(field->GetName().GetText(), *field->GetLines());
    }
}

void FieldGroup::Subscribe(GroupClientTask& task) {
    std::lock_guard guard(subscriberLock);
    subscribers.push_back(&task);
}

void FieldGroup::Unsubscribe(GroupClientTask& task) {
    std::lock_guard guard(subscriberLock);
    // Removes every entry of the task, and does nothing if it has none.
    subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), &task),
                      subscribers.end());
}

void FieldGroup::NotifySubscribers(const TextString& fieldName,
                                   const std::shared_ptr<const StringList>& lines) {
    // Held through the whole loop, so a task that is leaving waits in Unsubscribe until no call to
    // it is running. The tasks share one list of lines.
    std::lock_guard guard(subscriberLock);
    for (GroupClientTask* task : subscribers) {
        task->QueueUpdate(fieldName, lines);
    }
}
