// A minion's attack reported to every copy; each copy deducts the damage from
// its own replica by its own option, and the DM's copy puts beaten minions to
// sleep or to death.
#include "network/handlers.h"

#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "network/chathooks.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/tokenlabel.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/richtext/makertf.h"

#include <algorithm>
#include <cstdint>

namespace veld::handlers {
namespace {

std::shared_ptr<clsCharacter> Registered(const QString& guid) {
    auto character = GlobalFunctions::GetCharacter(guid);
    if (!character)
        RaiseError(QStringLiteral("No character has the GUID ") + guid,
                   QStringLiteral("Veldmoran.MsgHandling.ProcessSingleMessage"));
    return character;
}

} // namespace

void WhenMinionsAttack(const MessageValues& v) {
    const QString& targetGUID = v.Text(QStringLiteral("target"));
    const QString& damageText = v.Text(QStringLiteral("damage"));
    const QString& acText = v.Text(QStringLiteral("ac"));
    const auto owner = GlobalFunctions::GetPlayerForCharacter(targetGUID);
    const auto target = Registered(targetGUID);
    const auto attacker = Registered(v.Text(QStringLiteral("attacker")));

    const bool hits = vb::CDbl(acText) <= target->AC();
    QString report = u'<' + attacker->sName + u' ' + v.Text(QStringLiteral("text")).trimmed() +
                     u' ' + target->sName +
                     (hits ? QStringLiteral(" doing ") + damageText + QStringLiteral(" damage>")
                           : QStringLiteral(" but misses>"));
    const bool deducted = hits && g_bAutoAttackAutoDamage;
    if (owner && owner->nNumber == g_nMyPlayerNumber)
        report += deducted ? QStringLiteral("     (Damage was removed from your HP)")
                           : QStringLiteral("     (No damage was removed from your HP)");
    const QString rtf =
        TeskUtility::MakeRTF(report, attacker->m_nFontColor, attacker->m_oFont, false);

    if (deducted) {
        // A claim below 0 removes nothing, and the hit points stay within
        // their stored field however much a blow claims.
        const std::int64_t damage = std::max(vb::CLng(vb::CDbl(damageText)), 0);
        target->nHP = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(target->nHP - damage, INT32_MIN, INT32_MAX));
        auto* shown = LoadedWindow<CharacterSheetWindow>(kFrmCharacter);
        if (shown && shown->m_oChar())
            if (auto* sheet = dynamic_cast<CharacterSheetRefresh*>(shown))
                sheet->RefillFrom(*shown->m_oChar());
        // The label shows the hit points the hit left, not those of the last
        // record that came.
        if (owner)
            UpdateTokenLabel(*target, owner->nNumber);
    }
    // Every copy handles the attack, so each shows its own report (with its
    // own owner line) in its own open rooms, once, under the attacker's name.
    // Sending it as a chat line would speak as a character of another player,
    // which every copy refuses.
    for (ChatRoomConversation* room : OpenWindows<ChatRoomConversation>(kFrmChatRoom)) {
        room->AddRTFMessage(attacker->sName + QStringLiteral(": "), rtf);
        if (deducted)
            room->RefreshStats();
    }

    if (g_nMyPlayerNumber == g_nDMPlayerNumber && !owner && target->nHP <= 0) {
        target->bCombatAIOn = false;
        const QString token = target->nHP < -7 ? QStringLiteral("BM_Token_Dead.bmp")
                                               : QStringLiteral("BM_Token_Sleep.bmp");
        MsgHandling::MakeProcessSendMsg(codes::kUpdateBMPeice, target->sGUID, token,
                                        target->nDirection, target->nX, target->nY, target->sState);
        MsgHandling::MakeProcessSendMsg(codes::kMinionAllStats, target->sGUID,
                                        target->Serialize(false));
        // A minion beaten to death lies dead on the combat maps too, as it
        // does on the battle map.
        if (target->nHP < -7)
            for (CombatMapTokens* map : OpenWindows<CombatMapTokens>(kFrmCombatMap))
                map->ShowTokenDead(target->sGUID);
    }

    const bool shownToDM = target->nOwnerNumber == g_nDMPlayerNumber || target->bShowToUsers;
    if (g_bAutoAttackIM && shownToDM) {
        QString text =
            target->nOwnerNumber != g_nDMPlayerNumber || target->bShowToUsers
                ? QStringLiteral("I attacked you, hitting AC ") + acText + QStringLiteral(" for ") +
                      damageText + QStringLiteral(" damage.  ")
                : QStringLiteral("I attacked ") + target->sName + QStringLiteral(", hitting AC ") +
                      acText + QStringLiteral(" for ") + damageText + QStringLiteral(" damage.  ");
        text +=
            deducted
                ? QStringLiteral("The damage has automatically been removed from your HP total.")
                : QStringLiteral("No damage was deducted from your HP total.");
        if (const auto& show = Chat().ReceivedIM)
            show(target->sGUID, attacker->sGUID,
                 TeskUtility::MakeRTF(text, attacker->m_nFontColor, attacker->m_oFont, false));
    }
}

} // namespace veld::handlers
