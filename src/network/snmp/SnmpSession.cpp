/*
 * Reads variables from one SNMP agent, either with one get per listed field or as a walk by
 * get-next. Request resets the fields and then asks for them in order, keeping a failure in its
 * field and also throwing it when asked to. Walk feeds the identifier of each accepted answer into
 * the next request until the subtree ends, the maximum is reached or a failure is thrown. Walk's
 * requests go through the throwing Send, while RequestField talks to the manager session directly
 * so that the field can keep the failure text.
 */
#include "network/snmp/SnmpSession.h"

#include <algorithm>

#include "network/GetIpErrorMessage.h"
#include "network/snmp/SnmpAccessException.h"
#include "network/snmp/SnmpValue.h"
#include "platform/sockets/SocketError.h"

namespace {

using platform::SnmpManagerSession;

// Error status of an answer whose variable the agent does not know.
constexpr int32_t kNoSuchName = 2;
constexpr const char* kMissingVariableText =
    "The agent's answer does not hold the requested variable";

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

// These three syntaxes stand in the place of a value: the agent answered without an error status
// but has nothing to give under that name.
bool IsEndOfView(uint8_t syntax) {
    return syntax == platform::kSnmpNoSuchObject || syntax == platform::kSnmpNoSuchInstance ||
           syntax == platform::kSnmpEndOfMibView;
}

// An identifier has at least two arcs: an empty name is an answer without a variable.
bool HoldsVariable(const platform::SnmpBinding& binding) {
    return !binding.name.empty();
}

TextString AgentErrorText(const TextString& name, const char* reason) {
    TextString text("SNMP AGENT error in field ");
    text.Append(name);
    text.Append(": ");
    text.Append(reason);
    return text;
}

// What the walk results may hold: an agent whose identifiers keep increasing would otherwise be
// asked for ever.
[[noreturn]] void ThrowWalkLimit(const char* what, size_t limit, const char* unit) {
    TextString text(what);
    // The cast loses nothing for the two walk limits, 100000 and 16777216.
    text.AppendNumber(static_cast<int32_t>(limit));
    text.Append(unit);
    throw SnmpAccessException(std::move(text));
}

// Identifiers are ordered arc by arc; a shorter one before those it begins.
bool IsAfter(const platform::SnmpObjectId& arcs, const platform::SnmpObjectId& previous) {
    return std::lexicographical_compare(previous.begin(), previous.end(), arcs.begin(), arcs.end());
}

}  // namespace

TextString SnmpAgentErrorText(const TextString& name, int32_t errorStatus) {
    return AgentErrorText(name, AgentStatusText(errorStatus));
}

TextString SnmpManagerFailureText(SnmpManagerSession::Outcome outcome, const std::string& reason) {
    switch (outcome) {
        case SnmpManagerSession::Outcome::Timeout:
            return TextString("Timeout");
        case SnmpManagerSession::Outcome::SocketError:
            return TextString("Windows Socket error");
        case SnmpManagerSession::Outcome::Stopped: {
            TextString text;
            // A stopped wait is reported with the text of an interrupted socket call.
            GetIpErrorMessage(text, platform::WSAEINTR);
            return text;
        }
        default:
            return TextString(reason.c_str());
    }
}

SnmpField& SnmpSession::AddField(const TextString& name, int32_t context) {
    platform::SnmpObjectId arcs;
    // The name is parsed before anything is appended, so a bad one leaves the field list as it
    // was.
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
    // The reset covers the whole list before the first get. When a failure is thrown midway, the
    // fields behind it are then marked failed and do not pass for results of this request.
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
    } else if (response.binding.name != field.GetObjectId()) {
        // An answer without an error status may still name another variable; the field then fails
        // instead of taking a foreign value.
        field.SetFailed(AgentErrorText(field.GetName(), kMissingVariableText));
    } else {
        field.MarkValid();
    }
    // Another variable's value is never taken for this one's.
    const bool ownVariable = response.binding.name == field.GetObjectId();
    // This runs after a failure too. With an error status the agent's binding is still used if it
    // names this variable; otherwise an empty binding is converted.
    field.SetValue(ownVariable ? response.binding : platform::SnmpBinding());
    // The throw comes last, so the field already holds its message and value when the caller
    // catches it.
    if (field.HasFailed() && throwOnError) {
        throw SnmpAccessException(field.GetMessage());
    }
}

SnmpManagerSession::Response SnmpSession::Send(SnmpManagerSession::RequestType type,
                                               const platform::SnmpObjectId& name) {
    SnmpManagerSession::Response response;
    std::string reason;
    const SnmpManagerSession::Outcome outcome = session->Send(type, name, response, reason);
    // Only a request without an answer throws here. An answer with an error status is returned,
    // because Walk has to tell the end of the agent's variables from a real error.
    if (outcome != SnmpManagerSession::Outcome::Answered) {
        TextString text("Error accessing SNMP agent: ");
        text.Append(SnmpManagerFailureText(outcome, reason));
        throw SnmpAccessException(std::move(text));
    }
    return response;
}

int32_t SnmpSession::Walk(const TextString& prefix, int32_t maximum) {
    // Results of the previous walk are destroyed here, even if this one fails at once; references
    // to them must not be kept across calls.
    walkResults.clear();
    platform::SnmpObjectId root;
    if (!ParseSnmpObjectId(prefix.GetText(), root)) {
        throw SnmpAccessException(TextString("The field name format is invalid"));
    }
    const bool unlimited = maximum <= 0;
    size_t bytes = 0;
    platform::SnmpObjectId next = root;
    // The maximum counts requests, not results: with 5 and a subtree of 3 variables, the fourth
    // request finds the end and the walk returns 3.
    for (int32_t requests = 0; unlimited || requests < maximum; ++requests) {
        SnmpManagerSession::Response response =
            Send(SnmpManagerSession::RequestType::GetNext, next);
        const platform::SnmpBinding& binding = response.binding;
        // Running past the agent's last variable is reported with this status in SNMP version 1,
        // so it ends the walk normally. The test must stay ahead of the general one below, which
        // throws.
        if (response.errorStatus == kNoSuchName) {
            break;
        }
        if (response.errorStatus != 0) {
            throw SnmpAccessException(SnmpAgentErrorText(prefix, response.errorStatus));
        }
        if (!HoldsVariable(binding)) {
            throw SnmpAccessException(AgentErrorText(prefix, kMissingVariableText));
        }
        // An agent whose identifiers do not increase would be asked for ever.
        if (IsEndOfView(binding.syntax) || !SnmpObjectIdStartsWith(binding.name, root) ||
            !IsAfter(binding.name, next)) {
            break;
        }
        // This is tested after the end conditions, so a subtree of exactly 100000 variables
        // succeeds; one more that belongs to it throws.
        if (unlimited && walkResults.size() == kWalkVariableLimit) {
            ThrowWalkLimit("SNMP WALK without MAX stopped at ", kWalkVariableLimit, " variables");
        }
        auto result = std::make_unique<SnmpField>(SnmpObjectIdText(binding.name), binding.name, 0);
        result->MarkValid();
        result->SetValue(binding);
        bytes += static_cast<size_t>(result->GetName().GetLength()) +
                 static_cast<size_t>(result->GetValueText().GetLength());
        // The total includes the result just read, and exactly 16777216 bytes still pass. A result
        // that goes over is not stored, but those before it remain in the walk results after the
        // throw.
        if (bytes > kWalkByteLimit) {
            ThrowWalkLimit("SNMP WALK stopped at ", kWalkByteLimit, " bytes of names and values");
        }
        walkResults.push_back(std::move(result));
        next = binding.name;
    }
    return static_cast<int32_t>(walkResults.size());
}
