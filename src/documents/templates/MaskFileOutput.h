#pragma once

#include <cstdint>

#include "documents/templates/MaskOutput.h"
#include "foundation/ExternalFile.h"

class ExternalFileException;

// Writes a mask's lines to a text file. A deferred output (GENERATE ... OUTPUT) opens no file
// of its own: the template's OUTPUT control lines choose the files. The first file error is
// reported in STATUS ("name: text") and ends all writing of the run.
class MaskFileOutput : public MaskOutput {
public:
    struct Options {
        bool append = false;
        bool noChange = false;
        bool deferred = false;
        bool makeDirectories = false;
    };

    // Opens the file at once unless deferred; a given FILES variable is emptied and receives
    // the name of every file opened, the latest first.
    MaskFileOutput(const TextString& fileName, const Options& options,
                   const ActionEnvironment* changeRules, ScriptVariable* statusVariable,
                   ScriptVariable* filesVariable);
    // Writes out and closes the last file; a failure is reported in STATUS.
    ~MaskFileOutput() override;

    void SwitchOutput(const TextString& fileName, bool append, bool noReplace) override;
    int32_t GetLineCount() const override { return linesWritten; }

protected:
    bool WriteRaw(const TextString& text) override;

private:
    void Open(const TextString& fileName, bool append);
    // False, the failure reported, when what was written cannot be written out.
    bool Finish();
    void Failed(const ExternalFileException& error);

    ExternalFile file;
    bool failed = false;
    bool deferred;
    bool open = false;
    bool makeDirectories;
    int32_t linesWritten = 0;
    ScriptVariable* filesVariable;
};
