#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "datastores/objectfile/IndexedObjectFile.h"

class ObjectFileNode;

// An indexed object file that holds one pool as a tree: each node's children in a level chain,
// each object with its fields in an object chain. It writes a whole pool, reads one back, and
// brings a file up to date with the objects removed from and added to a pool since.
//
// Trees are followed to at most kMaxDepth levels, and an object chain is read at most once per
// load, so a file whose lists loop or share objects is refused instead of followed forever.
class ObjectTreeFile : public IndexedObjectFile {
public:
    static constexpr int kMaxDepth = 1000;

    // The level chain of the node's children; 0 when it has none.
    int32_t WriteChildren(ObjectFileNode& node);
    int32_t WriteObject(ObjectFileNode& node, int32_t parentList);
    void LoadChildren(ObjectFileNode& node, int32_t levelChain);
    void LoadObject(ObjectFileNode& parent, int32_t objectChain, int32_t foid);
    // Removes the objects of the listed FOIDs with their subtrees; empties the list.
    void RemoveDeleted(std::vector<int32_t>& list);
    // Writes the pool's objects that have no FOID, each into its parent's list.
    void AddNew(ObjectFileNode& pool) { AddNew(pool, true); }

private:
    // Counts one level down for as long as it lives.
    class Descent {
    public:
        explicit Descent(ObjectTreeFile& file);
        ~Descent() { --file.depth; }
        Descent(const Descent&) = delete;
        Descent& operator=(const Descent&) = delete;

    private:
        ObjectTreeFile& file;
    };

    void AddNew(ObjectFileNode& node, bool isPool);
    void RemoveObject(int32_t objectChain, bool unlink);
    void RemoveFromList(int32_t list, int32_t objectChain);
    // After a list moved to a new chain: its owner and its objects name the new one.
    void FollowMovedList(int32_t owner, int32_t newList, const std::vector<int32_t>& objects);

    int depth = 0;
    std::unordered_set<int32_t> loadedChains;
};
