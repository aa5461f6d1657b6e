#include "documents/templates/MaskTemplateEngine.h"

#include "documents/templates/MaskTemplateRun.h"

MaskTemplateEngine::MaskTemplateEngine() : controlPrefix("+++"), suffix("."), prefix("&") {}

MaskTemplateEngine::~MaskTemplateEngine() = default;

void MaskTemplateEngine::AddLine(const TextString& text) {
    lines.AddString(text);
}

void MaskTemplateEngine::Clear() {
    lines.Clear();
    logLines.Clear();
}

bool MaskTemplateEngine::Run(MaskValues& values, MaskOutput& output, MaskPopupHost* popupHost,
                             TextString& errorText) {
    MaskTemplateRun run(*this, values, output, popupHost);
    return run.Execute(errorText);
}
