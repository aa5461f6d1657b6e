#pragma once

#include <memory>
#include <string>
#include <vector>

#include "programs/mornik/DbColumn.h"

namespace mornik {

// A statement text and the parameters for its markers, parameter 1 first.
class DbCommand {
public:
    void Clear();
    const std::string& Text() const { return text; }
    void SetText(std::string statementText) { text = std::move(statementText); }

    DbColumn& AddParameter(int32_t number, const DbColumnInfo& description);
    const std::vector<std::unique_ptr<DbColumn>>& Parameters() const { return parameters; }

private:
    std::string text;
    std::vector<std::unique_ptr<DbColumn>> parameters;
};

}  // namespace mornik
