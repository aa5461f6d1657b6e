/*
 * Turns a list of byte items into one length-prefixed message and back. The two directions differ:
 * Encode puts the payload length in front, while Decode takes only the bytes after it, so a reader
 * calls PayloadLength on the first word.
 */
#include "programs/network/sap/RfcFrame.h"

#include "foundation/LittleEndian.h"

RfcFrame& RfcFrame::Add(std::string_view item) {
    items.emplace_back(item);
    return *this;
}

std::string RfcFrame::Encode() const {
    size_t payload = 0;
    for (const std::string& item : items) {
        // Items "ab" and "" give (4 + 2) + (4 + 0) = 10, in a message of 14 bytes.
        payload += kLengthBytes + item.size();
    }
    std::string message(kLengthBytes, '\0');
    message.reserve(kLengthBytes + payload);
    PutLe32(reinterpret_cast<uint8_t*>(message.data()), static_cast<uint32_t>(payload));
    uint8_t length[kLengthBytes];
    for (const std::string& item : items) {
        PutLe32(length, static_cast<uint32_t>(item.size()));
        message.append(reinterpret_cast<const char*>(length), kLengthBytes);
        message.append(item);
    }
    return message;
}

bool RfcFrame::Decode(std::string_view payload) {
    items.clear();
    while (!payload.empty()) {
        if (payload.size() < kLengthBytes || items.size() == kMaxItems) {
            items.clear();
            return false;
        }
        const uint32_t length = GetLe32(reinterpret_cast<const uint8_t*>(payload.data()));
        payload.remove_prefix(kLengthBytes);
        // Compared with what is left after the length word, so a length past the end is refused
        // before any bytes are taken.
        if (length > payload.size()) {
            items.clear();
            return false;
        }
        items.emplace_back(payload.substr(0, length));
        payload.remove_prefix(length);
    }
    return true;
}

uint32_t RfcFrame::PayloadLength(const char* lengthWord) {
    return GetLe32(reinterpret_cast<const uint8_t*>(lengthWord));
}
