#pragma once

#include <string>
#include <vector>

#include "foundation/TextString.h"

class StoreObjectInterface;

// Holds one control's value between the window and a field of an object. The base stores
// nothing; TextBinder holds one text, ListBinder a list of values.
class FieldBinder {
public:
    FieldBinder(StoreObjectInterface* object, const char* field) : object(object), field(field) {}
    FieldBinder(const FieldBinder&) = delete;
    FieldBinder& operator=(const FieldBinder&) = delete;
    virtual ~FieldBinder() = default;

    virtual void SetText(const TextString& /*text*/, bool /*upperCase*/) {}
    virtual void ClearValues() {}
    virtual void AddValue(const TextString& /*text*/) {}
    // Writes a pending change to the field.
    virtual void Store() {}

    // Selects the field (created when missing), clears it and adds the text as its only line.
    void StoreNow(const TextString& text);
    // The same with one line per line of the text (CR LF, LF CR, CR or LF end a line).
    void StoreLines(const TextString& text);

    // The field's first line; empty when the object or the field is missing. With create a
    // missing field is made empty.
    static void ReadFirstLine(StoreObjectInterface& object, const char* field, bool create,
                              TextString& out);
    // Every line of the field, created when missing.
    static std::vector<std::string> ReadLines(StoreObjectInterface& object, const char* field);

protected:
    StoreObjectInterface* object;
    std::string field;
};

class TextBinder final : public FieldBinder {
public:
    TextBinder(StoreObjectInterface* object, const char* field, bool multiLine)
        : FieldBinder(object, field), multiLine(multiLine) {}

    void SetText(const TextString& text, bool upperCase) override;
    void Store() override;

private:
    TextString value;
    bool changed = false;
    bool multiLine;
};

class ListBinder final : public FieldBinder {
public:
    ListBinder(StoreObjectInterface* object, const char* field, bool multiple)
        : FieldBinder(object, field), multiple(multiple) {}

    void ClearValues() override;
    void AddValue(const TextString& text) override;
    void Store() override;
    // Reads the field's lines (only the first without multiple selection).
    void Load();
    const std::vector<std::string>& GetValues() const { return values; }

private:
    std::vector<std::string> values;
    bool changed = false;
    bool multiple;
};
