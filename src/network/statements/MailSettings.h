#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"
#include "language/FamilyState.h"

class ActionEnvironment;
class Emailer;
namespace platform {
class WaitObject;
}
class ScriptVariable;

// One ATTACH clause of the MAIL TO statement under way: a local file, or the lines of a list
// variable.
struct MailAttachment {
    TextString file;
    TextString name;
    bool binary = false;
    ScriptVariable* listVariable = nullptr;
};

// What MAIL TO takes for a message apart from the message itself.
struct MailMessage {
    ScriptVariable* toList = nullptr;
    TextString toText;
    ScriptVariable* ccList = nullptr;
    TextString ccText;
    TextString subject;
    ScriptVariable* bodyList = nullptr;
    TextString bodyText;
};

// The MAIL settings of a run: the server and the sender's settings of the last MAIL SERVER,
// and the attachments collected for the MAIL TO statement under way.
class MailSettings : public FamilyState {
public:
    // A send's waits end on the run's stop.
    explicit MailSettings(ActionEnvironment& environment);

    // Empty texts and a port not above 0 keep the earlier settings; the server is always
    // taken.
    void SetServer(const TextString& serverName, int32_t portNumber, const TextString& hostName,
                   const TextString& loginName, const TextString& replyText,
                   const TextString& organizationText, const TextString& mailerText);
    void AddAttachment(MailAttachment attachment);
    // Sends the message; "OK" or the mailer's error text. The attachments are used up.
    TextString SendMail(const MailMessage& mail);

private:
    void AddRecipients(Emailer& emailer, const MailMessage& mail) const;
    TextString DefaultSubject() const;
    void AddAttachments(Emailer& emailer) const;

    TextString server;
    TextString host;
    TextString login;
    TextString reply;
    TextString organization;
    TextString mailer;
    int32_t port = 25;
    platform::WaitObject& stop;
    std::vector<MailAttachment> attachments;
};
