#pragma once
// The one sender and the one receiver of game messages. MakeProcessSendMsg has
// the network control deliver a message to every other player and then hands
// the same message to ProcessSingleMessage of this copy; the network control's
// message event hands every message from another copy to ProcessSingleMessage.

#include "network/netmessage.h"

#include <QString>
#include <cstdint>

class TeskNetwork;

namespace MsgHandling {

inline const QString kNoValue = QStringLiteral("<NoValue>");
// What the host tells a player whose lines it holds back (beyond his rate).
inline const QString kTooFastNotice =
    QStringLiteral("<Your Lines Come Too Fast: The Others Did Not See Your Last Line>");
// What the host tells a player whose other messages (drawings, moves, records)
// it holds back.
inline const QString kTooFastChangesNotice =
    QStringLiteral("<Your Changes Come Too Fast: The Others Did Not See Your Last Change>");

// One value of a message: a text, a number or a Boolean, turned into the text
// that travels. Only a text can be the filler "<NoValue>".
class MsgValue {
public:
    MsgValue(const QString& text) : m_text(text), m_isText(true) {} // NOLINT: implicit by design
    MsgValue(const char* text) : MsgValue(QString::fromUtf8(text)) {}
    MsgValue(int number) : m_text(QString::number(number)) {}
    MsgValue(long number) : m_text(QString::number(number)) {}
    MsgValue(long long number) : m_text(QString::number(number)) {}
    MsgValue(double number);
    MsgValue(bool value) : m_text(value ? QStringLiteral("True") : QStringLiteral("False")) {}

    bool IsFiller() const { return m_isText && m_text == kNoValue; }
    const QString& Text() const { return m_text; }

private:
    QString m_text;
    bool m_isText = false;
};

void MakeProcessSendMsg(const QString& code, const MsgValue& v1 = kNoValue,
                        const MsgValue& v2 = kNoValue, const MsgValue& v3 = kNoValue,
                        const MsgValue& v4 = kNoValue, const MsgValue& v5 = kNoValue,
                        const MsgValue& v6 = kNoValue, const MsgValue& v7 = kNoValue,
                        const MsgValue& v8 = kNoValue, const MsgValue& v9 = kNoValue,
                        const MsgValue& v10 = kNoValue);

// Runs the handler of the message's code. local: the message is this copy's own.
void ProcessSingleMessage(const NetMessage& message, bool local);
// Whether a message from another copy may be handled: a known code with its
// values, each within its kind's length, from a sender its rule accepts. A
// refusal is logged (briefly, see refusallog.h). The host's relay check
// (installed by SetNetwork) holds a message to its sender's rate and judges it
// so before relaying it; the dispatcher then handles it as judged.
bool AcceptFromPeer(const NetMessage& message);

// The network control that carries the messages (the connection status
// window's); also what every other part of the program sends through
// (veld::SendGameMessage). nullptr: nothing can be sent.
void SetNetwork(TeskNetwork* network);
TeskNetwork* Network();

} // namespace MsgHandling
