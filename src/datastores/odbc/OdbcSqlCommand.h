#pragma once

#include <memory>
#include <vector>

#include "datastores/odbc/OdbcColumnValue.h"
#include "foundation/TextString.h"

class OdbcStatement;

// One SQL text to execute, directly or prepared once, with its input parameters in the order
// they are bound (1, 2, ...).
class OdbcSqlCommand {
public:
    explicit OdbcSqlCommand(const TextString& text) : text(text) {}

    const TextString& GetText() const { return text; }
    // A new parameter of that number and description; the caller stores its value. The
    // description's name is what a refusal calls the parameter ("Value 2").
    OdbcColumnValue* AddParameter(int number, const OdbcColumnInfo& description);
    const std::vector<std::unique_ptr<OdbcColumnValue>>& GetParameters() const {
        return parameters;
    }

    // Whether a parameter holds a time stamp (withFraction: one with a fraction of a second),
    // which goes as the driver describes its parameter: the text is prepared to be described.
    bool HasTimestamp(bool withFraction) const;

    void SetPrepared(bool on) { prepared = on; }
    bool IsPrepared() const { return prepared; }
    bool IsPreparedDone() const { return preparedDone; }
    void SetPreparedDone() { preparedDone = true; }

private:
    TextString text;
    bool prepared = false;
    bool preparedDone = false;
    std::vector<std::unique_ptr<OdbcColumnValue>> parameters;
};
