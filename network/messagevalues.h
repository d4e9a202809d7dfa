#pragma once
// A received message decoded once, at the edge, into named values: the
// catalog names each position of a code, and handlers ask for values by name
// in the form they need. Reading a number that is none raises the Basic error,
// which the dispatcher's trap logs.

#include "network/netmessage.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace veld::msg {

class MessageValues {
public:
    MessageValues(const QStringList& names, const NetMessage& message, bool local);

    const QString& Text(const QString& name) const;
    std::int32_t Long(const QString& name) const;
    std::int16_t Int16(const QString& name) const;
    double Double(const QString& name) const;
    bool Bool(const QString& name) const;

    const QString& Code() const { return m_code; }
    std::int32_t Sender() const { return m_sender; }
    bool Local() const { return m_local; }

private:
    QString m_code;
    QStringList m_names;
    QStringList m_values;
    std::int32_t m_sender;
    bool m_local;
};

} // namespace veld::msg
