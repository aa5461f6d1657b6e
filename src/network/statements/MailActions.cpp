// MAIL SERVER and MAIL TO: mail from a script through an SMTP server. A failure shows only in
// the STATUS variable; the program goes on.
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "network/statements/MailSettings.h"
#include "network/statements/PortOption.h"

// MAIL SERVER server [PORT p] [HOST h] [LOGIN l] [REPLY r] [ORG o] [XMAILER x]: a PORT of 0 or less
// keeps the port; it has no STATUS, so a PORT that is not one whole number up to 65535 stops the
// program.
void MailServerAction::Perform(ActionEnvironment& environment) {
    const TextString port = environment.TakeText(OptionIndex::MailPortAction);
    const TextString host = environment.TakeText(OptionIndex::MailHostAction);
    const TextString login = environment.TakeText(OptionIndex::MailLoginAction);
    const TextString reply = environment.TakeText(OptionIndex::MailReplyAction);
    const TextString organization = environment.TakeText(OptionIndex::MailOrgAction);
    const TextString mailer = environment.TakeText(OptionIndex::MailXmailerAction);
    TextString server;
    PopText(server);
    OptionNumbers numbers;
    const int32_t number = PortOption::ReadDefaultingBelowOne(port, numbers);
    if (StoppedByRefusal(numbers)) {
        return;
    }
    environment.Family<MailSettings>().SetServer(server, number, host, login, reply, organization,
                                                 mailer);
}

// ATTACH file [BINARY] [NAME n] or ATTACH LIST(list) [NAME n]: one attachment of the MAIL TO
// statement it belongs to, which runs after its clauses.
void MailAttachAction::Perform(ActionEnvironment& environment) {
    MailAttachment attachment;
    attachment.file = environment.TakeText(OptionIndex::MailCcexpressionAction);
    attachment.listVariable = environment.TakeSlot(OptionIndex::MailAttachlistAction);
    attachment.binary = environment.TakeFlag(OptionIndex::MailBinaryAction);
    attachment.name = environment.TakeText(OptionIndex::MailNameAction);
    environment.Family<MailSettings>().AddAttachment(std::move(attachment));
}

// MAIL TO address|LIST(list) [CC address|LIST(list)] [SUBJECT s] [LETTER text|LIST(list)]
// [ATTACH ...] [STATUS s]
void MailToAction::Perform(ActionEnvironment& environment) {
    MailMessage mail;
    mail.toList = environment.TakeSlot(OptionIndex::MailTolistAction);
    mail.toText = environment.TakeText(OptionIndex::MailToexpressionAction);
    mail.ccList = environment.TakeSlot(OptionIndex::MailCclistAction);
    mail.ccText = environment.TakeText(OptionIndex::MailCcTextAction);
    mail.subject = environment.TakeText(OptionIndex::MailSubjectAction);
    mail.bodyList = environment.TakeSlot(OptionIndex::MailBodylistAction);
    mail.bodyText = environment.TakeText(OptionIndex::MailBodyexpressionAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::MailStatusAction);
    const TextString result = environment.Family<MailSettings>().SendMail(mail);
    if (status != nullptr) {
        status->SetText(result);
    }
}
