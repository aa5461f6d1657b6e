#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the registry references of a control-file value by what they name (see
// ExpandRegistryReferences); the document does it with its own error reporting.
class ValueExpander {
public:
    virtual std::string Expand(std::string_view text) const = 0;

protected:
    ~ValueExpander() = default;
};

// One value of the control file: the raw text as it stood after the equal sign. Every read
// expands it anew, so a value follows registry changes while the host runs, and a failing
// reference is reported at each read.
class ControlValue {
public:
    ControlValue() = default;
    explicit ControlValue(std::string raw) : raw(std::move(raw)) {}

    const std::string& GetRawText() const { return raw; }
    void SetRawText(std::string text) { raw = std::move(text); }
    bool IsEmpty() const { return raw.empty(); }
    void SetBoolean(bool value) { raw = value ? "TRUE" : "FALSE"; }

    // The raw text with its registry references replaced.
    std::string GetText(const ValueExpander& expander) const { return expander.Expand(raw); }
    // The expanded text equals "TRUE", case ignored.
    bool IsTrue(const ValueExpander& expander) const;
    // The expanded text's leading decimal number, as atol reads it; 0 when there is none.
    int32_t GetNumber(const ValueExpander& expander) const;

private:
    std::string raw;
};
