/*
 * Brings the emote table and the open chat rooms up to date after the emote files have changed.
 * The table is read first, then each room gets a notice, if it has a talking character, and a
 * refilled panel. The notice is the same for all rooms, so it is built once, ahead of the loop.
 */
#include "characters/clscharacter.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "emotes_macros/clsemotes.h"
#include "emotes_macros/emotefile.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/richtext/makertf.h"
#include "platform/trap.h"

namespace GlobalFunctions {

void ReloadEmotes() {
    veld::Trap(QStringLiteral("GlobalFunctions.ReloadEmotes"), [] {
        // Null until start-up has created the table; the rooms are still told and refreshed.
        if (g_oEmotes)
            g_oEmotes->LoadEmotes();
        const QString notice =
            TeskUtility::MakeRTF(QStringLiteral("<Player ") + GetPlayer(g_nMyPlayerNumber)->sName +
                                     QStringLiteral(" Has Re-Loaded Emotes>"),
                                 g_nSystemFontColor, g_oSystemFont, false);
        for (auto* room : veld::OpenWindows<veld::ChatRoomConversation>(veld::kFrmChatRoom)) {
            // A room nobody speaks in yet has no one to say it; its panel is
            // refreshed all the same.
            if (const clsCharacter* talking = room->m_oCharTalking())
                MsgHandling::MakeProcessSendMsg(veld::codes::kSendChatMsg, talking->sGUID,
                                                room->ChatRoomName(), notice);
            room->LoadEmotes();
        }
    });
}

} // namespace GlobalFunctions
