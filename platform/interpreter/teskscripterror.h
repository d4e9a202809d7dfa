#pragma once
// The interpreter's raised error: a number, a description and a source (the id
// of the instance or evaluation that failed, when there is one).

#include <QString>
#include <stdexcept>

class TeskScriptError : public std::runtime_error {
public:
    TeskScriptError(long number, QString description, QString source = {});

    long Number() const { return m_number; }
    const QString& Description() const { return m_description; }
    const QString& Source() const { return m_source; }

private:
    long m_number;
    QString m_description;
    QString m_source;
};

namespace tesk {

// Error numbers of script errors; the Basic-like run-time errors keep Basic's numbers.
inline constexpr long kErrSyntax = 1001;
inline constexpr long kErrUnknownFunction = 1002;
inline constexpr long kErrStepLimit = 1003;
inline constexpr long kErrWrongArguments = 1004;
inline constexpr long kErrDivisionByZero = 11;
inline constexpr long kErrTypeMismatch = 13;
inline constexpr long kErrOverflow = 6;
inline constexpr long kErrOutOfStack = 28;
inline constexpr long kErrObjectRequired = 424;
inline constexpr long kErrOutOfMemory = 7;
inline constexpr long kErrOutOfStringSpace = 14;

[[noreturn]] void Raise(long number, const QString& description);

} // namespace tesk
