#pragma once

#include <cstdint>
#include <string>

namespace mornik {

class DataTypeNames;

// A column of a table as the catalogue describes it, and whether the user chose it.
struct ColumnEntry {
    explicit ColumnEntry(const DataTypeNames& types) : types(&types) {}

    // "name  .....  TYPE(size)", with " [not null]" and the remarks after "  -  ".
    std::string ListText() const;
    // The column's type in CREATE TABLE, with the null or not-null text of the type names.
    std::string TypeText() const;

    std::string name;
    std::string typeName;  // as the driver names it
    std::string remarks;
    int16_t sqlType = 0;
    int16_t scale = 0;
    int32_t precision = 0;
    int32_t length = 0;
    bool nullable = false;
    bool chosen = false;

private:
    const DataTypeNames* types;
};

}  // namespace mornik
