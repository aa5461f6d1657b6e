#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "platform/snmp/SnmpBinding.h"

// One variable of an SNMP session: its identifier, and after a request its value, the value's
// kind and the request's error text. The context is the caller's (the statements keep the id
// of the object the variable belongs to) and is given back unchanged.
class SnmpField {
public:
    SnmpField(TextString name, platform::SnmpObjectId objectId, int32_t context)
        : name(std::move(name)), objectId(std::move(objectId)), context(context) {}

    const TextString& GetName() const { return name; }
    const platform::SnmpObjectId& GetObjectId() const { return objectId; }
    const TextString& GetMessage() const { return message; }
    const TextString& GetValueText() const { return valueText; }
    int32_t GetValueKind() const { return valueKind; }
    // True while the field holds no valid result.
    bool HasFailed() const { return failed; }
    int32_t GetContext() const { return context; }

    // Before a request: no result yet.
    void Reset();
    void SetFailed(TextString text);
    void SetValue(const platform::SnmpBinding& binding);
    void MarkValid() { failed = false; }

private:
    TextString name;
    platform::SnmpObjectId objectId;
    TextString message;
    TextString valueText;
    int32_t valueKind = 0;
    bool failed = true;
    int32_t context;
};
