// Keeping every copy's replicas of the session's characters and minions equal.
#include "network/handlers.h"

#include "core/characterfanout.h"
#include "core/openwindows.h"
#include "core/receivedstats.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/tokenrights.h"
#include "core/windowinterfaces.h"
#include "network/returningcharacters.h"
#include "network/tesknetwork.h"
#include "network/tokenlabel.h"
#include "platform/logs.h"

namespace veld::handlers {
namespace {

// The rename and picture fan-outs, when a replica that had a name or picture
// before changed it.
void FanOutChanges(const clsCharacter& character, const QString& oldName,
                   const QString& oldPicture) {
    if (character.sName != oldName && !oldName.isEmpty()) {
        if (character.IsMinion())
            GlobalFunctions::WriteDebugLine(1, QStringLiteral("oMinion's name changed"));
        GlobalFunctions::ChangeCharacterName(character);
    }
    if (character.sPicture != oldPicture && !oldPicture.isEmpty())
        GlobalFunctions::ChangeCharacterPicture(character);
}

// The owner's copy refreshes the windows that show the character.
void RefreshOwnWindows(clsCharacter& character, bool refillSheet) {
    for (QObject* window : WindowRegistry::Instance().Forms()) {
        if (window->objectName() == kFrmChatRoom) {
            auto* room = dynamic_cast<ChatRoomConversation*>(window);
            if (room && room->m_oCharTalking() &&
                room->m_oCharTalking()->sGUID == character.sGUID) {
                if (auto* quiet = dynamic_cast<ReceivedStatsDisplay*>(window))
                    quiet->ShowReceivedStats();
                else
                    room->RefreshStats();
            }
        } else if (window->objectName() == kFrmSpellCasting) {
            if (auto* casting = dynamic_cast<SpellPointsDisplay*>(window))
                casting->UpdateSpellPoints();
        }
    }
    auto* sheet = LoadedWindow<CharacterSheetWindow>(kFrmCharacter);
    if (sheet && refillSheet && sheet->m_oChar() && sheet->m_oChar()->sGUID == character.sGUID)
        if (auto* refresh = dynamic_cast<CharacterSheetRefresh*>(sheet))
            refresh->RefillFrom(*sheet->m_oChar());
}

// A token whose character this copy did not know yet is not drawn: once the
// character or minion arrives, the open combat maps draw its token at once
// (a copy that joins receives the maps before the other players' characters).
void RedrawCombatMaps() {
    for (CombatMapMessages* map : OpenWindows<CombatMapMessages>(kFrmCombatMap))
        map->ReDrawAllOfMap();
}

// The DM's pseudo-character is announced by every copy that joins, with no
// owner; only the DM's own announcement may say who owns it.
bool FromDM(const MessageValues& v) {
    return g_nDMPlayerNumber >= 0 && v.Sender() == g_nDMPlayerNumber;
}

// Once a copy holds the DM's pseudo-character, its record changes only by the
// DM, by the host (which hands newcomers the record it holds) or by this copy
// itself; another copy's announcement as it joins (its own random hit points
// and default font) is not the DM's word.
bool AnnouncesTheDMsReplica(const MessageValues& v) {
    return v.Local() || FromDM(v) || v.Sender() == TeskNetwork::kHostNumber;
}

// A token standing on this copy's battle map moves only by the token messages:
// a record written before its copy heard of the last move (a returning copy's
// first records have the token waiting at 0,0) does not throw it back into the
// waiting frame.
class KeptTokenPlace {
public:
    explicit KeptTokenPlace(clsCharacter& c) : m_c(c) {
        auto* map = LoadedWindow<BattleMapMessages>(kFrmBattleMap);
        m_kept = map && map->TokensInUse().contains(c.sGUID) && map->TokenLabelOnMap(c.sGUID);
        m_x = c.nX;
        m_y = c.nY;
        m_direction = c.nDirection;
        m_condition = c.sCondition;
        m_state = c.sState;
    }
    KeptTokenPlace(const KeptTokenPlace&) = delete;
    KeptTokenPlace& operator=(const KeptTokenPlace&) = delete;
    ~KeptTokenPlace() {
        if (!m_kept || m_c.sState != QStringLiteral("UnUsed"))
            return;
        m_c.nX = m_x;
        m_c.nY = m_y;
        m_c.nDirection = m_direction;
        m_c.sCondition = m_condition;
        m_c.sState = m_state;
    }

private:
    clsCharacter& m_c;
    bool m_kept = false;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_direction = 0;
    QString m_condition;
    QString m_state;
};

} // namespace

void MinionAllStats(const MessageValues& v) {
    const QString& record = v.Text(QStringLiteral("record"));
    GlobalFunctions::WriteDebugLine(0,
                                    QStringLiteral("Received Serialzed Minion (") + record + u')');
    std::shared_ptr<clsCharacter> minion =
        GlobalFunctions::GetMinion(v.Text(QStringLiteral("guid")));
    if (!minion) {
        GlobalFunctions::WriteDebugLine(1, QStringLiteral("oMinion is nothing"));
        minion = std::make_shared<clsCharacter>();
        minion->sGUID = v.Text(QStringLiteral("guid"));
        minion->nOwnerNumber = v.Sender();
        minion->DeSerialize(record);
        if (minion->sGUID == kDMMinionGUID && !FromDM(v))
            minion->nOwnerNumber = -1; // owned only once the DM says so
        GlobalFunctions::AddMinion(minion, true);
        RedrawCombatMaps();
        return; // a new minion has no old name or picture to fan out
    }
    GlobalFunctions::WriteDebugLine(1, QStringLiteral("oMinion is not nothing"));
    if (minion->sGUID == kDMMinionGUID && !AnnouncesTheDMsReplica(v))
        return; // a joining copy's announcement: this copy holds it already
    const QString oldName = minion->sName;
    const QString oldPicture = minion->sPicture;
    const std::int32_t oldOwner = minion->nOwnerNumber;
    const bool wasShown = ShownHere(minion->sGUID);
    minion->DeSerialize(record);
    if (minion->sGUID == kDMMinionGUID && !FromDM(v))
        minion->nOwnerNumber = oldOwner;
    // The DM showed or hid the minion: this copy's windows list it, and its
    // token stands, exactly while it is shown here.
    const bool shown = ShownHere(minion->sGUID);
    if (wasShown && !shown) {
        GlobalFunctions::UnlistInWindows(minion->sGUID);
        return;
    }
    if (!wasShown && shown) {
        GlobalFunctions::AddCharacter(nullptr, minion);
        return;
    }
    FanOutChanges(*minion, oldName, oldPicture);
}

void KillCharacter(const MessageValues& v) {
    const auto character = GlobalFunctions::GetCharacter(v.Text(QStringLiteral("guid")));
    if (!character)
        RaiseError(QStringLiteral("No character has the GUID ") + v.Text(QStringLiteral("guid")),
                   QStringLiteral("Veldmoran.MsgHandling.ProcessSingleMessage"));
    GlobalFunctions::RemoveCharacter(character->sGUID);
}

void KillMinion(const MessageValues& v) {
    const QString& guid = v.Text(QStringLiteral("guid"));
    // A player's character is no minion: it leaves play only by its owner's
    // own kill of the character.
    if (GlobalFunctions::GetPlayerForCharacter(guid))
        RaiseError(QStringLiteral("The GUID ") + guid + QStringLiteral(" is no minion"),
                   QStringLiteral("Veldmoran.MsgHandling.ProcessSingleMessage"));
    GlobalFunctions::RemoveMinion(guid);
}

void PlayerAllStats(const MessageValues& v) {
    const auto player = GlobalFunctions::GetPlayer(v.Long(QStringLiteral("owner")));
    const QString& guid = v.Text(QStringLiteral("guid"));
    std::shared_ptr<clsCharacter> character = GlobalFunctions::GetCharacter(guid);
    QString oldName;
    QString oldPicture;
    if (!character) {
        character = std::make_shared<clsCharacter>();
        character->DeSerialize(v.Text(QStringLiteral("record")));
        GlobalFunctions::AddCharacter(player, character);
        if (player->nNumber != g_nMyPlayerNumber)
            HandOverToReturningCharacter(*player, character);
        RedrawCombatMaps();
    } else {
        oldName = character->sName;
        oldPicture = character->sPicture;
        {
            const KeptTokenPlace kept(*character);
            character->DeSerialize(v.Text(QStringLiteral("record")));
        }
        if (character->nOwnerNumber == g_nMyPlayerNumber)
            RefreshOwnWindows(*character, v.Bool(QStringLiteral("refresh")));
    }
    FanOutChanges(*character, oldName, oldPicture);
    UpdateTokenLabel(*character, player->nNumber);
}

} // namespace veld::handlers
