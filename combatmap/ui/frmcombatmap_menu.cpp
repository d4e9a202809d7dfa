// The token menu of the combat map window: a token's status for every copy,
// aiming an attack or a loot, the DM's two loot flags, and the attack itself.
#include "combatmap/ui/frmcombatmap.h"

#include "combatmap/ui/cmwindowhelpers.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "platform/errors.h"
#include "platform/trap.h"

#include <QMenu>

namespace {

QString Trace(const char* procedure) {
    return veld::cm::TraceName("frmCombatMap", procedure);
}

using veld::cm::kAttackTargeting;
using veld::cm::kIdle;
using veld::cm::kLootTargeting;

// A label's position in these two lists is the index passed to SetStatus_Combat or
// SetStatus_State, and ShowTokenMenu turns a status back into the same position. Reordering a list
// would therefore put the labels on other statuses.
const char* const kCombatStatuses[5] = {"Melee", "Ranged", "Parrying", "Running", "Flying"};
const char* const kStateStatuses[5] = {"Lying Down", "Sleeping", "Unconscious", "Dead", "Frozen"};

} // namespace

// Creates the actions with neutral captions and marks; ShowTokenMenu adjusts these same actions to
// the clicked token before each popup. The window is the menu's parent and so deletes it.
void frmCombatMap::BuildTokenMenu() {
    mnuMapCharMenu = new QMenu(this);
    mnuMapCharMenu->setObjectName(QStringLiteral("mnuMapCharMenu"));
    mnuMapChar_Status = mnuMapCharMenu->addMenu(QStringLiteral("Status"));
    mnuMapChar_Status->setObjectName(QStringLiteral("mnuMapChar_Status"));
    mnuMapCharStatus_NormalStatus = mnuMapChar_Status->addAction(QStringLiteral("Normal"));
    mnuMapCharStatus_NormalStatus->setObjectName(QStringLiteral("mnuMapCharStatus_NormalStatus"));
    mnuMapCharStatus_NormalStatus->setCheckable(true);
    mnuMapCharStatus_NormalStatus->setChecked(true);
    // The handlers hang on triggered, which Qt emits for a user's choice but not for setChecked.
    // ShowTokenMenu and UncheckAllStates can therefore move the marks without changing a token or
    // sending a message.
    connect(mnuMapCharStatus_NormalStatus, &QAction::triggered, this,
            [this] { mnuMapCharStatus_NormalStatus_Click(); });
    mnuMapChar_Status->addSeparator();
    for (std::int16_t i = 0; i < 5; ++i) {
        QAction* entry = mnuMapChar_Status->addAction(QString::fromLatin1(kCombatStatuses[i]));
        entry->setObjectName(QStringLiteral("mnuMapCharStatus_CombatStatus"));
        entry->setCheckable(true);
        // The index is captured by value, so each entry keeps its own number after the loop ends.
        // The five entries share one object name, and the index is what tells them apart.
        connect(entry, &QAction::triggered, this,
                [this, i] { mnuMapCharStatus_CombatStatus_Click(i); });
        mnuMapCharStatus_CombatStatus[i] = entry;
    }
    mnuMapChar_Status->addSeparator();
    for (std::int16_t i = 0; i < 5; ++i) {
        QAction* entry = mnuMapChar_Status->addAction(QString::fromLatin1(kStateStatuses[i]));
        entry->setObjectName(QStringLiteral("mnuMapCharStatus_StateStatus"));
        entry->setCheckable(true);
        connect(entry, &QAction::triggered, this,
                [this, i] { mnuMapCharStatus_StateStatus_Click(i); });
        mnuMapCharStatus_StateStatus[i] = entry;
    }
    // The member pointer is copied into the inner lambda because the action fires long after this
    // helper's parameters are gone.
    auto add = [this](const QString& caption, const char* name, void (frmCombatMap::*click)()) {
        QAction* entry = mnuMapCharMenu->addAction(caption);
        entry->setObjectName(QString::fromLatin1(name));
        connect(entry, &QAction::triggered, this, [this, click] { (this->*click)(); });
        return entry;
    };
    mnuMapChar_Attack = add(QStringLiteral("Attack..."), "mnuMapChar_Attack",
                            &frmCombatMap::mnuMapChar_Attack_Click);
    mnuMapChar_Loot =
        add(QStringLiteral("Loot..."), "mnuMapChar_Loot", &frmCombatMap::mnuMapChar_Loot_Click);
    mnuMapChar_Line2 = mnuMapCharMenu->addSeparator();
    mnuMapChar_Line2->setObjectName(QStringLiteral("mnuMapChar_Line2"));
    mnuMapChar_CanBeLooted = add(QStringLiteral("Can Be Looted"), "mnuMapChar_CanBeLooted",
                                 &frmCombatMap::mnuMapChar_CanBeLooted_Click);
    // Qt flips the mark itself on a click, but SwitchLootFlag works from the character's flag and
    // not from the mark. The next ShowTokenMenu sets the mark from the record again.
    mnuMapChar_CanBeLooted->setCheckable(true);
    mnuMapChar_RemovedWhenLooted =
        add(QStringLiteral("Remove When Looted"), "mnuMapChar_RemovedWhenLooted",
            &frmCombatMap::mnuMapChar_RemovedWhenLooted_Click);
    mnuMapChar_RemovedWhenLooted->setCheckable(true);
    mnuMapCharMenu->addSeparator()->setObjectName(QStringLiteral("mnuMapChar_Line1"));
    mnuMapChar_Cancel =
        add(QStringLiteral("Cancel"), "mnuMapChar_Cancel", &frmCombatMap::mnuMapChar_Cancel_Click);
}

// Expects picMap_MouseDown to have stored the token's GUID in m_sSelectedGUID and set the token
// menu state, since the commands read the selection later. A user who neither owns the character
// nor is the DM gets no menu, and the state goes back to idle.
void frmCombatMap::ShowTokenMenu(const clsCM_Item& token, const QPoint& at) {
    const auto character = GlobalFunctions::GetCharacter(token.GUID());
    const bool own =
        GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->GetCharacter(token.GUID()) != nullptr;
    const bool dm = g_nMyPlayerNumber == g_nDMPlayerNumber;
    // Past this test either own is true or character is not null. The lines below rely on that:
    // they ask own first and dereference character only when it is false.
    if (!own && (!character || !dm)) {
        m_nMouseState = kIdle;
        return;
    }
    // The loot flags are a minion's: a player character's record sent as a
    // minion's would register a false minion on every copy.
    const bool lootFlags = !own && character->IsMinion();
    if (lootFlags) {
        mnuMapChar_CanBeLooted->setChecked(character->bCanLootMinion);
        mnuMapChar_RemovedWhenLooted->setChecked(character->bGoesAwayWhenLooted);
    }
    // Only a user's own characters and the minions loot: the DM is not
    // offered a loot with another player's character.
    mnuMapChar_Loot->setVisible(own || character->IsMinion());
    mnuMapChar_CanBeLooted->setVisible(lootFlags);
    mnuMapChar_RemovedWhenLooted->setVisible(lootFlags);
    mnuMapChar_Line2->setVisible(lootFlags);
    // The check marks show this token's status, not the last one chosen here.
    UncheckAllStates();
    const std::int32_t status = token.Status();
    // The offset from the start of a range is the index of the entry: kFirstStateStatus + 1 gives
    // 1, "Sleeping". A status outside both ranges is shown as Normal.
    if (status >= veld::cm::kFirstStateStatus && status < veld::cm::kFirstStateStatus + 5)
        mnuMapCharStatus_StateStatus[status - veld::cm::kFirstStateStatus]->setChecked(true);
    else if (status >= veld::cm::kFirstCombatStatus && status < veld::cm::kFirstStateStatus)
        mnuMapCharStatus_CombatStatus[status - veld::cm::kFirstCombatStatus]->setChecked(true);
    else
        mnuMapCharStatus_NormalStatus->setChecked(true);
    // popup returns at once, so the mouse state stays on the token menu until a command or the
    // next press on the map ends it.
    mnuMapCharMenu->popup(at);
}

// The entries are checkable one by one, so callers clear every mark here and then check a single
// entry.
void frmCombatMap::UncheckAllStates() {
    mnuMapCharStatus_NormalStatus->setChecked(false);
    for (QAction* entry : mnuMapCharStatus_CombatStatus)
        entry->setChecked(false);
    for (QAction* entry : mnuMapCharStatus_StateStatus)
        entry->setChecked(false);
}

// Common path of the three status commands: the caller supplies the change and the entry to mark.
// The token is looked up again by GUID because a message may have removed it while the menu was
// open.
void frmCombatMap::SetTokenStatus(const std::function<void(clsCM_Item&)>& set, QAction* entry) {
    clsCM_Item* token = m_map->Find(m_sSelectedGUID);
    // Set before the error below, so a vanished token does not leave the window in the menu state.
    m_nMouseState = kIdle;
    if (!token)
        veld::RaiseError(QStringLiteral("The token <") + m_sSelectedGUID +
                             QStringLiteral("> is no longer on the map."),
                         Trace("SetTokenStatus"));
    set(*token);
    // Choosing the entry that is already checked makes Qt uncheck it. Clearing all marks and
    // checking the entry again keeps the mark in step with the token.
    UncheckAllStates();
    entry->setChecked(true);
    SendToken(*token);
}

void frmCombatMap::mnuMapCharStatus_NormalStatus_Click() {
    veld::Trap(Trace("mnuMapCharStatus_NormalStatus_Click"), [&] {
        SetTokenStatus([](clsCM_Item& token) { token.SetStatus_Normal(true); },
                       mnuMapCharStatus_NormalStatus);
    });
}

void frmCombatMap::mnuMapCharStatus_CombatStatus_Click(std::int16_t index) {
    veld::Trap(Trace("mnuMapCharStatus_CombatStatus_Click"), [&] {
        SetTokenStatus([index](clsCM_Item& token) { token.SetStatus_Combat(index, true); },
                       mnuMapCharStatus_CombatStatus.at(index));
    });
}

void frmCombatMap::mnuMapCharStatus_StateStatus_Click(std::int16_t index) {
    veld::Trap(Trace("mnuMapCharStatus_StateStatus_Click"), [&] {
        SetTokenStatus([index](clsCM_Item& token) { token.SetStatus_State(index, true); },
                       mnuMapCharStatus_StateStatus.at(index));
    });
}

// Works on the given GUID and leaves the selection and mouse state alone, so it does not disturb a
// drag. A character without a token is passed over silently, and one already dead causes no second
// message.
void frmCombatMap::ShowTokenDead(const QString& sTokenGUID) {
    veld::Trap(Trace("ShowTokenDead"), [&] {
        clsCM_Item* token = m_map->Find(sTokenGUID);
        if (!token || token->Status() == veld::cm::kStatusDead)
            return;
        token->SetStatus(veld::cm::kStatusDead);
        SendToken(*token);
    });
}

// Only starts the aiming. picMap_MouseMove then draws the red line from the selected token, and a
// release over a target reaches CharAttacksChar; releasing the right button cancels.
void frmCombatMap::mnuMapChar_Attack_Click() {
    m_nMouseState = kAttackTargeting;
}

// Aims as an attack does, but in blue and outlining only lootable targets. A release over a
// character that cannot be looted ends the aiming without a transfer.
void frmCombatMap::mnuMapChar_Loot_Click() {
    m_nMouseState = kLootTargeting;
}

void frmCombatMap::mnuMapChar_Cancel_Click() {
    m_nMouseState = kIdle;
}

// The pointer to member lets both loot entries share this code. The flag is flipped before the
// record is serialized, so the message carries the new value.
void frmCombatMap::SwitchLootFlag(bool clsCharacter::*flag) {
    const auto character = GlobalFunctions::GetCharacter(m_sSelectedGUID);
    m_nMouseState = kIdle;
    if (!character)
        veld::RaiseError(QStringLiteral("Unable to find char <") + m_sSelectedGUID + u'>',
                         Trace("SwitchLootFlag"));
    (*character).*flag = !((*character).*flag);
    veld::SendGameMessage(veld::codes::kMinionAllStats,
                          {character->sGUID, character->Serialize(false)});
}

void frmCombatMap::mnuMapChar_CanBeLooted_Click() {
    veld::Trap(Trace("mnuMapChar_CanBeLooted_Click"),
               [&] { SwitchLootFlag(&clsCharacter::bCanLootMinion); });
}

void frmCombatMap::mnuMapChar_RemovedWhenLooted_Click() {
    veld::Trap(Trace("mnuMapChar_RemovedWhenLooted_Click"),
               [&] { SwitchLootFlag(&clsCharacter::bGoesAwayWhenLooted); });
}

void frmCombatMap::CharAttacksChar(const QString& sAttackerGUID, const QString& sTargetGUID) {
    veld::Trap(Trace("CharAttacksChar"), [&] {
        const auto attacker = GlobalFunctions::GetCharacter(sAttackerGUID);
        const auto target = GlobalFunctions::GetCharacter(sTargetGUID);
        // The error text prints True for the side that is missing: "(True,False)" means the
        // attacker was not found but the target was.
        if (!attacker || !target)
            veld::RaiseError(QStringLiteral("Attacking Char <") + sAttackerGUID +
                                 QStringLiteral("> or Target Char <") + sTargetGUID +
                                 QStringLiteral("> could not be found. (") +
                                 (attacker ? QStringLiteral("False") : QStringLiteral("True")) +
                                 u',' +
                                 (target ? QStringLiteral("False") : QStringLiteral("True")) + u')',
                             Trace("CharAttacksChar"));
        // The attacks go out first, so an attacker whose attacks fail with an error is not marked
        // in the initiative list.
        attacker->SendAttacksOfRound(target->sGUID, g_nCombatRound);
        MarkAttackerInInitiative(attacker->sGUID);
    });
}

void frmCombatMap::MarkAttackerInInitiative(const QString& sGUID) {
    // As a user's click: the list's own check handling announces it to every copy.
    m_init->MarkAttacker(sGUID);
}
