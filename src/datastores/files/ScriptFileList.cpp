/*
 * Searches the handles in order, first by the spelling last used and then by the normalised name.
 * Each NamedFile has its own allocation, so a returned reference survives growth of the vector and
 * ends when Remove drops that handle.
 */
#include "datastores/files/ScriptFileList.h"

#include <algorithm>

NamedFile& ScriptFileList::FindOrAdd(const TextString& name) {
    for (const Handle& handle : handles) {
        if (handle.spelling.GetView() == name.GetView()) {
            return *handle.file;
        }
    }
    const TextString key = NamedFile::NormalName(name);
    for (Handle& handle : handles) {
        if (handle.file->GetHandleName().IsEqual(key.GetText())) {
            // Only one spelling is kept, so alternating between "a" and "A" comes through here
            // each time.
            handle.spelling = name;
            return *handle.file;
        }
    }
    handles.push_back({std::make_unique<NamedFile>(key), name});
    return *handles.back().file;
}

void ScriptFileList::Remove(const TextString& name) {
    const TextString key = NamedFile::NormalName(name);
    std::erase_if(handles, [&key](const Handle& handle) {
        return handle.file->GetHandleName().IsEqual(key.GetText());
    });
}
