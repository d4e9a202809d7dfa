#include "tests/dmtools/peer/dmpeer.h"
#include "tests/dmtools/peer/itempeer.h"

#include "characters/clscharacter.h"
#include "core/globals.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "dmtools/ui/frmdmcontrol.h"
#include "dmtools/ui/frmminions.h"
#include "network/messagecodes.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"

#include <QPushButton>
#include <QSqlRecord>

namespace veldtest {
namespace {

frmDMControl* Control() {
    return qobject_cast<frmDMControl*>(veld::WindowRegistry::Instance().Find(veld::kFrmDMControl));
}

frmMinions_3_27_0* Minions() {
    veld::ShowMinions();
    return qobject_cast<frmMinions_3_27_0*>(
        veld::WindowRegistry::Instance().Find(veld::kFrmMinions));
}

std::shared_ptr<clsCharacter> OwnCharacter(const QString& name) {
    for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
        if (entry.second->sName == name)
            return entry.second;
    return nullptr;
}

int StoredItems(const clsCharacter& c) {
    const auto rows = g_oDB->Select(
        QStringLiteral("SELECT COUNT(*) FROM CharacterItems WHERE CharacterID = ?"), {c.nCharID});
    return rows.empty() ? -1 : rows.front().value(0).toInt();
}

} // namespace

QList<QStringList> DMToolsCommand(const QStringList& args) {
    if (QList<QStringList> items = ItemCommand(args); !items.isEmpty())
        return items;
    const QString verb = args.value(0);
    if (verb == QStringLiteral("open")) {
        veld::ShowDMControl();
        return {{"dmt", "opened", Control() ? Control()->windowTitle() : QString()}};
    }
    if (verb == QStringLiteral("click")) {
        frmDMControl* w = Control();
        if (!w)
            return {{"dmt", "error", "no DM control"}};
        const QString name = args.value(1);
        QPushButton* button = name == QStringLiteral("begin")       ? w->cmdBeginCombat
                              : name == QStringLiteral("endround")  ? w->cmdEndRound
                              : name == QStringLiteral("monsters")  ? w->cmdMonstGo
                              : name == QStringLiteral("ack")       ? w->cmdRndAcknoladge
                              : name == QStringLiteral("broadcast") ? w->cmdFMBroadcast
                                                                    : w->cmdEndRoundThenMonstGo;
        const bool enabled = button->isEnabled();
        button->click();
        return {{"dmt", "clicked", name, enabled ? "1" : "0"}};
    }
    if (verb == QStringLiteral("tally")) {
        frmDMControl* w = Control();
        return {{"dmt", "tally", w ? w->cboReplys->Tally() : QStringLiteral("<none>")}};
    }
    if (verb == QStringLiteral("minion")) {
        clsCharacter minion;
        minion.sName = args.value(1);
        minion.nOwnerNumber = g_nMyPlayerNumber;
        minion.nX = args.value(2).toInt();
        minion.nY = args.value(3).toInt();
        minion.nHP = minion.nMaxHP = args.value(4).toInt();
        minion.sState = QStringLiteral("Normal");
        minion.bCombatAIOn = true;
        minion.bWillAttackParty = true;
        veld::SendGameMessage(veld::codes::kMinionAllStats,
                              {minion.sGUID, minion.Serialize(false)});
        return {{"dmt", "minion", minion.sGUID}};
    }
    if (verb == QStringLiteral("dual")) {
        const auto c = OwnCharacter(args.value(1));
        if (!c)
            return {{"dmt", "error", "no character " + args.value(1)}};
        c->nClassID2 = 3;
        c->nLevel2 = 1;
        c->Save(g_oDB);
        return {{"dmt", "dual", c->sGUID}};
    }
    if (verb == QStringLiteral("place")) {
        const auto c = OwnCharacter(args.value(1));
        if (!c)
            return {{"dmt", "error", "no character " + args.value(1)}};
        c->nX = args.value(2).toInt();
        c->nY = args.value(3).toInt();
        return {{"dmt", "placed", c->sGUID}};
    }
    if (verb == QStringLiteral("save") || verb == QStringLiteral("load")) {
        frmMinions_3_27_0* w = Minions();
        auto* dialogs = dynamic_cast<veld::ScriptedDialogs*>(&veld::Dialogs());
        if (!w || !dialogs)
            return {{"dmt", "error", "no minions window"}};
        dialogs->QueueFile(args.value(1));
        (verb == QStringLiteral("save") ? w->cmdSaveMinions : w->cmdLoad)->click();
        return {{"dmt", verb + QStringLiteral("d")}};
    }
    QList<QStringList> out;
    if (verb == QStringLiteral("chars")) {
        for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters) {
            const clsCharacter& c = *entry.second;
            out << QStringList{"dmt",
                               "char",
                               c.sGUID,
                               c.sName,
                               QString::number(c.nHP),
                               QString::number(c.nExperience1),
                               QString::number(c.nExperience2),
                               QString::number(c.m_oItems.Col().Count()),
                               QString::number(StoredItems(c))};
        }
    } else if (verb == QStringLiteral("minions")) {
        for (const auto& entry : g_colMinions) {
            const clsCharacter& m = *entry.second;
            out << QStringList{"dmt",
                               "m",
                               m.sGUID,
                               m.sName,
                               QString::number(m.nOwnerNumber),
                               QString::number(m.nHP),
                               m.sCondition,
                               m.bCombatAIOn ? "1" : "0",
                               m.sNotes};
        }
    }
    out << QStringList{"dmt", "end"};
    return out;
}

} // namespace veldtest
