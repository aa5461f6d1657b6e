/*
 * Checks that SystemLibrary fills a typed function pointer from a loaded library, and that a
 * missing library or entry point leaves the object unusable, with an error text that names what
 * was missing.
 */
#include "platform/library/SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(SystemLibraryTest, ResolvesTheEntryPointsOfALoadedLibrary) {
    SystemLibrary library("libc.so.6");
    size_t (*length)(const char*) = nullptr;
    library.Resolve("strlen", length);
    // Asked only after Resolve, since a failed lookup makes the object unusable too. Both checks
    // are ASSERTs so that a null pointer is not called below.
    ASSERT_TRUE(library.IsUsable()) << library.ErrorText();
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("frelk"), 5u);
}

TEST(SystemLibraryTest, NamesWhatIsMissing) {
    struct Case {
        const char* library;
        const char* entryPoint;
        const char* named;
    } const cases[] = {
        {"libfrelk-missing.so.1", "strlen", "libfrelk-missing.so.1"},
        {"libc.so.6", "frelk_missing_entry_point", "frelk_missing_entry_point"},
    };
    for (const Case& test : cases) {
        SystemLibrary library(test.library);
        void (*entry)() = nullptr;
        library.Resolve(test.entryPoint, entry);
        EXPECT_FALSE(library.IsUsable()) << test.library;
        EXPECT_EQ(entry, nullptr) << test.library;
        EXPECT_NE(std::string(library.ErrorText()).find(test.named), std::string::npos)
            << library.ErrorText();
    }
}

}  // namespace
}  // namespace platform
