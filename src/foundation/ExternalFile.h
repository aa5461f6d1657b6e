#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "foundation/ExternalFileException.h"
#include "foundation/ExternalFileListPosition.h"
#include "foundation/LinkedList.h"
#include "foundation/PathItem.h"
#include "foundation/TextString.h"
#include "platform/files/NamedPath.h"

// The system's one class for files and directories. An object names one path, held split into
// a drive part, the directory components (outermost first; an empty first component stands for
// the root) and a file name, which may be a pattern with "*" and "?". On that path it lists,
// copies, renames and deletes, reads attributes, times and sizes, builds and removes directory
// trees, and reads and writes the file's contents as text lines or binary blocks.
//
// Paths: both '/' and '\' separate components on input; the object's directory separator is
// written ('/'). There are no drive letters, so a path is absolute when it begins with a
// separator. SetSeparators switches an object to drive letters and "\\server\share" prefixes,
// for handling paths written for other systems.
//
// What removes, renames, truncates or writes acts only on what the path names: an empty or blank
// name, a file name ending in a separator, and a removal at the root directory are refused with
// the text of platform::RefusedPathText before anything is touched.
//
// Errors are thrown as ExternalFileException holding the path concerned and a text. An object
// belongs to the thread that created it; its work text and lists are not guarded.
class ExternalFile {
public:
    // Attribute bits, as the system's attribute words number them. Read-only is the mode
    // without write permission for anyone and the directory bit the entry's type; a name
    // beginning with '.' is hidden. Every other bit (hidden too, when set on another name) is
    // kept with the file (see platform/files/FileSystem.h).
    static constexpr uint32_t kReadOnly = 1;
    static constexpr uint32_t kHidden = 2;
    static constexpr uint32_t kSystem = 4;
    static constexpr uint32_t kDirectory = 16;
    static constexpr uint32_t kArchive = 32;
    static constexpr uint32_t kTemporary = 256;
    static constexpr uint32_t kSparse = 512;
    static constexpr uint32_t kCompressed = 2048;
    static constexpr uint32_t kOffline = 4096;
    static constexpr uint32_t kEncrypted = 16384;

    // FindFiles flags.
    static constexpr int kDescend = 1;
    static constexpr int kListDirectories = 2;
    static constexpr int kRequireListing = 4;

    // OpenBinary modes; any other mode opens for reading only.
    static constexpr int kBinaryCreate = 1;  // write; created, or emptied when present
    static constexpr int kBinaryUpdate = 2;  // read and write; the file must exist
    static constexpr int kBinaryAppend = 3;  // write; created or kept, positioned at its end
    static constexpr int kBinaryReadOnly = 0;

    // Opens that meet a locked or inaccessible file try this many more times.
    static constexpr int kOpenRetries = 15;

    ExternalFile();
    explicit ExternalFile(const char* path);
    explicit ExternalFile(const ExternalFileListPosition& position);
    ExternalFile(const ExternalFile&) = delete;
    ExternalFile& operator=(const ExternalFile&) = delete;
    // Closes the text and the binary file.
    virtual ~ExternalFile();

    // ---- Path (none of these touches the file system) ----

    void SetFileName(const char* path);
    // Splits a path into its drive part, name and directory components (see the class note).
    // "." and ".." stay components; nothing is made absolute.
    void ParsePath(const char* path, TextString& drive, TextString& name,
                   LinkedList& components) const;
    // The separator written between components, and the one after a drive letter (0: none).
    void SetSeparators(char directory, char drive);
    // Puts a base path in front of this object's path: the base's drive (when it has one)
    // replaces this one's, and the last part of the base counts as a directory.
    void SetDefaultDirectory(const char* basePath);
    void SetName(const char* name);  // the name (or pattern) only
    const char* GetName() const { return name.GetText(); }
    const char* GetExtension() const;  // after the name's last '.'; "" without one
    bool HasDrivePart() const { return drive.IsNotEmpty(); }
    bool HasWildcards() const;
    bool HasWildcard() const { return HasWildcards(); }
    int GetComponentCount() const { return components.GetCount(); }
    // "" beyond the last component; a negative index counts as 0.
    const char* GetComponent(int index) const;
    // Appends empty components up to the index; a negative index does nothing.
    void SetComponent(int index, const char* text);
    // The name / the last directory component against a ";"-separated pattern list, ignoring
    // case.
    bool NameMatches(const char* patternList) const;
    bool LastComponentMatches(const char* patternList) const;

    // These rebuild the object's work text and return it: a result stays valid only until the
    // next call of any of them on the same object.
    // The drive part and every component, each followed by the directory separator.
    const char* GetDirectoryPath();
    const char* GetFullName();  // the directory path and the name
    // The drive part with its separator ("C:"), a "\\server\share" prefix as it is, or "".
    const char* GetRootText();
    // The name cut before its last '.'.
    const char* GetNameWithoutExtension();
    // Short names do not exist here: the entry's full path (made absolute), once the entry is
    // known to exist.
    const char* GetShortPath();
    const char* GetShortName() { return GetShortPath(); }

    // ---- Listing ----

    // Lists the entries of the directory path whose names match the name (ignoring case) and
    // that AcceptEntry accepts; returns their number. kDescend walks the sub-directories that
    // AcceptSubdirectory accepts as well, depth first (symbolically linked directories are
    // listed but never entered); kListDirectories lists directories, marked by a trailing
    // separator, instead of files. Entries are relative to the directory path ("sub/x.txt").
    // A directory that cannot be read is passed over, or with kRequireListing throws its error.
    int FindFiles(int flags);
    // Lists the sub-directories of the directory path whose bare names match the pattern list.
    int FindDirectories(const char* patternList);
    const LinkedList& GetFoundEntries() const { return foundEntries; }
    const LinkedList& GetSubdirectories() const { return subdirectories; }

    // ---- File-system operations ----

    bool FileExists();
    // True when the first entry found for the path (wildcards allowed) is not a directory.
    static bool FileExists(const char* path);
    bool Exists();  // the directory path exists
    static bool DirectoryExists(const char* path);
    static bool IsSymbolicLink(const char* path);
    // Renames the entry; never replaces an existing one. On success the object takes the new
    // path.
    void Rename(const char* newPath);
    // Deletes the file, or every file the name matches when it is a pattern. Nothing matching
    // is no error.
    void Delete();
    // Removes the log file of that name that is to start anew, when it is a regular file: never
    // what the name would match as a pattern, nor a directory, link or device of that name. The
    // empty text (also for an empty or blank name, which names nothing), or why the file is still
    // there, naming it ("/tmp/x is a directory", ...).
    static std::string ClearLogFile(const char* name);
    // Copies the file with its permissions, times and attributes. Decompression is not
    // available in this build.
    void Copy(const char* targetPath, bool replace, bool decompress);
    bool CreateDirectoryPath();  // every missing level; false at the first failure
    // Removes the directory path, with deleteFiles its files first, with recursive its whole
    // tree (deepest first). A root is never removed.
    void RemoveDirectoryPath(bool deleteFiles, bool recursive);
    void RemoveDirectory(bool deleteFiles, bool recursive) {
        RemoveDirectoryPath(deleteFiles, recursive);
    }
    void ChangeDirectory();  // nothing for an empty directory path
    void SetCurrentDirectory() { ChangeDirectory(); }
    // The process's current directory becomes the path (its last level the name).
    bool SetToCurrentDirectory();
    // Gives the object the path of a file that does not exist yet: directory/T..._..._n.tmp.
    // Without a directory the private temporary directory serves: $TMPDIR, else
    // /tmp/frelk-<uid>, created with access for the user only. Throws when the directory is
    // not an existing directory.
    void MakeTempName(const char* directory);

    // ---- Information ----

    time_t GetModifiedTime();  // 0 when missing or a directory
    void GetSizeParts(uint32_t& high, uint32_t& low);
    uint32_t GetSize();  // the low 32 bits
    int GetSizeKilobytes();
    int GetSizeMegabytes();
    int GetFreeSpaceKilobytes();
    bool HasAttributes(uint32_t mask);
    bool IsArchive() { return HasAttributes(kArchive); }
    bool IsHidden() { return HasAttributes(kHidden); }
    bool IsReadOnly() { return HasAttributes(kReadOnly); }
    bool IsSystem() { return HasAttributes(kSystem); }
    bool IsTemporary() { return HasAttributes(kTemporary); }
    void SetAttribute(uint32_t mask, bool on);
    void SetArchive(bool on) { SetAttribute(kArchive, on); }
    void SetReadOnly(bool on) { SetAttribute(kReadOnly, on); }
    void SetSystem(bool on) { SetAttribute(kSystem, on); }
    // Programs here carry no version resource: out is emptied and the result is false.
    bool GetVersionText(TextString& out);
    bool GetLanguageText(TextString& out);

    // ---- Text file ----

    // Opens the text file (closing any open file first). Input keeps other writers out; output
    // keeps every other locking opener out, and without replace fails at once when the file
    // exists. With retry, an open that meets a locked or inaccessible file is tried
    // kOpenRetries more times, one retry delay apart. A FIFO's peer, and the pause between
    // tries, are waited for only until the calling thread's stop (platform::ThreadStop).
    void Open(bool input, bool replace, bool append, bool retry);
    void OpenInput(bool retry) { Open(true, false, false, retry); }
    void OpenOutput(bool replace, bool append, bool retry) { Open(false, replace, append, retry); }
    // Opens the text file for appending as the program's own output (a log): the open never
    // waits, and a FIFO, a socket or a directory of that name is refused, the exception's text
    // saying so ("/tmp/x is a FIFO"; see platform::OpenOwnOutputFile).
    void OpenOwnOutput(bool retry);
    void CloseText();  // errors are swallowed
    // Writes out what is buffered and closes the text file; when that fails (a full disk) it
    // throws as WriteLine does, the file closed all the same.
    void FinishText();
    void WriteLine(const char* text);  // the text and a line feed
    // The next line without its line end and carriage returns; false (out empty) at the end.
    // Unless form feeds are kept, a line is cut at its first form feed and the rest comes back
    // as the next line.
    bool ReadLine(TextString& out);
    // The next physical line, without splitting at form feeds and leaving a pushed-back rest
    // in place.
    bool ReadRawLine(TextString& out);
    bool SkipLine();
    void SetKeepFormFeeds(bool keep) { keepFormFeeds = keep; }
    // Lines read after this may hold at most that many bytes: a longer one throws an
    // ExternalFileException naming its line number, as soon as the limit is passed.
    void SetMaxLineLength(int bytes) { maxLineLength = bytes; }
    // The longest line read from a text file that is not a regular file (a device such as
    // /dev/zero, a FIFO), which has no size to bound what a line can take; a longer one is
    // refused as SetMaxLineLength's limit is.
    static constexpr int kMaxUnboundedSourceLineLength = 64 * 1024 * 1024;
    int GetLineCount() const { return lineCount; }
    int GetTextFileHandle() const;  // the descriptor, 0 when none is open

    // ---- Binary file ----

    // Opens the binary file in one of the kBinary... modes, with the text file's retry rule.
    void OpenBinary(int mode, bool retry);
    void CloseBinary();                       // errors are swallowed; the binary length becomes 0
    int ReadBinary(void* buffer, int count);  // 0 at or beyond the recorded length
    void ReadBinaryText(TextString& out, int count);
    void WriteBinary(const void* bytes, int count);
    void WriteBinaryText(const TextString& text);
    // Moves to the offset, first extending the file with zero bytes when it is shorter.
    void SeekBinary(int offset);
    int GetBinaryPosition();
    void RewindBinary();
    int SeekBinaryToEnd();
    int GetBinaryLength() const { return ClampToInt(binaryLength); }
    int GetBytesTransferred() const { return ClampToInt(bytesTransferred); }

    // ---- Whole-file operations (they open and close the file themselves) ----

    // The bytes of a range; a length of 0 or below means up to the end.
    void ReadBytes(TextString& out, int offset, int length);
    void WriteBytes(const TextString& text, bool append, bool createDirectory);
    // Maps every byte listed in from to the byte at the same place in to (a blank when to is
    // shorter); returns the number of bytes changed. With countOnly the file is not changed.
    int TranslateBytes(const char* from, const char* to, bool countOnly);
    // Keeps the first (or, fromEnd, the last) keep bytes, with wholeLines cut to whole lines.
    // The kept bytes are written to a new file that then replaces the old one, so a failure
    // leaves the old file whole.
    void Truncate(int keep, bool fromEnd, bool wholeLines);
    // The absolute path of the open (or, when none is open, the named) file; "" when it cannot
    // be learnt.
    const char* GetOpenFilePath();

    // The pause between open attempts (1 second unless changed).
    void SetRetryDelay(std::chrono::milliseconds delay) { retryDelay = delay; }

    // Throws the refusal of platform::RefusedPathText, naming the path, when the path may not be
    // used so; every member that removes, renames or writes calls it first.
    static void RequireNamedPath(const char* path, platform::NamedPathUse use);

    // A path text as the system calls take it: '\' separates components as '/' does, and ""
    // is the current directory.
    static std::string SystemPath(const char* path);

protected:
    // Filters of FindFiles, given bare entry names.
    virtual bool AcceptSubdirectory(const char* name);
    virtual bool AcceptEntry(const char* name);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    // The advisory lock that stands in for a share mode: none lets everyone in, shared keeps
    // writers out, exclusive keeps every other locking opener out.
    enum class ShareLock { None, Shared, Exclusive };

    static int ClampToInt(int64_t value);
    bool IsSeparator(char c) const;
    void BuildDirectoryPath(TextString& out) const;
    void BuildFullName(TextString& out) const;
    // One trailing separator dropped from the full name.
    void BuildEntryPath(TextString& out) const;
    uint64_t GetSize64();
    uint64_t GetFreeSpace64();
    [[noreturn]] void ThrowError(const char* path, const char* text) const;
    [[noreturn]] void ThrowSystemError(const char* path) const;
    [[noreturn]] void ThrowSystemError();
    void OpenText(bool input, bool replace, bool append, bool retry, bool ownOutput);
    // Opens the file with the lock, applying the retry rule (and, with refuseExisting, failing
    // at once on an existing file); throws on failure. A FIFO's peer is waited for only until
    // the thread's stop (platform::OpenNamedFile), which ends a retry's pause too; the
    // program's own output never waits (platform::OpenOwnOutputFile).
    int OpenLocked(const char* path, int flags, ShareLock lock, bool truncate, bool retry,
                   bool refuseExisting, bool ownOutput = false);
    void RequireTextFile();
    void RequireBinaryFile();
    // Reads one line from the text file; false at its end.
    bool ReadPhysicalLine(TextString& out);

    int lineCount = 0;
    int maxLineLength = TextString::kMaxLength;
    // False while the text file open is a device, a FIFO or a socket.
    bool textIsRegularFile = true;
    char directorySeparator = '/';
    char driveSeparator = 0;
    TextString drive;
    TextString name;
    TextString resolvedPath;
    TextString workText;
    LinkedList components;
    LinkedList foundEntries;
    LinkedList subdirectories;
    std::unique_ptr<std::FILE, FileCloser> textFile;
    int binaryFile = -1;
    int64_t binaryLength = 0;
    int64_t bytesTransferred = 0;
    bool pushedBackPending = false;
    bool keepFormFeeds = false;
    TextString pushedBackLine;
    std::chrono::milliseconds retryDelay{1000};
};

// The system's text for the calling thread's last error (errno), with line ends and tabs as
// blanks; empty when there is none.
void GetLastErrorText(TextString& out);

// Makes the directory the process's current directory; an empty text does nothing. False when
// it cannot be entered, with the reason and the directory in reason.
bool ChangeCurrentDirectory(const char* directory, TextString& reason);

// The 1-based number of the first pattern of the ";"-separated list that the name matches,
// ignoring case; 0 for none.
int MatchesPatternList(const char* name, const char* patternList);
