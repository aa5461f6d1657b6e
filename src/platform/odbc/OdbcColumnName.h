#pragma once

#include <sql.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

namespace platform {

// Describes a result column and gives its name whole: describe(buffer, size, nameLength) makes
// the driver's SQLDescribeCol call into the buffer. A name that fills the buffer may have been
// cut (a driver may say so only by filling it): it is asked for again with more room. The name
// ends at its first NUL; the result is the last call's.
template <class Describe>
SQLRETURN DescribeWholeColumnName(std::string& name, const Describe& describe) {
    constexpr size_t kFirstNameBuffer = 128;
    constexpr size_t kLargestNameBuffer = std::numeric_limits<SQLSMALLINT>::max();
    name.assign(kFirstNameBuffer, '\0');
    SQLSMALLINT nameLength = 0;
    SQLRETURN result = describe(reinterpret_cast<SQLCHAR*>(name.data()),
                                static_cast<SQLSMALLINT>(name.size()), nameLength);
    while (SQL_SUCCEEDED(result) && static_cast<size_t>(nameLength) + 1 >= name.size() &&
           name.size() < kLargestNameBuffer) {
        name.assign(std::min(std::max(name.size() * 2, static_cast<size_t>(nameLength) + 2),
                             kLargestNameBuffer),
                    '\0');
        result = describe(reinterpret_cast<SQLCHAR*>(name.data()),
                          static_cast<SQLSMALLINT>(name.size()), nameLength);
    }
    name.resize(std::min(name.find('\0'), name.size()));
    return result;
}

}  // namespace platform
