#pragma once
// Builds the parsed form from script text; raises syntax errors with the line.

#include "platform/interpreter/teskast.h"

namespace tesk {

Seq ParseScript(const QString& script);

// The functions of module code. With a header (name and parameters given), the
// statements before the first "Function" line are that function's body; every
// further function is written "Function Name(a, b)" … "End Function".
std::vector<FunctionDef> ParseFunctions(const QString& code, const FunctionDef* header);

// The header "Name(a, b)" of a module, or false when the text is no header.
bool ParseHeader(const QString& text, QString* name, QStringList* params);

// The empty value written as an expression (the language has no literal for it).
inline const QString kEmptyValueText = QStringLiteral("if(False, )");

// Statements that only restate a value: "Static x", "x = literal" and x = the empty value.
bool IsCarriedState(const Stmt& stmt);

} // namespace tesk
