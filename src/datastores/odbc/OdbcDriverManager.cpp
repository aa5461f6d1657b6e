/*
 * Fills the table of ODBC entry points from the library, or with stubs returning SQL_ERROR when
 * the library is not usable, so callers need no null check before a call. The stubs then replace
 * every entry, also one that did resolve.
 */
#include "datastores/odbc/OdbcDriverManager.h"

#include "platform/library/LoadedLibrary.h"

namespace {

using LoadedDriverManager = platform::LoadedLibrary<OdbcDriverManager>;

// Stands in for every entry point of a driver manager that could not be loaded.
template <class... Arguments>
SQLRETURN Unavailable(Arguments...) {
    return SQL_ERROR;
}

// The argument types are deduced from the member's own pointer type, so each stub has the
// signature its callers use.
template <class... Arguments>
void SetUnavailable(SQLRETURN (*&entry)(Arguments...)) {
    entry = &Unavailable<Arguments...>;
}

}  // namespace

void OdbcDriverManager::ResolveIn(platform::SystemLibrary& library) {
#define FRELK_RESOLVE(name) library.Resolve(#name, name);
    FRELK_ODBC_ENTRY_POINTS(FRELK_RESOLVE)
#undef FRELK_RESOLVE
    if (!library.IsUsable()) {
#define FRELK_SET_UNAVAILABLE(name) SetUnavailable(name);
        FRELK_ODBC_ENTRY_POINTS(FRELK_SET_UNAVAILABLE)
#undef FRELK_SET_UNAVAILABLE
    }
}

const char* OdbcDriverManager::LoadError() {
    const platform::SystemLibrary& library = LoadedDriverManager::Get().Library();
    return library.IsUsable() ? nullptr : library.ErrorText();
}

const OdbcDriverManager& DriverManager() {
    return LoadedDriverManager::Get().EntryPoints();
}
