/*
 * Builds the interpreter's exception and throws it, without a source, from Raise.
 */
#include "platform/interpreter/teskscripterror.h"

// The base is initialized first, so it copies the description before the member moves it away.
TeskScriptError::TeskScriptError(long number, QString description, QString source)
    : std::runtime_error(description.toStdString()), m_number(number),
      m_description(std::move(description)), m_source(std::move(source)) {}

namespace tesk {

void Raise(long number, const QString& description) {
    throw TeskScriptError(number, description);
}

} // namespace tesk
