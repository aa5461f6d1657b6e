/*
 * Each parameter is a heap object of its own, so the reference AddParameter returns stays good
 * while the list grows, until Clear.
 */
#include "programs/mornik/DbCommand.h"

namespace mornik {

void DbCommand::Clear() {
    text.clear();
    parameters.clear();
}

DbColumn& DbCommand::AddParameter(int32_t number, const DbColumnInfo& description) {
    DbColumnInfo numbered = description;
    numbered.number = number;
    parameters.push_back(std::make_unique<DbColumn>(numbered, DbColumn::Use::Parameter));
    return *parameters.back();
}

}  // namespace mornik
