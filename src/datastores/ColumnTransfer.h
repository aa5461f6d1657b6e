#pragma once

#include <memory>

#include "datastores/odbc/OdbcColumnInfo.h"
#include "foundation/TextString.h"

class HashField;
class OdbcColumnValue;

// Moves the value of a bound ODBC result column into a buffer field, converting it for the
// field's type; one subclass per type. Used only while a buffer is filled from a result.
class ColumnTransfer {
public:
    ColumnTransfer(HashField& field, const OdbcColumnValue& value, const OdbcColumnInfo& info)
        : field(field), value(value), info(info) {}
    virtual ~ColumnTransfer() = default;
    ColumnTransfer(const ColumnTransfer&) = delete;
    ColumnTransfer& operator=(const ColumnTransfer&) = delete;

    // The transfer for the field's type.
    static std::unique_ptr<ColumnTransfer> Make(HashField& field, const OdbcColumnValue& value,
                                                const OdbcColumnInfo& info);

    const OdbcColumnValue& GetValue() const { return value; }
    // False, having stored nothing, when the field cannot hold the value whole.
    virtual bool Transfer() = 0;

protected:
    HashField& field;
    const OdbcColumnValue& value;
    OdbcColumnInfo info;
    // Reused for every row.
    TextString text;
};

class CharColumnTransfer : public ColumnTransfer {
public:
    using ColumnTransfer::ColumnTransfer;
    bool Transfer() override;
};

class HugeColumnTransfer : public ColumnTransfer {
public:
    using ColumnTransfer::ColumnTransfer;
    bool Transfer() override;
};

class IntegerColumnTransfer : public ColumnTransfer {
public:
    using ColumnTransfer::ColumnTransfer;
    bool Transfer() override;
};

class FloatColumnTransfer : public ColumnTransfer {
public:
    using ColumnTransfer::ColumnTransfer;
    bool Transfer() override;
};

class TimestampColumnTransfer : public ColumnTransfer {
public:
    using ColumnTransfer::ColumnTransfer;
    bool Transfer() override;
};

class TimeColumnTransfer : public ColumnTransfer {
public:
    using ColumnTransfer::ColumnTransfer;
    bool Transfer() override;
};

class DateColumnTransfer : public ColumnTransfer {
public:
    using ColumnTransfer::ColumnTransfer;
    bool Transfer() override;
};

class BinaryColumnTransfer : public ColumnTransfer {
public:
    using ColumnTransfer::ColumnTransfer;
    bool Transfer() override;
};
