#include "datastores/files/ScriptFileList.h"

#include <algorithm>

NamedFile& ScriptFileList::FindOrAdd(const TextString& name) {
    const TextString key = NamedFile::NormalName(name);
    for (auto& file : files) {
        if (file->GetHandleName().IsEqual(key.GetText())) {
            return *file;
        }
    }
    files.push_back(std::make_unique<NamedFile>(key));
    return *files.back();
}

void ScriptFileList::Remove(const TextString& name) {
    const TextString key = NamedFile::NormalName(name);
    std::erase_if(files, [&key](const std::unique_ptr<NamedFile>& file) {
        return file->GetHandleName().IsEqual(key.GetText());
    });
}
