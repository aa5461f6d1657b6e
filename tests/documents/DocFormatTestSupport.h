/*
 * Saves a document into a list of strings and loads one from such a list, with a script variable
 * standing where a file would be. SaveLines hands Save an empty variable and returns the lines it
 * received; LoadLines fills a variable first and hands it to Load. Each call uses its own local
 * variable, and the file name stays empty.
 */
#pragma once

#include <string>
#include <vector>

#include "documents/DocEntry.h"
#include "language/ScriptVariable.h"

// Loading and saving documents through a variable, as DOC LOAD and DOC SAVE with VAR do.
namespace doctest {

class LinesVariable final : public ScriptVariable {
public:
    LinesVariable() : ScriptVariable(nullptr) {}
    explicit LinesVariable(const std::vector<std::string>& lines) : ScriptVariable(nullptr) {
        for (const std::string& line : lines) {
            TextString text;
            // The length goes along with the bytes, here and in Lines, so neither direction relies
            // on a terminating zero.
            text.AssignBytes(line.data(), static_cast<int>(line.size()));
            AppendLine(text);
        }
    }
    void SetProfileSection(const TextString& /*section*/) override {}

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (auto* line = GetFirstLine(); line != nullptr;
             line = static_cast<const TextLine*>(line->GetNext())) {
            lines.emplace_back(line->GetText().GetText(),
                               static_cast<std::size_t>(line->GetText().GetLength()));
        }
        return lines;
    }
};

inline std::vector<std::string> SaveLines(DocEntry& entry, int32_t code, int32_t width = 0,
                                          bool help = false) {
    LinesVariable variable;
    entry.Save(code, "", &variable, width, help, "CONTENTS");
    return variable.Lines();
}

inline void LoadLines(DocEntry& entry, int32_t code, const std::vector<std::string>& lines,
                      bool free = false) {
    LinesVariable variable(lines);
    entry.Load(code, "", &variable, free, false);
}

}  // namespace doctest
