/*
 * Builds a whole mail in memory and then hands it to an SMTP server. Send runs Compose first and
 * Deliver only if that succeeded, so an attachment that cannot be read fails before a connection
 * is made. Compose writes the headers, the body part and one part per attachment into message;
 * Deliver conducts the dialogue through Step and CheckReply and sends that text after DATA. Each
 * failing step puts its reason in the shared error text and returns false, which ends the send.
 */
#include "network/mail/Emailer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "network/mail/MailEncoder.h"
#include "platform/sockets/LocalHost.h"

namespace {

// One fixed text serves every message. The parts are Base64, whose alphabet has no "-", so no line
// of content can be taken for a boundary line.
constexpr const char* kBoundary = "Emailer-DKW347631fcFzIFkYuzBwwur77";
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int32_t kServiceReady = 220;
constexpr int32_t kOk = 250;
// Accepted for a recipient only: the server will forward the mail to a user who is not local.
constexpr int32_t kForwarded = 251;
constexpr int32_t kStartInput = 354;
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;

// The text of a reply line: what follows the first run of blanks after the first word.
TextString ReplyText(const std::string& line) {
    // "550 No such user" gives "No such user"; a line with no blank, or with nothing but blanks
    // after the first word, gives an empty text.
    size_t at = line.find(' ');
    at = at == std::string::npos ? line.size() : line.find_first_not_of(' ', at);
    return TextString(at == std::string::npos ? "" : line.c_str() + at);
}

// A display name is quoted unless it holds letters and digits only.
TextString QuotedName(const TextString& name) {
    TextString quoted = name;
    quoted.Quote(true, true, '"');
    return quoted;
}

TextString JoinAddresses(const std::vector<TextString>& addresses) {
    TextString joined;
    for (const TextString& address : addresses) {
        // Compares the place in the list and not the text, so equal addresses are still separated:
        // "a", "b", "a" gives "a,b,a". The loop must go by reference for this to work.
        if (&address != &addresses.front()) {
            joined.Append(",");
        }
        joined.Append(address);
    }
    return joined;
}

}  // namespace

Emailer::Emailer() : heloName(platform::LocalHostName().c_str()), mailerText("Frelk mailer") {}

void Emailer::AddTo(const TextString& address) {
    toList.push_back(address);
}

void Emailer::AddCc(const TextString& address) {
    ccList.push_back(address);
}

void Emailer::AddBodyLine(const TextString& line) {
    bodyList.push_back(line);
}

void Emailer::AddFileAttachment(const TextString& path, const TextString& displayName,
                                bool binary) {
    // The path must not be empty, because Compose takes an attachment with an empty text for a
    // list attachment.
    attachmentList.push_back(MailLine{path, displayName, binary, {}});
}

void Emailer::StartListAttachment(const TextString& displayName) {
    attachmentList.push_back(MailLine{TextString(), displayName, false, {}});
    // An index stays valid when the vector grows and moves its items, which a pointer would not. A
    // file attached later does not change it, so lines still go to the list started last.
    currentListAttachment = attachmentList.size() - 1;
}

void Emailer::AddAttachmentLine(const TextString& line) {
    // Lines added before a list attachment has been started are dropped.
    if (currentListAttachment != kNoAttachment) {
        attachmentList[currentListAttachment].lines.push_back(line);
    }
}

bool Emailer::Send(TextString& error) {
    // Deliver later tests whether the text is empty, so a reason left from an earlier send must
    // go.
    error.Clear();
    return Compose(error) && Deliver(error);
}

bool Emailer::Compose(TextString& error) {
    // Starts afresh on each send, since Deliver adds the final "." to the same string.
    message.clear();
    boundary = kBoundary;
    AddDateHeader();
    // The header shown to the reader is separate from senderAddress, which goes into the MAIL
    // command, and is left out when not set.
    if (fromText.IsNotEmpty()) {
        AddHeader("From: ", fromText);
    }
    AddHeader("Subject: ", subject);
    AddHeader("To: ", JoinAddresses(toList));
    if (!ccList.empty()) {
        AddHeader("Cc: ", JoinAddresses(ccList));
    }
    if (organization.IsNotEmpty()) {
        AddHeader("Organization: ", organization);
    }
    AddMessageLine("MIME-Version: 1.0");
    AddHeader("Content-Type: Multipart/Mixed; boundary=", boundary);
    if (mailerText.IsNotEmpty()) {
        AddHeader("X-Mailer: ", mailerText);
    }
    // The empty line ends the message's headers; the boundary line after it opens the body part.
    AddMessageLine("");
    AddHeader("--", boundary);
    MailEncoder encoder(false);
    AddMessageLine("Content-Type: text/plain; charset=US-ASCII");
    AddHeader("Content-Transfer-Encoding: ", encoder.GetEncodingName());
    AddMessageLine("Content-description: Mail message body");
    // The first empty line ends the part's headers. The second already belongs to the content,
    // where Base64 decoding ignores line breaks.
    AddMessageLine("");
    AddMessageLine("");
    for (const TextString& line : bodyList) {
        encoder.Add(line.GetText(), static_cast<size_t>(line.GetLength()));
    }
    encoder.Finish(message);
    for (const MailLine& attachment : attachmentList) {
        AddHeader("--", boundary);
        // An empty path marks a list attachment, whose content is held in its lines; otherwise the
        // content is read from the file now.
        if (attachment.text.IsEmpty()) {
            AddListPart(attachment);
        } else if (!AddFilePart(attachment, error)) {
            return false;
        }
    }
    // The last boundary line has "--" on both sides, which tells the reader that no part follows.
    TextString closing = boundary;
    closing.Append("--");
    AddHeader("--", closing);
    return true;
}

// Every header, boundary and empty line comes here; no CR or LF may break the line. Each one
// starts with its fixed name or is empty, so none can start with the "." that ends the DATA.
void Emailer::AddMessageLine(const char* text) {
    // A subject of "Hi", a line break and "Cc: x" comes out as the single line "Subject: HiCc: x",
    // so a value cannot open a header of its own.
    for (const char* at = text; *at != 0; ++at) {
        if (*at != '\r' && *at != '\n') {
            message += *at;
        }
    }
    message += "\r\n";
}

void Emailer::AddHeader(const char* name, const TextString& value) {
    TextString line(name);
    line.Append(value);
    AddMessageLine(line.GetText());
}

// The local time with the zone's offset from UTC, as "Sat, 12 Dec 2026 21:54:59 +0100".
void Emailer::AddDateHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The sign is written apart from the digits, as dividing a negative number would give a minus
    // in both halves. An offset of -12600 seconds is -210 minutes, printed as "-", "03" and "30".
    const long offsetMinutes = local.tm_gmtoff / kSecondsPerMinute;
    const long absoluteMinutes = std::labs(offsetMinutes);
    char date[64];
    // Day and month names come from the fixed English tables, as mail dates need them whatever the
    // locale.
    std::snprintf(date, sizeof date, "%s, %.2d %s %.2d %.2d:%.2d:%.2d %c%02ld%02ld",
                  kDayNames[local.tm_wday], local.tm_mday, kMonthNames[local.tm_mon],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offsetMinutes < 0 ? '-' : '+', absoluteMinutes / kMinutesPerHour,
                  absoluteMinutes % kMinutesPerHour);
    AddHeader("Date: ", date);
}

// Both names are put in as they come, so the caller must have quoted them.
void Emailer::AddPartHeaders(const char* contentType, const TextString& name,
                             const TextString& fileName) {
    TextString type(contentType);
    type.Append("; name=");
    type.Append(name);
    AddHeader("Content-Type: ", type);
    AddHeader("Content-Disposition: attachment; filename=", fileName);
    AddMessageLine("Content-Transfer-Encoding: BASE64");
    AddMessageLine("");
    AddMessageLine("");
}

bool Emailer::AddFilePart(const MailLine& attachment, TextString& error) {
    // Opening and reading may throw after the part's headers have been added. The unfinished
    // message does no harm: false makes Send stop before Deliver, and the next Compose clears it.
    try {
        ExternalFile file(attachment.text.GetText());
        const TextString quotedName = QuotedName(file.GetName());
        TextString displayName = attachment.secondText;
        displayName.Trim();
        // The type's name is the file's own; the disposition's filename is the trimmed display
        // name, or the file's own when that is blank.
        AddPartHeaders(attachment.flag ? "application/octet-stream" : "text/plain", quotedName,
                       displayName.IsEmpty() ? quotedName : QuotedName(displayName));
        MailEncoder encoder(attachment.flag);
        if (attachment.flag) {
            TextString bytes;
            file.ReadBytes(bytes, 0, 0);
            // The length goes along with the pointer, because binary content may hold zero bytes.
            encoder.Add(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
        } else {
            file.OpenInput(false);
            TextString line;
            while (file.ReadLine(line)) {
                encoder.Add(line.GetText(), static_cast<size_t>(line.GetLength()));
            }
        }
        encoder.Finish(message);
        return true;
    } catch (const ExternalFileException& exception) {
        error = "File error, ";
        error.Append(exception.GetErrorText());
        error.Append(" [");
        error.Append(exception.GetFileName());
        error.Append("]");
        return false;
    }
}

void Emailer::AddListPart(const MailLine& attachment) {
    // A list has no file to take a name from, so an empty display name becomes "Attachment", used
    // for both names.
    const TextString name = QuotedName(attachment.secondText.IsEmpty() ? TextString("Attachment")
                                                                       : attachment.secondText);
    AddPartHeaders("text/plain", name, name);
    MailEncoder encoder(false);
    for (const TextString& line : attachment.lines) {
        encoder.Add(line.GetText(), static_cast<size_t>(line.GetLength()));
    }
    encoder.Finish(message);
}

// The dialogue goes in lock step: the greeting first, then each command only after the reply
// to the one before. The message is accepted once the server answers the final ".".
bool Emailer::Deliver(TextString& error) {
    CommandConnection connection;
    connection.SetTimeout(timeoutMs);
    connection.SetStop(stop);
    TextString connectError;
    if (!connection.Connect(server.GetText(), port, connectError)) {
        error = "Connect error: ";
        error.Append(connectError);
        return false;
    }
    std::string helo = "HELO ";
    helo += heloName.GetText();
    std::string from = "MAIL From: <";
    from += senderAddress.GetText();
    from += ">";
    // Evaluated from left to right, so the greeting is read before HELO goes out, and the first
    // failure skips the rest. A null step text means that the server's own words are reported.
    if (!CheckReply(connection, kServiceReady, kServiceReady, nullptr, error) ||
        !Step(connection, helo, kOk, kOk, nullptr, error) ||
        !Step(connection, from, kOk, kOk, "Illegal or unknown 'from' address", error)) {
        return false;
    }
    // Cc recipients need a RCPT just as To recipients do, since the server delivers by these
    // commands and not by the headers. One refused address ends the send before DATA, so nobody
    // gets the mail.
    for (const std::vector<TextString>* list : {&toList, &ccList}) {
        for (const TextString& recipient : *list) {
            std::string rcpt = "RCPT To: <";
            rcpt += recipient.GetText();
            rcpt += ">";
            if (!Step(connection, rcpt, kOk, kForwarded, "Illegal or unknown 'to' address",
                      error)) {
                return false;
            }
        }
    }
    if (!Step(connection, "DATA", kStartInput, kStartInput, "Mail Server does not accept DATA",
              error)) {
        return false;
    }
    // The closing boundary line ended with CRLF, so the "." stands on a line of its own, as SMTP
    // requires. The encoded parts contain no ".", so none of their lines can end the data early.
    message += ".\r\n";
    if (connection.SendBytes(message) != CommandConnection::Failure::None ||
        !CheckReply(connection, kOk, kOk, nullptr, error)) {
        // A failed SendBytes sets no text, so one is supplied here; a text set by CheckReply is
        // kept.
        if (error.IsEmpty()) {
            error = "Mail connection lost: Server closed network connection";
        }
        return false;
    }
    // The message is accepted; how the server takes the goodbye does not matter any more.
    ServerReply goodbye;
    if (connection.SendCommand("QUIT") == CommandConnection::Failure::None) {
        connection.ReadReply(goodbye);
    }
    return true;
}

bool Emailer::Step(CommandConnection& connection, std::string_view command, int32_t expected,
                   int32_t alternative, const char* stepError, TextString& error) {
    switch (connection.SendCommand(command)) {
        case CommandConnection::Failure::None:
            return CheckReply(connection, expected, alternative, stepError, error);
        // A command with a line break in it is an input error and not a lost connection, so it
        // gets the step's own text, such as the one for an illegal 'to' address.
        case CommandConnection::Failure::LineBreak:
            error = "Mail send error: ";
            error.Append(stepError != nullptr ? stepError : "Line break in mail command");
            return false;
        default:
            error = "Mail connection lost: Server closed network connection";
            return false;
    }
}

bool Emailer::CheckReply(CommandConnection& connection, int32_t expected, int32_t alternative,
                         const char* stepError, TextString& error) {
    ServerReply reply;
    switch (connection.ReadReply(reply)) {
        case CommandConnection::Failure::None:
            break;
        case CommandConnection::Failure::TimedOut:
            error = "Mail send error: Mail server did not answer in time";
            return false;
        case CommandConnection::Failure::BadReply:
            error = "Mail send error: Illegal reply from mail server";
            return false;
        default:
            error = "Mail connection lost: Server closed network connection";
            return false;
    }
    // Steps with a single good code pass it twice; RCPT passes 250 and 251.
    if (reply.code == expected || reply.code == alternative) {
        return true;
    }
    error = "Mail send error: ";
    // The step's text wins over the server's. "550 No such user" after RCPT is reported as an
    // illegal or unknown 'to' address, but after HELO as "No such user".
    error.Append(stepError != nullptr ? TextString(stepError) : ReplyText(reply.firstLine));
    return false;
}
