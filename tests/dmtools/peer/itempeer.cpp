/*
 * Turns the words of a "dmt" command into clicks and selections on the item pool, character sheet
 * and give-away windows, and answers with rows that begin with "dmt". ItemCommand picks the action
 * by the first word and hands pool work to PoolCommand and sheet gifts to GiveAway. Windows are
 * looked up in the registry for each command and no pointer to them is kept. "giveaway" expects an
 * open sheet, which "sheet" provides, while the pool commands that need their window open it
 * themselves. Listings finish with an "end" row so that the reader knows where they stop.
 */
#include "tests/dmtools/peer/itempeer.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "charsheet/ui/frmcharacter.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "dmtools/ui/frmdmitems.h"
#include "dmtools/ui/frmgiveitemtoplayer.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"
#include "refdata/clsitem.h"
#include "refdata/clstables.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QTreeWidget>

namespace veldtest {
namespace {

// Shows the window before looking it up, so no earlier command has to open it. The cast gives null
// if the registry's window is of another type.
frmDMItems_3_22_0* Pool() {
    veld::ShowDMItems();
    return qobject_cast<frmDMItems_3_22_0*>(
        veld::WindowRegistry::Instance().Find(veld::kFrmDMItems));
}

// Writes the state of each row, selected or not, so a choice left by an earlier command doesn't
// carry over. Names missing from the list are skipped silently.
void Highlight(TeskListControl* list, const QStringList& names) {
    for (int i = 0; i < list->ListCount(); ++i)
        list->SetSelected(i, names.contains(list->List(i)));
}

// Looks only among this copy's own player's characters. The name must match exactly, and the first
// match wins if two share it.
std::shared_ptr<clsCharacter> Own(const QString& name) {
    for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
        if (entry.second->sName == name)
            return entry.second;
    return nullptr;
}

frmCharacter_3_37_0* Sheet() {
    return qobject_cast<frmCharacter_3_37_0*>(
        veld::WindowRegistry::Instance().Find(veld::kFrmCharacter));
}

QList<QStringList> PoolCommand(const QStringList& args) {
    const QString what = args.value(1);
    // Answered from the database before Pool() is called, so listing the stored items doesn't open
    // the window. Pool items are the rows with CharacterID -1.
    if (what == QStringLiteral("rows")) {
        QList<QStringList> out;
        for (const QSqlRecord& row :
             g_oDB->Select(QStringLiteral("SELECT ItemID, IdentifiedName FROM CharacterItems WHERE "
                                          "CharacterID = -1 ORDER BY ItemID")))
            out << QStringList{"dmt", "poolrow", row.value(0).toString(),
                               row.value(1).toString().trimmed()};
        out << QStringList{"dmt", "end"};
        return out;
    }
    frmDMItems_3_22_0* w = Pool();
    if (!w)
        return {{"dmt", "error", "no item pool"}};
    if (what == QStringLiteral("add")) {
        w->cmdAddNew->click();
        w->txtIdentifiedName->setText(args.value(2));
        w->cmdSave->click();
        // The new item is taken to be the last entry. With an empty list this asks for row -1,
        // gets null, and the answer carries an empty id.
        const QListWidgetItem* added = w->lstItems->item(w->lstItems->count() - 1);
        return {{"dmt", "pooladded", added ? added->data(Qt::UserRole).toString() : QString()}};
    }
    if (what == QStringLiteral("give")) {
        const auto found = w->lstItems->findItems(args.value(2), Qt::MatchExactly);
        if (found.isEmpty())
            return {{"dmt", "error", "no pool item " + args.value(2)}};
        w->lstItems->setCurrentItem(found.first());
        // Words 0 to 2 are "pool", "give" and the item, so the receivers start at index 3.
        Highlight(w->lstCharacterList, args.mid(3));
        w->cmdGiveItem->click();
        return {{"dmt", "poolgiven"}};
    }
    if (what == QStringLiteral("exp")) {
        auto* dialogs = dynamic_cast<veld::ScriptedDialogs*>(&veld::Dialogs());
        if (!dialogs)
            return {{"dmt", "error", "no scripted dialogs"}};
        // The click runs its handler before it returns, so the answer to the input box has to be
        // queued first.
        dialogs->QueueInput(args.value(2));
        Highlight(w->lstCharacterList, args.mid(3));
        w->cmdGiveExp->click();
        return {{"dmt", "expgiven"}};
    }
    return {{"dmt", "error", "unknown pool command " + what}};
}

QList<QStringList> GiveAway(const QStringList& args) {
    frmCharacter_3_37_0* sheet = Sheet();
    const auto giver = Own(args.value(1));
    if (!sheet || !giver)
        return {{"dmt", "error", "no sheet or no character " + args.value(1)}};
    // The sheet must show the giver before its item list is searched below.
    sheet->SelectCharacter(giver->sGUID);
    const auto item = giver->m_oItems.FindItemByName(args.value(2));
    if (!item)
        return {{"dmt", "error", "no item " + args.value(2)}};
    // Rows are matched by the item's GUID, because several items may share a name.
    for (int i = 0; i < sheet->lvwItems->topLevelItemCount(); ++i)
        if (sheet->lvwItems->topLevelItem(i)->data(0, Qt::UserRole) == item->m_sGUID)
            sheet->lvwItems->setCurrentItem(sheet->lvwItems->topLevelItem(i));
    sheet->cmdItem_GiveItem->click();
    auto* w = qobject_cast<frmGiveItemToPlayer*>(
        veld::WindowRegistry::Instance().Find(veld::kFrmGiveItemToPlayer));
    if (!w)
        return {{"dmt", "error", "no give-away window"}};
    Highlight(w->lstCharacterList, args.mid(3));
    w->cmdGiveItem->click();
    return {{"dmt", "gaveaway"}};
}

} // namespace

QList<QStringList> ItemCommand(const QStringList& args) {
    const QString verb = args.value(0);
    if (verb == QStringLiteral("refdata")) {
        g_sDataPath = args.value(1);
        // Reset after the path has changed, so that the next table lookup reads from the new
        // folder.
        g_oTables.Reset();
        return {{"dmt", "refdata"}};
    }
    if (verb == QStringLiteral("pool"))
        return PoolCommand(args);
    if (verb == QStringLiteral("sheet")) {
        // The creator has to be registered before FindOrCreate can make a sheet.
        veld::InstallCharacterSheetCreator();
        auto* sheet = qobject_cast<frmCharacter_3_37_0*>(
            veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmCharacter));
        if (!sheet)
            return {{"dmt", "error", "no sheet"}};
        sheet->DisplayMe(GlobalFunctions::GetPlayer(g_nMyPlayerNumber));
        return {{"dmt", "sheet"}};
    }
    if (verb == QStringLiteral("additem")) {
        const auto c = Own(args.value(1));
        if (!c)
            return {{"dmt", "error", "no character " + args.value(1)}};
        auto item = std::make_shared<clsItem>();
        item->m_sIdentifiedName = args.value(2);
        // The owner's id is set before Save, since "items" finds the stored row by CharacterID.
        item->m_nCharID = c->nCharID;
        c->m_oItems.Add(item);
        item->Save(g_oDB);
        // The sheet is reloaded only if it shows this very character object.
        if (frmCharacter_3_37_0* sheet = Sheet(); sheet && sheet->m_oChar() == c.get())
            sheet->LoadItemsForCharacter();
        return {{"dmt", "itemadded", item->m_sGUID}};
    }
    if (verb == QStringLiteral("giveaway"))
        return GiveAway(args);
    if (verb == QStringLiteral("items")) {
        const auto c = Own(args.value(1));
        QList<QStringList> out;
        // An unknown character is no error here: both queries are skipped and only the "end" row
        // comes back.
        if (c)
            for (const QSqlRecord& row :
                 g_oDB->Select(QStringLiteral("SELECT IdentifiedName FROM CharacterItems WHERE "
                                              "CharacterID = ? ORDER BY ItemID"),
                               {c->nCharID}))
                out << QStringList{"dmt", "item", row.value(0).toString().trimmed()};
        if (c)
            for (const QSqlRecord& row : g_oDB->Select(
                     QStringLiteral("SELECT Experience1 FROM CharacterInfo WHERE CharacterID = ?"),
                     {c->nCharID}))
                out << QStringList{"dmt", "exp", row.value(0).toString()};
        out << QStringList{"dmt", "end"};
        return out;
    }
    return {};
}

} // namespace veldtest
