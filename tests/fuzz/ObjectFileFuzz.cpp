// Opens arbitrary bytes as an object file: loads it into a pool, dumps it, and updates it after
// removing, changing and adding objects, once without a password and once with one. Every
// failure must be a reported error: no crash, no hang, no unbounded allocation.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "datastores/objectfile/ObjectFileException.h"
#include "datastores/objectfile/ObjectFileRequest.h"
#include "datastores/objects/ObjectStore.h"

namespace {

void Exercise(const std::string& path, const char* password) {
    ObjectStore store;
    ObjectPool* pool = store.GetOrCreatePool("p");
    ObjectFileRequest request(path.c_str(), pool, &pool->GetDeletedFileIds(), password,
                              &pool->GetBoundObjectFile());
    try {
        request.Dump((path + ".dump").c_str());
    } catch (const ObjectFileException&) {
    }
    try {
        request.Load();
    } catch (const ObjectFileException&) {
    }
    // Whatever was loaded is changed, so that the update removes, rewrites and adds records.
    if (StoreObject* first = pool->GetFirstChild()) {
        if (StoreObject* child = first->GetFirstChild()) {
            store.SetFieldValue(child->GetId(), "changed", "x", nullptr, true, 0);
        }
        store.CreateObject("p", first->GetId(), "added", "y", nullptr);
        if (StoreObject* last = pool->GetLastChild(); last != first) {
            store.DeleteObject(last->GetId(), false, nullptr, nullptr);
        }
    }
    store.CreateObject("p", 0, "added", "z", nullptr);
    try {
        request.Update();
    } catch (const ObjectFileException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/frelk-objectfuzz-" + std::to_string(::getpid()) + ".obj";
    for (const char* password : {"", "key"}) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            return 0;
        }
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        Exercise(path, password);
    }
    std::remove(path.c_str());
    std::remove((path + ".dump").c_str());
    return 0;
}
