/*
 * Keeps a table from SQL type codes to the names written in CREATE TABLE, plus the two texts for
 * nullable and not-nullable columns. The codes and default names are fixed at construction;
 * loading settings, reading a file or setting a name changes the current names. The default names
 * double as the keys of the text file, while the settings use keys built from the codes, so a
 * renamed type is still found again in both.
 */
#include "programs/mornik/DataTypeNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files/NamedFileOpen.h"
#include "platform/files/ReplaceFileContents.h"
#include "programs/mornik/InputLineReader.h"
#include "programs/mornik/MornikSettings.h"
#include "programs/mornik/MornikTexts.h"

namespace mornik {

namespace {

// The longest line of a data type file.
constexpr size_t kMaxLineBytes = 4096;

// Changes ASCII letters alone and so does not depend on the locale.
std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// The code keeps its sign in the key: VARBINARY, code -3, is stored under "keyword-3".
std::string KeywordName(int16_t code) {
    return "keyword" + std::to_string(code);
}

}  // namespace

// Dates and times stand under the ODBC 2 codes 9, 10 and 11; the ODBC 3 codes 91 to 93 would give
// "UNKNOWN". The default names must stay upper case, because TakeLine compares them with an
// upper-cased key.
DataTypeNames::DataTypeNames()
    : entries{{{-4, "LONG BINARY", {}},
               {-3, "VARBINARY", {}},
               {-2, "BINARY", {}},
               {2, "NUMERIC", {}},
               {3, "DECIMAL", {}},
               {8, "DOUBLE PRECISION", {}},
               {6, "FLOAT", {}},
               {7, "REAL", {}},
               {4, "INTEGER", {}},
               {5, "SMALLINT", {}},
               {-6, "TINYINT", {}},
               {-5, "BIGINT", {}},
               {-1, "LONG VARCHAR", {}},
               {12, "VARCHAR", {}},
               {1, "CHAR", {}},
               {11, "TIMESTAMP", {}},
               {10, "TIME", {}},
               {9, "DATE", {}}}} {
    Reset();
}

void DataTypeNames::Reset() {
    notNullText = "NOT NULL";
    nullText.clear();
    for (Entry& entry : entries) {
        entry.currentName = entry.defaultName;
    }
}

// One template serves the const and the changing callers. Its return type is deduced, so the
// definition has to stand above its first use.
template <typename Names>
auto* DataTypeNames::Find(Names& names, int16_t code) {
    auto found = std::find_if(names.entries.begin(), names.entries.end(),
                              [code](const Entry& entry) { return entry.code == code; });
    return found != names.entries.end() ? &*found : nullptr;
}

std::string DataTypeNames::NameOf(int16_t code) const {
    const Entry* entry = Find(*this, code);
    return entry != nullptr ? entry->currentName : "UNKNOWN";
}

bool DataTypeNames::SetName(int16_t code, std::string name) {
    Entry* entry = Find(*this, code);
    if (entry == nullptr) {
        return false;
    }
    entry->currentName = std::move(name);
    return true;
}

void DataTypeNames::LoadSettings(const MornikSettings& settings) {
    for (Entry& entry : entries) {
        entry.currentName = settings.ReadText(KeywordName(entry.code), entry.currentName);
    }
    notNullText = settings.ReadText("NotNull", notNullText);
    nullText = settings.ReadText("Null", nullText);
}

void DataTypeNames::SaveSettings(const MornikSettings& settings) const {
    for (const Entry& entry : entries) {
        settings.WriteText(KeywordName(entry.code), entry.currentName);
    }
    settings.WriteText("NotNull", notNullText);
    settings.WriteText("Null", nullText);
}

// With nothing renamed the file starts with "NULL=" and "NOT NULL=NOT NULL". The contents are
// complete before the file is replaced.
bool DataTypeNames::WriteFile(const std::string& fileName, std::string& error) const {
    std::string contents = "NULL=" + nullText + "\nNOT NULL=" + notNullText + "\n";
    for (const Entry& entry : entries) {
        contents += std::string(entry.defaultName) + "=" + entry.currentName + "\n";
    }
    if (!platform::ReplaceFileContents(fileName, contents)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

void DataTypeNames::TakeLine(std::string_view line) {
    // The first equal sign divides the line, so a value may contain further ones. The key is not
    // trimmed: "integer=INT" renames INTEGER, but "INTEGER =INT" matches nothing.
    const size_t equal = line.find('=');
    if (equal == std::string_view::npos || equal == 0) {
        return;
    }
    const std::string key = UpperCase(line.substr(0, equal));
    // An empty value is taken too: "NULL=" clears the text for nullable columns.
    std::string value(Trimmed(line.substr(equal + 1)));
    if (key == "NULL") {
        nullText = std::move(value);
        return;
    }
    if (key == "NOT NULL") {
        notNullText = std::move(value);
        return;
    }
    for (Entry& entry : entries) {
        if (entry.defaultName == key) {
            entry.currentName = std::move(value);
            return;
        }
    }
}

bool DataTypeNames::ReadFile(const std::string& fileName, std::string& error) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        platform::OpenNamedStream(fileName.c_str(), "r"), &std::fclose);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    std::string line;
    bool tooLong = false;
    // Lines take effect as they are read. When the file fails later on, the names from its earlier
    // lines stay changed although the result is false.
    while (ReadTextLine(file.get(), line, kMaxLineBytes, tooLong)) {
        TakeLine(line);
    }
    if (tooLong) {
        error = "Line too long in " + fileName;
        return false;
    }
    // A file that cannot be read (a directory, for one) is no file of names.
    if (std::ferror(file.get())) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace mornik
