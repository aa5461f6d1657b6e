/*
 * Keeps the sender's settings between MAIL statements and builds each message from them. SetServer
 * and AddAttachment only store values; nothing reaches the Emailer before SendMail, which fills a
 * fresh one with settings, recipients, subject, body and attachments and then sends. List
 * variables are held as pointers and read line by line during SendMail, so they must still exist
 * then, and the lines they hold at that moment are the ones mailed.
 */
#include "network/statements/MailSettings.h"

#include "language/ActionEnvironment.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "network/mail/Emailer.h"
#include "system/NtServiceControl.h"

namespace {

// With an empty text the setting stays as it was: after LOGIN a, a MAIL SERVER without LOGIN still
// sends as a.
void KeepUnlessEmpty(TextString& setting, const TextString& text) {
    if (text.IsNotEmpty()) {
        setting = text;
    }
}

// Calls add with every line of the variable; trimmed drops blanks around each line and skips
// the lines left empty.
template <class Add>
void ForEachLine(ScriptVariable& variable, bool trimmed, Add add) {
    // The cast below relies on every item of a variable's list being a TextLine.
    const LinkedList& lines = variable.GetLines();
    TextString line;
    for (const ListItem* item = lines.GetFirst(); item != nullptr; item = item->GetNext()) {
        line = static_cast<const TextLine*>(item)->GetText();
        if (trimmed) {
            line.Trim();
            if (line.IsEmpty()) {
                continue;
            }
        }
        add(line);
    }
}

}  // namespace

// The computer name stands in as host until a HOST option replaces it; it also ends the default
// subject.
MailSettings::MailSettings(ActionEnvironment& environment)
    : host(NtServiceControl::GetComputerNameText()),
      mailer("Frelk MAIL statement"),
      stop(environment.StopSignal()) {}

void MailSettings::SetServer(const TextString& serverName, int32_t portNumber,
                             const TextString& hostName, const TextString& loginName,
                             const TextString& replyText, const TextString& organizationText,
                             const TextString& mailerText) {
    // Unlike the other settings, the server is replaced even by an empty text.
    server = serverName;
    if (portNumber > 0) {
        port = portNumber;
    }
    KeepUnlessEmpty(host, hostName);
    KeepUnlessEmpty(login, loginName);
    KeepUnlessEmpty(reply, replyText);
    KeepUnlessEmpty(organization, organizationText);
    KeepUnlessEmpty(mailer, mailerText);
}

void MailSettings::AddAttachment(MailAttachment attachment) {
    attachments.push_back(std::move(attachment));
}

TextString MailSettings::SendMail(const MailMessage& mail) {
    Emailer emailer;
    emailer.SetStop(&stop);
    emailer.SetServer(server);
    emailer.SetPort(port);
    emailer.SetSenderAddress(login);
    emailer.SetFromText(reply);
    emailer.SetOrganization(organization);
    emailer.SetMailerText(mailer);
    if (host.IsNotEmpty()) {
        emailer.SetHeloName(host);
    }
    AddRecipients(emailer, mail);
    emailer.SetSubject(mail.subject.IsNotEmpty() ? mail.subject : DefaultSubject());
    // A list wins over the body text, even when it has no lines. Its lines keep their blanks and
    // empty lines, while a body text is trimmed and left out if nothing remains.
    if (mail.bodyList != nullptr) {
        ForEachLine(*mail.bodyList, false,
                    [&](const TextString& line) { emailer.AddBodyLine(line); });
    } else {
        TextString body = mail.bodyText;
        body.Trim();
        if (body.IsNotEmpty()) {
            emailer.AddBodyLine(body);
        }
    }
    AddAttachments(emailer);
    // Cleared before the send, so a failed mail uses up its attachments too and the next MAIL TO
    // starts without them.
    attachments.clear();
    TextString error;
    return emailer.Send(error) ? TextString("OK") : error;
}

void MailSettings::AddRecipients(Emailer& emailer, const MailMessage& mail) const {
    if (mail.toList != nullptr) {
        ForEachLine(*mail.toList, true, [&](const TextString& line) { emailer.AddTo(line); });
    } else {
        emailer.AddTo(mail.toText);
    }
    if (mail.ccList != nullptr) {
        ForEachLine(*mail.ccList, true, [&](const TextString& line) { emailer.AddCc(line); });
    } else {
        // CC is optional, so a blank text adds no recipient.
        TextString cc = mail.ccText;
        cc.Trim();
        if (cc.IsNotEmpty()) {
            emailer.AddCc(cc);
        }
    }
}

// "Message from user on host", or "Message from host" when the user has no name.
TextString MailSettings::DefaultSubject() const {
    TextString subject("Message from ");
    TextString user = NtServiceControl::GetCurrentUserName();
    user.Trim();
    if (user.IsNotEmpty()) {
        subject.Append(user);
        subject.Append(" on ");
    }
    subject.Append(host);
    return subject;
}

void MailSettings::AddAttachments(Emailer& emailer) const {
    for (const MailAttachment& attachment : attachments) {
        TextString name = attachment.name;
        name.Trim();
        if (attachment.listVariable == nullptr) {
            emailer.AddFileAttachment(attachment.file, name, attachment.binary);
            continue;
        }
        // A list has no file name to fall back on, so without NAME the attachment is called after
        // its variable.
        if (name.IsEmpty()) {
            name = attachment.listVariable->GetName();
        }
        // The attachment has to be started before its lines are added, as AddAttachmentLine is not
        // told which one they belong to.
        emailer.StartListAttachment(name);
        ForEachLine(*attachment.listVariable, false,
                    [&](const TextString& line) { emailer.AddAttachmentLine(line); });
    }
}
