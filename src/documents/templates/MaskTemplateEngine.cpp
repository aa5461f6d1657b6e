/*
 * Stores the template lines, the log lines and the markers, and leaves the interpreting to a
 * MaskTemplateRun made for the call.
 */
#include "documents/templates/MaskTemplateEngine.h"

#include <memory>

#include "documents/templates/MaskTemplateRun.h"

MaskTemplateEngine::MaskTemplateEngine() : controlPrefix("+++"), suffix("."), prefix("&") {}

MaskTemplateEngine::~MaskTemplateEngine() = default;

void MaskTemplateEngine::AddLine(const TextString& text) {
    lines.AppendItem(std::make_unique<TextItem>(""))->text = text;
}

void MaskTemplateEngine::AddLogLine(const TextString& text) {
    logLines.AppendItem(std::make_unique<TextItem>(""))->text = text;
}

void MaskTemplateEngine::Clear() {
    // Log lines stay; ClearLog removes those.
    lines.Clear();
}

bool MaskTemplateEngine::Run(MaskValues& values, MaskOutput& output, MaskPopupHost* popupHost,
                             TextString& errorText) {
    // A new run object for each call means that local variables and open frames do not carry over.
    MaskTemplateRun run(*this, values, output, popupHost);
    return run.Execute(errorText);
}
