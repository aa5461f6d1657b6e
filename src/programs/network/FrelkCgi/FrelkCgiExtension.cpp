/*
 * Carries out the commands Query, Get and Set on a field group named by a token. Open reads the
 * token, looks up the host in the registry and connects; the password in the control field must
 * then match the token's before anything is returned or changed. The status text passes by
 * reference through these steps, and a step that fails puts its reason there. The reply starts
 * with the status line, followed by the data of Query or Get.
 */
#include "programs/network/FrelkCgi/FrelkCgiExtension.h"

#include <utility>

#include "foundation/RegistryAccessException.h"
#include "foundation/TextItem.h"

namespace {

constexpr const char* kIllegalAccess = "Illegal Access";
constexpr const char* kIllegalPassword = "Illegal Password";
constexpr const char* kIllegalInputData = "Illegal input data";
constexpr const char* kOk = "OK";
constexpr std::string_view kPasswordWord = "PASSWORD";

const TextString& ParameterAt(const std::vector<TextString>& parameters, size_t index) {
    // Static, so that the returned reference stays valid; a missing parameter thus reads as an
    // empty text.
    static const TextString kMissing;
    return index < parameters.size() ? parameters[index] : kMissing;
}

// A line that, after leading blanks, starts with the word in any case and whose rest, trimmed,
// ends in ";": the rest without the ";", trimmed and unquoted, is the password.
bool ReadPasswordClause(const char* line, TextString& password) {
    // Works on a copy, and the password is written only when the whole clause fits. The line
    // 'Password "abc";' yields abc; without the semicolon it is an ordinary line.
    TextString rest(line);
    rest.TrimLeft();
    TextString word;
    rest.GetMid(0, static_cast<int>(kPasswordWord.size()), word);
    if (!word.IsEqual(kPasswordWord.data(), false)) {
        return false;
    }
    rest.DeleteLeft(static_cast<int>(kPasswordWord.size()));
    rest.Trim();
    if (rest.GetLastChar() != ';') {
        return false;
    }
    rest.DeleteRight(1);
    rest.RemoveQuotes(true);
    password = std::move(rest);
    return true;
}

void AppendStatusLine(FrelkCgiRequest& request, const char* status, TextString& reply) {
    StringList line;
    line.AddString(status);
    request.AppendReplyLine(line, reply);
}

}  // namespace

FrelkCgiExtension::FrelkCgiExtension(LinkFactory linkFactory, FrelkCgiRegistry& registry,
                                     Clock clock)
    : linkFactory(std::move(linkFactory)), registry(registry), clock(std::move(clock)) {}

bool FrelkCgiExtension::Handle(std::string_view command, const std::vector<TextString>& parameters,
                               TextString& reply) {
    const TextString& token = ParameterAt(parameters, 0);
    const TextString& data = ParameterAt(parameters, 1);
    // The clock is read once for each request.
    FrelkCgiRequest request(clock());
    if (command == "Query") {
        Query(request, token, reply);
    } else if (command == "Get") {
        Get(request, token, data, reply);
    } else if (command == "Set") {
        Set(request, token, data, reply);
    } else {
        // The reply is still untouched here, and CgiExchange answers with 400. A refused token, by
        // contrast, returns true and is reported in the status line.
        return false;
    }
    return true;
}

std::unique_ptr<FrelkCgiLink> FrelkCgiExtension::Open(FrelkCgiRequest& request,
                                                      const TextString& token, TextString& status) {
    // Set in advance for a token that cannot be read; the later steps put their own text in its
    // place.
    status = kIllegalAccess;
    // The token ends at a zero byte, as text.
    if (!request.ReadToken(token.GetText())) {
        return nullptr;
    }
    FrelkCgiHostEntry entry;
    try {
        // The identifier comes from the token, so ReadToken must have succeeded first.
        registry.ReadEntry(request.identifier, entry);
    } catch (const RegistryAccessException& failure) {
        status = failure.GetExceptionText();
        return nullptr;
    }
    request.host = std::move(entry.host);
    request.port = entry.port;
    request.group = std::move(entry.group);
    request.groupPassword = std::move(entry.password);
    std::unique_ptr<FrelkCgiLink> link = linkFactory();
    // On failure the status carries the error text from Connect, and the null result tells the
    // caller that there is nothing to disconnect.
    if (!link->Connect(request.host, request.port, request.group, request.groupPassword, status)) {
        return nullptr;
    }
    status = kOk;
    return link;
}

bool FrelkCgiExtension::ReadControlField(FrelkCgiLink& link, const FrelkCgiRequest& request,
                                         StringList* results) {
    const std::unique_ptr<StringList> lines = link.GetField(request.controlFieldName);
    TextString password;
    for (const ListItem* item = lines->GetFirst(); item != nullptr; item = item->GetNext()) {
        const char* line = static_cast<const TextItem*>(item)->GetText();
        // Password clauses never go into the results. When there are several, the last one counts.
        // A null results pointer asks for the check alone.
        if (!ReadPasswordClause(line, password) && results != nullptr) {
            results->AddString(line);
        }
    }
    // Decided only after all lines are read, so the results are already filled when the answer is
    // false.
    return password.IsEqual(request.tokenPassword);
}

// Get and Set ask the control field too: a token alone must not read or change a group.
bool FrelkCgiExtension::AdmitToken(FrelkCgiLink& link, const FrelkCgiRequest& request,
                                   TextString& status) {
    if (ReadControlField(link, request, nullptr)) {
        return true;
    }
    status = kIllegalPassword;
    return false;
}

void FrelkCgiExtension::Query(FrelkCgiRequest& request, const TextString& token,
                              TextString& reply) {
    TextString status;
    StringList results;
    if (const std::unique_ptr<FrelkCgiLink> link = Open(request, token, status)) {
        if (!ReadControlField(*link, request, &results)) {
            status = kIllegalPassword;
            // The lines were collected before the password was judged, so they must be dropped
            // here or a refused caller would receive them.
            results.Clear();
        }
        link->Disconnect();
    }
    AppendStatusLine(request, status, reply);
    // Added in every case, so a failed Query still has its second reply line, made from an empty
    // list.
    request.AppendReplyLine(results, reply);
}

void FrelkCgiExtension::Get(FrelkCgiRequest& request, const TextString& token,
                            const TextString& data, TextString& reply) {
    TextString status;
    std::vector<std::unique_ptr<StringList>> fields;
    if (const std::unique_ptr<FrelkCgiLink> link = Open(request, token, status)) {
        if (AdmitToken(*link, request, status)) {
            // The fields are collected first and written to the reply after the disconnect,
            // because the status line has to precede them and is settled only now.
            ReadFields(*link, request, data, status, fields);
        }
        link->Disconnect();
    }
    AppendStatusLine(request, status, reply);
    for (const std::unique_ptr<StringList>& field : fields) {
        request.AppendReplyLine(*field, reply);
    }
}

void FrelkCgiExtension::ReadFields(FrelkCgiLink& link, FrelkCgiRequest& request,
                                   const TextString& data, TextString& status,
                                   std::vector<std::unique_ptr<StringList>>& fields) {
    StringList names;
    // On success the status stays at the "OK" that Open left.
    if (!request.Unscramble(data.GetText(), names)) {
        status = kIllegalInputData;
        return;
    }
    for (const ListItem* item = names.GetFirst(); item != nullptr; item = item->GetNext()) {
        const char* name = static_cast<const TextItem*>(item)->GetText();
        // Empty names are skipped without a trace: for "A", "" and "B" the reply gets two field
        // lines.
        if (*name != '\0') {
            auto& field = fields.emplace_back(std::make_unique<StringList>());
            // The name leads its own lines, so the receiver can tell which field each reply line
            // belongs to.
            field->AddString(name);
            field->TakeAll(*link.GetField(name));
        }
    }
}

void FrelkCgiExtension::Set(FrelkCgiRequest& request, const TextString& token,
                            const TextString& data, TextString& reply) {
    TextString status;
    if (const std::unique_ptr<FrelkCgiLink> link = Open(request, token, status)) {
        if (AdmitToken(*link, request, status)) {
            WriteField(*link, request, data, status);
        }
        link->Disconnect();
    }
    AppendStatusLine(request, status, reply);
}

void FrelkCgiExtension::WriteField(FrelkCgiLink& link, FrelkCgiRequest& request,
                                   const TextString& data, TextString& status) {
    auto lines = std::make_unique<StringList>();
    if (!request.Unscramble(data.GetText(), *lines)) {
        status = kIllegalInputData;
        return;
    }
    TextString name;
    // The first line is the field's name, the rest its new content: "Note", "a", "b" sets the
    // field Note to "a" and "b". The name must be taken out before the list is handed over below.
    lines->TakeFirstText(name);
    // The host would refuse the change silently; the page must learn of it.
    if (!link.CanUpdateField(name)) {
        status = "Update of external field '";
        status.Append(name);
        status.Append("' not allowed");
        return;
    }
    link.SetField(std::move(lines), name);
}
