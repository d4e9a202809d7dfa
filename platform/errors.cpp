/*
 * Builds the program's exception and throws it, with a fixed number for each kind of failure.
 */
#include "platform/errors.h"

namespace veld {

// The base is initialised first, so it copies the text before description is moved from.
VeldError::VeldError(long number, QString description, QString source)
    : std::runtime_error(description.toStdString()), m_number(number),
      m_description(std::move(description)), m_source(std::move(source)) {}

void RaiseError(const QString& description, const QString& source) {
    throw VeldError(-1, description, source);
}

void RaiseTypeMismatch(const QString& source) {
    throw VeldError(kErrTypeMismatch, QStringLiteral("Type mismatch"), source);
}

void RaiseOverflow(const QString& source) {
    throw VeldError(kErrOverflow, QStringLiteral("Overflow"), source);
}

} // namespace veld
