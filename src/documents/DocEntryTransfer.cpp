/*
 * Moves a document between its content and a file or a script variable. Load and Save each make a
 * fresh format object for the code, set its options and its channel, run it and then copy status
 * and line count out of the channel. The order matters: the channel must be set up before the
 * format opens it, and the outcome must be taken before the format object goes out of scope.
 */
#include <memory>

#include "documents/DocAsciiFormat.h"
#include "documents/DocEntry.h"
#include "documents/DocHtmlFormat.h"
#include "documents/DocInternalFormat.h"
#include "documents/DocRtfFormat.h"

namespace {

constexpr const char* kUnknownFormat = "Unknown document format";

}  // namespace

std::unique_ptr<DocFormat> DocEntry::MakeFormat(int32_t code) {
    switch (code) {
        case kAscii:
            return std::make_unique<DocAsciiFormat>();
        case kHtml:
            return std::make_unique<DocHtmlFormat>();
        case kRtf:
            return std::make_unique<DocRtfFormat>();
        case kInternal:
            return std::make_unique<DocInternalFormat>();
        default:
            return nullptr;
    }
}

DocTransfer DocEntry::Load(int32_t code, const char* fileName, ScriptVariable* variable, bool free,
                           bool append) {
    DocTransfer result;
    std::unique_ptr<DocFormat> format = MakeFormat(code);
    if (format == nullptr) {
        result.status.Assign(kUnknownFormat);
        return result;
    }
    // Only the ASCII reader has an option: FREE.
    format->SetOption(free);
    format->Channel().SetFileName(fileName);
    format->Channel().SetVariable(variable);
    // DocFormat::Load empties the content it is given, so appending has to read into a scratch
    // content first.
    if (append) {
        DocContent scratch;
        format->Load(scratch);
        content.Append(scratch);
    } else {
        format->Load(content);
    }
    result.status.Assign(format->Channel().GetStatus());
    result.lineCount = format->Channel().GetLineCount();
    return result;
}

DocTransfer DocEntry::Save(int32_t code, const char* fileName, ScriptVariable* variable,
                           int32_t width, bool help, const char* contentsTitle) {
    DocTransfer result;
    std::unique_ptr<DocFormat> format = MakeFormat(code);
    if (format == nullptr) {
        result.status.Assign(kUnknownFormat);
        return result;
    }
    // The cast holds because MakeFormat returns a DocRtfFormat for exactly this code.
    if (code == kRtf) {
        auto& rtf = static_cast<DocRtfFormat&>(*format);
        rtf.SetHelp(help);
        rtf.SetContentsTitle(contentsTitle);
    }
    format->Channel().SetFileName(fileName);
    format->Channel().SetVariable(variable);
    // A width of 0 or less leaves the channel's own width in force.
    if (width >= 1) {
        format->Channel().SetWidth(width);
    }
    format->Save(content);
    result.status.Assign(format->Channel().GetStatus());
    result.lineCount = format->Channel().GetLineCount();
    return result;
}
