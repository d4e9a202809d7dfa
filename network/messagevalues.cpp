/*
 * Pairs a message's positional values with its catalog names once, on construction; handlers then
 * look values up by name. The typed readers all go through Text, so an absent name raises the same
 * error in each, and text is converted only when read.
 */
#include "network/messagevalues.h"

#include "core/registry.h"
#include "platform/basic.h"
#include "platform/errors.h"

namespace veld::msg {

// The match is exact and case-sensitive; a GUID under a name not listed here keeps the spelling it
// arrived with.
bool IsGUIDValue(const QString& name) {
    static const QStringList guidNames = {
        QStringLiteral("guid"),  QStringLiteral("speaker"),  QStringLiteral("from"),
        QStringLiteral("to"),    QStringLiteral("attacker"), QStringLiteral("target"),
        QStringLiteral("token"),
    };
    return guidNames.contains(name);
}

MessageValues::MessageValues(const QStringList& names, const NetMessage& message, bool local)
    : m_code(message.Code()), m_names(names), m_sender(message.SenderNumber()), m_local(local) {
    // Message positions count from 1, names from 0: i = 1 pairs Value(1) with names.at(0). Callers
    // check beforehand that the message has at least names.size() values; extra ones are ignored.
    for (int i = 1; i <= names.size(); ++i) {
        const QString value = message.Value(i);
        m_values << (IsGUIDValue(names.at(i - 1)) ? GlobalFunctions::CanonicalGUID(value) : value);
    }
}

const QString& MessageValues::Text(const QString& name) const {
    const qsizetype index = m_names.indexOf(name);
    if (index < 0) // a handler asking for a value its code does not carry
        RaiseError(QStringLiteral("The message ") + m_code + QStringLiteral(" has no value ") +
                       name,
                   QStringLiteral("Veldmoran.MsgHandling.ProcessSingleMessage"));
    return m_values.at(index);
}

std::int32_t MessageValues::Long(const QString& name) const {
    return vb::CLng(Text(name));
}

std::int16_t MessageValues::Int16(const QString& name) const {
    return vb::CInt(Text(name));
}

double MessageValues::Double(const QString& name) const {
    return vb::CDbl(Text(name));
}

bool MessageValues::Bool(const QString& name) const {
    return vb::CBool(Text(name));
}

} // namespace veld::msg
