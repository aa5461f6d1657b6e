/*
 * Brings a header value's name into its lookup form, leaving the value's text untouched.
 */
#include "engine/ScriptHeaderValue.h"

ScriptHeaderValue::ScriptHeaderValue(const char* name, const char* value)
    : name(name), value(value) {
    NormalizeName(this->name);
}

void ScriptHeaderValue::NormalizeName(TextString& text) {
    text.Trim();
    text.MakeUpper();
}
