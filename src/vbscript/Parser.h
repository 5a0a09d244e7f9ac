#pragma once

#include "vbscript/Ast.h"

#include <memory>

namespace tovan::vbs {

// The scope a text is parsed into: the procedure (and class) whose locals and members it may name, as Eval and
// Execute see them inside a procedure; none for global code.
struct ParseScope
{
    const ProcedureDef *procedure = nullptr;
    const ClassDef *owner = nullptr;
};

// Parses a script text into a code unit. Throws VbError with a syntax error number, line and column (line relative
// to the text).
std::unique_ptr<CodeUnit> parseProgram(const QString &text, ParseScope scope = {});
// Parses one expression for Eval into the global code of a unit.
std::unique_ptr<CodeUnit> parseExpression(const QString &text, ParseScope scope, ExprPtr &expression);

} // namespace tovan::vbs
