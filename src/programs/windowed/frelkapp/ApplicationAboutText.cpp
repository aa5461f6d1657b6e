/*
 * Builds the title and text of the About box from the document's values, its entries and the
 * engine's texts. Each part starts with its own line break instead of ending with one, so the
 * parts can be joined directly.
 */
#include "programs/windowed/frelkapp/ApplicationAboutText.h"

#include "foundation/FrelkBuildInfo.h"
#include "foundation/TextString.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/FrelkAppTexts.h"

namespace {

std::string Separator() {
    return "\r\n" + std::string(80, '-');
}

std::string AboutWithEscapes(const CFrelkAppDoc& document) {
    TextString text(document.about.GetText(document).c_str());
    text.Unescape(true);
    return text.GetText();
}

}  // namespace

std::string ApplicationAboutTitle(const CFrelkAppDoc& document) {
    return document.title.IsEmpty() ? FrelkAppTexts::kProgramName
                                    : document.title.GetText(document);
}

std::string ApplicationAboutText(const CFrelkAppDoc& document,
                                 const std::string& engineInformation) {
    std::string text = AboutWithEscapes(document);
    // Without an ABOUT text there is no separator either, and the box starts with the next part.
    if (!text.empty()) {
        text += Separator();
    }
    for (const auto& entry : document.GetEntries()) {
        text += "\r\n" + entry->GetDisplayName(document) +
                "\r\nScript: " + entry->script.GetText(document);
        // Taken once as a copy, since a run may replace it from its own thread. The stored text
        // begins with a line break, so none is added after the label.
        if (const std::string information = entry->GetApplicationInformation();
            !information.empty()) {
            text += "\r\nApplication information:" + information;
        }
        text += Separator();
    }
    text += engineInformation + Separator();
    text += "\r\n" + FrelkAppTexts::ProgramTitle() + "\r\nCompiled: " + kFrelkBuildTime +
            "\r\nCopyright: " + FrelkAppTexts::kCopyright + "\r\nE-mail: " + FrelkAppTexts::kEmail +
            "\r\nAuthor: " + FrelkAppTexts::kAuthor;
    return text;
}
