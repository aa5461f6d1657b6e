#include "datastores/objectfile/ObjectFileRequest.h"

#include <chrono>
#include <filesystem>
#include <string>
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

// Moves the file's time of last change past the one it had when the object was made, once the
// file has been written: even two writes within one tick of the system clock leave different
// times, so that a stamp taken before either tells them apart.
class ChangeTimeAdvance {
public:
    explicit ChangeTimeAdvance(const char* name) : path(ExternalFile::SystemPath(name)) {
        std::error_code error;
        before = std::filesystem::last_write_time(path, error);
        if (error) {
            before = std::filesystem::file_time_type::min();
        }
    }
    ~ChangeTimeAdvance() {
        std::error_code error;
        const std::filesystem::file_time_type now = std::filesystem::last_write_time(path, error);
        if (!error && now <= before) {
            std::filesystem::last_write_time(path, before + std::chrono::nanoseconds(1), error);
        }
    }
    ChangeTimeAdvance(const ChangeTimeAdvance&) = delete;
    ChangeTimeAdvance& operator=(const ChangeTimeAdvance&) = delete;

private:
    std::string path;
    std::filesystem::file_time_type before;
};

}  // namespace

ObjectFileRequest::ObjectFileRequest(const char* fileName, ObjectFileNode* pool,
                                     std::vector<int32_t>* deletedIds, const char* password,
                                     TextString* boundFile)
    : fileName(fileName),
      password(password),
      pool(pool),
      deletedIds(deletedIds),
      boundFile(boundFile) {}

TextString ObjectFileRequest::StampOf(const char* name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path =
        fs::weakly_canonical(fs::absolute(ExternalFile::SystemPath(name), error), error);
    if (error) {
        return TextString();
    }
    TextString stamp(path.c_str());
    stamp.AppendChar('|');
    stamp.AppendInt64(fs::last_write_time(path, error).time_since_epoch().count());
    stamp.AppendChar('|');
    stamp.AppendUInt64(fs::file_size(path, error));
    return error ? TextString() : stamp;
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
        Bind(StampOf(fileName.GetText()));
        // Clearing the pool notes its objects as deleted from the file it held before.
        pool->ClearChildren();
        if (deletedIds != nullptr) {
            deletedIds->clear();
        }
        file.LoadChildren(*pool, file.GetTopLevelBlock());
        file.Close();
    } catch (const ExternalFileException& error) {
        ThrowWrapped("Error loading objects from file", error, fileName.GetText());
    }
}

void ObjectFileRequest::Save() {
    try {
        ExternalFile::RequireNamedPath(fileName.GetText(), platform::NamedPathUse::WriteFile);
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
    {
        const ChangeTimeAdvance advance(fileName.GetText());
        ObjectTreeFile file;
        file.Open(fileName.GetText(), ObjectFile::kCreateMode, 0, password.GetText());
        file.ResetSequence();
        if (deletedIds != nullptr) {
            deletedIds->clear();
        }
        file.SetTopLevelBlock(file.WriteChildren(*pool));
        file.Close();
    }
    Bind(StampOf(fileName.GetText()));
}

void ObjectFileRequest::Update() {
    if (pool == nullptr) {
        throw ObjectFileException("Cannot update Object File from non-existing object");
    }
    const TextString stamp = StampOf(fileName.GetText());
    const bool sameFile =
        boundFile != nullptr && stamp.IsNotEmpty() && boundFile->IsEqual(stamp.GetText(), true);
    if (!ExternalFile::FileExists(fileName.GetText()) || !sameFile) {
        Save();
        return;
    }
    try {
        UpdateFile();
    } catch (const ExternalFileException& error) {
        ThrowWrapped("Error updating objects in file", error, fileName.GetText());
    }
    Bind(StampOf(fileName.GetText()));
}

void ObjectFileRequest::UpdateFile() {
    // Until the update is complete the pool and the file may differ; the next update of a
    // pool left unbound saves it whole.
    Bind(TextString());
    const ChangeTimeAdvance advance(fileName.GetText());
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
        output.FinishText();
        file.Close();
    } catch (const ExternalFileException& error) {
        ThrowWrapped("Error dumping objects in file", error, error.GetFileName());
    }
}
