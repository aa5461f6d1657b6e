#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mornik {

class MornikSettings;

// The SQL type names that CREATE TABLE writes, one per SQL type, with the texts written after
// nullable and not-nullable columns. Editable, kept in the settings and in text files.
class DataTypeNames {
public:
    struct Entry {
        int16_t code;
        std::string_view defaultName;
        std::string currentName;
    };

    DataTypeNames();

    void Reset();
    // The current name of the type, "UNKNOWN" for a code the table lacks.
    std::string NameOf(int16_t code) const;
    // False for a code the table lacks.
    bool SetName(int16_t code, std::string name);

    const std::string& NotNullText() const { return notNullText; }
    const std::string& NullText() const { return nullText; }
    void SetNotNullText(std::string text) { notNullText = std::move(text); }
    void SetNullText(std::string text) { nullText = std::move(text); }

    void LoadSettings(const MornikSettings& settings);
    void SaveSettings(const MornikSettings& settings) const;

    // "NULL=...", "NOT NULL=..." and "DEFAULT NAME=current name" lines. False on a file
    // error, with the system's text in the error.
    bool WriteFile(const std::string& fileName, std::string& error) const;
    // Takes the names and texts that the file's "KEY=value" lines give; other lines change
    // nothing.
    bool ReadFile(const std::string& fileName, std::string& error);

private:
    // The entry of the code in the names, const or not; none for a code the table lacks.
    template <typename Names>
    static auto* Find(Names& names, int16_t code);
    void TakeLine(std::string_view line);

    std::string notNullText;
    std::string nullText;
    std::array<Entry, 18> entries;
};

}  // namespace mornik
