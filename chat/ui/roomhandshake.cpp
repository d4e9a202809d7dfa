/*
 * Handles the join, invitation and leave messages of chat rooms by changing the room windows open
 * in this copy. A room is found by its name and a player by his number, which as decimal text is
 * also his key in the room's invitation list. That list steers the handshake: a join is acted on
 * and answered only while the joiner is still in it, and a leave puts the player back so that he
 * can join again. InstallChatRoomHooks must run before these handlers can be reached through the
 * Chat() hooks.
 */
#include "chat/ui/roomhandshake.h"

#include "chat/ui/frmchatroom.h"
#include "chat/ui/frmmessage.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "network/chathooks.h"
#include "network/connectionwindow.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/dialogs.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

namespace MsgHandling {
namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("Veldmoran.MsgHandling.") + QLatin1StringView(procedure);
}

// Gives the open rooms of exactly that name, compared with case, or an empty list when there are
// none.
QList<frmChatRoom_3_0_0*> RoomsNamed(const QString& sRoom) {
    QList<frmChatRoom_3_0_0*> out;
    for (auto* room : veld::OpenWindows<frmChatRoom_3_0_0>(veld::kFrmChatRoom))
        if (room->ChatRoomName() == sRoom)
            out << room;
    return out;
}

} // namespace

void ReceivedChatJoin(const QString& sRoom, std::int16_t nJoiner) {
    // Lives outside the trapped code so that tellStep can still read it after an error has ended
    // that code. A 22 in the message, for example, means the failure came while the player's line
    // was being made.
    int step = 0;
    // On an error the user is told the last step passed before it is logged.
    const auto tellStep = [&] {
        veld::Dialogs().MsgBox(QStringLiteral("Error: ") + QString::number(step), veld::vbOKOnly,
                               QString());
    };
    veld::Trap(
        Trace("ReceivedChatJoin"),
        [&] {
            const auto joiner = GlobalFunctions::GetPlayer(nJoiner);
            const QString key = QString::number(nJoiner);
            step = 5;
            for (auto* room : veld::OpenWindows<veld::ChatRoomConversation>(veld::kFrmChatRoom)) {
                step = 10;
                const bool named = room->ChatRoomName() == sRoom;
                step = 15;
                // A participant already moved (or another room) is left alone, so
                // the answers stop by themselves.
                if (!named || room->lstInvites().IndexOfKey(key) < 0)
                    continue;
                step = 20;
                // Removed before the answer goes out, because the missing key is what ends the
                // exchange. Say A joins and B still lists A as invited: B moves A and answers, A
                // moves B and answers in turn, and B, no longer finding A's key, stays silent.
                room->lstInvites().RemoveItemByKeyIfFound(key);
                step = 21;
                MakeProcessSendMsg(veld::codes::kJoinChat, sRoom,
                                   static_cast<int>(g_nMyPlayerNumber));
                step = 22;
                const QString line = joiner->PlayerName(false);
                step = 23;
                // The participant is listed under the text of PlayerName(false). ReceivedChatQuit
                // removes him by that same text, so both places must build it alike.
                room->AddParticipant(line);
                step = 24;
                room->AddChatLine(QStringLiteral("<Player ") + joiner->sName +
                                      QStringLiteral(" Has Joined The Chat Room>"),
                                  g_nSystemFontColor, g_oSystemFont);
                step = 25;
                // Tells the room's scripts about the joiner. The name goes through QuoteText
                // before it replaces the placeholder, so that it arrives as a text argument and is
                // not read as part of the script call.
                room->FireAnEvent(
                    TeskUtility::ReplaceAll(QStringLiteral("Event_PlayerJoinsChat(sPlayersName)"),
                                            QStringLiteral("sPlayersName"),
                                            TeskInterpreter::QuoteText(joiner->sName), 0),
                    nullptr);
            }
        },
        tellStep);
}

void ReceivedChatInvite(const QString& sRoom) {
    veld::Trap(Trace("ReceivedChatInvite"), [&] {
        // A room already open is brought to the front and no question is asked; if several share
        // the name, the first is taken.
        if (const auto open = RoomsNamed(sRoom); !open.isEmpty()) {
            open.first()->show();
            open.first()->raise();
            open.first()->activateWindow();
            // A room kept open across a reconnection: the invitation is the
            // door back in, so the others list this player again. For one who
            // never left, the others answer nothing and nothing changes.
            MakeProcessSendMsg(veld::codes::kJoinChat, sRoom, static_cast<int>(g_nMyPlayerNumber));
            return;
        }
        const int answer = veld::Dialogs().MsgBox(
            QStringLiteral("You have been invited to a new chat room.\nDo you wish to join the "
                           "new chat room?"),
            veld::vbYesNo + veld::vbInformation, QStringLiteral("Chat Invitation Received"));
        // Any answer but Yes ends here: no room is opened and no message is sent.
        if (answer != veld::vbYes)
            return;
        if (!veld::OpenChatRoom(sRoom))
            return; // the player has been told why
        // Sent only once the room is open, because the answers are handled by ReceivedChatJoin,
        // which looks for an open window and would otherwise find none to list the others in.
        MakeProcessSendMsg(veld::codes::kJoinChat, sRoom, static_cast<int>(g_nMyPlayerNumber));
    });
}

void ReceivedChatQuit(const QString& sRoom, std::int16_t nLeaver) {
    veld::Trap(Trace("ReceivedChatQuit"), [&] {
        const auto leaver = GlobalFunctions::GetPlayer(nLeaver);
        const QString line = leaver->PlayerName(false);
        // The same decimal form that ReceivedChatJoin looks up, so a player who left is found in
        // the invitation list when he joins again.
        const QString key = QString::number(nLeaver);
        for (auto* room : veld::OpenWindows<veld::ChatRoomConversation>(veld::kFrmChatRoom)) {
            if (room->ChatRoomName() != sRoom)
                continue;
            // One entry per player, however often he leaves.
            if (room->lstInvites().IndexOfKey(key) < 0)
                room->lstInvites().AddItemWithKey(line, key);
            room->MarkParticipant(line, 0, false);
            room->RemoveParticipant(line);
            // The typing indicators may not be there, hence the test; when they are, the leaver's
            // typing timer is stopped by his player number.
            if (auto* typing = veld::FindTypingIndicators())
                typing->StopTypeTimer(nLeaver);
            room->AddChatLine(QStringLiteral("<Player ") + leaver->sName +
                                  QStringLiteral(" Has Left The Chat Room>"),
                              g_nSystemFontColor, g_oSystemFont);
        }
    });
}

} // namespace MsgHandling

namespace veld {

// Besides the three room handlers above, this sets the hooks for instant messages and for messages
// to a player, which go straight to GlobalFunctions.
void InstallChatRoomHooks() {
    Chat().ReceivedChatJoin = MsgHandling::ReceivedChatJoin;
    Chat().ReceivedChatInvite = MsgHandling::ReceivedChatInvite;
    Chat().ReceivedChatQuit = MsgHandling::ReceivedChatQuit;
    Chat().ReceivedIM = GlobalFunctions::ReceivedIM;
    Chat().ReceivedMessageForPlayer = GlobalFunctions::ReceivedMessageForPlayer;
}

} // namespace veld
