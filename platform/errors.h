#pragma once
// The program's raised error: a number, an English description and a source,
// as the error trap logs and hands to TeskErrorHandler.

#include <QString>
#include <stdexcept>

namespace veld {

class VeldError : public std::runtime_error {
public:
    VeldError(long number, QString description, QString source = {});

    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

private:
    long m_number;
    QString m_description;
    QString m_source;
};

// Raises the program's own error: number -1, an English message, a source that
// begins with "Veldmoran.".
[[noreturn]] void RaiseError(const QString& description, const QString& source);

// Run-time errors with the numbers the Basic helpers use.
inline constexpr long kErrTypeMismatch = 13;
inline constexpr long kErrOverflow = 6;
inline constexpr long kErrInvalidCall = 5;
inline constexpr long kErrFileNotFound = 53;

[[noreturn]] void RaiseTypeMismatch(const QString& source = {});
[[noreturn]] void RaiseOverflow(const QString& source = {});

} // namespace veld
