#pragma once
// The standard error trap and the entry/exit trace of every procedure, written
// once: Trap() runs a procedure's body, writes its entry and exit trace lines,
// and turns any error raised inside into the error-log line
// "TraceName.message", TeskErrorHandler.HandleError and Finish. The caller never
// sees the error; the procedure's result stays as the body left it.
//
//   int clsFoo::Bar() {
//       int result = 0;
//       veld::Trap(u"clsFoo.Bar"_s, [&] { ...; result = ...; });
//       return result;
//   }

#include "platform/errors.h"
#include "platform/logs.h"

#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace veld {

struct NoTraceTag {};
// For procedures that trap their errors but write no trace lines.
inline constexpr NoTraceTag kNoTrace{};

// Converts any caught exception into the program's error form.
VeldError CurrentError(std::exception_ptr error);

// Steps 2-4 of the trap: error-log line, HandleError, Finish.
void HandleTrappedError(const QString& traceName, const VeldError& error);

// A problem that is no error: ReportProblem, then the error-log line
// "TraceName." (nothing after the dot), HandleError with a cleared error, Finish.
void ReportProblem(const QString& traceName, const QString& text);

// Writes the entry line now and the exit line when the scope ends normally (not
// while an exception is leaving it).
class TraceGuard {
public:
    explicit TraceGuard(QString traceName);
    ~TraceGuard();
    TraceGuard(const TraceGuard&) = delete;
    TraceGuard& operator=(const TraceGuard&) = delete;

private:
    QString m_traceName;
    int m_exceptions;
};

// Runs body under the trap without trace lines; cleanup (when given) runs first
// in the trap. Returns true when the body finished without an error.
template <typename Body>
bool Trap(const QString& traceName, NoTraceTag, Body&& body,
          const std::function<void()>& cleanup = {}) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        const VeldError error = CurrentError(std::current_exception());
        if (cleanup) {
            try {
                cleanup();
            } catch (...) {
                // An error inside the trap's clean-up is not trapped again; it is only logged.
                GlobalFunctions::WriteErrorOut(traceName + QStringLiteral(".cleanup failed"));
            }
        }
        HandleTrappedError(traceName, error);
        return false;
    }
}

// The standard traced procedure: entry line, body, exit line on a normal end.
template <typename Body>
bool Trap(const QString& traceName, Body&& body, const std::function<void()>& cleanup = {}) {
    GlobalFunctions::WriteProcStart(traceName);
    const bool ok = Trap(traceName, kNoTrace, std::forward<Body>(body), cleanup);
    if (ok)
        GlobalFunctions::WriteProcStop(traceName);
    return ok;
}

} // namespace veld
