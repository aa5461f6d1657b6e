/*
 * Interprets a value's freshly expanded text; whatever differs from TRUE, including an empty text,
 * counts as false.
 */
#include "programs/windowed/frelkapp/ControlValue.h"

#include "foundation/DecimalNumber.h"
#include "foundation/TextString.h"

bool ControlValue::IsTrue(const ValueExpander& expander) const {
    return TextString(GetText(expander).c_str()).IsEqual("TRUE", false);
}

int32_t ControlValue::GetNumber(const ValueExpander& expander) const {
    return DecimalNumber(GetText(expander).c_str());
}
