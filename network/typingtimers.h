#pragma once
// The typing indicators' timers. The own side announces typing at the first
// keystroke and once per period that saw keystrokes, and says when a line was
// sent. The receiving side holds one timer per typing player: the player's name
// is bold in the player lists while announcements keep coming, and plain again
// after a period without one or at once when the player sends.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>

namespace veld {

class TypingTimers : public QObject {
public:
    TypingTimers();
    ~TypingTimers() override;

    // The own user changed the text being written (in a room, or "MessageWindow").
    void HasJustTyped(const QString& sWhereFrom);
    // The own user sent: the repeats end and the others clear the mark.
    void HasJustStoppedTyping();

    void CheckAndCreateTimer(std::int32_t nID);
    // The hold timer of player nID, created first; numbers outside 0..32767 raise.
    QTimer& TypeTimer(std::int32_t nID);
    void ReceivedIncomingTypeing(std::int16_t nID, const QString& sWhereFrom);
    void PlayerStoppedTyping(std::int16_t nID);

    // The own repeat timer runs.
    bool Repeating() const { return m_typeCheck.isActive(); }

private:
    void tmrTypeCheck_Timer();
    void tmrInType_Timer(std::int32_t nID);
    // Shows player nID bold (or not) in the connection list and every room's
    // participant list: red in rooms other than sWhereFrom while bold.
    static void Mark(std::int16_t nID, const QString& sWhereFrom, bool bold);

    QTimer m_typeCheck;
    bool m_typeCheckTag = false;
    QString m_sMyWhereFrom;
    struct HoldTimer {
        std::unique_ptr<QTimer> timer;
        bool tag = false;
    };
    std::map<std::int32_t, HoldTimer> m_inType;
    QString m_sLastWhereFrom;
};

} // namespace veld
