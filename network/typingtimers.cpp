/*
 * Turns keystrokes into typing messages and incoming ones into marks on player names. Both
 * directions use the same scheme: a repeating timer plus a tag that records activity since the
 * last tick, so a tick with the tag set clears it and goes on, and a tick without it ends the
 * typing. Outgoing messages go through MsgHandling; incoming ones end in Mark, which updates the
 * connection list and the open chat rooms.
 */
#include "network/typingtimers.h"

#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "network/connectionwindow.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/errors.h"
#include "platform/trap.h"

namespace veld {
namespace {

constexpr long kBlack = 0;
constexpr long kRed = 250; // red 250, green 0, blue 0

QString Trace(const char* procedure) {
    return QStringLiteral("Veldmoran.frmConnectStatus.") + QLatin1StringView(procedure);
}

} // namespace

TypingTimers::TypingTimers() {
    m_typeCheck.setInterval(2000);
    connect(&m_typeCheck, &QTimer::timeout, this, [this] { tmrTypeCheck_Timer(); });
}

TypingTimers::~TypingTimers() = default;

void TypingTimers::HasJustTyped(const QString& sWhereFrom) {
    Trap(Trace("HasJustTyped"), [&] {
        if (m_typeCheck.isActive()) {
            m_typeCheckTag = true;
            return;
        }
        // The delay is read again for each burst of typing, so a changed setting counts from the
        // next burst.
        m_typeCheck.setInterval(g_nYouTypeDelay);
        m_sMyWhereFrom = sWhereFrom;
        MsgHandling::MakeProcessSendMsg(codes::kHasTyped, static_cast<int>(g_nMyPlayerNumber),
                                        sWhereFrom);
        m_typeCheckTag = false;
        m_typeCheck.start();
    });
}

void TypingTimers::tmrTypeCheck_Timer() {
    Trap(Trace("tmrTypeCheck_Timer"), [&] {
        // With a delay of 2000 ms and keystrokes at 0 and 500 ms, messages go out at 0 and 2000,
        // and the tick at 4000 finds no tag and stops.
        const bool typedAgain = m_typeCheckTag;
        m_typeCheckTag = false;
        if (!typedAgain) {
            m_typeCheck.stop();
            return;
        }
        MsgHandling::MakeProcessSendMsg(codes::kHasTyped, static_cast<int>(g_nMyPlayerNumber),
                                        m_sMyWhereFrom);
    });
}

void TypingTimers::HasJustStoppedTyping() {
    Trap(Trace("HasJustStoppedTyping"), [&] {
        // With the timer idle, the next keystroke is announced at once instead of only setting the
        // tag.
        m_typeCheck.stop();
        m_typeCheckTag = false;
        MsgHandling::MakeProcessSendMsg(codes::kStoppedTyping, static_cast<int>(g_nMyPlayerNumber));
    });
}

void TypingTimers::CheckAndCreateTimer(std::int32_t nID) {
    Trap(Trace("CheckAndCreateTimer"), [&] { TypeTimer(nID); });
}

QTimer& TypingTimers::TypeTimer(std::int32_t nID) {
    // The bound also keeps the cast to 16 bits in tmrInType_Timer from changing the number.
    if (nID < 0 || nID > 32767)
        RaiseError(QStringLiteral("No typing timer for player number ") + QString::number(nID),
                   Trace("TypeTimer"));
    HoldTimer& hold = m_inType[nID];
    if (!hold.timer) {
        hold.timer = std::make_unique<QTimer>();
        hold.timer->setInterval(3000);
        connect(hold.timer.get(), &QTimer::timeout, this, [this, nID] { tmrInType_Timer(nID); });
    }
    return *hold.timer;
}

void TypingTimers::ReceivedIncomingTypeing(std::int16_t nID, const QString& sWhereFrom) {
    Trap(Trace("ReceivedIncomingTypeing"), [&] {
        QTimer& timer = TypeTimer(nID);
        // Read before the timer is started below, since the tag must tell a first announcement
        // from a repeated one.
        const bool running = timer.isActive();
        if (sWhereFrom != m_sLastWhereFrom || !running) {
            timer.setInterval(g_nTheyListenDelay);
            m_sLastWhereFrom = sWhereFrom;
            Mark(nID, sWhereFrom, true);
        }
        // With a hold of 3000 ms and announcements from one room at 0 and 2000 ms, the tick at
        // 3000 only clears the tag and the one at 6000 removes the mark.
        m_inType[nID].tag = running;
        if (!running)
            timer.start();
    });
}

void TypingTimers::tmrInType_Timer(std::int32_t nID) {
    Trap(Trace("tmrInType_Timer"), [&] {
        HoldTimer& hold = m_inType[nID];
        if (hold.tag) {
            hold.tag = false;
            return;
        }
        PlayerStoppedTyping(static_cast<std::int16_t>(nID));
    });
}

void TypingTimers::PlayerStoppedTyping(std::int16_t nID) {
    Trap(Trace("PlayerStoppedTyping"), [&] {
        TypeTimer(nID).stop();
        m_inType[nID].tag = false;
        Mark(nID, QString(), false);
    });
}

void TypingTimers::Mark(std::int16_t nID, const QString& sWhereFrom, bool bold) {
    const auto player = GlobalFunctions::GetPlayer(nID);
    if (auto* status = FindConnectionStatus())
        status->MarkPlayerLine(player->PlayerName(true), kBlack, bold);
    const QString line = player->PlayerName(false);
    for (auto* room : OpenWindows<ChatRoomConversation>(kFrmChatRoom)) {
        // "MessageWindow" matches no room of another name, so such rooms show red; clearing the
        // mark gives black everywhere.
        const bool elsewhere = bold && room->ChatRoomName() != sWhereFrom;
        room->MarkParticipant(line, elsewhere ? kRed : kBlack, bold);
    }
}

} // namespace veld
