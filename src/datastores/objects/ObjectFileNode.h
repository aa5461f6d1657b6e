#pragma once

#include <cstdint>

class FieldInterface;

// An object as the object file reads and writes it. The file object id is the number of the
// object's record in the object file; 0 while it has none.
class ObjectFileNode {
public:
    virtual ObjectFileNode* FirstChild() = 0;
    virtual ObjectFileNode* NextSibling() = 0;
    virtual FieldInterface* FirstField() = 0;
    virtual void ClearChildren() = 0;
    // A new child, appended after the others.
    virtual ObjectFileNode* CreateChild() = 0;
    virtual FieldInterface* GetOrCreateField(const char* name) = 0;

    int32_t GetFileObjectId() const { return fileObjectId; }
    void SetFileObjectId(int32_t id) { fileObjectId = id; }

protected:
    ~ObjectFileNode() = default;

private:
    int32_t fileObjectId = 0;
};
