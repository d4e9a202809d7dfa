#pragma once
// What the network control carries and reports: a message (code, values and
// the number of the player who sent it) and the players of the session.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class NetMessage {
public:
    NetMessage() = default;
    NetMessage(QString code, QStringList values, std::int32_t sender = 0)
        : m_code(std::move(code)), m_values(std::move(values)), m_sender(sender) {}

    const QString& Code() const { return m_code; }
    void SetCode(const QString& code) { m_code = code; }
    // Appends one value; answers the number of values now held.
    int AddValue(const QString& value) {
        m_values << value;
        return static_cast<int>(m_values.size());
    }
    // The value at a 1-based position; "" beyond the values held.
    QString Value(int index) const {
        return index >= 1 && index <= m_values.size() ? m_values.at(index - 1) : QString();
    }
    int ValueCount() const { return static_cast<int>(m_values.size()); }
    const QStringList& Values() const { return m_values; }
    std::int32_t SenderNumber() const { return m_sender; }
    void SetSenderNumber(std::int32_t number) { m_sender = number; }

private:
    // Takes a received message's values back once its handlers are done, so
    // that the next message decodes into their buffers.
    friend class TeskNetwork;

    QString m_code;
    QStringList m_values;
    std::int32_t m_sender = 0;
};

struct NetPlayer {
    std::int32_t Number = 0;
    QString Name;
    QString Version;
};

// The players of the session, the own one included, in the order they joined.
struct NetPlayerList {
    QList<NetPlayer> Items;
};
