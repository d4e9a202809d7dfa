#pragma once
// The global error handler every trap reports to. It never blocks: errors are
// logged (with detail in the debug log while DebugOn); problems the user must
// see (ReportProblem) go to a message box through the dialog service.

#include "platform/errors.h"

#include <QString>
#include <functional>

namespace TeskErrorHandler {

void HandleError(const veld::VeldError& error, const QString& traceName);
void ReportProblem(const QString& message, bool showUser, const QString& source, bool log);
void Finish();

// What the handler saw last, and how many errors it handled (for tests and the
// About box's diagnostics).
struct Record {
    long number = 0;
    QString description;
    QString source;
    QString traceName;
};
Record LastError();
int HandledCount();
void ResetCounters();

} // namespace TeskErrorHandler
