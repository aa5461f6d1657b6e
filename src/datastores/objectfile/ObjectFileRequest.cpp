#include "datastores/objectfile/ObjectFileRequest.h"

#include <filesystem>
#include <system_error>

#include "datastores/objectfile/ObjectFile.h"
#include "datastores/objectfile/ObjectFileException.h"
#include "datastores/objectfile/ObjectTreeFile.h"
#include "datastores/objects/ObjectFileNode.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"

namespace {

[[noreturn]] void ThrowWrapped(const char* message, const ExternalFileException& error,
                               const char* fileName) {
    TextString text(message);
    text.Append(": ");
    text.Append(error.GetErrorText());
    text.Append(" [");
    text.Append(fileName);
    text.Append("]");
    throw ObjectFileException(text);
}

}  // namespace

ObjectFileRequest::ObjectFileRequest(const char* fileName, ObjectFileNode* pool,
                                     std::vector<int32_t>* deletedIds, const char* password,
                                     TextString* boundFile)
    : fileName(fileName),
      password(password),
      pool(pool),
      deletedIds(deletedIds),
      boundFile(boundFile) {}

TextString ObjectFileRequest::IdentityOf(const char* name) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path =
        fs::weakly_canonical(fs::absolute(ExternalFile::SystemPath(name), error), error);
    return TextString(error ? ExternalFile::SystemPath(name).c_str() : path.c_str());
}

void ObjectFileRequest::Bind(const TextString& path) {
    if (boundFile != nullptr) {
        *boundFile = path;
    }
}

void ObjectFileRequest::Load() {
    try {
        ObjectTreeFile file;
        file.Open(fileName.GetText(), ObjectFile::kReadMode, 0, password.GetText());
        if (pool == nullptr) {
            throw ObjectFileException("Missing target object for Object File Load");
        }
        // The objects read carry FOIDs of this file, even when the load stops half way.
        Bind(IdentityOf(fileName.GetText()));
        if (deletedIds != nullptr) {
            deletedIds->clear();
        }
        pool->ClearChildren();
        if (deletedIds != nullptr) {
            deletedIds->clear();
        }
        file.LoadChildren(pool, file.GetTopLevelBlock());
        file.Close();
    } catch (const ExternalFileException& error) {
        ThrowWrapped("Error loading objects from file", error, fileName.GetText());
    }
}

void ObjectFileRequest::Save() {
    try {
        SaveFile();
    } catch (const ExternalFileException& error) {
        ThrowWrapped("Error saving objects to file", error, fileName.GetText());
    }
}

void ObjectFileRequest::SaveFile() {
    if (pool == nullptr) {
        throw ObjectFileException("Cannot update Object File from non-existing object");
    }
    // The pool's FOIDs change as the objects are written; until the new file is complete they
    // belong to no file.
    Bind(TextString());
    ObjectTreeFile file;
    file.Open(fileName.GetText(), ObjectFile::kCreateMode, 0, password.GetText());
    file.ResetSequence();
    if (deletedIds != nullptr) {
        deletedIds->clear();
    }
    file.SetTopLevelBlock(file.WriteChildren(*pool));
    file.Close();
    Bind(IdentityOf(fileName.GetText()));
}

void ObjectFileRequest::Update() {
    if (pool == nullptr) {
        throw ObjectFileException("Cannot update Object File from non-existing object");
    }
    const TextString identity = IdentityOf(fileName.GetText());
    const bool sameFile = boundFile != nullptr && boundFile->IsNotEmpty() &&
                          boundFile->IsEqual(identity.GetText(), true);
    if (!ExternalFile::FileExists(fileName.GetText()) || !sameFile) {
        Save();
        return;
    }
    try {
        UpdateFile();
    } catch (const ExternalFileException& error) {
        ThrowWrapped("Error updating objects in file", error, fileName.GetText());
    }
    Bind(identity);
}

void ObjectFileRequest::UpdateFile() {
    // Until the update is complete the pool and the file may differ; the next update of a
    // pool left unbound saves it whole.
    Bind(TextString());
    ObjectTreeFile file;
    file.Open(fileName.GetText(), ObjectFile::kUpdateMode, 0, password.GetText());
    try {
        if (deletedIds != nullptr) {
            file.RemoveDeleted(*deletedIds);
        }
        file.AddNew(*pool);
    } catch (...) {
        // What was written stays readable: the index and the header are written all the same.
        try {
            file.Close();
        } catch (...) {
        }
        throw;
    }
    file.Close();
}

void ObjectFileRequest::Dump(const char* dumpFileName) {
    try {
        ExternalFile output(dumpFileName);
        ObjectFile file;
        file.Open(fileName.GetText(), ObjectFile::kReadMode, 0, password.GetText());
        output.OpenOutput(true, false, true);
        file.Dump(output);
        output.CloseText();
        file.Close();
    } catch (const ExternalFileException& error) {
        ThrowWrapped("Error dumping objects in file", error, error.GetFileName());
    }
}
