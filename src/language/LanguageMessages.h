#pragma once

#include <string_view>

#include "foundation/NationalText.h"
#include "foundation/TextString.h"

// Messages of the grammar store, the translator and the executor, and the names of the built-in
// program steps, translatable like every user-visible text.
// "*1*" marks where a message names the rule, literal or character concerned; in the step names
// "*1*" and "*2*" mark the step's values.
struct LanguageMessages {
    NationalText missingLeadingName{"Missing leading syntax element name"};
    NationalText missingAssignment{"Missing syntax assignment operator"};
    NationalText tooManyAssignments{"Too many syntax assignment operators"};
    NationalText nestedOptional{"Cannot have nested optional syntax"};
    NationalText misplacedRepeat{"Illegally placed repeat operator in syntax"};
    NationalText missingOptionalEnd{"Missing ending optional operator in syntax"};
    NationalText illegalAssignment{"Illegal BNN assignment operator"};
    NationalText illegalRepeat{"Illegal BNN repeat operator"};
    NationalText illegalAngleElement{"Illegal <number>, <string> or <name> syntax element"};
    NationalText missingLiteralQuote{"Missing ending quote after syntax element"};
    NationalText emptySyntaxName{"Empty syntax name"};
    NationalText undefinedSyntaxCharacter{"Undefined syntax character"};
    NationalText moreThanOneProcedure{
        "Syntax definition '*1*' has more than one semantic procedure"};
    NationalText nameNotDefined{"Syntax name '*1*' is not defined anywhere in syntax"};
    NationalText nameNotUsed{"Syntax name '*1*' is not used anywhere in syntax"};
    NationalText leftRecursive{"Syntax name '*1*' is left recursive"};
    NationalText noSyntax{"No syntax has been defined for language"};
    NationalText syntaxError{"Syntax error"};
    NationalText missingLabelName{"Missing label name"};
    NationalText missingVariableName{"Missing variable name"};
    NationalText missingNumber{"Missing number"};
    NationalText missingString{"Missing string"};
    NationalText missingOperator{"Missing '*1*' operator"};
    NationalText illegalCharacter{"Illegal character '*1*'"};
    NationalText missingEndingQuote{"Missing ending quote character"};
    NationalText secondDecimalPoint{"More than one decimal point in number"};
    NationalText nestingTooDeep{"Statements nested too deeply"};
    NationalText unclosedBlock{"Missing '*1*' for the *2* in line *3*"};
    NationalText programTooLarge{"Program too large to translate"};
    NationalText userOperation{"User operation"};
    NationalText pushVariableName{"Push var '*1*' on stack"};
    NationalText pushConstantName{"Push type *1* constant '*2*' on stack"};
    NationalText localLabelName{"Label: <local-*1*/*2*>"};
    NationalText procedureLabelName{"Label: '*1*'"};
    NationalText notTranslated{"Program has not been translated"};
    NationalText stepLimitExceeded{"Program loop: more than *1* program steps executed"};
    NationalText missingStackValue{"Missing value on the program stack in action *1*"};
    NationalText notAVariable{"No variable on the program stack in action *1*"};
    NationalText noEnvironment{"No program environment for action *1*"};
    NationalText outOfMemory{"Out of memory in action *1*"};

    // Made on first use: made during static initialisation, they could outlive the registry of
    // national texts at exit.
    static const LanguageMessages& Get();

    // The message's current text with every "*1*" replaced by the value.
    static TextString Fill(const NationalText& message, std::string_view value);
};
