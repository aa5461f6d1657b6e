#pragma once

#include <type_traits>

#include "platform/library/SystemLibrary.h"

namespace platform {

// A system library with its table of entry points, loaded by the first call of Get (from any
// thread) rather than with the program. `Entries` is a struct of function pointers with the
// library's soname as `kLibraryName` and a `ResolveIn(SystemLibrary&)` that fills it. The
// object is never torn down, so that static destructors of the process may still call the
// library.
template <class Entries>
class LoadedLibrary {
public:
    static const LoadedLibrary& Get() {
        static_assert(std::is_trivially_destructible_v<LoadedLibrary>);
        static const LoadedLibrary loaded;
        return loaded;
    }

    const SystemLibrary& Library() const { return library; }
    const Entries& EntryPoints() const { return entries; }

private:
    LoadedLibrary() : library(Entries::kLibraryName) { entries.ResolveIn(library); }

    SystemLibrary library;
    Entries entries{};
};

}  // namespace platform
