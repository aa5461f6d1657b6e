#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"

class ObjectFileNode;

// One OBJ FILE operation on a pool: load the pool from an object file, save it as a new file,
// bring a file up to date with the pool's changes, or dump a file as text. Failures throw
// ObjectFileException; file errors come wrapped in the operation's message.
//
// The FOIDs of a pool's objects belong to the one file it was last loaded from or saved to, as
// it was then: the pool keeps that file's stamp as its bound file. An update of any other file,
// or of that file changed since by another pool or program, saves the whole pool instead, so
// that no file is changed through FOIDs that name other objects.
class ObjectFileRequest {
public:
    // The pool, its list of removed FOIDs and its bound file may be null.
    ObjectFileRequest(const char* fileName, ObjectFileNode* pool, std::vector<int32_t>* deletedIds,
                      const char* password, TextString* boundFile);

    void Load();
    void Save();
    void Update();
    void Dump(const char* dumpFileName);

private:
    void SaveFile();
    void UpdateFile();
    void Bind(const TextString& path);
    // The file's absolute path with links resolved, its time of last change and its size: two
    // names of one unchanged file give the same stamp.
    static TextString StampOf(const char* fileName);

    TextString fileName;
    TextString password;
    ObjectFileNode* pool;
    std::vector<int32_t>* deletedIds;
    TextString* boundFile;
};
