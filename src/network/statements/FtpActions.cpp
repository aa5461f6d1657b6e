// FTP statements: any number of named FTP sessions. Every statement names its session first;
// the outcome reaches the script only through the STATUS variable ("OK" or the error text).
#include <cstdio>
#include <ctime>
#include <vector>

#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "foundation/ExternalFile.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "network/statements/FtpDirObjects.h"
#include "network/statements/FtpSessionList.h"
#include "network/statements/PortOption.h"

namespace {

constexpr const char* kAgentName = "FrelkFtp";
constexpr const char* kNoTime = "0000-00-00-00:00:00";

void SetStatus(ScriptVariable* status, bool done, const FtpClient& client) {
    if (status != nullptr) {
        status->SetText(done ? TextString("OK") : client.GetErrorText());
    }
}

void SetStatus(ScriptVariable* status, const char* text) {
    if (status != nullptr) {
        status->SetText(TextString(text));
    }
}

// The session named by the statement's first operand, the last one popped; created on first
// use.
FtpClient& PopSession(Action& action, ActionEnvironment& environment) {
    TextString sessionName;
    action.PopText(sessionName);
    return environment.Family<FtpSessionList>().FindOrCreateSession(sessionName).client;
}

// FTP session VERB name [STATUS s]: the operation on the name gives the status.
template <class Operation>
void PerformOnName(Action& action, ActionEnvironment& environment, Operation operation) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FtpStatusAction);
    TextString name;
    action.PopText(name);
    FtpClient& client = PopSession(action, environment);
    SetStatus(status, operation(client, name), client);
}

TextString OrDefault(TextString text, const char* fallback) {
    return text.IsEmpty() ? TextString(fallback) : text;
}

struct DirOptions {
    ScriptVariable* status = nullptr;
    bool size = false;
    bool updated = false;
    bool type = false;
    bool recursive = false;
    bool noDirectories = false;
    bool noCase = false;
    bool path = false;
    bool objects = false;
    TextString only;
    TextString skip;
    FtpDirObjectNames names;
};

DirOptions TakeDirOptions(ActionEnvironment& environment) {
    DirOptions options;
    options.status = environment.TakeSlot(OptionIndex::FtpStatusAction);
    options.size = environment.TakeFlag(OptionIndex::FtpSizeAction);
    options.updated = environment.TakeFlag(OptionIndex::FtpUpdatedAction);
    options.type = environment.TakeFlag(OptionIndex::FtpTypeAction);
    options.recursive = environment.TakeFlag(OptionIndex::FtpRecursiveAction);
    options.noDirectories = environment.TakeFlag(OptionIndex::FtpNodirAction);
    options.noCase = environment.TakeFlag(OptionIndex::FtpNocaseAction);
    options.path = environment.TakeFlag(OptionIndex::FtpPathAction);
    options.objects = environment.TakeFlag(OptionIndex::FtpObjectsAction);
    options.only = environment.TakeText(OptionIndex::FtpOnlyAction);
    options.skip = environment.TakeText(OptionIndex::FtpSkipAction);
    FtpDirObjectNames& names = options.names;
    names.idField = OrDefault(environment.TakeText(OptionIndex::FtpIdfieldAction), "ID");
    names.nameField = OrDefault(environment.TakeText(OptionIndex::FtpNamefieldAction), "NAME");
    names.sizeField = OrDefault(environment.TakeText(OptionIndex::FtpSizefieldAction), "SIZE");
    names.updatedField =
        OrDefault(environment.TakeText(OptionIndex::FtpUpdatedfieldAction), "UPDATED");
    names.dirLabel = OrDefault(environment.TakeText(OptionIndex::FtpDirlabelAction), "DIR");
    names.fileLabel = OrDefault(environment.TakeText(OptionIndex::FtpFilelabelAction), "FILE");
    names.pool = OrDefault(environment.TakeText(OptionIndex::FtpPoolAction), "DIRPOOL");
    names.setField = environment.TakeText(OptionIndex::FtpSetAction);
    names.setValue = environment.TakeText(OptionIndex::FtpToAction);
    return options;
}

void AppendUpdated(TextString& line, int64_t written) {
    const auto seconds = static_cast<std::time_t>(written);
    std::tm fields{};
    if (written == -1 || localtime_r(&seconds, &fields) == nullptr) {
        line.Append(kNoTime);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d:%02d:%02d", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    line.Append(text);
}

// "F", the size, the last-write time and the name, as the options ask, blank-separated.
TextString DirLine(const FtpDirEntry& entry, const DirOptions& options) {
    TextString line;
    const auto separate = [&line] {
        if (line.IsNotEmpty()) {
            line.AppendChar(' ');
        }
    };
    if (options.type) {
        line.Append(entry.kind == FtpDirEntry::kDirectory ? "D" : "F");
    }
    if (options.size) {
        separate();
        char text[64];
        std::snprintf(text, sizeof text, "%12.0lf", entry.size);
        line.Append(text);
    }
    if (options.updated) {
        separate();
        AppendUpdated(line, entry.written);
    }
    separate();
    line.Append(entry.name);
    return line;
}

}  // namespace

// FTP session CONNECT host [USERID u] [PASSWORD p] [PORT n] [PROXY x] [PASSIVE] [STATUS s]
void FtpConnectAction::Perform(ActionEnvironment& environment) {
    const TextString user = environment.TakeText(OptionIndex::FtpUseridAction);
    const TextString password = environment.TakeText(OptionIndex::FtpPasswordAction);
    const TextString portText = environment.TakeText(OptionIndex::FtpPortAction);
    const TextString proxy = environment.TakeText(OptionIndex::FtpProxyAction);
    const bool passive = environment.TakeFlag(OptionIndex::FtpPassiveAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FtpStatusAction);
    TextString host;
    PopText(host);
    FtpClient& client = PopSession(*this, environment);
    OptionNumbers numbers;
    const int32_t port = PortOption::ReadDefaultingBelowOne(portText, numbers);
    if (numbers.IsRefused()) {
        if (status != nullptr) {
            status->SetText(numbers.Refusal());
        }
        return;
    }
    const bool connected = client.Connect(host, port > 0 ? port : FtpClient::kDefaultPort, user,
                                          password, proxy, kAgentName, passive);
    SetStatus(status, connected, client);
}

// FTP session DISCONNECT: the session ends (its client says goodbye as it goes); an unknown
// one is no error.
void FtpDisconnectAction::Perform(ActionEnvironment& environment) {
    TextString sessionName;
    PopText(sessionName);
    FtpSessionList& sessions = environment.Family<FtpSessionList>();
    if (FtpSession* session = sessions.FindSession(sessionName)) {
        sessions.DeleteSession(*session);
    }
}

// FTP session DIR list [TYPE] [SIZE] [UPDATED] [ONLY p] [SKIP p] [RECURSIVE] [NODIR] [NOCASE]
// [OBJECTS [PATH] [IDFIELD f] [NAMEFIELD f] [SIZEFIELD f] [UPDATEDFIELD f] [DIRLABEL l]
// [FILELABEL l] [POOL p] [SET f TO v]] [STATUS s]
void FtpDirAction::Perform(ActionEnvironment& environment) {
    const DirOptions options = TakeDirOptions(environment);
    ScriptVariable* target = PopReference();
    FtpClient& client = PopSession(*this, environment);
    ObjectStore& store = environment.Family<ObjectStoreState>().GetStore();
    const ObjectStoreLock lock(store);
    if (target != nullptr) {
        target->Clear();
    }
    TextString directory;
    if (options.path) {
        client.GetCurrentDirectory(directory);
    }
    FtpDirObjects objects(store, options.names, options.path);
    if (options.objects) {
        const int32_t rootId = objects.CreateRoot(directory);
        if (target != nullptr) {
            target->SetInteger(rootId);
        }
    }
    std::vector<FtpDirEntry> entries;
    if (!client.ListTree(entries, options.only, options.recursive, !options.noCase, options.skip)) {
        SetStatus(options.status, false, client);
        return;
    }
    SetStatus(options.status, "OK");
    for (const FtpDirEntry& entry : entries) {
        if (entry.kind == FtpDirEntry::kDirectory && (options.noDirectories || options.objects)) {
            continue;
        }
        if (options.objects) {
            objects.AddFile(entry);
        } else if (target != nullptr) {
            target->AppendLine(DirLine(entry, options));
        }
    }
}

// FTP session GETCD variable [STATUS s]
void FtpGetcdAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FtpStatusAction);
    ScriptVariable* target = PopReference();
    FtpClient& client = PopSession(*this, environment);
    TextString directory;
    const bool done = client.GetCurrentDirectory(directory);
    if (target != nullptr) {
        target->SetText(directory);
    }
    SetStatus(status, done, client);
}

// FTP session CD directory [STATUS s]
void FtpCdAction::Perform(ActionEnvironment& environment) {
    PerformOnName(*this, environment, [](FtpClient& client, const TextString& name) {
        return client.SetCurrentDirectory(name);
    });
}

// FTP session MAKEDIR directory [STATUS s]
void FtpMakedirAction::Perform(ActionEnvironment& environment) {
    PerformOnName(*this, environment, [](FtpClient& client, const TextString& name) {
        return client.CreateDirectory(name);
    });
}

// FTP session REMOVEDIR directory [ALL] [STATUS s]
void FtpmRemovedirAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FtpStatusAction);
    const bool all = environment.TakeFlag(OptionIndex::FtpAllAction);
    TextString directory;
    PopText(directory);
    FtpClient& client = PopSession(*this, environment);
    // A blank name, as an empty one, names no directory: a server could take it for its home.
    if (directory.IsBlank()) {
        SetStatus(status, "Cannot remove empty directory name");
        return;
    }
    SetStatus(status, client.RemoveDirectory(directory, all), client);
}

// FTP session DELETE file [STATUS s]
void FtpDeleterAction::Perform(ActionEnvironment& environment) {
    PerformOnName(*this, environment, [](FtpClient& client, const TextString& name) {
        return client.DeleteFile(name);
    });
}

// FTP session RENAME old TO new [STATUS s]
void FtpRenameAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FtpStatusAction);
    TextString newName;
    PopText(newName);
    TextString oldName;
    PopText(oldName);
    FtpClient& client = PopSession(*this, environment);
    SetStatus(status, client.RenameFile(oldName, newName), client);
}

// FTP session PUT FILE local|VAR variable TO remote [TEXT] [STATUS s]. A variable goes as
// text lines.
void FtpPutAction::Perform(ActionEnvironment& environment) {
    const TextString localFile = environment.TakeText(OptionIndex::FtpFileAction);
    ScriptVariable* source = environment.TakeSlot(OptionIndex::FtpVarAction);
    const bool text = environment.TakeFlag(OptionIndex::FtpTextAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FtpStatusAction);
    TextString remoteFile;
    PopText(remoteFile);
    FtpClient& client = PopSession(*this, environment);
    if (source == nullptr) {
        SetStatus(status, client.PutFile(localFile, remoteFile, !text), client);
        return;
    }
    if (!client.OpenWrite(remoteFile)) {
        SetStatus(status, false, client);
        return;
    }
    const LinkedList& lines = source->GetLines();
    for (const ListItem* item = lines.GetFirst(); item != nullptr; item = item->GetNext()) {
        if (!client.WriteLine(static_cast<const TextLine*>(item)->GetText().GetView())) {
            break;
        }
    }
    SetStatus(status, client.CloseWrite(), client);
}

// FTP session GET FILE local|VAR variable FROM remote [TEXT] [MAKEDIR] [STATUS s]. A variable
// receives the remote file's text lines.
void FtpGetAction::Perform(ActionEnvironment& environment) {
    const TextString localFile = environment.TakeText(OptionIndex::FtpFileAction);
    ScriptVariable* target = environment.TakeSlot(OptionIndex::FtpVarAction);
    const bool text = environment.TakeFlag(OptionIndex::FtpTextAction);
    const bool makeDirectory = environment.TakeFlag(OptionIndex::FtpMakedirOptAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FtpStatusAction);
    TextString remoteFile;
    PopText(remoteFile);
    FtpClient& client = PopSession(*this, environment);
    if (target == nullptr) {
        // A level that cannot be made is not reported here: the transfer that follows fails.
        if (makeDirectory) {
            ExternalFile(localFile).CreateDirectoryPath();
        }
        SetStatus(status, client.GetFile(remoteFile, localFile, !text), client);
        return;
    }
    target->Clear();
    if (!client.OpenRead(remoteFile)) {
        SetStatus(status, false, client);
        return;
    }
    TextString line;
    while (client.ReadLine(line)) {
        target->AppendLine(line);
    }
    SetStatus(status, client.CloseRead(), client);
}
