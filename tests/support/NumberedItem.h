#pragma once

#include <atomic>

#include "foundation/ListItem.h"

// A list item that carries a number and, when given a counter, counts its deletion.
struct Numbered : ListItem {
    Numbered(int number, std::atomic<int>* deletions = nullptr)
        : number(number), deletions(deletions) {}
    ~Numbered() override {
        if (deletions != nullptr) {
            ++*deletions;
        }
    }
    int number;
    std::atomic<int>* deletions;
};
