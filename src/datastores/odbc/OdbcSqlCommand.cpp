/*
 * Owns the parameters of one SQL text and answers whether any of them holds a time stamp.
 */
#include "datastores/odbc/OdbcSqlCommand.h"

#include "datastores/odbc/OdbcStatement.h"

OdbcColumnValue* OdbcSqlCommand::AddParameter(int number, const OdbcColumnInfo& description) {
    OdbcColumnInfo info = description;
    info.number = number;
    // Held by pointer, so the value handed out keeps its address when later parameters grow the
    // list.
    parameters.push_back(std::make_unique<OdbcColumnValue>(info, 0));
    return parameters.back().get();
}

bool OdbcSqlCommand::HasTimestamp(bool withFraction) const {
    TimestampStruct stamp;
    for (const auto& parameter : parameters) {
        if (parameter->GetDescription().cType == kCTimestamp && parameter->GetTimestamp(stamp) &&
            (!withFraction || stamp.fraction != 0)) {
            return true;
        }
    }
    return false;
}
