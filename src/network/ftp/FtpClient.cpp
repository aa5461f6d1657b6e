/*
 * Runs an FTP session: a control connection carries commands and replies, and a second connection
 * is opened for each listing or file. A command goes through Exchange, which sends it and reads
 * one reply, and Expect, which checks the reply's class. A transfer begins with OpenData and must
 * end with FinishData or AbandonData, because the server still owes a final reply that would
 * otherwise be taken for the answer to the next command. Failures are reported as false with the
 * reason in errorText; a broken conversation also clears connected. Files are moved whole, or line
 * by line through a stream whose state lies in the members.
 */
#include "network/ftp/FtpClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "network/GetIpErrorMessage.h"
#include "network/ftp/FtpListParser.h"
#include "network/ftp/FtpReplyText.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/NamedPath.h"
#include "platform/sockets/SocketError.h"
#include "platform/sockets/StreamListener.h"

namespace {

constexpr size_t kChunkSize = 32000;
constexpr size_t kFileChunkSize = 65536;
// Bounds the greetings with code 120 that LogIn reads past, so that a server repeating them cannot
// hold the login for ever.
constexpr int32_t kMaxPreliminaryReplies = 10;
constexpr int kReadyWait = 120;
// The class of a reply is its first digit: 1 announces that a final reply will follow, 2 is
// success, 3 asks for a further command.
constexpr int kPositivePreliminary = 1;
constexpr int kPositiveCompletion = 2;
constexpr int kPositiveIntermediate = 3;
constexpr unsigned kByteShift = 8;
constexpr unsigned kByteMask = 0xFF;
constexpr const char* kAnonymousUser = "anonymous";
constexpr const char* kAnonymousPassword = "anonymous@";

// The limit holds for a listing line without its line end.
bool ListLineTooLong(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line.size() > CommandConnection::kMaxLineLength;
}

bool InClass(const ServerReply& reply, int replyClass) {
    return reply.code / 100 == replyClass;
}

// Closes the file on every way out of a function, but drops the result of fclose; ReceiveFile
// needs that result and so closes its file itself.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using LocalFile = std::unique_ptr<std::FILE, FileCloser>;

// "PORT h1,h2,h3,h4,p1,p2" for the address and port (host byte order).
std::string PortArgument(uint32_t address, unsigned port) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= static_cast<int>(kByteShift)) {
        text += std::to_string((address >> shift) & kByteMask);
        text += ',';
    }
    text += std::to_string((port >> kByteShift) & kByteMask);
    text += ',';
    text += std::to_string(port & kByteMask);
    return text;
}

// Text data: a lone LF becomes CR LF on the wire; previous tells whether the byte before the
// chunk was a CR.
void ToWireLines(std::string_view bytes, bool& previousWasCr, std::string& out) {
    // "a\nb\r\n" becomes "a\r\nb\r\n": the CR LF already there is not doubled. The flag outlives
    // the call, so that a pair split between two chunks is recognised too.
    out.clear();
    for (const char c : bytes) {
        if (c == '\n' && !previousWasCr) {
            out += '\r';
        }
        out += c;
        previousWasCr = c == '\r';
    }
}

// Text data: CR LF becomes LF; a CR at the end of a chunk waits for the next byte.
void FromWireLines(std::string_view bytes, bool& pendingCr, std::string& out) {
    // "a\r\r\nb" becomes "a\r\nb": the first CR is written once the second shows that it began no
    // pair. After the last chunk the caller must write a CR that is still pending.
    out.clear();
    for (const char c : bytes) {
        if (pendingCr && c != '\n') {
            out += '\r';
        }
        pendingCr = c == '\r';
        if (!pendingCr) {
            out += c;
        }
    }
}

// "." or "..", also as the last part of a name listed with its sub-directory's path ("a/.").
bool IsDotEntry(const TextString& name) {
    const std::string_view path = name.GetView();
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last == "." || last == "..";
}

// How many levels below the listing's top an entry listed with its sub-directory's path lies:
// 1 for "a", 2 for "a/b".
size_t LevelOf(const TextString& name) {
    const std::string_view path = name.GetView();
    return 1 + static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
}

// The text of a refusal that names the directory it refused, as the local removals do.
TextString NamingRefusal(const char* refusal, const char* directory) {
    TextString text(refusal);
    text.Append(": '");
    text.Append(directory);
    text.Append("'");
    return text;
}

}  // namespace

// Nothing is sent before Connect. A negative port selects the default, while 0 is taken as given.
FtpClient::FtpClient(const char* serverName, int32_t portNumber, const char* userName,
                     const char* passwordText, const char* proxyName, const char* agentName)
    : server(serverName),
      port(portNumber < 0 ? kDefaultPort : portNumber),
      user(userName),
      password(passwordText),
      proxy(proxyName),
      agent(agentName) {}

FtpClient::~FtpClient() {
    Disconnect();
}

// Both connections get the stop, since a wait can be on a reply as well as on file data.
void FtpClient::SetStop(platform::WaitObject* stop) {
    control.SetStop(stop);
    data.SetStop(stop);
}

// The control connection is told at once; the data connection is given timeoutMs anew with each
// call.
void FtpClient::SetTimeout(int milliseconds) {
    timeoutMs = milliseconds;
    control.SetTimeout(milliseconds);
}

bool FtpClient::Connect(const char* serverName, int32_t portNumber, const char* userName,
                        const char* passwordText, const char* proxyName, const char* agentName,
                        bool passiveMode) {
    // A null or empty text leaves the setting as it was, so that a second Connect can name just
    // what changes; an empty text therefore cannot clear a setting.
    const auto replace = [](TextString& setting, const char* text) {
        if (text != nullptr && *text != 0) {
            setting = text;
        }
    };
    replace(server, serverName);
    replace(user, userName);
    replace(password, passwordText);
    replace(proxy, proxyName);
    replace(agent, agentName);
    if (portNumber >= 0) {
        port = portNumber;
    }
    errorText = "";
    // An open session is ended before the new one begins, which also forgets its transfer type and
    // stream.
    Disconnect();
    passive = passiveMode;
    if (proxy.IsNotEmpty()) {
        errorText = "FTP through a proxy is not available";
        return false;
    }
    // A server name with a line break is refused before any connection is tried. errorText is
    // still empty then, and the general text below fills it.
    if (server.GetView().find_first_of("\r\n") != std::string_view::npos ||
        !control.Connect(server, port, errorText)) {
        if (errorText.IsEmpty()) {
            errorText = "Invalid host address";
        }
        control.Close();
        return false;
    }
    connected = true;
    // A failed login closes the control connection without a QUIT; the reason that LogIn recorded
    // stays in errorText.
    if (!LogIn()) {
        control.Close();
        connected = false;
        return false;
    }
    return true;
}

// Reads the greeting, then sends USER and, where asked, PASS. Each of the steps fills the same
// reply, and the last one filled decides the login.
bool FtpClient::LogIn() {
    ServerReply reply;
    if (!Receive(reply)) {
        return false;
    }
    for (int32_t count = 0; reply.code == kReadyWait && count < kMaxPreliminaryReplies; ++count) {
        if (!Receive(reply)) {
            return false;
        }
    }
    if (!Expect(reply, kPositiveCompletion) ||
        !Exchange("USER", user.IsNotEmpty() ? user.GetView() : kAnonymousUser, reply)) {
        return false;
    }
    // A server that accepts the user with a 2xx reply is not sent a password. A reply of another
    // class, such as 530, skips PASS as well and fails in the check below.
    if (InClass(reply, kPositiveIntermediate) &&
        !Exchange("PASS", password.IsNotEmpty() ? password.GetView() : kAnonymousPassword, reply)) {
        return false;
    }
    return Expect(reply, kPositiveCompletion);
}

// Can be called without a session, and twice: QUIT goes out only while connected. Its reply is not
// read, since the connection closes at once.
void FtpClient::Disconnect() {
    data.Close();
    streaming = Streaming::None;
    if (connected) {
        control.SendCommand("QUIT");
    }
    control.Close();
    connected = false;
    // The type belongs to the session. Were it kept, SetType would take the next session to be in
    // it already and send no TYPE.
    currentType = 0;
}

bool FtpClient::TestConnection() {
    // Cleared here, at the start of nearly every operation, so that an old failure's text does not
    // outlast a later success.
    errorText = "";
    if (!connected) {
        errorText = "FTP not connected";
        return false;
    }
    return true;
}

// There is one data connection, so a stream cannot be opened while another is in progress.
bool FtpClient::TestStreaming() {
    if (!TestConnection()) {
        return false;
    }
    if (streaming != Streaming::None) {
        errorText = "FTP file transfer already in progress";
        return false;
    }
    return true;
}

// True means that a reply was read, whatever its code; the caller judges the class. Without an
// argument no blank follows the verb: "PWD", but "CWD docs".
bool FtpClient::Exchange(std::string_view verb, std::string_view argument, ServerReply& reply) {
    std::string command(verb);
    if (!argument.empty()) {
        command += ' ';
        command += argument;
    }
    const CommandConnection::Failure failure = control.SendCommand(command);
    if (failure != CommandConnection::Failure::None) {
        SetFailure(failure);
        return false;
    }
    return Receive(reply);
}

bool FtpClient::Receive(ServerReply& reply) {
    return Receive(reply, timeoutMs);
}

// The wait is a parameter for FinishData, which does not wait the full time again after a stalled
// transfer.
bool FtpClient::Receive(ServerReply& reply, int waitMs) {
    const CommandConnection::Failure failure = control.ReadReply(reply, waitMs);
    if (failure != CommandConnection::Failure::None) {
        SetFailure(failure);
        return false;
    }
    return true;
}

// A refusal by the server only sets the error text and leaves the session open, unlike a failure
// handled by SetFailure.
bool FtpClient::Expect(const ServerReply& reply, int replyClass) {
    if (!InClass(reply, replyClass)) {
        SetServerError(reply);
        return false;
    }
    return true;
}

bool FtpClient::Run(std::string_view verb, std::string_view argument, int replyClass) {
    ServerReply reply;
    return Exchange(verb, argument, reply) && Expect(reply, replyClass);
}

// A reply read whole always begins with its code, so the text is never empty.
void FtpClient::SetServerError(const ServerReply& reply) {
    errorText = reply.firstLine.c_str();
}

// A name with a line break is refused before anything is sent, and the session goes on. Any
// other failure leaves the conversation out of step, so the session ends.
void FtpClient::SetFailure(CommandConnection::Failure failure) {
    switch (failure) {
        case CommandConnection::Failure::LineBreak:
            errorText = "FTP name must not hold a line break";
            return;
        case CommandConnection::Failure::TimedOut:
            errorText = "FTP server did not answer in time";
            break;
        case CommandConnection::Failure::Closed:
            errorText = "FTP server closed the connection";
            break;
        case CommandConnection::Failure::BadReply:
            errorText = "Illegal reply from FTP server";
            break;
        default:
            errorText = "Error accessing FTP host";
            break;
    }
    data.Close();
    streaming = Streaming::None;
    control.Close();
    connected = false;
}

// Only records the text; the control connection stays open, as the error may concern a data
// connection alone.
void FtpClient::SetSocketError(int32_t code) {
    if (code == platform::WSAETIMEDOUT) {
        errorText = "FTP server did not answer in time";
    } else {
        GetIpErrorMessage(errorText, code);
    }
}

// Remembers a time-out for FinishData, which then asks for the final reply with no further wait.
void FtpClient::SetDataError(int32_t code) {
    SetSocketError(code);
    transferStalled = code == platform::WSAETIMEDOUT;
}

bool FtpClient::GetCurrentDirectory(TextString& directory) {
    // Emptied first, so that a call failing before a reply arrives leaves no earlier directory in
    // the caller's text.
    directory = "";
    if (!TestConnection()) {
        return false;
    }
    ServerReply reply;
    if (!Exchange("PWD", "", reply)) {
        return false;
    }
    // A 2xx reply whose directory cannot be read is a failure too, and its first line becomes the
    // error text.
    if (!InClass(reply, kPositiveCompletion) ||
        !FtpReplyText::ReadQuotedDirectory(reply.firstLine, directory)) {
        SetServerError(reply);
        return false;
    }
    return true;
}

bool FtpClient::SetCurrentDirectory(const char* directory) {
    return TestConnection() && Run("CWD", directory, kPositiveCompletion);
}

bool FtpClient::CreateDirectory(const char* directory) {
    return TestConnection() && Run("MKD", directory, kPositiveCompletion);
}

bool FtpClient::RenameFile(const char* existingName, const char* newName) {
    // Renaming takes two commands in direct succession: RNFR names the file and must be answered
    // with a 3xx reply before RNTO gives the new name.
    return TestConnection() && Run("RNFR", existingName, kPositiveIntermediate) &&
           Run("RNTO", newName, kPositiveCompletion);
}

bool FtpClient::DeleteFile(const char* fileName) {
    return TestConnection() && Run("DELE", fileName, kPositiveCompletion);
}

bool FtpClient::RemoveDirectory(const char* directory, bool recursive) {
    if (!TestConnection()) {
        return false;
    }
    return recursive ? RemoveTree(directory) : Run("RMD", directory, kPositiveCompletion);
}

// Removes a directory with all its content in stages: enter it to see where it leads, go back and
// check in its parent's listing that it is no link, enter it again, list the tree, delete from the
// bottom up, go back and remove the directory itself. Up to the deletions every failure leaves the
// tree unchanged.
bool FtpClient::RemoveTree(const char* directory) {
    TextString start;
    if (!GetCurrentDirectory(start) || !SetCurrentDirectory(directory)) {
        return false;
    }
    // A removal of everything never starts at the server's root, however it was named.
    TextString reached;
    // When the directory cannot be asked for, reached is not "/" but the walk is given up all the
    // same, with the text of that failure kept by RestoreDirectory.
    if (!GetCurrentDirectory(reached) || reached == "/") {
        RestoreDirectory(start);
        if (reached == "/") {
            errorText = "Cannot remove the root directory";
        }
        return false;
    }
    // Nor at what a link it was named by leads to: a server may keep the named path, so the
    // directory reached cannot tell.
    RestoreDirectory(start);
    // The check and the second CWD both take the name relative to start, so the session must be
    // back there before them.
    if (!IsListedAsOwnDirectory(directory, start) || !SetCurrentDirectory(directory)) {
        return false;
    }
    // The whole tree is listed before anything is removed, so that a tree beyond the listing's
    // bounds (a server that lists a directory inside every directory) is refused untouched. A
    // link is listed as the entry it is: deleted, never entered.
    std::vector<FtpDirEntry> tree;
    // No patterns are given, as an entry filtered out would stay behind and keep its directory
    // from being empty. The names are relative to the directory entered and hold for as long as it
    // stays the current one.
    bool removed = ListTree(tree, "", true, true, "");
    // A directory's entries are listed after it: from the end, each directory comes after
    // everything inside it.
    for (auto entry = tree.rbegin(); removed && entry != tree.rend(); ++entry) {
        // "." and ".." stand for the directory itself and its parent and are not content to
        // remove.
        if (IsDotEntry(entry->name)) {
            continue;
        }
        removed = entry->kind == FtpDirEntry::kDirectory
                      ? Run("RMD", entry->name.GetView(), kPositiveCompletion)
                      : DeleteFile(entry->name);
    }
    // The directory is left before its own removal, and its name is relative to start. This step
    // can lose the session, hence the test of connected after it.
    RestoreDirectory(start);
    return removed && connected && Run("RMD", directory, kPositiveCompletion);
}

// Lists the parent and looks the name up there, since a listing of the directory itself would not
// show whether a link led to it. The session must be at start. True only for an entry known to be
// a directory and known not to be a link.
bool FtpClient::IsListedAsOwnDirectory(const char* directory, const TextString& start) {
    std::string_view path(directory);
    // "a/b/" is read as "a/b", giving the parent "a" and the name "b". A single "/" is left as it
    // is.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string_view parent;
    if (slash != std::string_view::npos) {
        // For "/x" the parent is the root, which an empty text could not express: empty means that
        // the current directory is the parent.
        parent = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    }
    std::vector<FtpDirEntry> entries;
    // Neither name is looked up as an entry of its parent, so nothing is read for them and the
    // refusal at the end applies.
    if (name != "." && name != "..") {
        if (!parent.empty() && !Run("CWD", parent, kPositiveCompletion)) {
            return false;
        }
        // The result is kept until the session is back at start, so that a failed listing does not
        // leave it in the parent.
        const bool listed = ReadListing(entries, "", TextString(), true, "");
        if (!parent.empty()) {
            RestoreDirectory(start);
        }
        if (!listed) {
            return false;
        }
    }
    for (const FtpDirEntry& entry : entries) {
        if (entry.name.GetView() != name) {
            continue;
        }
        if (entry.link == FtpDirEntry::Link::Yes) {
            errorText = NamingRefusal(platform::kRemovalThroughLinkText, directory);
            return false;
        }
        if (entry.link == FtpDirEntry::Link::No && entry.kind == FtpDirEntry::kDirectory) {
            return true;
        }
        // The first entry of that name decides. If its listing leaves the question of a link open,
        // or it is no directory, the removal is refused.
        break;
    }
    errorText = NamingRefusal(
        "Cannot remove ALL where the server's listing does not tell a directory from a "
        "symbolic link",
        directory);
    return false;
}

// Goes back without hiding an earlier failure: the recorded text is put back after the command. If
// the command itself loses the session, the text of that loss stays instead. The reply's code is
// not looked at.
void FtpClient::RestoreDirectory(const TextString& directory) {
    if (!connected) {
        return;
    }
    const TextString kept = errorText;
    ServerReply reply;
    Exchange("CWD", directory.GetView(), reply);
    if (connected) {
        errorText = kept;
    }
}

bool FtpClient::SetType(bool binary) {
    const char wanted = binary ? 'I' : 'A';
    // The server keeps the type between transfers, so TYPE is sent only on a change. currentType
    // is 0 in a new session and matches neither letter.
    if (currentType == wanted) {
        return true;
    }
    if (!Run("TYPE", std::string_view(&wanted, 1), kPositiveCompletion)) {
        return false;
    }
    // Set only after the server has accepted the type; after a refusal the next transfer asks
    // again.
    currentType = wanted;
    return true;
}

bool FtpClient::ConnectPassive() {
    ServerReply reply;
    if (!Exchange("PASV", "", reply)) {
        return false;
    }
    unsigned dataPort = 0;
    // Of the reply only the port is used. A success code without a readable port counts as a
    // refusal.
    if (!InClass(reply, kPositiveCompletion) ||
        !FtpReplyText::ReadPassivePort(reply.firstLine, dataPort)) {
        SetServerError(reply);
        return false;
    }
    // The data connection goes to the server of the control connection, whatever address
    // the reply names: a server cannot send the client elsewhere.
    if (const int32_t code = data.Connect(server, dataPort, timeoutMs)) {
        SetSocketError(code);
        return false;
    }
    return true;
}

// Prepares a transfer in the order the protocol needs: the type, then the data path, then the
// command itself. In passive mode the client connects before the command; otherwise it listens,
// and accepts the server's connection after the preliminary reply. On success the final reply is
// still to come; on failure the caller has nothing to finish.
bool FtpClient::OpenData(std::string_view verb, std::string_view argument, bool binary) {
    transferStalled = false;
    if (!SetType(binary)) {
        return false;
    }
    platform::StreamListener listener;
    if (passive) {
        if (!ConnectPassive()) {
            return false;
        }
    } else {
        // The listener must be there before PORT names its port, as the server may connect to it
        // from then on.
        if (const int32_t code = listener.ListenBeside(control.Socket())) {
            SetSocketError(code);
            return false;
        }
        if (!Run("PORT", PortArgument(listener.GetAddress(), listener.GetPort()),
                 kPositiveCompletion)) {
            return false;
        }
    }
    ServerReply reply;
    // A refused command has no final reply to follow, so the data connection, already open in
    // passive mode, is just closed. AbandonData would wait for a reply that does not come.
    if (!Exchange(verb, argument, reply) || !Expect(reply, kPositivePreliminary)) {
        data.Close();
        return false;
    }
    // The server has announced the transfer by now, so a failed accept must also read its final
    // reply.
    if (!passive) {
        if (const int32_t code = listener.Accept(data, timeoutMs)) {
            SetDataError(code);
            AbandonData();
            return false;
        }
    }
    return true;
}

// Closes the data connection first, since for an upload that close marks the end of the file, and
// then reads the final reply. Only a 2xx reply makes the transfer a success.
bool FtpClient::FinishData() {
    data.Close();
    // A transfer that has timed out has had its wait already, so the reply gets 0. The exchange
    // also clears the flag, and the next transfer has its full time again.
    const int waitMs = std::exchange(transferStalled, false) ? 0 : timeoutMs;
    ServerReply reply;
    return connected && Receive(reply, waitMs) && Expect(reply, kPositiveCompletion);
}

// After a failure on the data connection: the server's reply on the transfer is read so that
// the conversation stays in step, and the failure already recorded stays the error text.
void FtpClient::AbandonData() {
    const TextString kept = errorText;
    FinishData();
    // If reading the reply ended the session, the text set by SetFailure stays, as that is now the
    // state the caller must know of.
    if (connected) {
        errorText = kept;
    }
}

// True with an empty chunk means the end of the data. A failure does not abandon the transfer;
// that is left to the caller, as with SendData.
bool FtpClient::ReceiveData(std::string& chunk) {
    chunk.resize(kChunkSize);
    size_t received = 0;
    const int32_t code = data.Receive(chunk.data(), chunk.size(), received, timeoutMs);
    chunk.resize(received);
    if (code != 0) {
        SetDataError(code);
        return false;
    }
    return true;
}

bool FtpClient::SendData(std::string_view bytes) {
    if (const int32_t code = data.SendAll(bytes.data(), bytes.size(), timeoutMs)) {
        SetDataError(code);
        return false;
    }
    return true;
}

// Adds to target without clearing it, which ListTree relies on. For a sub-directory the session
// moves there, lists, and moves back, and each name gets the sub-directory's path in front.
bool FtpClient::List(std::vector<FtpDirEntry>& target, const char* include,
                     const char* subdirectory, bool caseSensitive, const char* exclude) {
    if (!TestConnection()) {
        return false;
    }
    TextString start;
    TextString prefix;
    const bool entered = subdirectory != nullptr && *subdirectory != 0;
    if (entered) {
        if (!GetCurrentDirectory(start)) {
            return false;
        }
        // The path is built from start: "/home" and "a" give "/home/a", while at the root "/" the
        // result is "/a" without a doubled slash.
        TextString path = start;
        if (!(start == "/")) {
            path.Append("/");
        }
        path.Append(subdirectory);
        if (!SetCurrentDirectory(path)) {
            return false;
        }
        // A sub-directory that leads to the root again would make the walk go round.
        TextString reached;
        if (!GetCurrentDirectory(reached) || reached == "/") {
            RestoreDirectory(start);
            if (reached == "/") {
                errorText =
                    NamingRefusal("FTP sub-directory leads to the root directory", subdirectory);
            }
            return false;
        }
        prefix = subdirectory;
        prefix.Append("/");
    }
    const bool listed = ReadListing(target, include, prefix, caseSensitive, exclude);
    // Done after a failed listing too, so that the caller's current directory stays what it was.
    if (entered) {
        RestoreDirectory(start);
    }
    return listed;
}

// Lists the current directory, as LIST is sent without a name. The data comes in chunks that can
// break anywhere, so pending carries an unfinished line over to the next chunk. Entries added
// before a failure stay in target, and only a true result tells that the list is complete.
bool FtpClient::ReadListing(std::vector<FtpDirEntry>& target, const char* include,
                            const TextString& prefix, bool caseSensitive, const char* exclude) {
    if (!OpenData("LIST", "", false)) {
        return false;
    }
    // Taken once, so that all lines of the listing are read against the same time.
    const int64_t now = std::time(nullptr);
    std::string chunk;
    std::string pending;
    for (;;) {
        if (!ReceiveData(chunk)) {
            AbandonData();
            return false;
        }
        if (chunk.empty()) {
            break;
        }
        pending += chunk;
        size_t start = 0;
        for (size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n', start)) {
            const std::string_view line = std::string_view(pending).substr(start, end - start);
            if (ListLineTooLong(line)) {
                return RefuseListing();
            }
            AddListLine(line, target, include, prefix, caseSensitive, exclude, now);
            start = end + 1;
        }
        // The lines handled are removed together, once for each chunk; start is 0 when no line end
        // has come yet.
        pending.erase(0, start);
        // A line at the limit may have come up to its CR, with the LF still to come.
        if (pending.size() > CommandConnection::kMaxLineLength + 1 ||
            target.size() > kMaxListEntries) {
            return RefuseListing();
        }
    }
    // The data may end without a last line end; what is left over is then a line of its own, held
    // to the same limit.
    if (ListLineTooLong(pending)) {
        return RefuseListing();
    }
    AddListLine(pending, target, include, prefix, caseSensitive, exclude, now);
    return FinishData();
}

// The rest of the listing is not read: AbandonData closes the data connection and takes up the
// final reply.
bool FtpClient::RefuseListing() {
    errorText = "Illegal directory listing from FTP server";
    AbandonData();
    return false;
}

void FtpClient::AddListLine(std::string_view line, std::vector<FtpDirEntry>& target,
                            const char* include, const TextString& prefix, bool caseSensitive,
                            const char* exclude, int64_t now) {
    FtpDirEntry entry;
    // A line that the parser does not accept as an entry is passed over and does not fail the
    // listing.
    if (!FtpListParser::Parse(line, now, entry)) {
        return;
    }
    // Both pattern lists are split at ';' and matched against the bare name, before the prefix is
    // added. Exclusion comes first, so a name in both lists is left out. Directories are filtered
    // as files are, and ListTree does not enter one that is left out here.
    if (exclude != nullptr && *exclude != 0 &&
        entry.name.MatchWildcardList(exclude, ';', caseSensitive) != 0) {
        return;
    }
    if (include != nullptr && *include != 0 &&
        entry.name.MatchWildcardList(include, ';', caseSensitive) == 0) {
        return;
    }
    if (prefix.IsNotEmpty()) {
        TextString name = prefix;
        name.Append(entry.name);
        entry.name = std::move(name);
    }
    target.push_back(std::move(entry));
}

// Uses target as result and work list at once: the entries of each directory are appended while
// the loop is still moving towards the end. With a directory "a" and a file "f" at the top and "x"
// in "a", the order is a, f, a/x, so a directory comes before its content.
bool FtpClient::ListTree(std::vector<FtpDirEntry>& target, const char* include, bool recursive,
                         bool caseSensitive, const char* exclude) {
    target.clear();
    if (!List(target, include, "", caseSensitive, exclude)) {
        return false;
    }
    if (!recursive) {
        return true;
    }
    for (size_t index = 0; index < target.size(); ++index) {
        const FtpDirEntry& entry = target[index];
        // Entering "." or ".." would list the same directories again and again.
        if (entry.kind != FtpDirEntry::kDirectory || IsDotEntry(entry.name)) {
            continue;
        }
        // A directory at the deepest permitted level fails the whole listing and is not merely
        // skipped, so the caller does not take a cut-off tree for a complete one.
        if (LevelOf(entry.name) >= kMaxTreeDepth) {
            errorText = "FTP directory tree deeper than ";
            errorText.Append(std::to_string(kMaxTreeDepth).c_str());
            errorText.Append(" levels");
            return false;
        }
        // A copy, as List appends to target, and the vector may then move its elements and leave
        // entry dangling.
        const TextString name = entry.name;
        if (!List(target, include, name, caseSensitive, exclude)) {
            return false;
        }
    }
    return true;
}

bool FtpClient::PutFile(const char* localFile, const char* remoteFile, bool binary) {
    if (!TestConnection()) {
        return false;
    }
    // Opened before any command for the transfer is sent, so a missing local file does not touch
    // the remote one.
    const LocalFile file(platform::OpenNamedStream(localFile, "rb"));
    if (!file) {
        errorText = std::strerror(errno);
        return false;
    }
    if (!OpenData("STOR", remoteFile, binary)) {
        return false;
    }
    std::string chunk(kFileChunkSize, '\0');
    std::string wire;
    bool previousWasCr = false;
    for (;;) {
        const size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get());
        // 0 is returned at the end of the file and on a read error alike; ferror after the loop
        // tells them apart.
        if (count == 0) {
            break;
        }
        const std::string_view bytes(chunk.data(), count);
        if (!binary) {
            // previousWasCr lives outside the loop because a CR LF pair can lie across two chunks.
            // wire can be up to twice as long as the chunk, when every byte is a lone LF.
            ToWireLines(bytes, previousWasCr, wire);
        }
        if (!SendData(binary ? bytes : std::string_view(wire))) {
            AbandonData();
            return false;
        }
    }
    if (std::ferror(file.get()) != 0) {
        // The text is taken before AbandonData, whose socket calls may change errno.
        errorText = std::strerror(errno);
        AbandonData();
        return false;
    }
    return FinishData();
}

bool FtpClient::GetFile(const char* remoteFile, const char* localFile, bool binary) {
    // The local name is checked before the server is asked for anything.
    if (const char* refusal =
            platform::RefusedPathText(localFile, platform::NamedPathUse::WriteFile)) {
        errorText = refusal;
        return false;
    }
    if (!TestConnection() || !OpenData("RETR", remoteFile, binary)) {
        return false;
    }
    // The file is received beside the local one and takes its place only once the whole
    // transfer has succeeded: a failure or a kill leaves the old file.
    platform::FileReplacement replacement(localFile);
    // The transfer is already open here, so a failure must abandon it and not just return.
    if (!replacement.Begin()) {
        errorText = std::strerror(errno);
        AbandonData();
        return false;
    }
    // The order matters: the file is written and closed, the server confirms the transfer, and
    // then the new file replaces the old. ReceiveFile has already abandoned the transfer when it
    // fails, so FinishData must not follow it.
    if (!ReceiveFile(replacement.GetWritePath().c_str(), binary) || !FinishData()) {
        return false;
    }
    if (!replacement.Commit()) {
        errorText = std::strerror(errno);
        return false;
    }
    return true;
}

// The data connection's bytes into the file; on failure the data connection is abandoned.
bool FtpClient::ReceiveFile(const char* path, bool binary) {
    LocalFile file(platform::OpenNamedStream(path, "wb"));
    if (!file) {
        errorText = std::strerror(errno);
        AbandonData();
        return false;
    }
    std::string chunk;
    std::string local;
    bool pendingCr = false;
    for (;;) {
        if (!ReceiveData(chunk)) {
            AbandonData();
            return false;
        }
        if (chunk.empty()) {
            break;
        }
        if (!binary) {
            FromWireLines(chunk, pendingCr, local);
        }
        const std::string_view bytes = binary ? std::string_view(chunk) : local;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
            errorText = std::strerror(errno);
            AbandonData();
            return false;
        }
    }
    // A CR that was the last byte received is still held back and is written now. Buffered data
    // may reach the disk only at the close, so the result of fclose is checked; release keeps the
    // file from being closed a second time.
    if ((pendingCr && std::fputc('\r', file.get()) == EOF) || std::fclose(file.release()) != 0) {
        errorText = std::strerror(errno);
        AbandonData();
        return false;
    }
    return true;
}

bool FtpClient::OpenWrite(const char* remoteFile) {
    return OpenStream("STOR", remoteFile, Streaming::Writing);
}

// Streams are transferred as text. What an earlier stream left in the buffer and the flags is
// dropped, and for writing endFlag is set from the start, as there is nothing to read.
bool FtpClient::OpenStream(std::string_view verb, const char* remoteFile, Streaming direction) {
    if (!TestStreaming() || !OpenData(verb, remoteFile, false)) {
        return false;
    }
    streaming = direction;
    streamFailed = false;
    readBuffer.clear();
    readPosition = 0;
    endFlag = direction != Streaming::Reading;
    return true;
}

// The direction must match: a line cannot be read from a stream opened for writing, nor the
// reverse.
bool FtpClient::TestOpenStream(Streaming direction) {
    if (!TestConnection()) {
        return false;
    }
    if (streaming != direction) {
        errorText = "FTP file transfer not opened";
        return false;
    }
    return true;
}

bool FtpClient::CloseStream(Streaming direction) {
    // Closing a stream that is not open in this direction succeeds and changes nothing, not even
    // errorText.
    if (streaming != direction) {
        return true;
    }
    streaming = Streaming::None;
    // A failure during the stream is reported again here from streamError, because other calls may
    // have changed errorText in the meantime.
    if (streamFailed) {
        errorText = streamError;
        AbandonData();
        return false;
    }
    errorText = "";
    return FinishData();
}

bool FtpClient::WriteLine(std::string_view text) {
    if (!TestOpenStream(Streaming::Writing)) {
        return false;
    }
    // Text and line end go out in one call. The text is sent as it is, so a line break inside it
    // makes two lines at the other end.
    lineBuffer.assign(text);
    lineBuffer += "\r\n";
    if (!SendData(lineBuffer)) {
        // The stream stays open after the failure; CloseWrite must still be called to read the
        // server's final reply.
        streamError = errorText;
        streamFailed = true;
        return false;
    }
    return true;
}

bool FtpClient::CloseWrite() {
    return CloseStream(Streaming::Writing);
}

bool FtpClient::OpenRead(const char* remoteFile) {
    return OpenStream("RETR", remoteFile, Streaming::Reading);
}

// Drops the bytes already read and appends the next chunk to the rest. endFlag means that no more
// bytes will come, although the buffer may still hold some. Failures are kept in streamError for
// CloseRead and not returned.
void FtpClient::ReadChunk() {
    if (endFlag || streaming != Streaming::Reading) {
        return;
    }
    readBuffer.erase(0, readPosition);
    readPosition = 0;
    // Tested before more is received, so a line without an end cannot grow the buffer beyond
    // kMaxStreamLine and one chunk.
    if (readBuffer.size() > kMaxStreamLine) {
        streamError = "Line of remote file too long";
        streamFailed = true;
        endFlag = true;
        return;
    }
    const size_t kept = readBuffer.size();
    readBuffer.resize(kept + kChunkSize);
    size_t received = 0;
    const int32_t code = data.Receive(readBuffer.data() + kept, kChunkSize, received, timeoutMs);
    // Cut back to the bytes that really came; without it the unused part of the chunk would be
    // read as file content.
    readBuffer.resize(kept + received);
    if (code != 0) {
        SetDataError(code);
        streamError = errorText;
        streamFailed = true;
        endFlag = true;
    } else if (received == 0) {
        endFlag = true;
    }
}

// Takes one line from the buffer, ended by LF, CR LF or a lone CR, and receives more when no
// complete line is there. False stands for the end of the file and for a failure; after a failed
// receive, the bytes already there are still given out first and CloseRead reports the failure.
bool FtpClient::ReadLine(TextString& line) {
    if (!TestOpenStream(Streaming::Reading)) {
        return false;
    }
    size_t end = readBuffer.find_first_of("\r\n", readPosition);
    // A CR at the end of the buffer may be the first half of a CR LF pair.
    while ((end == std::string::npos || end + 1 == readBuffer.size()) && !endFlag) {
        // Reading a chunk moves the unread bytes to the front of the buffer.
        const size_t from = (end == std::string::npos ? readBuffer.size() : end) - readPosition;
        ReadChunk();
        // Continues where the last search ended, so that a long line is not scanned anew with each
        // chunk. With "ab\r" in the buffer, from is 2 and the same CR is found again, now with the
        // byte after it to look at.
        end = readBuffer.find_first_of("\r\n", from);
    }
    if (end == std::string::npos) {
        // No line end is left: remaining bytes are a last line without one, and an empty rest is
        // the end of the file.
        if (readPosition >= readBuffer.size()) {
            return false;
        }
        line.AssignBytes(readBuffer.data() + readPosition,
                         static_cast<int>(readBuffer.size() - readPosition));
        readBuffer.clear();
        readPosition = 0;
        return true;
    }
    line.AssignBytes(readBuffer.data() + readPosition, static_cast<int>(end - readPosition));
    readPosition = end + 1;
    // The LF of a pair is skipped with its CR; otherwise it would give an additional empty line.
    // In "a\n\nb" each LF counts on its own, and the empty line between them is returned.
    if (readBuffer[end] == '\r' && readPosition < readBuffer.size() &&
        readBuffer[readPosition] == '\n') {
        ++readPosition;
    }
    return true;
}

bool FtpClient::CloseRead() {
    return CloseStream(Streaming::Reading);
}
