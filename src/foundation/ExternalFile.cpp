/*
 * Takes a path apart into drive, directory components and name, puts it together again, and runs
 * listings and file operations on the result. ParsePath fills the three parts and the Build
 * methods join them; SystemPath then turns the joined text into the form that system calls get.
 * Questions such as size or existence answer with zero or false on failure, while operations such
 * as Delete and Copy throw an ExternalFileException with the text of errno, so errno must stay
 * untouched between the failed call and the throw. Methods that return a pointer to a built path
 * share the buffer workText.
 */
#include "foundation/ExternalFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TempNameGenerator.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/WriteAll.h"

namespace {

// Bits that come from the mode and the entry's type; they are never stored with the file.
constexpr uint32_t kDerivedAttributes = ExternalFile::kReadOnly | ExternalFile::kDirectory;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kCopyBlockSize = 64 * 1024;

bool IsAnySeparator(char c) {
    return c == '/' || c == '\\';
}

bool HasWildcardChars(const char* text) {
    return std::strpbrk(text, "*?") != nullptr;
}

struct ListedEntry {
    std::string name;
    bool isDirectory;  // also a symbolic link to a directory
    bool isLink;
};

// The entries of a directory other than "." and "..", sorted by name so that listings do not
// depend on the order the file system keeps. False when the directory cannot be read.
bool ListDirectory(const char* path, std::vector<ListedEntry>& entries) {
    entries.clear();
    DIR* directory = opendir(ExternalFile::SystemPath(path).c_str());
    if (directory == nullptr) {
        return false;
    }
    const int directoryFd = dirfd(directory);
    while (const dirent* entry = readdir(directory)) {
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0) {
            continue;
        }
        bool isLink = entry->d_type == DT_LNK;
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems report no type, and a link's own type does not say where it leads. The
        // first fstatat looks at the entry itself and the second follows a link, so a link to a
        // directory has both flags set and a link that leads nowhere stays a non-directory.
        if (entry->d_type == DT_UNKNOWN || isLink) {
            struct stat info;
            if (fstatat(directoryFd, entryName, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                isLink = S_ISLNK(info.st_mode);
                isDirectory = S_ISDIR(info.st_mode);
            }
            if (isLink && fstatat(directoryFd, entryName, &info, 0) == 0) {
                isDirectory = S_ISDIR(info.st_mode);
            }
        }
        entries.push_back({entryName, isDirectory, isLink});
    }
    closedir(directory);
    std::sort(entries.begin(), entries.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    return true;
}

struct FoundEntry {
    std::string path;  // as the system takes it
    std::string name;
    struct stat info;
};

// Status of a path, through a symbolic link when it leads somewhere.
bool StatEntry(const char* path, struct stat& info) {
    return stat(path, &info) == 0 || lstat(path, &info) == 0;
}

// The first entry found for a path whose last level may be a pattern (matched ignoring case).
bool FindFirstEntry(const char* path, FoundEntry& entry) {
    if (path == nullptr || *path == 0) {
        return false;
    }
    entry.path = ExternalFile::SystemPath(path);
    const size_t nameStart = entry.path.find_last_of('/') + 1;  // 0 when there is no '/'
    if (!HasWildcardChars(entry.path.c_str() + nameStart)) {
        entry.name = entry.path.substr(nameStart);
        return StatEntry(entry.path.c_str(), entry.info);
    }
    const std::string directory = entry.path.substr(0, nameStart);
    const TextString pattern(entry.path.c_str() + nameStart);
    std::vector<ListedEntry> entries;
    if (!ListDirectory(directory.c_str(), entries)) {
        return false;
    }
    // The entries are sorted, so an unchanged directory gives the same match again. That match is
    // final: when its status cannot be read, the search fails without trying the next one.
    for (const ListedEntry& listed : entries) {
        if (TextString(listed.name.c_str()).MatchWildcard(pattern, false)) {
            entry.name = listed.name;
            entry.path = directory + listed.name;
            return StatEntry(entry.path.c_str(), entry.info);
        }
    }
    return false;
}

// Joins the stored bits with those that follow from the entry itself. Read-only needs all three
// write bits off, so mode 0464, where the group may write, is not read-only. A leading dot adds
// hidden to whatever is stored.
uint32_t AttributesOf(const FoundEntry& entry) {
    uint32_t bits = 0;
    platform::GetAttributeBits(entry.path.c_str(), bits);
    bits &= ~kDerivedAttributes;
    if ((entry.info.st_mode & kWriteBits) == 0) {
        bits |= ExternalFile::kReadOnly;
    }
    if (S_ISDIR(entry.info.st_mode)) {
        bits |= ExternalFile::kDirectory;
    }
    if (!entry.name.empty() && entry.name[0] == '.') {
        bits |= ExternalFile::kHidden;
    }
    return bits;
}

// Half a unit is added before the division, so halves round up: with a unit of 1024, 511 bytes
// give 0, 1535 give 1 and 1536 give 2.
int RoundedUnits(uint64_t bytes, uint64_t unit) {
    return static_cast<int>((bytes + unit / 2) / unit);
}

void AppendCopyTarget(TextString& text, const char* target) {
    text.Append(" (Copy to: ");
    text.Append(target);
    text.Append(")");
}

// Closes a descriptor without disturbing errno, which may hold the error being reported.
void CloseKeepingErrno(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
}

// Reads blocks until the end of the source. A read interrupted by a signal is repeated, while
// another failure ends the copy. Exactly count bytes of the buffer are passed on, so a short read
// does not write leftovers of the block before.
bool CopyBytes(int from, int to) {
    std::vector<char> buffer(kCopyBlockSize);
    for (;;) {
        const ssize_t count = platform::ReadSome(from, buffer.data(), buffer.size());
        if (count == 0) {
            return true;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (!platform::WriteAll(to, std::string_view(buffer.data(), static_cast<size_t>(count)))) {
            return false;
        }
    }
}

// Copies a file with its permissions, times and attributes, as the system's copy does. Never
// truncates the source (a target naming the source fails with EINVAL) and, like a read-only
// attribute, a target without write permission is not replaced. False with errno set.
bool CopyFileContents(const char* from, const char* to, bool replace) {
    const int source = platform::OpenNamedFile(from, O_RDONLY);
    if (source < 0) {
        return false;
    }
    struct stat sourceInfo;
    if (fstat(source, &sourceInfo) != 0) {
        CloseKeepingErrno(source);
        return false;
    }
    if (S_ISDIR(sourceInfo.st_mode)) {
        close(source);
        errno = EISDIR;
        return false;
    }
    struct stat targetInfo;
    // These checks come before the target is opened for writing, and their order picks the error.
    // An existing target gives EEXIST when replace is off, even if it is the source itself. With
    // replace on, device and inode show a target that is the source under another spelling or a
    // hard link.
    if (stat(to, &targetInfo) == 0) {
        const bool sameFile =
            targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino;
        const int error = !replace                                 ? EEXIST
                          : sameFile                               ? EINVAL
                          : (targetInfo.st_mode & kWriteBits) == 0 ? EACCES
                                                                   : 0;
        if (error != 0) {
            close(source);
            errno = error;
            return false;
        }
    }
    // The open does not cut the target; that waits until fstat has shown a regular file. Without
    // replace, O_EXCL makes the open fail if a target has appeared since the check above. The
    // umask narrows the mode given here, and the later fchmod sets it in full.
    const int target = platform::OpenNamedFile(to, O_WRONLY | O_CREAT | (replace ? 0 : O_EXCL),
                                               sourceInfo.st_mode & 0777);
    if (target < 0) {
        CloseKeepingErrno(source);
        return false;
    }
    // Taken from the fstat before the first read, so the copy gets the access time that the source
    // had before it was copied.
    const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    struct stat opened;
    bool copied = fstat(target, &opened) == 0;
    // A device or a FIFO only takes the bytes: it is neither cut nor given the source's mode.
    const bool regular = copied && S_ISREG(opened.st_mode);
    // The times are set after the last byte because writing renews the modification time. The mode
    // may then take write permission away without harm, as the bytes are already written.
    copied = copied && (!regular || ftruncate(target, 0) == 0) && CopyBytes(source, target) &&
             (!regular ||
              (fchmod(target, sourceInfo.st_mode & 07777) == 0 && futimens(target, times) == 0));
    CloseKeepingErrno(source);
    // Some file systems report a failed write as late as close, so a close that fails makes the
    // copy fail.
    if (close(target) != 0 && copied) {
        copied = false;
    }
    if (copied && regular) {
        uint32_t bits = 0;
        if (platform::GetAttributeBits(from, bits)) {
            // Attributes are kept where the file system can hold them.
            const int saved = errno;
            // The result is ignored: content, mode and times are in place by now, and the copy
            // counts as done without the attributes.
            platform::SetAttributeBits(to, bits);
            errno = saved;
        }
    }
    return copied;
}

// The private directory for temporary files: $TMPDIR when set, else /tmp/frelk-<uid>, which is
// created for the user alone and refused when anyone else could have made or changed it.
bool GetTempDirectory(TextString& out) {
    const char* configured = std::getenv("TMPDIR");
    if (configured != nullptr && *configured != 0) {
        out.Assign(configured);
        return true;
    }
    const std::string path = "/tmp/frelk-" + std::to_string(geteuid());
    // An existing entry is accepted here and judged below. lstat sees the entry itself, so a
    // symbolic link is refused, as is a directory of another user or one with any permission for
    // group or others: 0700 passes, 0750 does not.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        errno = EACCES;
        return false;
    }
    out.Assign(path.c_str());
    return true;
}

}  // namespace

// ---- Construction and path ----

ExternalFile::ExternalFile() = default;

ExternalFile::ExternalFile(const char* path) {
    SetFileName(path);
}

// An invalid position leaves the object without a path.
ExternalFile::ExternalFile(const ExternalFileListPosition& position) {
    if (position.IsValid()) {
        SetFileName(position.GetText());
    }
}

ExternalFile::~ExternalFile() {
    CloseText();
    CloseBinary();
}

// FindFiles asks this while descending, for directories that are not links. False leaves out the
// whole subtree, but not the directory's own entry in a listing of directories.
bool ExternalFile::AcceptSubdirectory(const char*) {
    return true;
}

// FindFiles asks this after the type and the name pattern have matched; false leaves the entry out
// of the listing.
bool ExternalFile::AcceptEntry(const char*) {
    return true;
}

// A driveMark of 0 switches off the parsing of drives, "\\server\share" included. Call this before
// SetFileName, since a path that is already split is not split again.
void ExternalFile::SetSeparators(char directory, char driveMark) {
    directorySeparator = directory;
    driveSeparator = driveMark;
}

// Both slashes separate levels whatever SetSeparators chose, so mixed spellings can be parsed;
// BuildDirectoryPath writes directorySeparator after every component.
bool ExternalFile::IsSeparator(char c) const {
    return IsAnySeparator(c) || c == directorySeparator;
}

void ExternalFile::SetFileName(const char* path) {
    ParsePath(path, drive, name, components);
}

// A leading separator ends an empty piece, and this empty first component is what marks a path as
// rooted: "/srv/a.txt" gives the components "" and "srv" and the name "a.txt". With ":" as drive
// mark, "C:\in\a.txt" gives the drive "C", the components "" and "in" and the same name. A path
// that ends in a separator has an empty name.
void ExternalFile::ParsePath(const char* path, TextString& outDrive, TextString& outName,
                             LinkedList& outComponents) const {
    outComponents.Clear();
    outDrive.Clear();
    outName.Clear();
    TextString text(path);
    text.Trim();
    // Blanks may stand outside the quotes as well as inside them, hence one Trim before the quotes
    // are removed and one after.
    if (text.GetAt(0) == '"') {
        text.RemoveQuotes(false, '"');
        text.Trim();
    }
    const char* begin = text.GetText();
    const char* end = begin + text.GetLength();
    const char* rest = begin;
    if (driveSeparator != 0) {
        if (text.GetLength() >= 2 && IsSeparator(begin[0]) && IsSeparator(begin[1])) {
            // "\\server\share": the drive part runs to the separator after the share name.
            const char* stop =
                std::find_if(begin + 2, end, [this](char c) { return IsSeparator(c); });
            // "\\srv\share\x.txt" gives the drive "\\srv\share" and the name "x.txt", with no
            // component between them. When the text ends within the server or share name, all of
            // it is the drive, and the name and components stay empty.
            if (stop < end) {
                stop = std::find_if(stop + 1, end, [this](char c) { return IsSeparator(c); });
            }
            outDrive.AssignBytes(begin, static_cast<int>(stop - begin));
            rest = stop < end ? stop + 1 : end;
        } else if (const char* mark = std::find(begin, end, driveSeparator); mark < end) {
            outDrive.AssignBytes(begin, static_cast<int>(mark - begin));
            rest = mark + 1;
        }
    }
    // Every piece that a separator ends is a component; what follows the last one is the name.
    const char* pieceStart = rest;
    for (const char* p = rest; p < end; ++p) {
        if (IsSeparator(*p)) {
            outComponents.AddTail(
                std::make_unique<PathItem>(pieceStart, static_cast<int>(p - pieceStart)));
            pieceStart = p + 1;
        }
    }
    outName.AssignBytes(pieceStart, static_cast<int>(end - pieceStart));
}

// Places the path under a base directory. The last level of the base counts as a directory with or
// without a closing separator, so "/data/in" and "/data/in/" have the same effect. A drive in the
// base replaces the one held here; a base without a drive leaves it alone. The name is not
// touched.
void ExternalFile::SetDefaultDirectory(const char* basePath) {
    TextString baseDrive;
    TextString baseName;
    LinkedList baseComponents;
    ParsePath(basePath, baseDrive, baseName, baseComponents);
    if (baseDrive.IsNotEmpty()) {
        drive = std::move(baseDrive);
    }
    if (baseName.IsNotEmpty()) {
        baseComponents.AddTail(std::make_unique<PathItem>(baseName.GetText()));
    }
    components.MoveAllTo(baseComponents);
    components = std::move(baseComponents);
}

void ExternalFile::SetName(const char* newName) {
    name.Assign(newName);
}

// The last dot decides: "a.tar.gz" gives "gz" and ".profile" gives "profile". A name without a
// dot, or with its last dot at the end, gives an empty text.
const char* ExternalFile::GetExtension() const {
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.GetPointerAt(dot + 1) : "";
}

bool ExternalFile::HasWildcards() const {
    return HasWildcardChars(name.GetText());
}

// The index counts from 0 here and from 1 in the list, hence the added 1. In a rooted path index 0
// is the empty first component. A negative index is read as 0, and a missing item gives an empty
// text.
const char* ExternalFile::GetComponent(int index) const {
    const auto* item = static_cast<const PathItem*>(components.GetAt(std::max(index, 0) + 1));
    return item != nullptr ? item->GetText() : "";
}

// Levels that are missing are filled with empty components: index 3 in a path of two components
// adds two, at 2 and 3, before the text is set. An empty level still gets its separator in
// BuildDirectoryPath. A negative index changes nothing.
void ExternalFile::SetComponent(int index, const char* text) {
    if (index < 0) {
        return;
    }
    while (components.GetCount() <= index) {
        components.AddTail(std::make_unique<PathItem>());
    }
    static_cast<PathItem*>(components.GetAt(index + 1))->SetText(text);
}

bool ExternalFile::NameMatches(const char* patternList) const {
    return MatchesPatternList(name.GetText(), patternList) > 0;
}

// Tests the directory that directly holds the file; a path without components is tested as an
// empty text.
bool ExternalFile::LastComponentMatches(const char* patternList) const {
    const auto* last = static_cast<const PathItem*>(components.GetLast());
    return MatchesPatternList(last != nullptr ? last->GetText() : "", patternList) > 0;
}

// Joins again what ParsePath split. Every component is followed by a separator, so a name or a
// listed entry can be appended directly, and the empty first component of a rooted path yields the
// leading separator. Without drive and components the result is empty, which stands for the
// current directory.
void ExternalFile::BuildDirectoryPath(TextString& out) const {
    out.Clear();
    if (drive.IsNotEmpty()) {
        out.Append(drive);
        // A "\\server\share" drive is followed by a directory separator, any other drive by the
        // drive mark.
        const bool unc = IsSeparator(drive.GetAt(0)) && IsSeparator(drive.GetAt(1));
        out.AppendChar(unc ? directorySeparator : driveSeparator);
    }
    for (const ListItem* item = components.GetFirst(); item != nullptr; item = item->GetNext()) {
        out.Append(static_cast<const PathItem*>(item)->text);
        out.AppendChar(directorySeparator);
    }
}

void ExternalFile::BuildFullName(TextString& out) const {
    BuildDirectoryPath(out);
    out.Append(name);
}

// Cuts the closing separator of a directory path. From "/srv/.cache/" FindFirstEntry would
// otherwise take an empty name, and AttributesOf would miss the leading dot that makes the entry
// hidden.
void ExternalFile::BuildEntryPath(TextString& out) const {
    BuildFullName(out);
    if (out.GetLength() > 0 && IsSeparator(out.GetLastChar())) {
        out.DeleteRight(1);
    }
}

// The text lives in workText and is good until another method fills that buffer, such as
// GetFullName, GetRootText, GetNameWithoutExtension or GetShortPath, or CreateDirectoryPath by way
// of GetRootText. Copy it if it has to last longer.
const char* ExternalFile::GetDirectoryPath() {
    BuildDirectoryPath(workText);
    return workText.GetText();
}

const char* ExternalFile::GetFullName() {
    BuildFullName(workText);
    return workText.GetText();
}

// The drive "C" comes back as "C:", while "\\server\share" comes back unchanged. Without a drive
// the text is empty; CreateDirectoryPath starts from it in either case.
const char* ExternalFile::GetRootText() {
    workText.Assign(drive);
    if (drive.IsNotEmpty() && !IsSeparator(drive.GetAt(0)) && !IsSeparator(drive.GetAt(1))) {
        workText.AppendChar(driveSeparator);
    }
    return workText.GetText();
}

// Cuts at the same last dot that GetExtension uses, so "a.tar.gz" gives "a.tar" and ".profile"
// gives an empty text.
const char* ExternalFile::GetNameWithoutExtension() {
    const int dot = name.ReverseFind('.');
    workText.AssignBytes(name.GetText(), dot >= 0 ? dot : name.GetLength());
    return workText.GetText();
}

// The result is a full path, not a shortened one. The entry must exist, though a link that leads
// nowhere is enough for lstat. A path that does not start with a separator is completed from the
// current directory, and its "." and ".." levels are removed by text alone, without resolving
// links. A path that starts with one is returned as built.
const char* ExternalFile::GetShortPath() {
    BuildFullName(workText);
    struct stat info;
    if (lstat(SystemPath(workText).c_str(), &info) != 0) {
        ThrowSystemError(workText);
    }
    if (!IsAnySeparator(workText.GetAt(0))) {
        std::error_code error;
        const std::filesystem::path full =
            std::filesystem::absolute(SystemPath(workText), error).lexically_normal();
        if (!error) {
            workText.Assign(full.c_str());
        }
    }
    return workText.GetText();
}

// ---- Listing ----

int ExternalFile::FindFiles(int flags) {
    // Emptied before the walk, so the list holds the results of one call; after a throw it holds
    // what was found up to then.
    foundEntries.Clear();
    TextString base;
    BuildDirectoryPath(base);
    const int baseLength = base.GetLength();
    // The object's name serves as the pattern. It and the entry names are turned to upper case, so
    // the exact comparison below ignores case.
    TextString pattern(name);
    pattern.MakeUpper();
    const bool listDirectories = (flags & kListDirectories) != 0;

    // Directories still to be read. Taking from the front and adding sub-directories at the front
    // makes the walk go deep first. The entries arrive sorted and each is pushed before the last,
    // so of a and b the walk enters b first.
    std::deque<TextString> pending;
    pending.push_back(std::move(base));
    std::vector<ListedEntry> entries;
    TextString upperName;
    TextString entryText;
    while (!pending.empty()) {
        const TextString directory = std::move(pending.front());
        pending.pop_front();
        if (!ListDirectory(directory, entries)) {
            // Without kRequireListing an unreadable directory is passed by together with all below
            // it. With the flag, a call that returns has read every directory it reached.
            if ((flags & kRequireListing) != 0) {
                ThrowSystemError(directory);
            }
            continue;
        }
        if ((flags & kDescend) != 0) {
            for (const ListedEntry& entry : entries) {
                // Linked directories are never entered, so a link cannot lead the walk in
                // circles.
                if (entry.isDirectory && !entry.isLink && AcceptSubdirectory(entry.name.c_str())) {
                    TextString subdirectory(directory);
                    subdirectory.Append(entry.name.c_str());
                    subdirectory.AppendChar(directorySeparator);
                    pending.push_front(std::move(subdirectory));
                }
            }
        }
        for (const ListedEntry& entry : entries) {
            // One listing holds either directories or other entries, not both. A linked directory
            // is listed as a directory, although the walk does not enter it.
            if (entry.isDirectory != listDirectories) {
                continue;
            }
            upperName.Assign(entry.name.c_str());
            upperName.MakeUpper();
            if (!upperName.MatchWildcard(pattern, true) || !AcceptEntry(entry.name.c_str())) {
                continue;
            }
            // Results are relative to the starting directory: with the base "/data/", baseLength
            // is 6, and a.txt found in "/data/in/" is kept as "in/a.txt". Callers put the base in
            // front again.
            entryText.AssignBytes(directory.GetPointerAt(baseLength),
                                  directory.GetLength() - baseLength);
            entryText.Append(entry.name.c_str());
            if (entry.isDirectory) {
                entryText.AppendChar(directorySeparator);
            }
            foundEntries.AddTail(
                std::make_unique<PathItem>(entryText.GetText(), entryText.GetLength()));
        }
    }
    return foundEntries.GetCount();
}

// Looks at one level and keeps bare names without a separator, in sorted order. Linked directories
// are included. A directory that cannot be read gives 0, just like one without a match.
int ExternalFile::FindDirectories(const char* patternList) {
    subdirectories.Clear();
    TextString directory;
    BuildDirectoryPath(directory);
    std::vector<ListedEntry> entries;
    if (ListDirectory(directory, entries)) {
        for (const ListedEntry& entry : entries) {
            if (entry.isDirectory &&
                TextString(entry.name.c_str()).MatchWildcardList(patternList, ';', false) > 0) {
                subdirectories.AddTail(std::make_unique<PathItem>(entry.name.c_str()));
            }
        }
    }
    return subdirectories.GetCount();
}

// ---- File-system operations ----

bool ExternalFile::FileExists() {
    TextString path;
    BuildFullName(path);
    return FileExists(path);
}

// Whatever is not a directory counts as a file, also a link that leads nowhere. For a name with
// wildcards the first match in sorted order decides.
bool ExternalFile::FileExists(const char* path) {
    FoundEntry entry;
    return FindFirstEntry(path, entry) && !S_ISDIR(entry.info.st_mode);
}

bool ExternalFile::Exists() {
    TextString path;
    BuildDirectoryPath(path);
    return DirectoryExists(path);
}

// An empty path stands for the current directory and a lone separator for the root; both count as
// existing without asking the system. Otherwise the closing separator is cut, because
// FindFirstEntry would take the empty text behind it as the last level.
bool ExternalFile::DirectoryExists(const char* path) {
    if (path == nullptr || *path == 0) {
        return true;
    }
    TextString text(path);
    if (IsAnySeparator(text.GetLastChar())) {
        text.DeleteRight(1);
    }
    if (text.IsEmpty()) {
        return true;
    }
    FoundEntry entry;
    return FindFirstEntry(text, entry) && S_ISDIR(entry.info.st_mode);
}

// The path must not end in a separator: lstat follows "link/" and reports the directory behind the
// link.
bool ExternalFile::IsSymbolicLink(const char* path) {
    struct stat info;
    return lstat(SystemPath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Both paths are checked before the system is asked. The object takes the new path after success,
// so a rename that throws leaves it naming the old file.
void ExternalFile::Rename(const char* newPath) {
    TextString from;
    BuildFullName(from);
    ExternalFile target(newPath);
    TextString to;
    target.BuildFullName(to);
    RequireNamedPath(from, platform::NamedPathUse::RenameFile);
    RequireNamedPath(to, platform::NamedPathUse::RenameFile);
    if (platform::RenameWithoutReplacing(SystemPath(from).c_str(), SystemPath(to).c_str()) != 0) {
        const char* text;
        switch (errno) {
            case ENOENT:
                text = "File not found";
                break;
            case EACCES:
            case EEXIST:
                text = "Illegal new path or entry already exists";
                break;
            case EINVAL:
                text = "Illegal new filename";
                break;
            default:
                text = "IO error - cannot rename file";
                break;
        }
        ThrowError(from, text);
    }
    SetFileName(newPath);
}

// A missing file is no error, and directories are passed by. A link that leads nowhere counts as a
// file and can be deleted; unlink removes the link itself, not the file it leads to.
void ExternalFile::Delete() {
    TextString directory;
    BuildDirectoryPath(directory);
    TextString path;
    BuildFullName(path);
    RequireNamedPath(path, platform::NamedPathUse::DeleteFile);
    if (!HasWildcards()) {
        // A plain name deletes that one file; only a pattern reaches files of other spellings.
        if (FileExists(path) && unlink(SystemPath(path).c_str()) != 0) {
            ThrowSystemError(path);
        }
        return;
    }
    // A listing of its own: this object's last listing stays, and its filters do not apply.
    ExternalFile matches;
    // The separators come first because SetFileName parses with them. FindFiles(0) then lists the
    // files of this one directory without descending.
    matches.SetSeparators(directorySeparator, driveSeparator);
    matches.SetFileName(path);
    matches.FindFiles(0);
    for (const ListItem* item = matches.foundEntries.GetFirst(); item != nullptr;
         item = item->GetNext()) {
        path.Assign(directory);
        path.Append(static_cast<const PathItem*>(item)->text);
        if (FileExists(path) && unlink(SystemPath(path).c_str()) != 0) {
            ThrowSystemError(path);
        }
    }
}

// A refused name returns an empty text, and nothing is touched. Otherwise the name goes through
// ParsePath, which strips blanks and quotes, before RemoveRegularFile gets it.
std::string ExternalFile::ClearLogFile(const char* name) {
    if (platform::RefusedPathText(name, platform::NamedPathUse::DeleteFile) != nullptr) {
        return std::string();
    }
    ExternalFile file(name);
    return platform::RemoveRegularFile(SystemPath(file.GetFullName()));
}

void ExternalFile::Copy(const char* targetPath, bool replace, bool decompress) {
    TextString source;
    BuildFullName(source);
    if (decompress) {
        ThrowError(source, "Decompression not supported in this version");
    }
    ExternalFile target(targetPath);
    TextString to;
    target.BuildFullName(to);
    RequireNamedPath(to, platform::NamedPathUse::WriteFile);
    // The exception names the source, so the target is added to its text. GetLastErrorText comes
    // first because it reads the errno that CopyFileContents set.
    if (!CopyFileContents(SystemPath(source).c_str(), SystemPath(to).c_str(), replace)) {
        TextString text;
        GetLastErrorText(text);
        AppendCopyTarget(text, targetPath);
        ThrowError(source, text);
    }
}

// Creates missing levels from the top down; after false, the levels already created stay. For
// "/a/b/" the components are "", "a" and "b": the empty one makes rooted true, and the levels
// tried are "/a" and "/a/b". For "a/b/" they are "a" and "a/b".
bool ExternalFile::CreateDirectoryPath() {
    TextString path;
    BuildDirectoryPath(path);
    if (DirectoryExists(path)) {
        return true;
    }
    path.Assign(GetRootText());
    const auto* first = static_cast<const PathItem*>(components.GetFirst());
    const bool rooted = first != nullptr && first->text.IsEmpty();
    for (const ListItem* item = components.GetFirst(); item != nullptr; item = item->GetNext()) {
        const TextString& component = static_cast<const PathItem*>(item)->text;
        if (component.IsEmpty()) {
            continue;
        }
        if (path.IsNotEmpty() || rooted) {
            path.AppendChar(directorySeparator);
        }
        path.Append(component);
        // mkdir also fails when another process has created the level in the meantime, so a second
        // look at the directory decides.
        if (!DirectoryExists(path) && mkdir(SystemPath(path).c_str(), 0777) != 0 &&
            !DirectoryExists(path)) {
            return false;
        }
    }
    return true;
}

// Files go first and directories follow from the deepest up, because rmdir takes only empty ones.
// Without deleteFiles, a directory that still holds a file makes rmdir fail and the method throw.
// Whatever was removed before a failure stays removed.
void ExternalFile::RemoveDirectoryPath(bool deleteFiles, bool recursive) {
    TextString base;
    BuildDirectoryPath(base);
    RequireNamedPath(base, platform::NamedPathUse::RemoveDirectory);
    if (deleteFiles) {
        // This listing leaves out linked directories, which are removed below along with the
        // levels. A link that leads nowhere is listed as a file and goes here.
        ExternalFile files("*");
        files.SetDefaultDirectory(base);
        files.FindFiles(recursive ? kDescend : 0);
        TextString path;
        for (const ListItem* item = files.foundEntries.GetFirst(); item != nullptr;
             item = item->GetNext()) {
            path.Assign(base);
            path.Append(static_cast<const PathItem*>(item)->text);
            if (unlink(SystemPath(path).c_str()) != 0) {
                ThrowSystemError(path);
            }
        }
    }
    // Every directory of the tree ends up nearer the front than its parent. A linked directory
    // is removed as the link it is, never entered.
    struct Level {
        TextString path;
        bool isLink;
    };
    std::deque<Level> levels;
    levels.push_back({base, false});
    if (recursive) {
        // The walk moves from D towards the front; sub-directories go to the front, so they
        // are walked after every directory already listed.
        std::vector<ListedEntry> entries;
        // Each push moves the current directory back by one, and ++index keeps pace. If D holds a
        // and b, the list becomes b, a, D with index at 2; the next step takes a at 1, whose child
        // x goes to the front, ahead of b and a. The walk ends when index passes the front.
        for (ptrdiff_t index = 0; index >= 0; --index) {
            const Level current = levels[static_cast<size_t>(index)];
            if (current.isLink || !ListDirectory(current.path, entries)) {
                continue;
            }
            for (const ListedEntry& entry : entries) {
                if (entry.isDirectory) {
                    TextString child(current.path);
                    child.Append(entry.name.c_str());
                    child.AppendChar(directorySeparator);
                    levels.push_front({std::move(child), entry.isLink});
                    ++index;
                }
            }
        }
    }
    for (Level& level : levels) {
        TextString& directory = level.path;
        // unlink refuses a link written as "link/", so the separator has to go. A path that is
        // then empty, as "/" would be, or that ends in the drive mark is left in place.
        if (IsSeparator(directory.GetLastChar())) {
            directory.DeleteRight(1);
        }
        if (directory.IsEmpty() ||
            (driveSeparator != 0 && directory.GetLastChar() == driveSeparator)) {
            continue;
        }
        const std::string systemPath = SystemPath(directory);
        if ((level.isLink ? unlink(systemPath.c_str()) : rmdir(systemPath.c_str())) != 0) {
            ThrowSystemError(directory);
        }
    }
}

// Uses the directory part and ignores the name; an empty directory part changes nothing. The
// current directory belongs to the whole process, so relative paths used by other threads are
// affected too.
void ExternalFile::ChangeDirectory() {
    TextString directory;
    BuildDirectoryPath(directory);
    if (directory.IsNotEmpty() && chdir(SystemPath(directory).c_str()) != 0) {
        ThrowSystemError(directory);
    }
}

bool ExternalFile::SetToCurrentDirectory() {
    // With a null buffer getcwd allocates the text itself, and the caller has to release it with
    // free.
    std::unique_ptr<char, decltype(&std::free)> current(getcwd(nullptr, 0), &std::free);
    if (!current) {
        return false;
    }
    // The text has no closing separator below the root, so its last level becomes the name:
    // "/srv/data" is split into the directory "/srv/" and the name "data".
    SetFileName(current.get());
    return true;
}

// Chooses an unused name and makes it this object's path; the file itself is not created here. A
// given directory is used as it is, and GetTempDirectory steps in for a null or empty one.
void ExternalFile::MakeTempName(const char* directory) {
    TextString base;
    if (directory != nullptr && *directory != 0) {
        base.Assign(directory);
    } else if (!GetTempDirectory(base)) {
        ThrowSystemError("?");
    }
    base.Trim();
    if (IsAnySeparator(base.GetLastChar())) {
        base.DeleteRight(1);
    }
    // A name in a directory that is not there could never be created.
    struct stat entry;
    // For the root, base is empty by now, so "/" is put back for this test; in the loop the
    // appended separator has the same effect.
    if (stat(SystemPath(base.IsEmpty() ? "/" : base.GetText()).c_str(), &entry) != 0) {
        ThrowSystemError(base);
    }
    if (!S_ISDIR(entry.st_mode)) {
        errno = ENOTDIR;
        ThrowSystemError(base);
    }
    TextString tempName;
    TextString path;
    // Any entry of the name takes it, a directory too.
    do {
        // A new name is drawn in each round. lstat is used so that a link that leads nowhere also
        // takes its name. SetFileName runs in each round, so the object ends up with the name that
        // was free.
        TempNameGenerator::Process().NextName(tempName);
        path.Assign(base);
        path.AppendChar(directorySeparator);
        path.Append(tempName);
        path.Append(".tmp");
        SetFileName(path);
    } while (lstat(SystemPath(path).c_str(), &entry) == 0);
}

// ---- Information ----

time_t ExternalFile::GetModifiedTime() {
    // 0 stands alike for an empty name, for nothing found and for a directory. For a pattern the
    // time of the first match is given.
    TextString path;
    BuildFullName(path);
    FoundEntry entry;
    if (name.IsEmpty() || !FindFirstEntry(path, entry) || S_ISDIR(entry.info.st_mode)) {
        return 0;
    }
    return entry.info.st_mtime;
}

// 0 can mean an empty file, a missing one or a directory; ask FileExists where the difference
// matters. For a link, the size is that of the file it leads to.
uint64_t ExternalFile::GetSize64() {
    TextString path;
    BuildFullName(path);
    FoundEntry entry;
    if (path.IsEmpty() || !FindFirstEntry(path, entry) || S_ISDIR(entry.info.st_mode)) {
        return 0;
    }
    return static_cast<uint64_t>(entry.info.st_size);
}

// A file of 5 GiB, 5368709120 bytes, gives high 1 and low 1073741824; high * 2^32 + low is the
// size again.
void ExternalFile::GetSizeParts(uint32_t& high, uint32_t& low) {
    const uint64_t size = GetSize64();
    high = static_cast<uint32_t>(size >> 32);
    low = static_cast<uint32_t>(size);
}

// Keeps the low 32 bits, so a size is exact below 4 GiB; the 5 GiB file above would give
// 1073741824.
uint32_t ExternalFile::GetSize() {
    return static_cast<uint32_t>(GetSize64());
}

int ExternalFile::GetSizeKilobytes() {
    return RoundedUnits(GetSize64(), 1024);
}

// Rounded, not cut: 1572864 bytes, one and a half megabytes, give 2.
int ExternalFile::GetSizeMegabytes() {
    return RoundedUnits(GetSize64(), 1048576);
}

// f_bavail counts the blocks that an unprivileged user may still fill, in units of f_frsize bytes.
// The cast makes the product a 64-bit one. A failure gives 0, just like a full file system.
uint64_t ExternalFile::GetFreeSpace64() {
    TextString directory;
    BuildDirectoryPath(directory);
    struct statvfs info;
    if (statvfs(SystemPath(directory).c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

int ExternalFile::GetFreeSpaceKilobytes() {
    return RoundedUnits(GetFreeSpace64(), 1024);
}

// One bit of mask is enough for true; they need not all be set. An entry that is not found gives
// false.
bool ExternalFile::HasAttributes(uint32_t mask) {
    TextString path;
    BuildEntryPath(path);
    FoundEntry entry;
    if (!FindFirstEntry(path, entry)) {
        return false;
    }
    uint32_t bits = AttributesOf(entry);
    // The storage facts cost an open of the file: asked only when wanted.
    if ((mask & (kSparse | kCompressed | kEncrypted)) != 0) {
        const platform::StorageFacts facts = platform::GetStorageFacts(entry.path.c_str());
        bits |= (facts.sparse ? kSparse : 0) | (facts.compressed ? kCompressed : 0) |
                (facts.encrypted ? kEncrypted : 0);
    }
    return (bits & mask) != 0;
}

// Read-only is carried by the mode, the other bits by the stored attributes. Switching it on
// clears all three write bits, switching it off gives back the owner's alone: 0664 becomes 0444
// and then 0644. kDirectory in mask is ignored. The mode is changed first and stays changed if the
// stored attributes then fail.
void ExternalFile::SetAttribute(uint32_t mask, bool on) {
    TextString path;
    BuildEntryPath(path);
    FoundEntry entry;
    if (!FindFirstEntry(path, entry)) {
        ThrowSystemError(path);
    }
    if ((mask & kReadOnly) != 0) {
        const mode_t mode = on ? entry.info.st_mode & ~kWriteBits : entry.info.st_mode | S_IWUSR;
        if (chmod(entry.path.c_str(), mode & 07777) != 0) {
            ThrowSystemError(path);
        }
    }
    const uint32_t keptMask = mask & ~kDerivedAttributes;
    if (keptMask == 0) {
        return;
    }
    uint32_t bits = 0;
    if (!platform::GetAttributeBits(entry.path.c_str(), bits)) {
        ThrowSystemError(path);
    }
    // Bits outside the mask keep their value. Nothing is written when the result equals what is
    // stored, so asking for a state that already holds does not depend on SetAttributeBits.
    const uint32_t updated = on ? bits | keptMask : bits & ~keptMask;
    if (updated != bits && !platform::SetAttributeBits(entry.path.c_str(), updated)) {
        ThrowSystemError(path);
    }
}

// No version is read from the file: out is emptied and the result is false, so callers must be
// ready for none. GetLanguageText does the same.
bool ExternalFile::GetVersionText(TextString& out) {
    out.Clear();
    return false;
}

bool ExternalFile::GetLanguageText(TextString& out) {
    out.Clear();
    return false;
}

// ---- Errors ----

void ExternalFile::ThrowError(const char* path, const char* text) const {
    throw ExternalFileException(path, text);
}

// Takes its text from errno, so call it right after the failed call, before anything that could
// change errno.
void ExternalFile::ThrowSystemError(const char* path) const {
    TextString text;
    GetLastErrorText(text);
    throw ExternalFileException(path, text);
}

void ExternalFile::ThrowSystemError() {
    // Building the name may change errno, so the value is set aside first and put back for the
    // text.
    const int error = errno;
    TextString path;
    BuildFullName(path);
    errno = error;
    ThrowSystemError(path);
}

// A null result of RefusedPathText lets the path through; otherwise its text becomes the
// exception's. Callers run this before they touch the file system.
void ExternalFile::RequireNamedPath(const char* path, platform::NamedPathUse use) {
    if (const char* refusal = platform::RefusedPathText(path, use)) {
        throw ExternalFileException(path, refusal);
    }
}

// Null and empty become ".", which is how an empty directory part reaches calls such as opendir
// and statvfs as the current directory. Backslashes become slashes, so Windows spellings work too.
std::string ExternalFile::SystemPath(const char* path) {
    std::string result = path != nullptr && *path != 0 ? path : ".";
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// Values outside the range stop at its ends: 3000000000 becomes 2147483647 rather than turning
// negative.
int ExternalFile::ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// ---- Free functions ----

void GetLastErrorText(TextString& out) {
    char buffer[512];
    // The GNU form returns the message, which need not be in the buffer.
    const char* message = strerror_r(errno, buffer, sizeof buffer);
    out.Assign(message);
    out.ReplaceControlChars(' ');
    out.Trim();
}

bool ChangeCurrentDirectory(const char* directory, TextString& reason) {
    TextString text(directory);
    text.Trim();
    // A blank directory counts as success and leaves the current directory as it is.
    if (text.IsEmpty()) {
        return true;
    }
    if (!IsAnySeparator(text.GetLastChar())) {
        text.AppendChar('/');
    }
    text.AppendChar('*');
    try {
        ExternalFile(text).ChangeDirectory();
    } catch (const ExternalFileException& error) {
        // reason is written on failure alone; after true it still holds what the caller had in it.
        reason = error.QuotedText();
        return false;
    }
    return true;
}

// Callers such as NameMatches take a result above 0 as a match with one of the ";"-separated
// patterns. Both texts are turned to upper case first, so the exact comparison ignores case.
int MatchesPatternList(const char* name, const char* patternList) {
    TextString upperName(name);
    upperName.MakeUpper();
    TextString upperList(patternList);
    upperList.MakeUpper();
    return upperName.MatchWildcardList(upperList, ';', true);
}
