#pragma once
// The one-line script form: a script kept on a single line, as the spell
// tables' Macro column and Runbench's second box hold it. Every CR LF is written
// "<CRLF>" and every double quote "<PAREN>"; reading undoes both, in that order.

#include <QString>

namespace tesk {

// Every CR LF becomes "<CRLF>", then every double quote "<PAREN>".
QString ToScriptLineForm(const QString& script);
// Every "<CRLF>" becomes CR LF, then every "<PAREN>" a double quote.
QString FromScriptLineForm(const QString& line);

} // namespace tesk
