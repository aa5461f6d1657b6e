#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One action of a directory synchronisation: a file deleted, replaced or copied, a directory
// created, or a copy that failed.
class SyncEvent : public ListItem {
public:
    static constexpr int kDeleted = 0;
    static constexpr int kReplaced = 1;
    static constexpr int kNew = 2;
    static constexpr int kFailed = 3;

    // name: the path relative to the synchronised directories ("sub/file.txt", or a directory
    // path ending with a separator); fileFlag 1 for a file, 0 for a directory.
    SyncEvent(const char* name, int kind, int fileFlag);

    const char* GetName() const { return name.GetText(); }
    const char* GetErrorText() const { return errorText.GetText(); }
    int GetKind() const { return kind; }
    bool IsDeleted() const { return kind == kDeleted; }
    bool IsReplaced() const { return kind == kReplaced; }
    bool IsNew() const { return kind == kNew; }
    bool IsFailed() const { return kind == kFailed; }
    bool IsDirectory() const { return fileFlag == 0; }

    // The action could not be carried out, for the reason given.
    void SetFailed(const char* reason);

private:
    TextString name;
    TextString errorText;
    int kind;
    int fileFlag;
};
