#pragma once

#include <cstdint>
#include <vector>

#include "datastores/objects/CurrentSetting.h"
#include "datastores/objects/StoreObject.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class ObjectStore;

// A named top-level object of the store. Besides fields and objects it keeps named current
// settings, and the object-file records of its changed objects that the next update of its
// object file removes.
class ObjectPool : public StoreObject {
public:
    ObjectPool(int32_t id, const char* name, ObjectStore& store);

    bool IsPool() const override { return true; }

    const TextString& GetName() const { return name; }
    bool HasName(const char* other) const { return name.IsEqual(other, false); }
    void Rename(const char* newName) { name.Assign(newName); }
    ObjectStore& GetStore() const { return store; }

    // Names without regard to case; a new setting is appended.
    void SetCurrent(const char* settingName, const char* value);
    // The empty text when there is no such setting.
    const TextString& GetCurrent(const char* settingName) const;
    CurrentSetting* GetFirstSetting() const {
        return static_cast<CurrentSetting*>(settings.GetFirst());
    }

    std::vector<int32_t>& GetDeletedFileIds() { return deletedFileIds; }
    // The object file whose records the objects' file object ids name; empty when none.
    TextString& GetBoundObjectFile() { return boundObjectFile; }

private:
    CurrentSetting* FindSetting(const char* settingName) const;

    TextString name;
    ObjectStore& store;
    LinkedList settings;
    std::vector<int32_t> deletedFileIds;
    TextString boundObjectFile;
};
