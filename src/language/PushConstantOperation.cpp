#include "language/PushConstantOperation.h"

#include <memory>
#include <utility>

#include "foundation/ParameterText.h"
#include "language/Action.h"
#include "language/LanguageMessages.h"
#include "language/ProgramLanguageCode.h"

namespace {

// A whole number as the ordinary number form writes it: digits without a leading zero, few
// enough for a double to hold exactly. Every reading of such a text gives the same number.
bool IsOrdinaryWholeNumber(const TextString& text) {
    constexpr int32_t kExactDigits = 15;
    const int32_t length = text.GetLength();
    if (length == 0 || length > kExactDigits || (length > 1 && text.GetAt(0) == '0')) {
        return false;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (text.GetAt(i) < '0' || text.GetAt(i) > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

PushConstantOperation::PushConstantOperation(int32_t type, const TextString& text)
    : PushConstantOperation(type, TextString(text)) {}

PushConstantOperation::PushConstantOperation(int32_t type, TextString&& text)
    : type(type), text(std::move(text)) {
    if (IsOrdinaryWholeNumber(this->text)) {
        hasNumber = true;
        number = Action::ReadReal(
            {this->text.GetText(), static_cast<std::size_t>(this->text.GetLength())});
    }
}

void PushConstantOperation::Execute(ProgramLanguageCode& program) {
    Fill(program.PushPlainValue(type));
}

TextString PushConstantOperation::GetName() const {
    TextString typeText;
    typeText.AppendNumber(type);
    ParameterText name(LanguageMessages::Get().pushConstantName.GetText().GetText());
    return name.FillParameters(typeText.GetText(), text.GetText());
}
