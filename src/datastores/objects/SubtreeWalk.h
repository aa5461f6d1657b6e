#pragma once

#include "datastores/objects/StoreObject.h"

// Visits root and every object below it, depth first, without recursion: enter (object, depth)
// before an object's children and leave (object, depth) after them; root has depth 0. The
// subtree must not change during the walk.
template <class Enter, class Leave>
void WalkSubtree(const StoreObject& root, Enter enter, Leave leave) {
    const StoreObject* node = &root;
    int depth = 0;
    enter(*node, depth);
    for (;;) {
        if (const StoreObject* child = node->GetFirstChild()) {
            node = child;
            enter(*node, ++depth);
            continue;
        }
        for (;;) {
            leave(*node, depth);
            if (node == &root) {
                return;
            }
            if (const StoreObject* sibling = node->GetNextSibling()) {
                node = sibling;
                enter(*node, depth);
                break;
            }
            node = node->GetParent();
            --depth;
        }
    }
}

template <class Enter>
void WalkSubtree(const StoreObject& root, Enter enter) {
    WalkSubtree(root, enter, [](const StoreObject&, int) {});
}
