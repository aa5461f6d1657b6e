#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "network/ftp/FtpDirEntry.h"

class ObjectStore;
class StoreObject;

// The field names, labels and pool of FTP DIR OBJECTS, with an optional extra field that every
// object created receives.
struct FtpDirObjectNames {
    TextString idField;
    TextString nameField;
    TextString sizeField;
    TextString updatedField;
    TextString dirLabel;
    TextString fileLabel;
    TextString pool;
    TextString setField;
    TextString setValue;
};

// Builds the object tree of a remote listing: a root object for the listed directory, an
// object per sub-directory that holds files, and an object per file. The caller holds the
// store's lock.
class FtpDirObjects {
public:
    FtpDirObjects(ObjectStore& objectStore, const FtpDirObjectNames& objectNames, bool fullPath);

    // The root object, named by the directory; its id.
    int32_t CreateRoot(const TextString& directory);
    // A file entry, its name a path relative to the listed directory.
    void AddFile(const FtpDirEntry& entry);

private:
    int32_t CreateObject(int32_t parentId, const TextString& label, const TextString& name);
    void AddField(int32_t id, const TextString& field, const TextString& text);
    int32_t ParentOf(const TextString& directoryPath);
    int32_t FindOrCreateDirectory(int32_t parentId, const TextString& name);
    static const TextString* FirstLine(const StoreObject& object, const TextString& field);
    void PrefixPath(int32_t parentId, TextString& name) const;

    ObjectStore& store;
    const FtpDirObjectNames& names;
    bool path;
    int32_t rootId = 0;
    TextString previousPath;
    int32_t previousParent = 0;
};
