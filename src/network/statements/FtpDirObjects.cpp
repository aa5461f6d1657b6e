/*
 * Turns the entries of a remote listing into a tree of store objects. CreateRoot has to run first,
 * as AddFile drops entries while the root's id is 0. AddFile splits a name at its last '/', lets
 * ParentOf walk the directory part down from the root, creating what is not there yet, and puts
 * the file's object under the directory reached. The last directory path and its id are kept
 * between calls, so that successive files of one directory need no new walk.
 */
#include "network/statements/FtpDirObjects.h"

#include "datastores/objects/ObjectField.h"
#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/StoreObject.h"
#include "foundation/TimeStamp.h"

namespace {

constexpr double kHalfKilobyte = 512;
constexpr double kKilobyte = 1024;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

// The store and the names are kept by reference, so both must outlive this object.
FtpDirObjects::FtpDirObjects(ObjectStore& objectStore, const FtpDirObjectNames& objectNames,
                             bool fullPath)
    : store(objectStore), names(objectNames), path(fullPath) {}

int32_t FtpDirObjects::CreateRoot(const TextString& directory) {
    rootId = CreateObject(0, names.dirLabel, directory);
    previousParent = rootId;
    return rootId;
}

int32_t FtpDirObjects::CreateObject(int32_t parentId, const TextString& label,
                                    const TextString& name) {
    const int32_t id = store.CreateObject(names.pool, parentId, names.idField, label, nullptr);
    AddField(id, names.nameField, name);
    if (names.setField.IsNotEmpty()) {
        AddField(id, names.setField, names.setValue);
    }
    return id;
}

void FtpDirObjects::AddField(int32_t id, const TextString& field, const TextString& text) {
    if (ObjectField* created = store.GetOrCreateObjectField(id, field)) {
        created->AddLine(text);
    }
}

void FtpDirObjects::AddFile(const FtpDirEntry& entry) {
    TextString name = entry.name;
    name.Trim();
    if (name.IsEmpty() || rootId == 0) {
        return;
    }
    // 'pub/a.txt' gives the directory 'pub' and the name 'a.txt'; '/a.txt' gives an empty
    // directory, which ParentOf takes as the root.
    const int slash = name.ReverseFind('/');
    TextString directoryPath;
    if (slash >= 0) {
        name.GetMid(0, slash, directoryPath);
        name.DeleteLeft(slash + 1);
    }
    const int32_t parentId = ParentOf(directoryPath);
    if (path) {
        PrefixPath(parentId, name);
    }
    const int32_t id = CreateObject(parentId, names.fileLabel, name);
    TextString size;
    // Rounds to the nearest kilobyte, halves up: 1536 bytes give 2048 / 1024 = 2, 1535 give 1, and
    // 511 or fewer give 0.
    size.AppendInt64(static_cast<int64_t>((entry.size + kHalfKilobyte) / kKilobyte));
    AddField(id, names.sizeField, size);
    TimeStamp written(entry.written);
    AddField(id, names.updatedField, TextString(written.Format('-', ':', true)));
}

int32_t FtpDirObjects::ParentOf(const TextString& directoryPath) {
    if (directoryPath.IsEmpty()) {
        return rootId;
    }
    if (directoryPath.GetView() == previousPath.GetView()) {
        return previousParent;
    }
    int32_t current = rootId;
    const std::string_view text = directoryPath.GetView();
    // For '/a/b' the walk starts at 1, so that the leading separator makes no directory with an
    // empty name; 'a' is then sought under the root and 'b' under 'a'. A single trailing separator
    // just ends the loop.
    size_t at = text.empty() || !IsSeparator(text[0]) ? 0 : 1;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && !IsSeparator(text[end])) {
            ++end;
        }
        TextString component;
        component.AssignBytes(text.data() + at, static_cast<int>(end - at));
        component.Trim();
        current = FindOrCreateDirectory(current, component);
        at = end + 1;
    }
    previousPath = directoryPath;
    previousParent = current;
    return current;
}

int32_t FtpDirObjects::FindOrCreateDirectory(int32_t parentId, const TextString& name) {
    if (const StoreObject* parent = store.FindObject(parentId)) {
        for (const StoreObject* child = parent->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            const TextString* label = FirstLine(*child, names.idField);
            const TextString* childName = FirstLine(*child, names.nameField);
            // The label must match as well as the name, so that a file's object of the same name
            // is not taken for the directory as long as the two labels differ.
            if (label != nullptr && childName != nullptr && label->IsEqual(names.dirLabel, false) &&
                childName->IsEqual(name, false)) {
                return child->GetId();
            }
        }
    }
    return CreateObject(parentId, names.dirLabel, name);
}

const TextString* FtpDirObjects::FirstLine(const StoreObject& object, const TextString& field) {
    const ObjectField* found = object.FindField(field);
    if (found == nullptr || found->GetFirstLine() == nullptr) {
        return nullptr;
    }
    return &found->GetFirstLine()->text;
}

// Puts the names of the parent and its ancestors in front of the name, "/"-separated.
void FtpDirObjects::PrefixPath(int32_t parentId, TextString& name) const {
    for (const StoreObject* object = store.FindObject(parentId);
         object != nullptr && !object->IsPool(); object = object->GetParent()) {
        const ObjectField* field = object->FindField(names.nameField);
        if (field == nullptr) {
            return;
        }
        TextString prefix;
        if (field->GetFirstLine() != nullptr) {
            prefix = field->GetFirstLine()->text;
        }
        // A directory named '/' adds no second separator, which would give '//a.txt'. Otherwise
        // the walk goes upwards: under 'sub' in '/pub', 'a.txt' becomes 'sub/a.txt' and then
        // '/pub/sub/a.txt'.
        if (prefix == "/") {
            name.Prepend("/");
        } else if (prefix.IsNotEmpty()) {
            prefix.Append("/");
            name.Prepend(prefix);
        }
    }
}
