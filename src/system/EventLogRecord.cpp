/*
 * Holds the fields of one event log entry and builds its readable message on demand.
 * GetMessageText looks up the message file for the log and source, fetches the template of the
 * event ID from the catalog, fills in the strings and resolves a reference to a system message.
 * When that yields no text, the strings themselves serve as the message. The outcome is kept until
 * Reset, so a record that is reused for another entry has to be reset first.
 */
#include "system/EventLogRecord.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/SystemError.h"
#include "platform/eventlog/EventLogStore.h"
#include "platform/text/DecimalReading.h"
#include "system/EventMessageCatalog.h"

namespace {

constexpr const char* kSystemRootVariable = "%SYSTEMROOT%";
constexpr size_t kMaxPathBytes = 260;

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Every %SYSTEMROOT% (any case) becomes the system directory, when the environment names one.
std::string ExpandSystemRoot(std::string file) {
    const char* root = std::getenv("SYSTEMROOT");
    const size_t rootLength = root == nullptr ? 0 : std::string(root).size();
    if (rootLength == 0 || rootLength > kMaxPathBytes) {
        return file;
    }
    const std::string variable = Lower(kSystemRootVariable);
    // Lower keeps the length, so a position found in the lowered copy is valid in the original.
    // The search goes on after the inserted directory; a directory that itself contained the
    // variable would otherwise be expanded without end.
    for (size_t found = Lower(file).find(variable); found != std::string::npos;
         found = Lower(file).find(variable, found + rootLength)) {
        file.replace(found, variable.size(), root);
    }
    return file;
}

// The first "%" followed by digits names a system message: the "%" and all its digits take
// that message's text, or the number in decimal when the system has none (a number past the
// range of message numbers has none). Later references stay as they are.
std::string ResolveParameterReference(std::string text) {
    const size_t percent = text.find('%');
    if (percent == std::string::npos) {
        return text;
    }
    const size_t end = std::min(text.find_first_not_of("0123456789", percent + 1), text.size());
    // Only the first "%" is looked at. When no digit follows it, the text stays unchanged, even if
    // a numbered reference comes later.
    if (end == percent + 1) {
        return text;
    }
    // Leading zeros are dropped but the last digit is kept: "%0005" gives "5" and "%000" gives
    // "0".
    const size_t significant = std::min(text.find_first_not_of('0', percent + 1), end - 1);
    std::string replacement = text.substr(significant, end - significant);
    int32_t number = 0;
    if (platform::ReadIntegerDigits(replacement, number)) {
        std::string message = platform::SystemErrorText(number);
        // A number without a message is recognised by the opening words of the text returned for
        // it; the digits then stay as the replacement.
        if (message.rfind("Unknown error ", 0) != 0) {
            replacement = std::move(message);
        }
    }
    text.replace(percent, end - percent, replacement);
    return text;
}

}  // namespace

void EventLogRecord::Reset() {
    strings.clear();
    sourceName.Clear();
    accountName.Clear();
    accountDomain.Clear();
    computerName.Clear();
    logName.Clear();
    rawData.Clear();
    // Clearing the flag is enough to retire the old message, since GetMessageText builds the text
    // anew whenever the flag is false.
    messageFormatted = false;
    sequenceNumber = 0;
    eventId = 0;
    eventType = 0;
    category = 0;
    timeGenerated = EventLogTime{};
}

const TextString& EventLogRecord::GetMessageText() {
    if (messageFormatted) {
        return messageText;
    }
    // From here on the text is fixed: changes to the strings, the event ID or the names have no
    // effect on it before the next Reset.
    messageFormatted = true;
    std::string text;
    const std::string file = ExpandSystemRoot(
        platform::EventLogStore::MessageFile(logName.GetText(), sourceName.GetText()));
    std::string messageTemplate;
    if (!file.empty() && EventMessageCatalog::FindTemplate(file, eventId, messageTemplate)) {
        text = ResolveParameterReference(
            EventMessageCatalog::Format(messageTemplate, strings).GetText());
    }
    // Reached without a file or a matching template, and also when the template comes out empty.
    // The strings "disk" and "7" then give "disk, 7".
    if (text.empty()) {
        for (const TextString& insert : strings) {
            if (!text.empty()) {
                text += ", ";
            }
            text += insert.GetText();
        }
    }
    // Keeps the message on one line. Each character is replaced by itself, so a CR LF becomes two
    // spaces.
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    messageText = TextString(text.c_str());
    return messageText;
}
