#pragma once

#include "foundation/TextString.h"

class ProgramLanguageCode;

// Base of every operation of a translated program: the built-in pushes and labels as well as the
// actions that grammar rules bind.
class SemanticProcedure {
public:
    SemanticProcedure() = default;
    SemanticProcedure(const SemanticProcedure&) = delete;
    SemanticProcedure& operator=(const SemanticProcedure&) = delete;
    virtual ~SemanticProcedure();

    // Runs the operation inside the given program.
    virtual void Execute(ProgramLanguageCode& program) = 0;
    virtual bool IsLabel() const { return false; }
    // "User operation" until a subclass names itself. The built-in operations describe
    // themselves on demand instead, as only traces and listings ask.
    virtual TextString GetName() const;

protected:
    void SetName(const char* text) { name = text; }

private:
    TextString name;
};
