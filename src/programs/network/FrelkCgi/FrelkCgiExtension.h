#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/TextString.h"
#include "programs/network/FrelkCgi/FrelkCgiLink.h"
#include "programs/network/FrelkCgi/FrelkCgiRegistry.h"
#include "programs/network/FrelkCgi/FrelkCgiRequest.h"

// The web extension's commands: Query, Get and Set give a page read and write access to the
// fields of a group that a running script exports. Every command's first parameter is a
// token that names the registry entry of the group host and carries a password and the name
// of the group's control field, whose password clauses admit the token. Each command opens
// its own link, does its work, disconnects, and answers reply lines (see FrelkCgiRequest).
class FrelkCgiExtension {
public:
    using LinkFactory = std::function<std::unique_ptr<FrelkCgiLink>()>;
    // The current time in seconds.
    using Clock = std::function<int64_t()>;

    FrelkCgiExtension(LinkFactory linkFactory, FrelkCgiRegistry& registry, Clock clock);

    // Appends the command's reply lines; false, with nothing appended, for an unknown command.
    // Missing parameters are empty.
    bool Handle(std::string_view command, const std::vector<TextString>& parameters,
                TextString& reply);

private:
    // Reads the token and the registry entry and connects the link; null, with the status
    // telling why, when any of it fails.
    std::unique_ptr<FrelkCgiLink> Open(FrelkCgiRequest& request, const TextString& token,
                                       TextString& status);
    // Every line of the control field that is no password clause goes to the results; true
    // when the last clause's password (empty without one) is the token's.
    static bool ReadControlField(FrelkCgiLink& link, const FrelkCgiRequest& request,
                                 StringList* results);
    static bool AdmitToken(FrelkCgiLink& link, const FrelkCgiRequest& request, TextString& status);

    void Query(FrelkCgiRequest& request, const TextString& token, TextString& reply);
    void Get(FrelkCgiRequest& request, const TextString& token, const TextString& data,
             TextString& reply);
    void Set(FrelkCgiRequest& request, const TextString& token, const TextString& data,
             TextString& reply);
    // The fields that the data names, each as its name followed by its lines.
    static void ReadFields(FrelkCgiLink& link, FrelkCgiRequest& request, const TextString& data,
                           TextString& status, std::vector<std::unique_ptr<StringList>>& fields);
    // The data's first string names the field, the rest are its new lines.
    static void WriteField(FrelkCgiLink& link, FrelkCgiRequest& request, const TextString& data,
                           TextString& status);

    LinkFactory linkFactory;
    FrelkCgiRegistry& registry;
    Clock clock;
};
