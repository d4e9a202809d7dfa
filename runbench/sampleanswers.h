#pragma once
// The bench's fixed answers to the interpreter's requests, and the one-line
// script form. Names compare without regard to letter case.

#include "platform/interpreter/teskscriptline.h"

#include <QString>
#include <QStringList>

namespace runbench {

// The answer for a data name, or `passed` unchanged for a name the bench does not know.
QString AnswerData(const QString& name, const QString& passed, const QString& spellTarget);
// The answer for a function, or `passed` unchanged for a function the bench does not know.
QString AnswerFunction(const QString& name, const QStringList& params, const QString& passed);

// The one-line script form of the bench's second box.
using tesk::FromScriptLineForm;
using tesk::ToScriptLineForm;

} // namespace runbench
