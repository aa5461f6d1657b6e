#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class RowBuffer;
class ScriptVariable;

// One variable of a SERVICE GET or PUT list, with what it is bound to: a file, a field of a
// row buffer's current row, or else its own lines.
struct ServiceBinding {
    enum class Form { Lines, File, BufferField };

    ScriptVariable* variable = nullptr;  // Never null once bound: every binding has its variable.
    TextString fileName;
    RowBuffer* buffer = nullptr;
    TextString fieldName;
    bool output = false;

    Form GetForm() const {
        if (fileName.IsNotEmpty()) {
            return Form::File;
        }
        if (buffer != nullptr && fieldName.IsNotEmpty()) {
            return Form::BufferField;
        }
        return Form::Lines;
    }
};
