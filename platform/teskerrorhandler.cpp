/*
 * Writes errors and problems to the debug log, and keeps the last error and a running count in
 * file-level state until ResetCounters clears both. Problems leave that state alone.
 */
#include "platform/teskerrorhandler.h"
#include "platform/dialogs.h"
#include "platform/logs.h"

#include <QtGlobal>

namespace TeskErrorHandler {
namespace {
Record g_last;
int g_count = 0;
} // namespace

void HandleError(const veld::VeldError& error, const QString& traceName) {
    // An error numbered 0 is still logged, but does not replace the last record.
    if (error.number() != 0) {
        g_last = {error.number(), error.description(), error.source(), traceName};
        ++g_count;
    }
    // The texts go in through one arg call, so a "%4" inside one is not taken for a placeholder.
    GlobalFunctions::WriteDebugLine(2, QStringLiteral("Error %1 in %2 (%3): %4")
                                           .arg(error.number())
                                           .arg(traceName, error.source(), error.description()));
}

void ReportProblem(const QString& message, bool showUser, const QString& source, bool /*log*/) {
    GlobalFunctions::WriteDebugLine(2, QStringLiteral("Problem in %1: %2").arg(source, message));
    if (showUser)
        veld::Dialogs().MsgBox(message, veld::vbOKOnly | veld::vbExclamation, source);
}

void Finish() {}

Record LastError() {
    return g_last;
}
int HandledCount() {
    return g_count;
}
void ResetCounters() {
    g_last = {};
    g_count = 0;
}

} // namespace TeskErrorHandler
