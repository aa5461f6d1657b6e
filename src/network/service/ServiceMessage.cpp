/*
 * Takes elements off the front of a broker message by kind, so that a reader can go field by
 * field.
 */
#include "network/service/ServiceMessage.h"

#include "network/IpConnectionDataElement.h"

namespace ServiceMessage {

TextString ReadText(IpConnectionData& message) {
    TextString text;
    if (IsValueElement(message)) {
        message.GetNextText(text);
    } else if (!message.IsEmpty()) {
        // The mistyped element is dropped as well; otherwise the next read would meet it again
        // instead of the following field.
        message.DropFirst();
    }
    return text;
}

int32_t ReadLong(IpConnectionData& message, int32_t fallback) {
    int32_t value = fallback;
    if (!message.GetNextLong(value)) {
        return fallback;
    }
    return value;
}

bool IsValueElement(const IpConnectionData& message) {
    const int32_t kind = message.GetFirstKind();
    return kind == IpConnectionDataElement::Text || kind == IpConnectionDataElement::Bin;
}

void EndValueRun(IpConnectionData& message) {
    // An element of another kind stays for the next read.
    if (message.GetFirstKind() == IpConnectionDataElement::Long) {
        message.DropFirst();
    }
}

}  // namespace ServiceMessage
