#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextString.h"
#include "network/CommandConnection.h"
#include "network/ftp/FtpDirEntry.h"
#include "platform/sockets/StreamSocket.h"

// One FTP session: a control connection with its current directory, and at most one data
// connection at a time, opened in passive mode (the client connects) or active mode (the
// server connects back). Every operation returns true or false; on false GetErrorText says
// why: the server's reply (code and text), or the client's own text ("FTP not connected",
// ...). Every wait is bounded by the timeout, and a text from the caller that holds CR or LF
// never reaches a command.
class FtpClient {
public:
    static constexpr int32_t kDefaultPort = 21;
    // The most entries one listing (with its sub-directories) may hold.
    static constexpr size_t kMaxListEntries = 1000000;
    // The most levels a listing with its sub-directories, and so a removal of a tree, goes
    // down.
    static constexpr size_t kMaxTreeDepth = 1024;
    // The longest line a streamed remote file may hold.
    static constexpr size_t kMaxStreamLine = 16 * 1024 * 1024;

    // Null texts count as empty; a negative port gives 21.
    FtpClient(const char* serverName, int32_t portNumber, const char* userName,
              const char* passwordText, const char* proxyName, const char* agentName);
    virtual ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // The longest wait for a connection, a reply and each piece of data.
    void SetTimeout(int milliseconds);
    // What every wait for the server also ends on, as a network failure (null: nothing); it
    // must outlive the client's waits.
    void SetStop(platform::WaitObject* stop);

    // Non-empty texts and a port of 0 or more replace the stored settings; then whatever was
    // open is closed and the session connects and logs in (anonymously without a user).
    bool Connect(const char* serverName, int32_t portNumber, const char* userName,
                 const char* passwordText, const char* proxyName, const char* agentName,
                 bool passiveMode);
    void Disconnect();
    bool IsConnected() const { return connected; }

    // Appends the entries of the current directory, or of the sub-directory (named by its
    // path in the entries), that the exclude patterns do not match and the include patterns
    // match (';'-separated wildcards; empty: no filter).
    bool List(std::vector<FtpDirEntry>& target, const char* include, const char* subdirectory,
              bool caseSensitive, const char* exclude);
    // The list becomes the current directory's entries; recursive adds those of every listed
    // sub-directory, breadth first, up to kMaxTreeDepth levels. A sub-directory that leads
    // to the server's root directory (a link the listing does not show) ends the listing with
    // an error, as a tree deeper than that does.
    bool ListTree(std::vector<FtpDirEntry>& target, const char* include, bool recursive,
                  bool caseSensitive, const char* exclude);
    bool GetCurrentDirectory(TextString& directory);
    bool SetCurrentDirectory(const char* directory);
    bool CreateDirectory(const char* directory);
    // Recursive lists the whole tree and then removes it, from its deepest entries up. It is
    // refused, before anything is removed, at the server's root, where the directory's entry
    // in its parent's listing is a symbolic link or a listing that cannot tell (the DOS form;
    // ".", ".."): the removal would empty what the link leads to; and where the tree's listing
    // fails (beyond its bounds too).
    bool RemoveDirectory(const char* directory, bool recursive);
    bool RenameFile(const char* existingName, const char* newName);
    bool DeleteFile(const char* fileName);
    // Text transfers carry lines ended by CR LF on the wire and by LF in the local file.
    bool PutFile(const char* localFile, const char* remoteFile, bool binary);
    // An existing local file is replaced once the whole file has arrived; until then, and after
    // a failure, it keeps its contents.
    bool GetFile(const char* remoteFile, const char* localFile, bool binary);

    // Streaming one remote text file line by line, in one direction at a time.
    bool OpenWrite(const char* remoteFile);
    bool WriteLine(std::string_view text);
    // True when the server confirmed that the whole file arrived (or nothing was open).
    bool CloseWrite();
    bool OpenRead(const char* remoteFile);
    // The next line (ended by CR LF, LF or CR); false at the end or on a failure.
    bool ReadLine(TextString& line);
    // True when the file was read to its end and the server confirmed it (or nothing was
    // open).
    bool CloseRead();

    const TextString& GetErrorText() const { return errorText; }

private:
    enum class Streaming { None, Writing, Reading };

    bool TestConnection();
    bool TestStreaming();
    // Sends the command and reads the reply. False (error text set) when the conversation
    // broke; the control connection is then closed.
    bool Exchange(std::string_view verb, std::string_view argument, ServerReply& reply);
    // Reads a reply; false (error text set, connection closed) when the conversation broke.
    bool Receive(ServerReply& reply);
    bool Receive(ServerReply& reply, int waitMs);
    // True when the reply code lies in the hundreds of the class (2: 2xx); otherwise the reply
    // becomes the error text.
    bool Expect(const ServerReply& reply, int replyClass);
    // Exchange and Expect.
    bool Run(std::string_view verb, std::string_view argument, int replyClass);
    void SetServerError(const ServerReply& reply);
    void SetFailure(CommandConnection::Failure failure);
    void SetSocketError(int32_t code);
    // A failure on the data connection; a time-out there is a stalled transfer.
    void SetDataError(int32_t code);
    bool LogIn();
    bool SetType(bool binary);
    // Opens the data connection for the command (RETR, STOR, LIST) and waits for the
    // server's preliminary reply.
    bool OpenData(std::string_view verb, std::string_view argument, bool binary);
    bool ConnectPassive();
    // Closes the data connection and reads the server's reply on the transfer. After a stall
    // the server has had the whole time limit: only a reply that has come already is taken,
    // and without one the session ends.
    bool FinishData();
    void AbandonData();
    bool ReceiveData(std::string& chunk);
    bool ReceiveFile(const char* path, bool binary);
    bool SendData(std::string_view bytes);
    bool ReadListing(std::vector<FtpDirEntry>& target, const char* include,
                     const TextString& prefix, bool caseSensitive, const char* exclude);
    // Ends a listing the server sent out of bounds; false.
    bool RefuseListing();
    void AddListLine(std::string_view line, std::vector<FtpDirEntry>& target, const char* include,
                     const TextString& prefix, bool caseSensitive, const char* exclude,
                     int64_t now);
    // Changes back to the directory without touching the error text.
    void RestoreDirectory(const TextString& directory);
    // Removes the directory's tree and then the directory, whose entry must be listed as a
    // directory of its own.
    bool RemoveTree(const char* directory);
    // True when the directory's entry in its parent's listing is a directory and no link;
    // otherwise false with the error text set. Starts and ends in the directory start.
    bool IsListedAsOwnDirectory(const char* directory, const TextString& start);
    bool OpenStream(std::string_view verb, const char* remoteFile, Streaming direction);
    // The connection test, and "FTP file transfer not opened" unless the stream goes that way.
    bool TestOpenStream(Streaming direction);
    // Ends the stream when it goes that way: true when the server confirmed the transfer.
    bool CloseStream(Streaming direction);
    void ReadChunk();

    TextString server;
    int32_t port;
    TextString user;
    TextString password;
    TextString proxy;
    TextString agent;
    TextString errorText;
    bool passive = false;
    bool connected = false;
    char currentType = 0;
    int timeoutMs = CommandConnection::kDefaultTimeoutMs;
    CommandConnection control;
    platform::StreamSocket data;
    bool transferStalled = false;
    Streaming streaming = Streaming::None;
    bool streamFailed = false;
    TextString streamError;
    // Each OpenRead or OpenWrite sets the reading state afresh; it counts only while reading.
    std::string readBuffer;
    std::string lineBuffer;
    size_t readPosition = 0;
    bool endFlag = true;
};
