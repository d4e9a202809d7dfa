/*
 * Converts scripts to and from one line by plain text replacement.
 */
#include "platform/interpreter/teskscriptline.h"

namespace tesk {

QString ToScriptLineForm(const QString& script) {
    QString line = script;
    // Only the pair CR LF is replaced; a lone CR or LF stays.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("<CRLF>"));
    line.replace(u'"', QStringLiteral("<PAREN>"));
    return line;
}

QString FromScriptLineForm(const QString& line) {
    QString script = line;
    script.replace(QStringLiteral("<CRLF>"), QStringLiteral("\r\n"));
    script.replace(QStringLiteral("<PAREN>"), QStringLiteral("\""));
    return script;
}

} // namespace tesk
