#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "network/groups/GroupField.h"

class ExternalGroups;
class ExternalLinkMessage;
class GroupClientTask;

// An exported group: named fields in the order they were made, a password, whether the script
// has it open, and the clients signed on to it.
class FieldGroup {
public:
    FieldGroup(const TextString& name, ExternalGroups& owner);
    FieldGroup(const FieldGroup&) = delete;
    FieldGroup& operator=(const FieldGroup&) = delete;

    // Trimmed, an empty name "FrelkGroup", upper-cased.
    static TextString GroupNameOf(const char* name);

    const TextString& GetName() const { return name; }
    const TextString& GetPassword() const { return password; }
    void SetPassword(const TextString& text) { password = text; }
    bool IsOpened() const { return opened; }
    void SetOpened(bool flag) { opened = flag; }
    ExternalGroups& GetOwner() const { return owner; }

    GroupField* FindField(const char* fieldName) const;
    GroupField& GetOrCreateField(const char* fieldName, bool updatable);
    std::unique_ptr<StringList> GetFieldNames() const;
    // Under the object store lock.
    std::unique_ptr<StringList> GetFieldLines(const char* fieldName) const;
    void SetFieldLines(const char* fieldName, const StringList& lines, bool append);
    bool IsFieldUpdatable(const char* fieldName) const;
    // Appends one block per field (name, count, lines), under the object store lock.
    void AppendBlocks(ExternalLinkMessage& answer) const;

    void Subscribe(GroupClientTask& task);
    void Unsubscribe(GroupClientTask& task);
    // Hands each signed-on client the change, all of them the same lines; never waits for a
    // client.
    void NotifySubscribers(const TextString& fieldName,
                           const std::shared_ptr<const StringList>& lines);

private:
    TextString name;
    TextString password;
    std::vector<std::unique_ptr<GroupField>> fields;
    ExternalGroups& owner;
    bool opened = false;
    std::mutex subscriberLock;
    std::vector<GroupClientTask*> subscribers;
};
