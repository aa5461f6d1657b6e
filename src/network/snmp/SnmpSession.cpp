#include "network/snmp/SnmpSession.h"

#include <algorithm>

#include "network/snmp/SnmpAccessException.h"
#include "network/snmp/SnmpValue.h"

namespace {

using platform::SnmpManagerSession;

// Error status of an answer whose variable the agent does not know.
constexpr int32_t kNoSuchName = 2;

const char* AgentStatusText(int32_t errorStatus) {
    switch (errorStatus) {
        case 1:
            return "The agent could not place the results of the requested operation into a "
                   "single SNMP message";
        case kNoSuchName:
            return "The requested operation identified an unknown variable";
        case 3:
            return "The requested operation tried to change a variable but it specified either a "
                   "syntax or value error";
        case 4:
            return "The requested operation tried to change a variable that was not allowed to "
                   "change according to the community profile of the variable";
        default:
            return "Unknown agent request error";
    }
}

bool IsEndOfView(uint8_t syntax) {
    return syntax == platform::kSnmpNoSuchObject || syntax == platform::kSnmpNoSuchInstance ||
           syntax == platform::kSnmpEndOfMibView;
}

// Identifiers are ordered arc by arc; a shorter one before those it begins.
bool IsAfter(const platform::SnmpObjectId& arcs, const platform::SnmpObjectId& previous) {
    return std::lexicographical_compare(previous.begin(), previous.end(), arcs.begin(), arcs.end());
}

}  // namespace

TextString SnmpAgentErrorText(const TextString& name, int32_t errorStatus) {
    TextString text("SNMP AGENT error in field ");
    text.Append(name);
    text.Append(": ");
    text.Append(AgentStatusText(errorStatus));
    return text;
}

TextString SnmpManagerFailureText(SnmpManagerSession::Outcome outcome, const std::string& reason) {
    switch (outcome) {
        case SnmpManagerSession::Outcome::Timeout:
            return TextString("Timeout");
        case SnmpManagerSession::Outcome::SocketError:
            return TextString("Windows Socket error");
        default:
            return TextString(reason.c_str());
    }
}

SnmpField& SnmpSession::AddField(const TextString& name, int32_t context) {
    platform::SnmpObjectId arcs;
    if (!ParseSnmpObjectId(name.GetText(), arcs)) {
        TextString text("Error converting SNMP field name '");
        text.Append(name);
        text.Append("': The field name format is invalid");
        throw SnmpAccessException(std::move(text));
    }
    fields.push_back(std::make_unique<SnmpField>(name, std::move(arcs), context));
    return *fields.back();
}

void SnmpSession::Request(bool throwOnError) {
    for (const std::unique_ptr<SnmpField>& field : fields) {
        field->Reset();
    }
    for (const std::unique_ptr<SnmpField>& field : fields) {
        RequestField(*field, throwOnError);
    }
}

void SnmpSession::RequestField(SnmpField& field, bool throwOnError) {
    SnmpManagerSession::Response response;
    std::string reason;
    const SnmpManagerSession::Outcome outcome =
        session->Send(SnmpManagerSession::RequestType::Get, field.GetObjectId(), response, reason);
    if (outcome != SnmpManagerSession::Outcome::Answered) {
        TextString text("Error accessing SNMP agent: ");
        text.Append(SnmpManagerFailureText(outcome, reason));
        field.SetFailed(text);
    } else if (response.errorStatus != 0) {
        field.SetFailed(SnmpAgentErrorText(field.GetName(), response.errorStatus));
    } else {
        field.MarkValid();
    }
    field.SetValue(response.binding);
    if (field.HasFailed() && throwOnError) {
        throw SnmpAccessException(field.GetMessage());
    }
}

SnmpManagerSession::Response SnmpSession::Send(SnmpManagerSession::RequestType type,
                                               const platform::SnmpObjectId& name) {
    SnmpManagerSession::Response response;
    std::string reason;
    const SnmpManagerSession::Outcome outcome = session->Send(type, name, response, reason);
    if (outcome != SnmpManagerSession::Outcome::Answered) {
        TextString text("Error accessing SNMP agent: ");
        text.Append(SnmpManagerFailureText(outcome, reason));
        throw SnmpAccessException(std::move(text));
    }
    return response;
}

int32_t SnmpSession::Walk(const TextString& prefix, int32_t maximum) {
    walkResults.clear();
    platform::SnmpObjectId root;
    if (!ParseSnmpObjectId(prefix.GetText(), root)) {
        throw SnmpAccessException(TextString("The field name format is invalid"));
    }
    platform::SnmpObjectId next = root;
    for (int32_t requests = 0; maximum <= 0 || requests < maximum; ++requests) {
        SnmpManagerSession::Response response =
            Send(SnmpManagerSession::RequestType::GetNext, next);
        const platform::SnmpBinding& binding = response.binding;
        // An agent whose identifiers do not increase would be asked for ever.
        if (response.errorStatus == kNoSuchName) {
            break;
        }
        if (response.errorStatus != 0) {
            throw SnmpAccessException(SnmpAgentErrorText(prefix, response.errorStatus));
        }
        if (IsEndOfView(binding.syntax) || !SnmpObjectIdStartsWith(binding.name, root) ||
            !IsAfter(binding.name, next)) {
            break;
        }
        auto result = std::make_unique<SnmpField>(SnmpObjectIdText(binding.name), binding.name, 0);
        result->MarkValid();
        result->SetValue(binding);
        walkResults.push_back(std::move(result));
        next = binding.name;
    }
    return static_cast<int32_t>(walkResults.size());
}
