/*
 * Writes a whole number's postponed digits once its text is read.
 */
#include "language/ProgramValue.h"

void ProgramValue::WriteDigits() const {
    digitsPending = false;
    text.Clear();
    text.AppendInt64(static_cast<int64_t>(number));
}
