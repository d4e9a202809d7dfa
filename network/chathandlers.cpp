// Conversation and roles: acknowledgements, broadcasts, the DM role, typing,
// chat-room handshakes, chat lines and instant messages.
#include "network/handlers.h"

#include "chat/chatline.h"
#include "core/boxesinturn.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "emotes_macros/clsemotes.h"
#include "network/chathooks.h"
#include "network/connectionwindow.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/refusallog.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/logs.h"
#include "platform/richtext/makertf.h"
#include "platform/teskutility.h"

namespace veld {
// The one set of hooks for the whole process. Being a function-local static, it is built on the
// first call, so whoever fills it in finds it constructed however early that happens. It is
// returned by reference: a hook assigned here is what the handlers below find at their next
// message.
ChatHooks& Chat() {
    static ChatHooks hooks;
    return hooks;
}
} // namespace veld

namespace veld::handlers {
namespace {

QList<ChatRoomConversation*> OpenChatRooms() {
    return OpenWindows<ChatRoomConversation>(kFrmChatRoom);
}

// The connection status window plays the sounds, so without that window this does nothing.
void PlaySound(const QString& sound) {
    if (auto* status = FindConnectionStatus())
        status->PlayWavFile(sound);
}

} // namespace

void AckRequest(const MessageValues& v) {
    const QString title = QStringLiteral("DM Acknoladgement");
    const QString question = v.Text(QStringLiteral("question"));
    // The step holds its own copies of title and question, so it does not depend on v when its
    // turn comes. The reply is sent after MsgBox returns, never before the question was put to the
    // player.
    AskInTurn(title, question, [title, question] {
        Dialogs().MsgBox(question, vbExclamation + vbOKOnly, title);
        MsgHandling::MakeProcessSendMsg(codes::kAckReply, g_nMyPlayerNumber);
    });
}

// Only a copy whose DM box is checked takes note of a reply; on the others it ends here.
void AckReply(const MessageValues& v) {
    const auto* status = FindConnectionStatus();
    if (!status || !status->DMBoxChecked())
        return;
    if (auto* dm = LoadedOrCreatedWindow<DMControlActions>(kFrmDMControl))
        dm->AckReplyReceived(v.Int16(QStringLiteral("player")));
}

// Goes to every open chat room whatever its name, with an empty speaker name. Without g_oEmotes
// the text is shown with its emotes unconverted.
void Broadcast(const MessageValues& v) {
    const QString text = g_oEmotes ? g_oEmotes->ConvertEmotes(v.Text(QStringLiteral("text")))
                                   : v.Text(QStringLiteral("text"));
    const QString rtf = TeskUtility::MakeRTF(text, 0, g_oSystemFont, false);
    for (ChatRoomConversation* room : OpenChatRooms())
        room->AddRTFMessage(QString(), rtf);
}

// The DM role is free again: the box is cleared and enabled, so this player may claim it, which
// undoes the disabling done in IAmTheDM.
void IAmNotTheDM(const MessageValues&) {
    if (auto* status = FindConnectionStatus()) {
        status->SetDMBoxChecked(false);
        status->EnableDMBox(true);
    }
    // -1 stands for no DM. It is set after the box is cleared, so a click procedure started by
    // that change still sees the old number.
    g_nDMPlayerNumber = -1;
}

void IAmTheDM(const MessageValues& v) {
    const std::int32_t claimant = v.Long(QStringLiteral("player"));
    // The player's own claim must stop here: going on would clear and disable the very box that
    // made it.
    if (claimant == g_nMyPlayerNumber)
        return;
    auto* status = FindConnectionStatus();
    // Two claims overlapped and the host let the other one pass first (the
    // dispatcher refuses a claim while a third player is DM): this copy lets
    // go, and every copy ends with the same DM.
    if (status && status->DMBoxChecked())
        status->SetDMBoxChecked(false);
    // While another player is DM the box cannot be checked here; IAmNotTheDM enables it again.
    if (status)
        status->EnableDMBox(false);
    g_nDMPlayerNumber = claimant;
}

void HasTyped(const MessageValues& v) {
    // The player's own typing is not shown back to him.
    if (v.Long(QStringLiteral("player")) == g_nMyPlayerNumber)
        return;
    if (auto* typing = FindTypingIndicators())
        typing->ReceivedIncomingTypeing(v.Int16(QStringLiteral("player")),
                                        v.Text(QStringLiteral("where")));
}

void StoppedTyping(const MessageValues& v) {
    if (auto* typing = FindTypingIndicators())
        typing->PlayerStoppedTyping(v.Int16(QStringLiteral("player")));
}

void QuitChat(const MessageValues& v) {
    // An unset hook tests false and is passed over; calling an empty std::function would throw.
    if (const auto& quit = Chat().ReceivedChatQuit)
        quit(v.Text(QStringLiteral("room")), v.Int16(QStringLiteral("player")));
}

void JoinChat(const MessageValues& v) {
    if (v.Long(QStringLiteral("player")) == g_nMyPlayerNumber)
        return;
    if (const auto& join = Chat().ReceivedChatJoin)
        join(v.Text(QStringLiteral("room")), v.Int16(QStringLiteral("player")));
}

void InviteToChat(const MessageValues& v) {
    // The message names the invited player, and on any other copy it ends without a box.
    if (v.Int16(QStringLiteral("invited")) != g_nMyPlayerNumber)
        return;
    // One invitation box at a time, one per room; the session goes on meanwhile.
    if (const auto& invite = Chat().ReceivedChatInvite) {
        const QString room = v.Text(QStringLiteral("room"));
        // The step captures the hook and the room name by copy, so it needs neither v nor the
        // hook's reference once its turn comes.
        AskInTurn(QStringLiteral("Chat Invitation Received"), room,
                  [invite, room] { invite(room); });
    }
}

// Picks the rooms that will show the line, checks a line from another copy, notes who spoke, then
// shows it. A blank room name means every open room; otherwise the name must match exactly, so "
// Tavern" does not reach a room called "Tavern".
void SendChatMsg(const MessageValues& v) {
    const QString& speakerGUID = v.Text(QStringLiteral("speaker"));
    const QString& room = v.Text(QStringLiteral("room"));
    const QString& text = v.Text(QStringLiteral("text"));
    const bool everyRoom = room.trimmed().isEmpty();
    QList<ChatRoomConversation*> showing;
    for (ChatRoomConversation* open : OpenChatRooms())
        if (everyRoom || open->ChatRoomName() == room)
            showing << open;
    // A line from another copy that cannot be shown is logged and dropped here:
    // it never reaches a room, so it never raises a box on this copy. A copy
    // where no room shows it (the host relaying it, a player not in the room)
    // need not read it.
    if (!v.Local() && !showing.isEmpty())
        if (const auto why = chat::PeerLineProblem(text)) {
            net::LogRefusal(
                v.Sender(), QStringLiteral("chat line"),
                QStringLiteral("MsgHandling.ProcessSingleMessage"),
                QStringLiteral("Skipped a chat line of player %1: %2").arg(v.Sender()).arg(*why));
            return;
        }
    const auto speaker = GlobalFunctions::GetCharacter(speakerGUID);
    // Done even when no room here shows the line, so the owner's last speaker stays current on
    // such copies too.
    if (const auto owner = GlobalFunctions::GetPlayerForCharacter(speakerGUID))
        owner->LastCharToTalk(speaker);
    // The sending player decides the sound, not the character: a line this player sent plays the
    // send sound.
    const QString& sound = v.Sender() == g_nMyPlayerNumber ? g_sSendSound : g_sReceiveSound;
    QString name; // a line for every room shows no speaker's name
    if (!everyRoom)
        name = speaker ? speaker->sName + QStringLiteral(": ") : QStringLiteral("ERROR/UNKNOWN: ");
    for (ChatRoomConversation* open : showing) {
        open->AddRTFMessage(name, text);
        PlaySound(sound);
    }
    // Raised last, so the rooms already show the line under "ERROR/UNKNOWN: " when the error
    // comes. A line for every room names no speaker and raises nothing.
    if (!everyRoom && !speaker)
        RaiseError(
            QStringLiteral("Chat room message was received from a character we could not find"),
            QStringLiteral("MsgHandling.ProcessSingleMessage"));
}

// Delivers a private message in stages: refuse a false sender, find out whether the receiving
// character belongs to this player, show the message, then fire the chat rooms' event. Copies it
// is not meant for leave after the second stage.
void SendMsg(const MessageValues& v) {
    const QString& from = v.Text(QStringLiteral("from"));
    const QString& to = v.Text(QStringLiteral("to"));
    const QString& text = v.Text(QStringLiteral("text"));
    GlobalFunctions::WriteDebugLine(0, QStringLiteral("Received Message From A Player (") + from +
                                           u',' + to + u',' + text + u')');
    // Another copy may speak only as one of its own characters (the DM also as
    // a minion): a private line claiming anyone else's character is dropped.
    if (!v.Local()) {
        const auto claimed = GlobalFunctions::GetCharacter(from);
        const auto owner = GlobalFunctions::GetPlayerForCharacter(from);
        // A character that belongs to a player may be used by that player alone, the DM not
        // excepted: if player 5 owns it, a message from DM 3 is refused. A character without a
        // player passes for its nOwnerNumber or for the DM. An unknown GUID is refused.
        const bool allowed = claimed && (owner ? owner->nNumber == v.Sender()
                                               : claimed->nOwnerNumber == v.Sender() ||
                                                     v.Sender() == g_nDMPlayerNumber);
        if (!allowed) {
            net::LogRefusal(v.Sender(), v.Code(),
                            QStringLiteral("MsgHandling.ProcessSingleMessage"),
                            QStringLiteral("Refused a private message of player %1 from "
                                           "character %2")
                                .arg(v.Sender())
                                .arg(ForLog(from)));
            return;
        }
    }
    const auto player = GlobalFunctions::GetPlayerForCharacter(to);
    const auto receiver = GlobalFunctions::GetCharacter(to);
    bool forMe = false;
    // No player holds this character, as with a minion, so its own nOwnerNumber decides who reads
    // the message. With no character either there is nobody to deliver to, and the error ends the
    // handling before receiver is used.
    if (!player) {
        GlobalFunctions::WriteDebugLine(1, QStringLiteral("Unable to find the player"));
        if (!receiver)
            RaiseError(QStringLiteral("No character has the GUID ") + to,
                       QStringLiteral("MsgHandling.ProcessSingleMessage"));
        forMe = receiver->nOwnerNumber == g_nMyPlayerNumber;
    } else {
        GlobalFunctions::WriteDebugLine(1, QStringLiteral("Found Player(") + player->sName + u')');
        forMe = player->nNumber == g_nMyPlayerNumber;
    }
    // Only logged: when a player was found, his number has already decided forMe.
    if (!receiver)
        GlobalFunctions::WriteDebugLine(1, QStringLiteral("Unable to find the character"));
    else
        GlobalFunctions::WriteDebugLine(1, QStringLiteral("Found Character(") + receiver->sName +
                                               u')');
    if (!forMe) {
        GlobalFunctions::WriteDebugLine(1, QStringLiteral("Message is not for me"));
        return;
    }
    GlobalFunctions::WriteDebugLine(1, QStringLiteral("Message is for me"));
    if (const auto& show = Chat().ReceivedIM)
        show(to, from, text);
    PlaySound(g_sReceiveSound);
    // Looked up after the message was shown, so a missing sender costs only the event. A message
    // from another copy passed the check above only with a known character.
    const auto sender = GlobalFunctions::GetCharacter(from);
    if (!sender)
        RaiseError(QStringLiteral("No character has the GUID ") + from,
                   QStringLiteral("MsgHandling.ProcessSingleMessage"));
    // The sender's name goes through QuoteText, so the interpreter reads it as a text argument and
    // not as part of the expression.
    const QString expression = TeskUtility::ReplaceAll(
        QStringLiteral("Event_ReceivedIM(sCharFrom)"), QStringLiteral("sCharFrom"),
        TeskInterpreter::QuoteText(sender->sName), 0);
    // Each open chat room gets the event, since a private message belongs to no room.
    for (ChatRoomConversation* open : OpenChatRooms())
        open->FireAnEvent(expression, receiver.get());
}

} // namespace veld::handlers
