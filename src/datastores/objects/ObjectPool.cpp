/*
 * Keeps a pool's current settings in a list searched from the front, with FindSetting serving both
 * the write and the read.
 */
#include "datastores/objects/ObjectPool.h"

#include <memory>

#include "datastores/objects/ObjectStore.h"

ObjectPool::ObjectPool(int32_t id, const char* name, ObjectStore& store)
    : StoreObject(id, store.GetIdIndex()), name(name), store(store) {}

void ObjectPool::SetCurrent(const char* settingName, const char* value) {
    CurrentSetting* setting = FindSetting(settingName);
    if (setting == nullptr) {
        // Created with an empty value, so new and existing settings both receive the value through
        // the Assign below.
        setting = settings.AppendItem(std::make_unique<CurrentSetting>(settingName, ""));
    }
    setting->value.Assign(value);
}

const TextString& ObjectPool::GetCurrent(const char* settingName) const {
    // The result is a reference, so the empty text for a missing setting must outlive the call.
    static const TextString kNone;
    const CurrentSetting* setting = FindSetting(settingName);
    return setting != nullptr ? setting->value : kNone;
}

CurrentSetting* ObjectPool::FindSetting(const char* settingName) const {
    for (ListItem* item = settings.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* setting = static_cast<CurrentSetting*>(item);
        if (setting->name.IsEqual(settingName, false)) {
            return setting;
        }
    }
    return nullptr;
}
