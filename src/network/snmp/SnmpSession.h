#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "network/snmp/SnmpField.h"
#include "platform/snmp/SnmpManagerSession.h"

// A manager session to one agent: the variables to read with Request, and the results of the
// last Walk. Failures are SnmpAccessException texts.
class SnmpSession {
public:
    using FieldList = std::vector<std::unique_ptr<SnmpField>>;
    // A walk without a maximum fails when the subtree holds more variables than this; any walk
    // fails when its results' names and values exceed the byte limit.
    static constexpr size_t kWalkVariableLimit = 100000;
    static constexpr size_t kWalkByteLimit = size_t{16} << 20;

    explicit SnmpSession(std::unique_ptr<platform::SnmpManagerSession> session)
        : session(std::move(session)) {}

    // Appends a variable; throws when the name is no identifier.
    SnmpField& AddField(const TextString& name, int32_t context);
    // One get per field, in order; an answer without the field's variable fails the field.
    // Without throwing every field keeps its own outcome; with it the first failure is thrown.
    void Request(bool throwOnError);
    // Reads the subtree under the prefix by get-next requests, at most `maximum` of them when
    // it is above 0, into the walk results; returns their number. Throws past the limits above
    // and on an answer without a variable.
    int32_t Walk(const TextString& prefix, int32_t maximum);

    const FieldList& GetFields() const { return fields; }
    const FieldList& GetWalkResults() const { return walkResults; }

private:
    // The answer to one request; throws its failure.
    platform::SnmpManagerSession::Response Send(platform::SnmpManagerSession::RequestType type,
                                                const platform::SnmpObjectId& name);
    void RequestField(SnmpField& field, bool throwOnError);

    std::unique_ptr<platform::SnmpManagerSession> session;
    FieldList fields;
    FieldList walkResults;
};

// "SNMP AGENT error in field " + the name + ": " + the status's text.
TextString SnmpAgentErrorText(const TextString& name, int32_t errorStatus);
// The text of a request that got no answer.
TextString SnmpManagerFailureText(platform::SnmpManagerSession::Outcome outcome,
                                  const std::string& reason);
