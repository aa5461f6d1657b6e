#pragma once

#include <string_view>

#include "foundation/TextString.h"

// Messages of the grammar store and the translator. "*1*" marks where a message names the rule,
// literal or character concerned.
namespace language_messages {

inline constexpr const char kMissingLeadingName[] = "Missing leading syntax element name";
inline constexpr const char kMissingAssignment[] = "Missing syntax assignment operator";
inline constexpr const char kTooManyAssignments[] = "Too many syntax assignment operators";
inline constexpr const char kNestedOptional[] = "Cannot have nested optional syntax";
inline constexpr const char kMisplacedRepeat[] = "Illegally placed repeat operator in syntax";
inline constexpr const char kMissingOptionalEnd[] = "Missing ending optional operator in syntax";
inline constexpr const char kIllegalAssignment[] = "Illegal BNN assignment operator";
inline constexpr const char kIllegalRepeat[] = "Illegal BNN repeat operator";
inline constexpr const char kIllegalAngleElement[] =
    "Illegal <number>, <string> or <name> syntax element";
inline constexpr const char kMissingLiteralQuote[] = "Missing ending quote after syntax element";
inline constexpr const char kEmptySyntaxName[] = "Empty syntax name";
inline constexpr const char kUndefinedSyntaxCharacter[] = "Undefined syntax character";

inline constexpr const char kMoreThanOneProcedure[] =
    "Syntax definition '*1*' has more than one semantic procedure";
inline constexpr const char kNameNotDefined[] =
    "Syntax name '*1*' is not defined anywhere in syntax";
inline constexpr const char kNameNotUsed[] = "Syntax name '*1*' is not used anywhere in syntax";
inline constexpr const char kLeftRecursive[] = "Syntax name '*1*' is left recursive";

inline constexpr const char kNoSyntax[] = "No syntax has been defined for language";
inline constexpr const char kSyntaxError[] = "Syntax error";
inline constexpr const char kMissingLabelName[] = "Missing label name";
inline constexpr const char kMissingVariableName[] = "Missing variable name";
inline constexpr const char kMissingNumber[] = "Missing number";
inline constexpr const char kMissingString[] = "Missing string";
inline constexpr const char kMissingOperator[] = "Missing '*1*' operator";
inline constexpr const char kIllegalCharacter[] = "Illegal character '*1*'";
inline constexpr const char kMissingEndingQuote[] = "Missing ending quote character";
inline constexpr const char kSecondDecimalPoint[] = "More than one decimal point in number";
inline constexpr const char kNestingTooDeep[] = "Statements nested too deeply";
inline constexpr const char kProgramTooLarge[] = "Program too large to translate";

// The message with every "*1*" replaced by the value.
TextString Fill(const char* message, std::string_view value);

}  // namespace language_messages
