/*
 * Runs the program's main window: a menu bar built from a table, and the sequence that stops the
 * program. buildMenus turns the table into actions stored by name; the connections, the enabling
 * rules and Form_Load then reach an item through Menu with that name. The window also acts as the
 * menu of hidden windows, whose entries are addressed by position, the first two being fixed.
 * Every close request arrives at closeEvent, which asks the user, unloads the other windows,
 * stores the characters, closes the database and only then ends the program.
 */
#include "mainwindow/ui/frmmain.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "characters/playerlogin.h"
#include "chat/chatline.h"
#include "chat/ui/frmchatroom.h"
#include "chat/ui/frmmessage.h"
#include "combatmap/combatmapwindows.h"
#include "core/backup.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/startuphooks.h"
#include "core/version.h"
#include "core/windowinterfaces.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "emotes_macros/emotefile.h"
#include "emotes_macros/ui/frmeditemotes.h"
#include "emotes_macros/ui/frmmanagemacros.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/basic.h"
#include "platform/colors.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"
#include "refdata/ui/referencewindows.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <iterator>

namespace {

// Separate bits, so an entry can combine them, as mnuDisconnect does with hidden and disabled.
enum MenuFlag : unsigned { kDisabled = 1, kHidden = 2, kCheckable = 4 };

// The menu bar as designed: depth 1 is a top-level menu, a deeper entry
// belongs to the nearest shallower one before it; "-" is a separator.
struct MenuEntry {
    // Runs from 1 to 3 and indexes the parents array in buildMenus, which has to grow if a deeper
    // level is added.
    int depth;
    // The key under which Menu finds the action, so it must be unique in the table and match the
    // names used in the connections.
    const char* name;
    const char* caption;
    unsigned flags;
};

// The order carries the structure: an entry becomes a submenu when the one after it is deeper.
// mnuEmoteOptions at depth 2 is followed by mnuEditEmotes at depth 3 and so opens a submenu, while
// mnuExit is followed by a depth 1 entry and stays a plain command.
constexpr MenuEntry kMenuBar[] = {
    {1, "mnuFile", "&File", 0},
    {2, "mnuChangePlayer", "Change Player", kDisabled},
    {2, "mnuTransferFile", "Transfer File...", 0},
    {2, "mnuLine1", "-", 0},
    {2, "mnuLoadLog", "View Log...", 0},
    {2, "mnuLined22", "-", 0},
    {2, "mnuExit", "&Exit", 0},
    {1, "mnuPreferences", "&Prefrences", 0},
    {2, "mnuFontPrefrences", "Font Options", 0},
    {3, "mnuSelectFont", "Select Text Font...", kHidden},
    {3, "mnuSelectFontColor", "Select Text Color...", kHidden},
    {3, "mnuLine3", "-", kHidden},
    {3, "mnuNameFont", "Select Name Font...", 0},
    {3, "mnuNameColor", "Select Name Color...", 0},
    {3, "mnuLine2", "-", 0},
    {3, "mnuSelectSuppressFont", "Select Suppress Font...", 0},
    {3, "mnuSelectSuppressColor", "Select Suppress Color...", 0},
    {2, "mnuEmoteOptions", "Emote Options", 0},
    {3, "mnuEditEmotes", "Manage Emotes...", 0},
    {3, "mnuReloadEmotes", "Reload Emotes", 0},
    {2, "mnuLine99", "-", 0},
    {2, "mnuPref_ManageMacros", "Manage Macros...", 0},
    {2, "mnuLine24", "-", 0},
    {2, "mnuSupressFonts", "Supress Incoming Fonts", kCheckable},
    {2, "mnuSupressColor", "Supress Incoming Colors", kCheckable},
    {2, "mnuLine5", "-", 0},
    {2, "mnuAdvancedOptions", "Advanced Options...", 0},
    {1, "mnuADND", "&ADND", 0},
    {2, "mnuDMControl", "DM Control...", kDisabled},
    {2, "mnuLoadBM", "Load BattleMap...", kDisabled},
    {2, "mnuADND_LoadCombatMap", "Load Combat Map...", kDisabled},
    {2, "mnuLine4", "-", 0},
    {2, "mnuDemo", "(Demo) Create Character...", kDisabled},
    {2, "mnuChar", "Characters", kDisabled},
    {3, "mnuAddCharacter", "Add Character...", kDisabled},
    {3, "mnuManageChars", "Manage Characters...", kDisabled},
    {3, "mnuManageMinions", "Manage Minions...", kDisabled},
    {2, "mnuADND_PlayerToCharMap", "Player To Char Map...", 0},
    {2, "mnuADND_DMItems", "Manage Items...", kDisabled},
    {2, "mnuADND_EditClasses", "Manage Classes...", kDisabled},
    {2, "mnuLine10", "-", 0},
    {2, "mnuADND_OverlandMaps", "Overland Maps...", kDisabled},
    {2, "mnuOnlineRef", "Online Reference...", kDisabled},
    {2, "mnuAutoGenNames", "Auto-Gen Names...", kDisabled},
    {2, "mnuADND_DiceCalculator", "Dice Calculator...", kDisabled},
    {1, "mnuLogon", "&NetWork", 0},
    {2, "mnuConnect", "Connect...", 0},
    {2, "mnuDisconnect", "Disconnect", kHidden | kDisabled},
    {2, "mnuLine7", "-", 0},
    {2, "mnuMsg", "Message Window...", kDisabled},
    {2, "mnuCreateChat", "Create Chat Room...", kDisabled},
    {2, "mnuPictoralConversation", "Pictoral Conversaion", kHidden | kDisabled},
    {1, "mnuWindows", "Show Windows", kHidden},
    {1, "mnuHelpMain", "&Help", 0},
    {2, "mnuHelp", "Help", 0},
    {2, "mnuLine20", "-", 0},
    {2, "mnuAbout", "About", 0},
    {2, "mnuVerChanges", "Version Changes", 0},
};

const QString kMainCaption = QStringLiteral("Veldmoran");
// Marks a separator both in the menu table and in the entries of the hidden-windows menu.
const QString kSeparatorCaption = QStringLiteral("-");

// A room's hit and spell points (Rest, a typed change, damage taken) are
// sent but not stored when they change: the player's characters are stored as
// they stand before the file closes, as the sheet stores its edits.
void saveOwnCharacters() {
    // Without an open database there is nowhere to store to, so the stop sequence simply goes on.
    if (!g_oDB || !g_oDB->IsOpen())
        return;
    // Players are looked up by a text key, the number with a # before it: player 3 is found under
    // #3.
    const auto* me = g_colPlayers.Find(u'#' + QString::number(g_nMyPlayerNumber));
    if (!me)
        return;
    // Characters whose nCharID is zero or negative are passed over.
    for (const auto& entry : (*me)->m_colCharacters)
        if (entry.second->nCharID > 0)
            entry.second->Save(g_oDB);
}

// Writes still pending in a transaction are committed, not lost, before the
// connection closes; afterwards no connection is left.
void closePlayerDatabase() {
    if (g_oDB && g_oDB->IsOpen()) {
        // Transactions can be nested, so there is one commit per open level: a depth of 2 takes
        // two. The loop ends only because each commit lowers the depth.
        while (g_oDB->TransactionDepth() > 0)
            g_oDB->CommitTrans();
        g_oDB->Close();
    }
    // Done even if the database was not open, so later code testing g_oDB sees that there is none.
    g_oDB.reset();
}

void defaultEndProgram(bool atOnce) {
    // The flag is set first, so code that runs while the program winds down can already see it.
    veld::SetProgramEnded(true);
    // exit leaves the event loop without asking anyone, while quit is a request that a window
    // refusing to close can stop.
    if (atOnce)
        QCoreApplication::exit(0);
    else
        QCoreApplication::quit();
}

} // namespace

// The order matters: the menus must exist before this window is offered as the hidden-windows
// menu, and Form_Load sets check marks on items that buildMenus made. EndProgram is a member
// holding a function, so the last step of the stop sequence can be replaced.
frmMain::frmMain(QWidget* parent) : QMainWindow(parent), EndProgram(defaultEndProgram) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kMainCaption);
    buildMenus();
    veld::WindowRegistry::Instance().Add(this);
    veld::SetHiddenWindowsMenu(this);
    Form_Load();
}

frmMain::~frmMain() {
    // Withdrawn only if this window is still the registered one, so a menu that has since taken
    // its place is kept.
    if (veld::CurrentHiddenWindowsMenu() == this)
        veld::SetHiddenWindowsMenu(nullptr);
}

// Walks the table once. parents holds the latest menu at each depth, so an entry at depth 3 is
// added to the last depth 2 menu seen. The actions are stored by name before anything is
// connected, because the connections look them up.
void frmMain::buildMenus() {
    QMenu* parents[4] = {nullptr, nullptr, nullptr, nullptr};
    const auto count = static_cast<int>(std::size(kMenuBar));
    for (int i = 0; i < count; ++i) {
        const MenuEntry& e = kMenuBar[i];
        const QString name = QString::fromLatin1(e.name);
        const QString caption = QString::fromLatin1(e.caption);
        // A top-level entry is a menu whatever follows it. For the others the next entry decides,
        // and the test against count keeps the last one from reading past the table.
        const bool hasChildren = e.depth == 1 || (i + 1 < count && kMenuBar[i + 1].depth > e.depth);
        QAction* action = nullptr;
        if (hasChildren) {
            QMenu* menu =
                e.depth == 1 ? menuBar()->addMenu(caption) : parents[e.depth - 1]->addMenu(caption);
            // The menu needs the name as well as its action, because findChild below looks for a
            // QMenu and does not see the action.
            menu->setObjectName(name);
            parents[e.depth] = menu;
            // A submenu is represented by its menu action, so enabling and hiding work on it as on
            // a plain command.
            action = menu->menuAction();
        } else if (caption == kSeparatorCaption) {
            // A separator with a text is drawn as a titled section by some
            // styles: it gets none.
            action = parents[e.depth - 1]->addSeparator();
        } else {
            action = parents[e.depth - 1]->addAction(caption);
        }
        action->setObjectName(name);
        action->setEnabled(!(e.flags & kDisabled));
        action->setVisible(!(e.flags & kHidden));
        action->setCheckable(e.flags & kCheckable);
        m_items.insert(name, action);
        // Keeps the order of the table for MenuNames.
        m_order << name;
    }

    // Must come before the AddEntry calls, which add to this menu. They create position 0, the
    // command that shows all windows, and position 1, the separator, so entries for hidden windows
    // start at position 2.
    m_windowsMenu = findChild<QMenu*>(QStringLiteral("mnuWindows"));
    AddEntry();
    AddEntry();
    SetEntry(0, {veld::kShowAllCaption, QString(), true});
    SetEntry(1, {kSeparatorCaption, QString(), true});

    // A name that is not in the table makes Menu return null, and Qt then only prints a warning
    // and connects nothing. A renamed table entry therefore has to be renamed here too.
    connect(Menu(QStringLiteral("mnuExit")), &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(Menu(QStringLiteral("mnuConnect")), &QAction::triggered, this,
            &frmMain::mnuConnect_Click);
    connect(Menu(QStringLiteral("mnuADND_OverlandMaps")), &QAction::triggered, this,
            &frmMain::mnuADND_OverlandMaps_Click);
    connect(Menu(QStringLiteral("mnuADND_EditClasses")), &QAction::triggered, this,
            &frmMain::mnuADND_EditClasses_Click);
    connect(Menu(QStringLiteral("mnuLoadBM")), &QAction::triggered, this,
            &frmMain::mnuLoadBM_Click);
    connect(Menu(QStringLiteral("mnuCreateChat")), &QAction::triggered, this,
            &frmMain::mnuCreateChat_Click);
    connect(Menu(QStringLiteral("mnuMsg")), &QAction::triggered, this, [] {
        veld::Trap(QStringLiteral("frmMain.mnuMsg_Click"), [] { veld::OpenMessageWindow(); });
    });
    connect(Menu(QStringLiteral("mnuEditEmotes")), &QAction::triggered, this, [] {
        veld::Trap(QStringLiteral("frmMain.mnuEditEmotes_Click"), [] { veld::OpenEmoteEditor(); });
    });
    connect(Menu(QStringLiteral("mnuReloadEmotes")), &QAction::triggered, this,
            [] { GlobalFunctions::ReloadEmotes(); });
    connect(Menu(QStringLiteral("mnuADND_LoadCombatMap")), &QAction::triggered, this,
            [] { veld::cm::LoadCombatMapCommand(); });
    connect(Menu(QStringLiteral("mnuAddCharacter")), &QAction::triggered, this,
            &frmMain::mnuAddCharacter_Click);
    connect(Menu(QStringLiteral("mnuManageChars")), &QAction::triggered, this,
            &frmMain::mnuManageChars_Click);
    connect(Menu(QStringLiteral("mnuADND_PlayerToCharMap")), &QAction::triggered, this,
            &frmMain::mnuADND_PlayerToCharMap_Click);
    connect(Menu(QStringLiteral("mnuPref_ManageMacros")), &QAction::triggered, this, [] {
        veld::Trap(QStringLiteral("frmMain.mnuPref_ManageMacros_Click"),
                   [] { veld::ShowManageMacros(); });
    });
    connect(Menu(QStringLiteral("mnuTransferFile")), &QAction::triggered, this, [] {
        veld::Trap(QStringLiteral("frmMain.mnuTransferFile_Click"), [] {
            // Asks for a new window instead of looking for an open one, unlike ShowSingleWindow.
            // The cast gives null for anything that is not a widget, and then nothing is shown.
            if (auto* window = qobject_cast<QWidget*>(
                    veld::WindowRegistry::Instance().CreateNew(veld::kFrmFileTransfer)))
                window->show();
        });
    });
    connect(Menu(QStringLiteral("mnuOnlineRef")), &QAction::triggered, this, [] {
        veld::Trap(QStringLiteral("frmMain.mnuOnlineRef_Click"),
                   [] { veld::ShowOnlineReference(); });
    });
    connect(Menu(QStringLiteral("mnuHelp")), &QAction::triggered, this,
            [] { veld::Trap(QStringLiteral("frmMain.mnuHelp_Click"), [] { veld::ShowHelp(); }); });
    connectCommands();
    connect(Menu(QStringLiteral("mnuDMControl")), &QAction::triggered, this,
            [] { veld::ShowDMControl(); });
    connect(Menu(QStringLiteral("mnuDemo")), &QAction::triggered, this, [] { veld::ShowDMTabs(); });
    connect(Menu(QStringLiteral("mnuManageMinions")), &QAction::triggered, this,
            [] { veld::ShowMinions(); });
    connect(Menu(QStringLiteral("mnuADND_DMItems")), &QAction::triggered, this,
            [] { veld::ShowDMItems(); });
}

namespace {
// A single window of that name, made by its registered creator when it is not
// open, shown without waiting.
void ShowSingleWindow(const QString& name) {
    auto* window = qobject_cast<QWidget*>(veld::WindowRegistry::Instance().FindOrCreate(name));
    if (!window)
        return;
    // show alone does not bring forward a window that is already open behind others, so it is also
    // raised and activated.
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

void frmMain::mnuADND_OverlandMaps_Click() {
    ShowSingleWindow(veld::kFrmMaps);
}

void frmMain::mnuADND_EditClasses_Click() {
    ShowSingleWindow(veld::kFrmClasses);
}

// Gives null for an unknown name. applyEnabling tests for that, while Form_Load and mnuWindows use
// the result directly and need their names in the table.
QAction* frmMain::Menu(const QString& name) const {
    return m_items.value(name, nullptr);
}

QStringList frmMain::MenuNames() const {
    return m_order;
}

// An index outside the list gives null here, whereas GetEntry and SetEntry require a valid one.
QAction* frmMain::mnuHiddenWindow(int index) const {
    return index >= 0 && index < m_hiddenWindow.size() ? m_hiddenWindow[index] : nullptr;
}

QAction* frmMain::mnuWindows() const {
    return Menu(QStringLiteral("mnuWindows"));
}

// Places and sizes the window, completes its title and sets the two check marks. It appends to the
// title already there, so it is meant to run once, after the constructor has set the plain
// caption.
void frmMain::Form_Load() {
    veld::Trap(QStringLiteral("frmMain.Form_Load"), [&] {
        // Positions and widths are given in twips, 1440 to the inch, and converted to pixels.
        move(veld::TwipsToPixels(100), veld::TwipsToPixels(100));
        // Only the title and the menu bar show.
        resize(veld::TwipsToPixels(6570), menuBar()->sizeHint().height());
        // The number from the database follows the program's version as a last part: a version
        // text of 1.2 and a stored value of 5 end the title in v1.2.5.
        setWindowTitle(windowTitle() + QStringLiteral(" v") + veld::RunningVersionText() +
                       QStringLiteral(".") +
                       QString::number(vb::CLng(TeskUtility::GetTableValue(
                           g_oDB, QStringLiteral("Version"), QStringLiteral("DBInfo")))));
        // The marks start from the settings in force, so the menu agrees with them from the
        // beginning.
        Menu(QStringLiteral("mnuSupressFonts"))->setChecked(g_bSupressFonts);
        Menu(QStringLiteral("mnuSupressColor"))->setChecked(g_bSupressColors);
    });
}

// ---- the hidden-windows menu -------------------------------------------

int frmMain::EntryCount() const {
    // Counts the two fixed entries too, so it is 2 while no window entry has been added.
    return static_cast<int>(m_hiddenWindow.size());
}

// Reverses SetEntry: a separator has no text of its own, so its caption is given back as the dash
// that made it one.
frmMain::Entry frmMain::GetEntry(int index) const {
    const QAction* item = m_hiddenWindow.at(index);
    return {item->isSeparator() ? kSeparatorCaption : item->text(), item->data().toString(),
            item->isVisible()};
}

void frmMain::SetEntry(int index, const Entry& entry) {
    QAction* item = m_hiddenWindow.at(index);
    // The caption "-" makes the entry a separator, drawn without a text.
    const bool separator = entry.caption == kSeparatorCaption;
    item->setSeparator(separator);
    item->setText(separator ? QString() : entry.caption);
    // The tag travels in the action's data, unseen in the menu, and GetEntry returns it as text.
    item->setData(entry.tag);
    item->setVisible(entry.visible);
}

// Appends a blank entry that stays invisible until SetEntry fills it. The caller finds it at the
// last position.
void frmMain::AddEntry() {
    // Taken before the append, so it equals the new entry's position: with two entries present the
    // third gets 2. The click handler keeps this number, so entries must not change places
    // afterwards.
    const auto index = static_cast<qint16>(m_hiddenWindow.size());
    QAction* item = m_windowsMenu->addAction(QString());
    item->setObjectName(QStringLiteral("mnuHiddenWindow"));
    item->setVisible(false);
    connect(item, &QAction::triggered, this, [this, index] { mnuHiddenWindow_Click(index); });
    m_hiddenWindow << item;
}

void frmMain::SetMenuVisible(bool visible) {
    mnuWindows()->setVisible(visible);
}

void frmMain::mnuHiddenWindow_Click(qint16 index) {
    veld::Trap(QStringLiteral("frmMain.mnuHiddenWindow_Click"),
               [&] { GlobalFunctions::UnHideMe(index); });
}

// ---- enabling by network state and DM box --------------------------------

void frmMain::applyEnabling(const veld::MenuEnabling& enabling) {
    // Only the items named by the rule change; the others keep their state, and a name without a
    // menu item is skipped.
    for (const auto& [name, enabled] : enabling)
        if (QAction* item = Menu(name))
            item->setEnabled(enabled);
}

// Which items are enabled is decided by MainMenuRule; this window only applies the answer. A
// change of the DM box alone goes through DMBoxChanged instead.
void frmMain::NetworkStateChanged(int networkState, bool dmBoxChecked) {
    applyEnabling(veld::MainMenuRule::ForNetworkState(networkState, dmBoxChecked));
}

void frmMain::DMBoxChanged(bool dmBoxChecked) {
    applyEnabling(veld::MainMenuRule::ForDMBox(dmBoxChecked));
}

// ---- commands ---------------------------------------------------------------

void frmMain::mnuExit_Click() {
    // close leads to closeEvent, so this command asks the same question and runs the same sequence
    // as closing the window by its frame.
    veld::Trap(QStringLiteral("frmMain.mnuExit_Click"), [&] { close(); });
}

void frmMain::mnuConnect_Click() {
    veld::Trap(QStringLiteral("frmMain.mnuConnect_Click"), [&] {
        // An open connect dialog is shown again and brought to the front.
        if (auto* open = qobject_cast<QWidget*>(
                veld::WindowRegistry::Instance().Find(QStringLiteral("frmTCPIP_3_23_0")))) {
            open->show();
            open->raise();
            open->activateWindow();
        } else if (const auto& show = veld::Hooks().showConnectDialog) {
            show();
        }
    });
}

void frmMain::mnuCreateChat_Click() {
    veld::Trap(QStringLiteral("frmMain.mnuCreateChat_Click"), [&] {
        // Raised before the room is opened, so an attempt that fails still uses up its number and
        // the next room gets a higher one.
        ++m_nChatRoomCount;
        const QString name = veld::chat::NewRoomName(
            GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->sName, m_nChatRoomCount);
        frmChatRoom_3_0_0* room = veld::OpenChatRoom(name);
        if (!room)
            return; // the player has been told why
        // Only the creating copy offers the automatic invitation.
        room->chkAutoInviteIn->setChecked(true);
        room->chkAutoInviteIn->setVisible(true);
    });
}

// ---- the stop sequence --------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event) {
    // An unload asked for while the sequence runs (the connection window asks
    // for one when it is unloaded) starts no second one and leaves this window
    // to the running sequence.
    const veld::ClosingScope closing(this);
    // Stays false unless the user answers No, so in other cases the event is accepted once the
    // sequence has run.
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

// The steps depend on their order. The question comes before anything is closed, so a No leaves
// all windows and the database open. The characters need the open database, and the player lock is
// given up only after the file is closed.
void frmMain::Form_QueryUnload(bool& cancel) {
    veld::Trap(QStringLiteral("frmMain.Form_QueryUnload"), [&] {
        // Runs before the question, so the options are saved even if the user then decides to
        // stay.
        GlobalFunctions::SaveOptions();
        const int answer = veld::Dialogs().MsgBox(QStringLiteral("Are you sure you wish to exit?"),
                                                  veld::vbYesNo + veld::vbQuestion,
                                                  QStringLiteral("Preparing to Exit Veldmoran"));
        if (answer == veld::vbNo) {
            cancel = true;
            return;
        }
        // Windows that write to the player's database while they unload (the
        // macro manager, the DM's item pool) do so before it is closed, and
        // the backup is made of the file with their writes in it.
        unloadOtherWindows();
        saveOwnCharacters();
        closePlayerDatabase();
        GlobalFunctions::MakeValidSaveToPath();
        veld::ReleasePlayerLock();
        // Read again, as the unloading above has changed which windows are registered.
        const auto forms = veld::WindowRegistry::Instance().Forms();
        // Tells whether a window besides this one survived the unloading. If only this window is
        // left, the size is 1 and the program quits normally. If one other refused to close, the
        // size is 2 and the program exits at once, as a normal quit could be refused by it again.
        const bool windowStayed = forms.size() > 1 && forms.first() == this;
        EndProgram(windowStayed);
    });
}

// Unloads the other registered windows in reverse order of the registry's list and leaves this one
// to its own close event.
void frmMain::unloadOtherWindows() {
    const auto forms = veld::WindowRegistry::Instance().Forms();
    // Unloading one window can delete another that is still in this list. A QPointer turns null
    // when its object is deleted, so the loop can skip it.
    QList<QPointer<QObject>> lastFirst;
    for (auto it = forms.crbegin(); it != forms.crend(); ++it)
        lastFirst << QPointer<QObject>(*it);
    for (const QPointer<QObject>& window : lastFirst) {
        if (!window || window == this)
            continue;
        // Combat maps only hide when closed; ShutDown closes them for good.
        auto* map = window->objectName() == veld::kFrmCombatMap
                        ? dynamic_cast<veld::ShutDownWindow*>(window.data())
                        : nullptr;
        if (map)
            map->ShutDown();
        else if (auto* widget = qobject_cast<QWidget*>(window.data()))
            veld::UnloadForm(widget);
    }
}

// The DM opens the shared battle map with the blank background on every copy.
void frmMain::mnuLoadBM_Click() {
    veld::Trap(QStringLiteral("frmMain.mnuLoadBM_Click"), [] {
        // The message carries only the name of the background file, not the picture.
        MsgHandling::MakeProcessSendMsg(veld::codes::kLoadBM, QStringLiteral("Map_Blank.bmp"));
    });
}
