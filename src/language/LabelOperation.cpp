#include "language/LabelOperation.h"

TextString LabelOperation::GetName() const {
    TextString name("Label: ");
    if (symbol != nullptr) {
        name.Append("'");
        name.Append(symbol->GetName());
        name.Append("'");
    } else {
        name.Append("<local-");
        name.AppendNumber(localNumber);
        name.Append("/");
        name.AppendNumber(levelNumber);
        name.Append(">");
    }
    return name;
}
