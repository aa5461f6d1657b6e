/*
 * Fills each function pointer from the library symbol of the same name; IsLoaded and Sqlite share
 * one LoadedLibrary object, loaded by whichever runs first.
 */
#include "platform/library/SqliteLibrary.h"

#include "platform/library/LoadedLibrary.h"

namespace platform {

void SqliteLibrary::ResolveIn(SystemLibrary& library) {
#define FRELK_RESOLVE(name) library.Resolve(#name, name);
    FRELK_SQLITE_ENTRY_POINTS(FRELK_RESOLVE)
#undef FRELK_RESOLVE
}

bool SqliteLibrary::IsLoaded() {
    return LoadedLibrary<SqliteLibrary>::Get().Library().IsUsable();
}

const SqliteLibrary& Sqlite() {
    return LoadedLibrary<SqliteLibrary>::Get().EntryPoints();
}

}  // namespace platform
