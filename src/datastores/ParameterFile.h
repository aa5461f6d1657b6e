#pragma once

#include <cstdio>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "datastores/ParameterGroup.h"
#include "foundation/TextString.h"

// A text file of named parameters in named groups, held in memory. By default a group line is
// "[name]", a parameter line "name=value" and a comment line starts with ";"; the two line
// patterns ('%' stands for the name, '?' for the value) and the comment marker can be changed.
//
// The file is read at the first SetValue or GetValue, and written back when the object is
// destroyed if something changed and no-save is not set. Comments keep their places: those
// after a group line belong to the group, those after a parameter line to the parameter.
// Failures are kept as the error text; only SetValue reports them.
class ParameterFile {
public:
    ParameterFile() = default;
    ParameterFile(const ParameterFile&) = delete;
    ParameterFile& operator=(const ParameterFile&) = delete;
    // Writes the file back (see WriteBack); a failure then goes unreported.
    ~ParameterFile();

    // An empty file name means no file: nothing is read and nothing can be written.
    void SetFileName(const TextString& fileName) { this->fileName = fileName; }
    void SetParameterPattern(const TextString& pattern) { parameterPattern = pattern; }
    void SetGroupPattern(const TextString& pattern) { groupPattern = pattern; }
    void SetCommentMarker(const TextString& marker) { commentMarker = marker; }
    // Write every parameter, also a defined one whose value is its default.
    void SetAll(bool all) { this->all = all; }
    // Groups and parameters must be defined before they can be set or taken from the file.
    void SetCheck(bool check) { this->check = check; }
    // Names of groups and parameters compare without regard to case (the default).
    void SetNoCase(bool noCase);
    // Values are always written in double quotes.
    void SetQuoted(bool quoted) { this->quoted = quoted; }
    // The file is never written back.
    void SetNoSave(bool noSave) { this->noSave = noSave; }

    // Defines a parameter with its default value, creating the group and the parameter as
    // needed; a parameter that exists keeps its value and default. Reads nothing, and does not
    // count as a change.
    void Define(const TextString& name, const TextString& value, const TextString& group);
    // Sets a parameter's value (the file is read first); false with the error text when the
    // group or parameter is not defined under the check flag, or when the file exists but
    // could not be read (the value is then set, but the file will not be written back).
    bool SetValue(const TextString& name, const TextString& value, const TextString& group);
    // The parameter's value (the file is read first); empty when there is none.
    TextString GetValue(const TextString& name, const TextString& group);

    // Reads the file once; later calls do nothing. False when the file could not be read or a
    // line could not be taken in (reading goes on with the next line).
    bool Load();
    // Writes every group, parameter and comment to the file, replacing it as a whole.
    bool Write();
    // Writes the file when something changed since the last load or write, unless no-save is
    // set or the file could not be read. False only when a due write failed.
    bool WriteBack();

    const TextString& GetErrorText() const { return errorText; }
    bool IsModified() const { return modified; }

private:
    std::string LookupKey(const TextString& name) const;
    // The group of that name; a missing group is created when asked or when the name is empty,
    // otherwise the error text tells it is undefined.
    ParameterGroup* FindGroup(const TextString& name, bool create);
    Parameter* FindParameter(ParameterGroup& group, const TextString& name, bool create);
    bool StoreValue(const TextString& name, const TextString& value, const TextString& group);
    bool ReadLines(std::FILE* file);
    bool TakeLine(const TextString& line, TextString& currentGroup, TextString& currentParameter,
                  bool& haveParameter);
    bool AddComment(const TextString& text, const TextString& currentGroup,
                    const TextString& currentParameter, bool haveParameter);
    bool IsCommentLine(const TextString& line) const;
    std::string BuildText();
    void AppendComments(std::string& text, std::vector<TextString>& comments) const;
    std::string FilePath() const;
    TextString InputFailureText() const;

    TextString errorText;
    TextString fileName;
    TextString parameterPattern = "%=?";
    TextString groupPattern = "[%]";
    TextString commentMarker = ";";
    bool loaded = false;
    bool modified = false;
    bool all = false;
    bool check = false;
    bool noCase = true;
    bool quoted = false;
    bool noSave = false;
    // The file exists but could not be read: writing it back would lose its contents.
    bool readFailed = false;
    // In file order; the unnamed group, when there is one, comes first.
    std::list<ParameterGroup> groups;
    std::unordered_map<std::string, ParameterGroup*> groupIndex;
};
