/*
 * Turns caught exceptions into VeldError values, sends errors and reported problems through the
 * log and TeskErrorHandler, ending with Finish, and brackets a scope with trace lines.
 */
#include "platform/trap.h"
#include "platform/teskerrorhandler.h"

namespace veld {

// Needs a non-null pointer, since it rethrows to sort by type; a VeldError keeps its own number,
// anything else becomes 51.
VeldError CurrentError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const VeldError& e) {
        return e;
    } catch (const std::exception& e) {
        return VeldError(51, QString::fromLocal8Bit(e.what()), QStringLiteral("Veldmoran"));
    } catch (...) {
        return VeldError(51, QStringLiteral("Internal error"), QStringLiteral("Veldmoran"));
    }
}

void HandleTrappedError(const QString& traceName, const VeldError& error) {
    GlobalFunctions::WriteErrorOut(traceName + u'.' + error.description());
    TeskErrorHandler::HandleError(error, traceName);
    TeskErrorHandler::Finish();
}

void ReportProblem(const QString& traceName, const QString& text) {
    TeskErrorHandler::ReportProblem(text, true, traceName, true);
    GlobalFunctions::WriteErrorOut(traceName + u'.');
    TeskErrorHandler::HandleError(VeldError(0, QString()), traceName);
    TeskErrorHandler::Finish();
}

TraceGuard::TraceGuard(QString traceName)
    : m_traceName(std::move(traceName)), m_exceptions(std::uncaught_exceptions()) {
    GlobalFunctions::WriteProcStart(m_traceName);
}

TraceGuard::~TraceGuard() {
    // Compares counts instead of testing for zero: a guard made during unwinding starts at 1 and
    // still writes its exit line if the count is 1 at the end.
    if (std::uncaught_exceptions() == m_exceptions)
        GlobalFunctions::WriteProcStop(m_traceName);
}

} // namespace veld
