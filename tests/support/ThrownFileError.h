#pragma once

#include <gtest/gtest.h>

#include "foundation/ExternalFileException.h"

// The file error an operation throws; the test fails when it throws none.
template <class Operation>
ExternalFileException Thrown(Operation operation) {
    try {
        operation();
    } catch (const ExternalFileException& error) {
        return error;
    }
    ADD_FAILURE() << "no ExternalFileException";
    return ExternalFileException("", "");
}
