#pragma once

#include <cstddef>

namespace platform {

// A shared library of the system that a facility loads when a program first uses it, instead
// of linking it: a program that never uses the facility neither maps the library nor resolves
// its symbols when it starts. The library stays loaded to the end of the process, whose static
// destructors may still call it; the object owns nothing that needs a destructor, so a
// function-local static of it is never torn down before them.
class SystemLibrary {
public:
    // Loads the library by its file name, its soname such as "libodbc.so.2".
    explicit SystemLibrary(const char* fileName);

    // Sets `entry` to the library's entry point `name`. A missing one leaves the library
    // unusable, with the name in the error text.
    template <class Function>
    void Resolve(const char* name, Function*& entry) {
        entry = reinterpret_cast<Function*>(Find(name));
    }

    // False when the library could not be loaded or lacks an entry point asked for.
    bool IsUsable() const { return usable; }
    // The loader's reason when the library is not usable; it names the library.
    const char* ErrorText() const { return errorText; }

    static constexpr size_t kErrorTextSize = 512;

private:
    void* Find(const char* name);
    void Fail(const char* reason);

    void* handle = nullptr;
    bool usable = false;
    char errorText[kErrorTextSize] = {};
};

}  // namespace platform
