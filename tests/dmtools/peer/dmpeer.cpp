/*
 * Carries out the "dmt" commands of a test peer and answers with event lines whose first word is
 * dmt. DMToolsCommand offers the words to ItemCommand first, passes the spell verbs to
 * SpellCommand and handles the rest itself. Some verbs click the buttons of real windows, found
 * through WindowRegistry, so the program's own code runs; others set or read characters, minions
 * and database rows directly. Some answers give values from memory and from the database side by
 * side, so a test can tell a saved change from an unsaved one.
 */
#include "tests/dmtools/peer/dmpeer.h"
#include "tests/dmtools/peer/itempeer.h"
#include "tests/chat/peer/combatpeer.h"

#include "characters/clscharacter.h"
#include "chat/ui/frmchatroom.h"
#include "core/globals.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "dmtools/ui/frmdmcontrol.h"
#include "dmtools/ui/frmminions.h"
#include "dmtools/ui/frmspellcasting.h"
#include "network/messagecodes.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/windowregistry.h"
#include "refdata/clsspell.h"
#include "refdata/clstables.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTreeWidget>

namespace veldtest {
namespace {

// Gives null while the DM control is not open, so callers test the result.
frmDMControl* Control() {
    return qobject_cast<frmDMControl*>(veld::WindowRegistry::Instance().Find(veld::kFrmDMControl));
}

frmMinions_3_27_0* Minions() {
    veld::ShowMinions();
    return qobject_cast<frmMinions_3_27_0*>(
        veld::WindowRegistry::Instance().Find(veld::kFrmMinions));
}

// Finds the first character of this player with exactly that name, or null. The local player must
// be registered before this is called.
std::shared_ptr<clsCharacter> OwnCharacter(const QString& name) {
    for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
        if (entry.second->sName == name)
            return entry.second;
    return nullptr;
}

// Counts rows in the database, not items in memory. COUNT gives a row even when nothing matches,
// so 0 is a character without items and -1 a query that gave no result.
int StoredItems(const clsCharacter& c) {
    const auto rows = g_oDB->Select(
        QStringLiteral("SELECT COUNT(*) FROM CharacterItems WHERE CharacterID = ?"), {c.nCharID});
    return rows.empty() ? -1 : rows.front().value(0).toInt();
}

// Gives the first column of the first row, or -1 when no row comes back. The values fill the
// question marks in order.
QVariant Stored(const QString& sql, const QVariantList& values) {
    const auto rows = g_oDB->Select(sql, values);
    return rows.empty() ? QVariant(-1) : rows.front().value(0);
}

// The order of the checks matters: spelltables and sp return before the lookup of an own
// character, as their argument is a folder or a GUID. For cast it is a room, so only learn and
// book test c; without a character these two fall through to the error at the end.
QList<QStringList> SpellCommand(const QString& verb, const QStringList& args) {
    if (verb == QStringLiteral("spelltables")) {
        for (const char* file : {"OnlineR.DAT", "MageSpells.DAT", "PriestSpells.DAT"}) {
            // QFile::copy does not overwrite, so an older table has to go first.
            QFile::remove(g_sDataPath + QLatin1StringView(file));
            QDir().mkpath(g_sDataPath);
            QFile::copy(args.value(1) + u'/' + QLatin1StringView(file),
                        g_sDataPath + QLatin1StringView(file));
        }
        g_oTables.Reset();
        return {{"dmt", "spelltables"}};
    }
    if (verb == QStringLiteral("sp")) {
        const auto c = GlobalFunctions::GetCharacter(args.value(1));
        return {{"dmt", "sp", c ? QString::number(c->nSP) : QStringLiteral("none")}};
    }
    const auto c = OwnCharacter(args.value(1));
    if (verb == QStringLiteral("learn") && c) {
        auto spell = std::make_shared<clsSpell>();
        spell->nSpellLevel = args.value(2).toInt();
        spell->sSpellType = args.value(3);
        spell->sSpellName = args.value(4);
        spell->nSpellQuantity = args.value(5).toInt();
        c->m_oSpells.AddSpell(spell);
        // Current and highest spell points start equal; the save below puts them in the database,
        // where book reads them.
        c->nSP = c->nMaxSP = args.value(6).toInt();
        c->Save(g_oDB);
        return {{"dmt", "learnt"}};
    }
    if (verb == QStringLiteral("book") && c) {
        const auto spell = c->m_oSpells.FindSpell(args.value(2), QStringLiteral("Mage"));
        // Memory first, then the database: the quantity of the Mage spell in the book, its stored
        // quantity and the stored spell points. A spell with no row answers -1 for the stored
        // quantity.
        return {{"dmt", "book", spell ? QString::number(spell->nSpellQuantity) : "none",
                 Stored(QStringLiteral("SELECT SpellQuantity FROM Spells WHERE CharacterID = ? "
                                       "AND SpellName = ?"),
                        {c->nCharID, args.value(2)})
                     .toString(),
                 Stored(QStringLiteral("SELECT SP FROM CharacterInfo WHERE CharacterID = ?"),
                        {c->nCharID})
                     .toString()}};
    }
    if (verb == QStringLiteral("cast")) {
        frmChatRoom_3_0_0* room = RoomNamed(args.value(1));
        if (!room)
            return {{"dmt", "error", "no room " + args.value(1)}};
        room->cmdCast->click();
        frmSpellCasting* w = nullptr;
        // More than one casting window can be open, so the one bound to the named room is picked.
        for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmSpellCasting))
            if (auto* casting = qobject_cast<frmSpellCasting*>(window);
                casting && casting->ChatRoomNameBound() == args.value(1))
                w = casting;
        if (!w)
            return {{"dmt", "error", "no spell casting window"}};
        // The peer never read a settings file: the choices a first start makes.
        w->cboFilters->SetListIndex(2);
        w->cboSpellLevel->SelItemByKey(QStringLiteral("All"));
        for (QCheckBox* box : {w->chkMage, w->chkPriest, w->chkAutoSend, w->chkRemoveFromMemory})
            box->setChecked(true);
        // The search fills the list by the choices set above, so the spell can be looked up only
        // afterwards.
        w->cmdSearch->click();
        QTreeWidgetItem* entry = w->EntryByKey(args.value(2));
        if (!entry)
            return {{"dmt", "error", "no spell " + args.value(2)}};
        w->lvwSpells->clearSelection();
        entry->setSelected(true);
        w->txtTarget->setText(args.value(3));
        w->cmdCast->click();
        // Read after the click, so the answer shows the points left once the cast has run.
        const auto caster = room->TalkingCharacter();
        return {{"dmt", "cast", entry->text(frmSpellCasting::kMemorised),
                 caster ? QString::number(caster->nSP) : QStringLiteral("none")}};
    }
    return {{"dmt", "error", "no character " + args.value(1)}};
}

} // namespace

QList<QStringList> DMToolsCommand(const QStringList& args) {
    // An empty list means that the verb was not an item command.
    if (QList<QStringList> items = ItemCommand(args); !items.isEmpty())
        return items;
    const QString verb = args.value(0);
    if (QStringList{"spelltables", "learn", "cast", "sp", "book"}.contains(verb))
        return SpellCommand(verb, args);
    if (verb == QStringLiteral("open")) {
        veld::ShowDMControl();
        return {{"dmt", "opened", Control() ? Control()->windowTitle() : QString()}};
    }
    if (verb == QStringLiteral("click")) {
        frmDMControl* w = Control();
        if (!w)
            return {{"dmt", "error", "no DM control"}};
        const QString name = args.value(1);
        // Any name not listed, endroundmonsters among them, means the last button.
        QPushButton* button = name == QStringLiteral("begin")       ? w->cmdBeginCombat
                              : name == QStringLiteral("endround")  ? w->cmdEndRound
                              : name == QStringLiteral("monsters")  ? w->cmdMonstGo
                              : name == QStringLiteral("ack")       ? w->cmdRndAcknoladge
                              : name == QStringLiteral("broadcast") ? w->cmdFMBroadcast
                                                                    : w->cmdEndRoundThenMonstGo;
        // Taken before the click, which may itself change the state. Qt ignores click() on a
        // disabled button, so a 0 in the answer also says that nothing was pressed.
        const bool enabled = button->isEnabled();
        button->click();
        return {{"dmt", "clicked", name, enabled ? "1" : "0"}};
    }
    if (verb == QStringLiteral("tally")) {
        frmDMControl* w = Control();
        return {{"dmt", "tally", w ? w->cboReplys->Tally() : QStringLiteral("<none>")}};
    }
    if (verb == QStringLiteral("minion")) {
        // Lives only for this command and is not registered here; it goes out as a message, and
        // the answer gives its GUID for later commands.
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
        // Only scripted dialogs can be given an answer ahead; with any others the cast yields null
        // and the command stops before the button is clicked.
        auto* dialogs = dynamic_cast<veld::ScriptedDialogs*>(&veld::Dialogs());
        if (!w || !dialogs)
            return {{"dmt", "error", "no minions window"}};
        // Queued before the click, because the button asks for the file while the click runs.
        dialogs->QueueFile(args.value(1));
        (verb == QStringLiteral("save") ? w->cmdSaveMinions : w->cmdLoad)->click();
        return {{"dmt", verb + QStringLiteral("d")}};
    }
    QList<QStringList> out;
    if (verb == QStringLiteral("chars")) {
        for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters) {
            const clsCharacter& c = *entry.second;
            // The last two numbers are the items in memory and the items stored, which differ when
            // a change was not saved.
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
    // Closes the lists, whose length the reader cannot know beforehand. A verb that nothing above
    // handles gets this line alone.
    out << QStringList{"dmt", "end"};
    return out;
}

} // namespace veldtest
