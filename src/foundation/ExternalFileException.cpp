/*
 * Joins the stored error text and path into one message in either of two layouts, each built in a
 * fresh TextString returned by value, so formatting leaves the exception unchanged.
 */
#include "foundation/ExternalFileException.h"

ExternalFileException::ExternalFileException(const char* fileName, const char* errorText)
    : fileName(fileName), errorText(errorText) {}

TextString ExternalFileException::BracketedText(const char* prefix) const {
    TextString text(prefix);
    text.Append(errorText.GetText());
    text.Append(" [");
    text.Append(fileName.GetText());
    text.Append("]");
    return text;
}

TextString ExternalFileException::QuotedText() const {
    TextString text(errorText.GetText());
    text.Append(": '");
    text.Append(fileName.GetText());
    text.Append("'");
    return text;
}
