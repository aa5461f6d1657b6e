#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TextString.h"
#include "network/CommandConnection.h"

// One item of the mailer's lists. An attachment holds the file path in the text (empty for a
// list attachment), the display name in the second text, the binary flag in the flag and a
// list attachment's content in its lines.
struct MailLine {
    TextString text;
    TextString secondText;
    bool flag = false;
    std::vector<TextString> lines;
};

// The engine's mail component: composes one MIME message (headers, a Base64 text body and
// Base64 attachments) and delivers it to an SMTP server, one command at a time, each answered
// by the server before the next goes out. Created for one message, filled, sent, destroyed.
class Emailer {
public:
    static constexpr size_t kNoAttachment = static_cast<size_t>(-1);

    Emailer();

    void SetServer(const TextString& text) { server = text; }
    void SetOrganization(const TextString& text) { organization = text; }
    void SetSenderAddress(const TextString& text) { senderAddress = text; }
    void SetFromText(const TextString& text) { fromText = text; }
    void SetSubject(const TextString& text) { subject = text; }
    void SetHeloName(const TextString& text) { heloName = text; }
    void SetMailerText(const TextString& text) { mailerText = text; }
    void SetPort(int32_t number) { port = number; }
    // The longest wait for a connection and for each reply of the server.
    void SetTimeout(int milliseconds) { timeoutMs = milliseconds; }
    // What every wait for the server also ends on (null: nothing); it must outlive the send.
    void SetStop(platform::WaitObject* signal) { stop = signal; }

    void AddTo(const TextString& address);
    void AddCc(const TextString& address);
    void AddBodyLine(const TextString& line);
    void AddFileAttachment(const TextString& path, const TextString& displayName, bool binary);
    void StartListAttachment(const TextString& displayName);
    void AddAttachmentLine(const TextString& line);

    // Composes and delivers the message; false with the reason in the error text.
    bool Send(TextString& error);

private:
    bool Compose(TextString& error);
    bool Deliver(TextString& error);
    void AddMessageLine(const char* text);
    void AddHeader(const char* name, const TextString& value);
    void AddDateHeader();
    bool AddFilePart(const MailLine& attachment, TextString& error);
    void AddListPart(const MailLine& attachment);
    void AddPartHeaders(const char* contentType, const TextString& name,
                        const TextString& fileName);
    // Sends the command and checks the reply's code; false with the error text set.
    bool Step(CommandConnection& connection, std::string_view command, int32_t expected,
              int32_t alternative, const char* stepError, TextString& error);
    bool CheckReply(CommandConnection& connection, int32_t expected, int32_t alternative,
                    const char* stepError, TextString& error);

    TextString server;
    TextString organization;
    TextString senderAddress;
    TextString fromText;
    TextString subject;
    TextString heloName;
    TextString mailerText;
    TextString boundary;
    int32_t port = 25;
    int timeoutMs = CommandConnection::kDefaultTimeoutMs;
    platform::WaitObject* stop = nullptr;
    std::vector<TextString> toList;
    std::vector<TextString> ccList;
    std::vector<TextString> bodyList;
    std::vector<MailLine> attachmentList;
    // Index of the list attachment that receives lines; none when it is kNoAttachment.
    size_t currentListAttachment = kNoAttachment;
    std::string message;
};
