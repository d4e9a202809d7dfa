/*
 * Reloads the shared emote table and announces it in the open chat rooms. The notice is built once
 * as RTF and then sent room by room, under the GUID of the character talking there.
 */
#include "mainwindow/reloademotes.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "emotes_macros/clsemotes.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/errors.h"
#include "platform/richtext/makertf.h"
#include "platform/trap.h"

namespace GlobalFunctions {

void ReloadEmotes() {
    veld::Trap(QStringLiteral("GlobalFunctions.ReloadEmotes"), [] {
        if (g_oEmotes)
            g_oEmotes->LoadEmotes();
        // The table is already reloaded at this point, so a missing player stops only the
        // announcement.
        const auto player = GetPlayer(g_nMyPlayerNumber);
        // The lines below dereference player, so this check relies on RaiseError leaving the
        // function.
        if (!player)
            veld::RaiseError(QStringLiteral("The local player is not registered"),
                             QStringLiteral("Veldmoran.GlobalFunctions.ReloadEmotes"));
        const QString notice = TeskUtility::MakeRTF(QStringLiteral("<Player ") + player->sName +
                                                        QStringLiteral(" Has Re-Loaded Emotes>"),
                                                    g_nSystemFontColor, g_oSystemFont, true);
        // The room name goes with each message, as the same notice serves all rooms.
        for (auto* room : veld::OpenWindows<veld::ChatRoomConversation>(veld::kFrmChatRoom)) {
            // A room where no character talks yet has nobody to say it.
            if (const clsCharacter* talking = room->m_oCharTalking())
                MsgHandling::MakeProcessSendMsg(veld::codes::kSendChatMsg, talking->sGUID,
                                                room->ChatRoomName(), notice);
        }
    });
}

} // namespace GlobalFunctions
