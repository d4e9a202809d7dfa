#pragma once
// A received message decoded once, at the edge, into named values: the
// catalog names each position of a code, and handlers ask for values by name
// in the form they need. Reading a number that is none raises the Basic error,
// which the dispatcher's trap logs.
//
// Every value that names a GUID is put into its canonical form here, once: the
// spelling of the registered character or minion it names (the registries find
// GUIDs without regard to letter case). Sender rules, token rights and
// handlers then all compare that one text, so a GUID in another letter case
// can never pass a rule as one record and reach another.

#include "network/netmessage.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace veld::msg {

// Does a value of that name (the catalog's names) carry a GUID?
bool IsGUIDValue(const QString& name);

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
