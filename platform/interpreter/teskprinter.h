#pragma once
// Writes the parsed form back as script text that parses to the same form:
// statements separated by ": ", comments dropped, texts as literals.

#include "platform/interpreter/teskast.h"

namespace tesk {

QString PrintSeq(const Seq& seq);
QString PrintStmt(const Stmt& stmt);
QString PrintExpr(const Expr& expr);

} // namespace tesk
