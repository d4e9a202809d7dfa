/*
 * Runs one "night" command inside a test copy of the program and returns its answer as lists of
 * words. NightCommand picks a handler by the first word; the handler clicks and types in the live
 * windows, found through the window registry, or reads the program's globals, and NightCommand
 * closes the answer with an end line. Answers to dialogs are queued beforehand in the scripted
 * dialogs, and those dialogs also record what was asked. The "program" command sets the folder
 * paths and installs the hooks, so it belongs before the commands that open windows.
 */
#include "tests/scenario/peer/nightpeer.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "charsheet/ui/frmcharacter.h"
#include "chat/ui/frmchatroom.h"
#include "chat/ui/roomhandshake.h"
#include "chat/ui/viewcharacter.h"
#include "core/globals.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "emotes_macros/clsemotes.h"
#include "emotes_macros/ui/frmeditemotes.h"
#include "emotes_macros/ui/frmmanagemacros.h"
#include "mainwindow/ui/frmmain.h"
#include "mainwindow/ui/mainwindowhooks.h"
#include "network/messagecodes.h"
#include "network/ui/frmfiletransfer.h"
#include "network/ui/networkhooks.h"
#include "overland/ui/frmmaps.h"
#include "overland/ui/overlandhooks.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/teskutility.h"
#include "platform/wholefile.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"
#include "refdata/clsitem.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace veldtest {
namespace {

using Lines = QList<QStringList>;

// The cast is unchecked, so the process must have installed a ScriptedDialogs as its dialogs
// before a command here queues an answer or reads what was asked.
veld::ScriptedDialogs& Scripted() {
    return static_cast<veld::ScriptedDialogs&>(veld::Dialogs());
}

// Gives null both when no window of that name is loaded and when the one found is of another
// class, so callers need a single test.
template <typename Window> Window* Loaded(const QString& name) {
    return qobject_cast<Window*>(veld::WindowRegistry::Instance().Find(name));
}

// An error is an ordinary answer line: a handler returns it in place of its result, and the end
// line still follows.
Lines Error(const QString& text) {
    return {{"night", "error", text}};
}

// The program folder and what the composition root installs; the main window
// ends the program as it does when the user exits.
Lines Program(const QString& folder) {
    // The folder is passed on with one closing slash whether or not it came with one: "/tmp/ann"
    // and "/tmp/ann/" both go in as "/tmp/ann/".
    BuildFolderPaths(folder.endsWith(u'/') ? folder : folder + u'/');
    TeskUtility::SetUserSettingsFile(folder + QStringLiteral("/user-settings.ini"));
    // The options as start-up reads them from the shipped folder: sounds on.
    GlobalFunctions::LoadOptions();
    veld::InstallMainWindowHooks();
    veld::InstallNetworkHooks();
    veld::InstallChatRoomHooks();
    overland::InstallOverlandHooks();
    veld::InstallCharacterSheetCreator();
    // Takes the path globals as arguments, so it has to come after the folder paths are built
    // above.
    CreateGlobalEmotes(g_sAppPath, g_sEmotesPath);
    return {{"night", "program", g_sAppPath}};
}

// Several open rooms may bear the same name, so this gives them all in registry order, and an
// empty list when there is none. Press searches every one of them, Roll takes the first.
QList<frmChatRoom_3_0_0*> Rooms(const QString& name) {
    QList<frmChatRoom_3_0_0*> out;
    for (auto* room :
         veld::WindowRegistry::Instance().AllNamed<frmChatRoom_3_0_0>(veld::kFrmChatRoom))
        if (room->ChatRoomName() == name)
            out << room;
    return out;
}

// "triggered" says only that the action was fired, not what came of it. A disabled entry is
// refused, as a user could not pick it either.
Lines Menu(const QString& action) {
    QAction* item = veld::MainWindow().Menu(action);
    if (!item)
        return Error("no menu " + action);
    if (!item->isEnabled())
        return Error("disabled " + action);
    item->trigger();
    return {{"night", "triggered", action}};
}

// Both hit point boxes get the same text. The answer reads the GUID and name back from the
// character itself, so it shows what the sheet stored and not what was asked for.
Lines Rename(const QString& from, const QString& to, const QString& hp) {
    const auto character = GlobalFunctions::GetCharacterByName(from);
    if (!character)
        return Error("no character " + from);
    // The sheet as a room's character view opens it, on that character.
    veld::ShowCharacterWindow(character->sGUID, true);
    auto* sheet = Loaded<frmCharacter_3_37_0>(veld::kFrmCharacter);
    // The sheet has to show this very character object; otherwise the name and hit points would be
    // typed onto another one.
    if (!sheet || sheet->m_oChar() != character.get())
        return Error("no sheet on " + from);
    // Queued before the click, because click() runs the button's handler to its end, and the
    // handler needs the new name while it runs.
    Scripted().QueueInput(to);
    sheet->cmdChangeName->click();
    // The hit points typed into their boxes as a user types them: the box
    // takes the focus, its text is selected and typed over, and Tab moves on,
    // which commits it.
    sheet->activateWindow();
    QApplication::setActiveWindow(sheet);
    // The maximum comes first, so the new maximum is already committed when the current hit points
    // are typed.
    for (const size_t box : {size_t{17}, size_t{16}}) { // nMaxHP, nHP
        sheet->txtStats.at(box)->setFocus(Qt::MouseFocusReason);
        QWidget* typing = QApplication::focusWidget();
        // The keys go to whatever holds the focus, so without this check they could land in
        // another box and the command would still report success.
        if (typing != sheet->txtStats.at(box))
            return Error("the hit point box does not take the focus");
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typing, hp);
        QTest::keyClick(typing, Qt::Key_Tab);
    }
    return {{"night", "renamed", character->sGUID, character->sName}};
}

// Works in two halves: the macro is saved first, and only then marked for the character on the
// other tab, since the list there can only offer a macro that exists.
Lines Macro(const QString& name, const QString& event, const QString& code,
            const QString& characterName) {
    const auto character = GlobalFunctions::GetCharacterByName(characterName);
    if (!character)
        return Error("no character " + characterName);
    veld::ShowManageMacros();
    auto* w = Loaded<frmManageMacros_3_33_0>(QStringLiteral("frmManageMacros_3_33_0"));
    if (!w)
        return Error("no macro manager");
    w->cmdAddNew->click();
    w->txtMacroName->setText(name);
    w->rtbQuery->setPlainText(code);
    w->cboEvent->SelItemByKey(event);
    w->cmdSave->click();
    w->SSTab1->setCurrentIndex(1);
    // The character is looked up by GUID, which stays unambiguous when two characters share a
    // name; a negative index means he is not listed.
    const int who = w->lstCharacters->IndexOfKey(character->sGUID);
    if (who < 0)
        return Error("character not in the macro manager");
    w->lstCharacters->SetListIndex(who);
    w->lstCharacters->SetSelected(who, true);
    // The list's Click signal is emitted by hand, so that whatever the window does on a user's
    // click has been done for this character before his macros are marked below.
    emit w->lstCharacters->Click();
    // The loop does not stop at the first match: every macro of that name is marked.
    for (int i = 0; i < w->lstMacros->ListCount(); ++i)
        if (w->lstMacros->List(i) == name)
            w->lstMacros->SetSelected(i, true);
    w->cmdDone->click();
    return {{"night", "macro", name}};
}

// Clicks the first button that matches, going through the rooms of that name in order. isHidden()
// is true only for a button that was itself hidden, so a button still counts while its room's
// window is not on screen.
Lines Press(const QString& roomName, const QString& caption) {
    for (frmChatRoom_3_0_0* room : Rooms(roomName))
        for (QPushButton* button : room->chkQuery)
            if (!button->isHidden() && button->text() == caption) {
                // Returns straight after the click, so the loops do not go on over rooms and
                // buttons that the click may have changed.
                button->click();
                return {{"night", "pressed", caption}};
            }
    return Error("no button " + caption);
}

// The stat arrives through toInt(), so a word that is not a number rolls stat 0.
Lines Roll(const QString& roomName, int stat) {
    const auto rooms = Rooms(roomName);
    if (rooms.isEmpty())
        return Error("no room " + roomName);
    // The roll lands in the input box; Send says it.
    rooms.first()->cmdRollStat_Click(stat, Qt::NoModifier);
    // Read before Send is clicked, while the box still holds the roll.
    const QString rolled = rooms.first()->rtbSendString->Text();
    rooms.first()->cmdSend->click();
    return {{"night", "rolled", rolled}};
}

// The minion carries the item and may be looted; every copy is told.
Lines Lootable(const QString& minionName, const QString& itemName) {
    // A player's character of that name is refused, as only a minion can be made lootable. The
    // item and the flag are set on this copy's own minion before it is serialized, so the record
    // sent out carries both.
    const auto minion = GlobalFunctions::GetCharacterByName(minionName);
    if (!minion || !minion->IsMinion())
        return Error("no minion " + minionName);
    auto item = std::make_shared<clsItem>();
    item->m_sIdentifiedName = itemName;
    minion->m_oItems.Add(item);
    minion->bCanLootMinion = true;
    // With its items, as a minion loaded from its file is sent.
    veld::SendGameMessage(veld::codes::kMinionAllStats, {minion->sGUID, minion->Serialize(true)});
    return {{"night", "lootable", minion->sGUID}};
}

Lines Overland(const QString& name) {
    overland::ShowMapsWindow();
    auto* maps = Loaded<frmMaps>(veld::kFrmMaps);
    if (!maps)
        return Error("no maps window");
    maps->cmdAddNew->click();
    maps->txtMapName->setText(name);
    maps->cmdSave->click();
    // Looking the name up in the list confirms that Save took the map. The row found is then made
    // current, because the update button works on the chosen map.
    const auto found = maps->lstItems->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return Error("map not listed " + name);
    maps->lstItems->setCurrentItem(found.first());
    maps->cmdUpdate->click();
    // The answer carries the latest prompt on record, which is how a question put up by the update
    // reaches the test; it is empty when nothing has been asked yet.
    const auto& asked = Scripted().asked();
    return {{"night", "overland", asked.empty() ? QString() : asked.back().prompt}};
}

// The recipient is marked by player number, the key of the list, and not by name. Recipient and
// path must both be in place before Start is clicked.
Lines SendFile(const QString& path, const QString& number) {
    auto* window = new frmFileTransfer_3_11_0; // deletes itself when it closes
    window->show();
    window->lstWhoToSendTo_->SetSelectedByKey(number, true);
    window->txtFromFile->setText(path);
    window->cmdStart->click();
    return {{"night", "sending", window->Tag}};
}

// Gives one line per record with the columns in the order the query selects them, trimmed at both
// ends; a NULL becomes an empty word. A query without rows gives no line, so only the end line is
// answered. NightCommand joins the remaining arguments with tabs, which makes a query that was
// split at its tabs whole again.
Lines Sql(const QString& query) {
    Lines out;
    for (const QSqlRecord& row : g_oDB->Select(query)) {
        QStringList line{"night", "row"};
        for (int i = 0; i < row.count(); ++i)
            line << row.value(i).toString().trimmed();
        out << line;
    }
    return out;
}

// Lists loaded windows whether or not they are on screen, marked 1 or 0. A registered form that is
// not a widget is listed as 0 with an empty title.
Lines Windows() {
    Lines out;
    for (QObject* form : veld::WindowRegistry::Instance().Forms()) {
        const auto* widget = qobject_cast<QWidget*>(form);
        out << QStringList{"night", "window", form->objectName(),
                           widget && widget->isVisible() ? "1" : "0",
                           widget ? widget->windowTitle() : QString()};
    }
    return out;
}

// Manage Emotes..., Add, the three boxes typed, Save.
Lines Emote(const QString& search, const QString& replace, const QString& comment) {
    frmEditEmotes* editor = veld::OpenEmoteEditor();
    if (!editor)
        return Error("no emote editor");
    editor->cmdAdd->click();
    editor->txtComment->setText(comment);
    editor->txtSearch->setText(search);
    editor->txtReplace->setText(replace);
    editor->cmdSave->click();
    return {{"night", "emote", search}};
}

// The copy dies (kill -9) the moment its next replaced file is opened and
// before a byte of it is written.
Lines DieAtWrite() {
    // The hook only arms the copy, so this command still answers; the process ends at a later file
    // replacement. SIGKILL cannot be caught, so no destructor or flush tidies up afterwards. The
    // other stages report no fault and go on as usual.
    veld::SetReplaceFaultForTests([](veld::ReplaceStage stage) {
        if (stage == veld::ReplaceStage::Write)
            ::kill(::getpid(), SIGKILL);
        return veld::ReplaceFault::None;
    });
    return {{"night", "dying"}};
}

// A count of -1 means the emote table was never created, which differs from 0 for an empty one.
// The titles of the dialogs asked so far follow: two emotes and one box titled "Error" give "night
// emotes 2 Error".
Lines Emotes() {
    QStringList line{"night", "emotes", QString::number(g_oEmotes ? g_oEmotes->Count() : -1)};
    const auto& asked = Scripted().asked();
    for (const auto& box : asked)
        line << box.title;
    return {line};
}

// The Yes is queued first, because close() asks its question before it returns.
Lines Exit() {
    Scripted().QueueMsgBox(veld::vbYes);
    veld::MainWindow().close();
    return {{"night", "exiting"}};
}

} // namespace

// args.value() gives an empty string for a missing argument, so a command that is too short
// reaches its handler with empty texts instead of failing on the index.
QList<QStringList> NightCommand(const QStringList& args) {
    const QString verb = args.value(0);
    Lines out;
    if (verb == "program")
        out = Program(args.value(1));
    else if (verb == "main") {
        veld::MainWindow().show();
        out = {{"night", "main", veld::MainWindow().windowTitle()}};
    } else if (verb == "menu")
        out = Menu(args.value(1));
    else if (verb == "rename")
        out = Rename(args.value(1), args.value(2), args.value(3));
    else if (verb == "macro")
        out = Macro(args.value(1), args.value(2), args.value(3), args.value(4));
    else if (verb == "press")
        out = Press(args.value(1), args.value(2));
    else if (verb == "roll")
        out = Roll(args.value(1), args.value(2).toInt());
    else if (verb == "lootable")
        out = Lootable(args.value(1), args.value(2));
    else if (verb == "overland")
        out = Overland(args.value(1));
    else if (verb == "sendfile")
        out = SendFile(args.value(1), args.value(2));
    else if (verb == "accept") {
        // Nothing is accepted yet: the Yes and the save path wait in their queues until a file
        // offer asks for them, so this command must come before the offer.
        Scripted().QueueMsgBox(veld::vbYes);
        Scripted().QueueFile(args.value(1));
        out = {{"night", "accepting"}};
    } else if (verb == "sql")
        out = Sql(args.mid(1).join(u'\t'));
    else if (verb == "windows")
        out = Windows();
    else if (verb == "items") {
        // An unknown character and one without items get the same answer, a bare "night items".
        const auto character = GlobalFunctions::GetCharacterByName(args.value(1));
        QStringList line{"night", "items"};
        if (character)
            for (const auto& entry : character->m_oItems.Col())
                line << entry.second->ItemName();
        out = {line};
    } else if (verb == "rooms")
        for (auto* room :
             veld::WindowRegistry::Instance().AllNamed<frmChatRoom_3_0_0>(veld::kFrmChatRoom))
            out << QStringList{"night", "room", room->ChatRoomName(),
                               room->isVisible() ? "1" : "0"};
    else if (verb == "emote")
        out = Emote(args.value(1), args.value(2), args.value(3));
    else if (verb == "dieatwrite")
        out = DieAtWrite();
    else if (verb == "emotes")
        out = Emotes();
    else if (verb == "exit")
        out = Exit();
    else
        out = Error("unknown " + verb);
    // Added after errors and empty results too, so a reader can wait for this line whatever the
    // command did.
    out << QStringList{"night-end"};
    return out;
}

} // namespace veldtest
