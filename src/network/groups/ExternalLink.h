#pragma once

#include <memory>
#include <vector>

#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "network/ExternalLinkClient.h"

class ExternalGroups;
class GroupField;
class ScriptVariable;

// A named link of a script to a group that another program exports: one link client, and the
// local group fields that mirror fields of the remote group (newest first).
class ExternalLink {
public:
    ExternalLink(const TextString& name, ExternalGroups& owner);
    // Ends the client first, so that no callback runs on a link that is going.
    ~ExternalLink();
    ExternalLink(const ExternalLink&) = delete;
    ExternalLink& operator=(const ExternalLink&) = delete;

    const TextString& GetName() const { return name; }
    ExternalLinkClient& GetClient() { return client; }
    const ExternalLinkClient& GetClient() const { return client; }

    void Connect(const char* host, int port, const TextString& group, const TextString& password,
                 bool updateMode, int32_t reconnectSeconds, ScriptVariable* fields,
                 ScriptVariable* status);
    void BindField(const TextString& fieldName, const TextString& remote,
                   const TextString& groupName, ScriptVariable* status);
    void RemoveLinkedField(GroupField& field);
    // Every linked field lets go of the link.
    void ReleaseLinkedFields();
    void GetFields(ScriptVariable* list, ScriptVariable* status);
    void GetFieldValue(const char* fieldName, ScriptVariable* list, ScriptVariable* status);
    void SetFieldValue(const TextString& fieldName, ScriptVariable* source, const TextString& text,
                       bool append, ScriptVariable* status);

private:
    static void OnFieldChanged(void* link, const TextString& fieldName,
                               std::unique_ptr<StringList> lines);
    void ApplyFieldChange(const TextString& fieldName, std::unique_ptr<StringList> lines);
    // Under the statement lock.
    void PutFieldValue(const TextString& fieldName, std::unique_ptr<StringList> lines);

    TextString name;
    ExternalGroups& owner;
    std::vector<GroupField*> linkedFields;
    ExternalLinkClient client;
};
