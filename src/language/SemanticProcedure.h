#pragma once

#include <cstdint>

#include "foundation/TextString.h"

class ProgramLanguageCode;

// Base of every operation of a translated program: the built-in pushes and labels as well as the
// actions that grammar rules bind.
class SemanticProcedure {
public:
    // What the executor knows an operation to do, so that it may run a common shape of steps
    // in fewer; any other operation only runs.
    enum class Role : uint8_t {
        kOther,
        // Turns a number value at the top of the stack into a text value with the number's
        // ordinary form.
        kNumberLiteral,
        // Assigns the value at the top of the stack to the variable below it.
        kAssignment,
        // Replaces the two values at the top of the stack by the text of the lower one followed
        // by the text of the upper one.
        kConcatenation,
        // Takes the level number of its statement, which the translator pushes before the
        // statement's operands, and no other.
        kTakesLevel,
        // The same, and a truth value above it: IF's condition, which a comparison just before
        // it may decide in its place.
        kIfCondition,
        // The same for WHILE's condition.
        kWhileCondition,
    };
    // Whether the operation takes its statement's level number (kTakesLevel and the
    // conditions).
    bool TakesLevel() const {
        return role == Role::kTakesLevel || role == Role::kIfCondition ||
               role == Role::kWhileCondition;
    }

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
    Role GetRole() const { return role; }

protected:
    void SetName(const char* text) { name = text; }
    void SetRole(Role knownRole) { role = knownRole; }

private:
    TextString name;
    Role role = Role::kOther;
};
