/*
 * Runs one "rejoin" command in a test copy: it works a window as a user would, then reads the
 * outcome back from that window or from the copy's characters and minions. RejoinCommand chooses
 * the handler by the first word and adds the end line after its answer. Windows stay open between
 * commands, and some commands count on that: "except" needs the sheet that "strength" opened, and
 * "hp" and "rest" need a room that is already open.
 */
#include "tests/scenario/peer/rejoinpeer.h"

#include "characters/clscharacter.h"
#include "charsheet/ui/frmcharacter.h"
#include "chat/ui/frmchatroom.h"
#include "chat/ui/frmmessage.h"
#include "chat/ui/viewcharacter.h"
#include "combatmap/ui/frmcombatmap.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "network/ui/frmtcpip.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/windowregistry.h"
#include "tests/combatmap/peer/cmpeer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace veldtest {
namespace {

using Lines = QList<QStringList>;

Lines Error(const QString& text) {
    return {{"rejoin", "error", text}};
}

// Gives the first open room of that name, or null when there is none.
frmChatRoom_3_0_0* Room(const QString& name) {
    for (auto* room :
         veld::WindowRegistry::Instance().AllNamed<frmChatRoom_3_0_0>(veld::kFrmChatRoom))
        if (room->ChatRoomName() == name)
            return room;
    return nullptr;
}

// Gives the widget the focus as a click does, and types over its text; Tab leaves it.
bool TypeOver(QWidget* window, QLineEdit* box, const QString& text) {
    // The window is made active first, as a box can only hold the keyboard focus inside the active
    // window. When the focus does not arrive, nothing is typed and the result is false.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    box->setFocus(Qt::MouseFocusReason);
    QWidget* typing = QApplication::focusWidget();
    if (typing != box)
        return false;
    // Selecting everything first makes the text replace the old value: "9" typed over "12" leaves
    // "9" and not a mixture of the two.
    QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typing, text);
    QTest::keyClick(typing, Qt::Key_Tab);
    return true;
}

Lines TreeMonster(const QString& mapGuid, const QString& creature) {
    frmCombatMap* map = MapOf(mapGuid);
    if (!map)
        return Error("no map " + mapGuid);
    QTreeWidgetItem* table = map->TreeNode(QStringLiteral("Monsters.DAT"));
    if (!table)
        return Error("no monster table in the items tree");
    // A row under a collapsed node has no place on screen, so the table must be open before the
    // row's rectangle is asked for below.
    table->setExpanded(true);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < table->childCount() && !row; ++i)
        if (table->child(i)->text(0) == creature)
            row = table->child(i);
    if (!row)
        return Error("no row " + creature);
    // Scrolling brings the row into the viewport, so that the centre of its rectangle is a point
    // the mouse can reach. The view takes its mouse events on the viewport, in the same
    // coordinates.
    map->treItems->scrollToItem(row);
    const QPoint at = map->treItems->visualItemRect(row).center();
    QTest::mousePress(map->treItems->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(map->treItems->viewport(), Qt::RightButton, {}, at);
    if (!map->mnuTreItems_AddChar->isVisible() || !map->mnuTreItems_AddChar->isEnabled())
        return Error("no Add ... To Map on " + creature);
    map->mnuTreItems_AddChar->trigger();
    // trigger() fires the entry without closing the popup, so the menu is put away by hand.
    map->mnuTreItemsMenu->hide();
    // Finds the new minion by creature name and by this copy's player number, so another player's
    // "Orc" is passed over. With several of its own, the last in the collection's order is
    // answered; with none, the GUID is empty.
    QString made;
    for (const auto& entry : g_colMinions)
        if (entry.second->sName == creature && entry.second->nOwnerNumber == g_nMyPlayerNumber)
            made = entry.second->sGUID;
    return {{"rejoin", "monster", made}};
}

// An unknown minion answers 0 for both flags. Each window that lists it adds one word, so two such
// rooms give "room room", while a message window counts once even if both its lists hold the
// minion. A hidden minion that no list holds reads "rejoin minion 1 0".
Lines Minion(const QString& guid) {
    const auto minion = GlobalFunctions::GetMinion(guid);
    QStringList line{"rejoin", "minion", minion ? "1" : "0",
                     minion && minion->bShowToUsers ? "1" : "0"};
    for (auto* im : veld::OpenWindows<frmMessage_3_2_0>(veld::kFrmMessage))
        if (im->cboTheirCharList->IndexOfKey(guid) >= 0 || im->cboMyCharList->IndexOfKey(guid) >= 0)
            line << "im";
    for (auto* room :
         veld::WindowRegistry::Instance().AllNamed<frmChatRoom_3_0_0>(veld::kFrmChatRoom))
        if (room->cboCharacterList->IndexOfKey(guid) >= 0)
            line << "room";
    for (auto* spell : veld::OpenWindows<veld::SpellCastingWindow>(veld::kFrmSpellCasting))
        if (spell->lstTarget().IndexOfKey(guid) >= 0)
            line << "spell";
    return {line};
}

Lines Points(const frmChatRoom_3_0_0& room) {
    return {{"rejoin", "points", room.txtHP->text(), room.txtSP->text()}};
}

frmCharacter_3_37_0* Sheet() {
    return qobject_cast<frmCharacter_3_37_0*>(
        veld::WindowRegistry::Instance().Find(veld::kFrmCharacter));
}

// Puts the chooser's text beside the value stored on the character, so a test sees when they
// differ: "1 76-90 76-90" is an enabled chooser in step with the character. A sheet without a
// character gives an empty stored value.
Lines Strength(const frmCharacter_3_37_0& sheet) {
    const clsCharacter* shown = sheet.m_oChar();
    return {{"rejoin", "str", sheet.cboExceptStr->isEnabled() ? "1" : "0",
             sheet.cboExceptStr->Text(), shown ? shown->sExceptionalStr : QString()}};
}

Lines TypeStrength(const QString& name, const QString& text) {
    const auto character = GlobalFunctions::GetCharacterByName(name);
    if (!character)
        return Error("no character " + name);
    veld::ShowCharacterWindow(character->sGUID, true);
    frmCharacter_3_37_0* sheet = Sheet();
    // Typing goes ahead only if the sheet has really moved to this character, or the strength
    // would land on another one.
    if (!sheet || sheet->m_oChar() != character.get())
        return Error("no sheet on " + name);
    if (!TypeOver(sheet, sheet->txtStats[0], text))
        return Error("the strength box does not take the focus");
    return Strength(*sheet);
}

Lines PickExceptional(int index) {
    frmCharacter_3_37_0* sheet = Sheet();
    if (!sheet)
        return Error("no sheet");
    // Setting the index from code would work on a disabled chooser too, so the refusal a user
    // would meet has to be made here.
    if (!sheet->cboExceptStr->isEnabled())
        return Error("the exceptional strength cannot be chosen");
    sheet->cboExceptStr->SetListIndex(index);
    return Strength(*sheet);
}

Lines Offered() {
    // Only opens the dialog and reads its list; the check marks are left as the dialog set them.
    veld::ShowConnectDialog();
    auto* dialog = qobject_cast<frmTCPIP_3_23_0*>(
        veld::WindowRegistry::Instance().Find(QStringLiteral("frmTCPIP_3_23_0")));
    if (!dialog)
        return Error("no connect dialog");
    Lines out;
    for (int i = 0; i < dialog->lstCharacters->count(); ++i)
        out << QStringList{"rejoin", "offered", dialog->lstCharacters->item(i)->text(),
                           dialog->lstCharacters->item(i)->checkState() == Qt::Checked ? "1" : "0"};
    return out;
}

} // namespace

QList<QStringList> RejoinCommand(const QStringList& args) {
    const QString verb = args.value(0);
    Lines out;
    if (verb == "treemonster") {
        out = TreeMonster(args.value(1), args.value(2));
    } else if (verb == "minion") {
        out = Minion(args.value(1));
    } else if (verb == "hp" || verb == "rest") {
        frmChatRoom_3_0_0* room = Room(args.value(1));
        // "hp" and "rest" share this lookup, and both answer with the points the room shows
        // afterwards.
        if (!room)
            out = Error("no room " + args.value(1));
        else if (verb == "rest") {
            room->cmdRest->click();
            out = Points(*room);
        } else if (!TypeOver(room, room->txtHP, args.value(2)))
            out = Error("the HP box does not take the focus");
        else
            out = Points(*room);
    } else if (verb == "strength") {
        out = TypeStrength(args.value(1), args.value(2));
    } else if (verb == "except") {
        out = PickExceptional(args.value(1).toInt());
    } else if (verb == "strof") {
        // Reads the character and not a sheet, so it also serves on a copy where he belongs to
        // another player.
        const auto character = GlobalFunctions::GetCharacterByName(args.value(1));
        out = character ? Lines{{"rejoin", "strof", QString::number(character->nStr),
                                 character->sExceptionalStr}}
                        : Error("no character " + args.value(1));
    } else if (verb == "offered") {
        out = Offered();
    } else {
        out = Error("unknown " + verb);
    }
    out << QStringList{"rejoin-end"};
    return out;
}

} // namespace veldtest
