// The main window offscreen: its caption, the menu enabling by network state
// and DM box, the hidden-windows menu, and the stop sequence.
#include "core/backup.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/startuphooks.h"
#include "core/windowinterfaces.h"
#include "emotes_macros/clsemotes.h"
#include "mainwindow/ui/frmmain.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"
#include "tests/core/fixturedb.h"
#include "tests/core/programfolder.h"
#include "tests/core/readarchive.h"
#include "tests/support/clippedtext.h"
#include "tests/support/qtprinters.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <memory>

namespace {

using Log = QStringList;

// Runs the real frmMain against a real player database, with fake child windows around it. The
// MainWindow fixture creates the database, openMain builds the window, and open registers each
// fake in the WindowRegistry that the stop sequence walks. The fakes and the replaced EndProgram
// write to one shared log, so a test can compare the order of unloading and ending as a plain
// list. Answers to message boxes are queued before the action that asks. The global g_oDB is
// shared too: the fakes look at it while they close, and a completed exit leaves it empty.
QString databaseState() {
    return g_oDB && g_oDB->IsOpen() ? QStringLiteral("open") : QStringLiteral("closed");
}

// The notes a database file holds (the windows below save one each).
QStringList savedNotes(const QString& path) {
    // Reads through a connection of its own, so the result is what reached the file, not what
    // another connection still holds. The exit tests rely on this once g_oDB is gone.
    QStringList out;
    const auto db = veld::Connection::Open(path);
    for (const QSqlRecord& row : db->Select(QStringLiteral("SELECT sText FROM Notes")))
        out << row.value(0).toString();
    return out;
}

// A window that saves to the player's database while it unloads (as the macro
// manager does) and logs what it saw; it may refuse and hide instead.
class FakeWindow : public QWidget {
public:
    // The object name is set here because open registers the window right after construction, and
    // the registry finds windows by that name. The log is kept by reference and must outlive the
    // window.
    FakeWindow(const QString& name, Log& log) : m_log(log) { setObjectName(name); }
    // Runs after the save but before the refusal, so a call made in it arrives while this window
    // is still unloading.
    std::function<void()> onClose;
    bool refusesUnload = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        m_log << QStringLiteral("unload %1 (database %2)").arg(objectName(), databaseState());
        // The state is checked first because g_oDB may be null once the exit sequence has closed
        // it. The log line above is written either way, so a window unloaded too late shows up as
        // "closed".
        if (databaseState() == QStringLiteral("open"))
            g_oDB->Execute(QStringLiteral("INSERT INTO Notes (sText) VALUES (?)"),
                           {QStringLiteral("saved by ") + objectName()});
        if (onClose)
            onClose();
        // A QCloseEvent starts out accepted, so doing nothing lets the close go ahead. Ignoring it
        // keeps the window object alive, merely hidden.
        if (refusesUnload) {
            hide();
            event->ignore();
        }
    }

private:
    Log& m_log;
};

// A combat map: closing only hides it; ShutDown closes it for good.
class FakeCombatMap : public QWidget, public veld::ShutDownWindow {
public:
    FakeCombatMap(QString id, Log& log) : m_id(std::move(id)), m_log(log) {
        setObjectName(QStringLiteral("frmCombatMap"));
    }
    // The flag has to be set before UnloadForm, since the close event that follows reads it. In
    // the other order the map would only hide itself and stay registered.
    void ShutDown() override {
        m_log << QStringLiteral("ShutDown %1").arg(m_id);
        m_bShuttingDown = true;
        veld::UnloadForm(this);
    }

protected:
    // Writes nothing to the log, so the one line a map can leave there comes from ShutDown.
    void closeEvent(QCloseEvent* event) override {
        if (!m_bShuttingDown) {
            hide();
            event->ignore();
        }
    }

private:
    QString m_id;
    Log& m_log;
    bool m_bShuttingDown = false;
};

// Holds the state the tests share: the main window, the scripted dialogs and the log.
class MainWindow : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        g_bSupressFonts = false;
        g_bSupressColors = false;
        // The flag is global, so its old value is kept for TearDown. It is switched on because the
        // exit test looks for the backup archive.
        m_backupWas = g_bBackupDB;
        g_bBackupDB = true;
        g_sPlayerDBPath = g_sPlayersPath + QStringLiteral("Tester.PL2");
        // Schema version 40 is the number the caption test expects as the last part of v4.0.18.40.
        g_oDB = CreateDatabaseOfVersion(g_sPlayerDBPath, 40);
        g_oDB->Execute(QStringLiteral("CREATE TABLE Notes (sText TEXT)"));
    }
    void TearDown() override {
        // The main window goes first, then whatever the registry still lists. Tests never delete
        // the windows they open, so those left after a refused or unasked exit are freed here.
        m_main.reset();
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            delete window;
        // After a completed exit the pointer is already empty, and resetting it again does
        // nothing.
        g_oDB.reset();
        // The connect dialog hook captures a test's local variables by reference, so it must not
        // survive that test.
        veld::Hooks() = {};
        g_bBackupDB = m_backupWas;
        ProgramFolder::TearDown();
    }

    // Replaces EndProgram so that a finished stop sequence writes a log line instead of ending the
    // test process. A second call builds the new window before the old one is destroyed, and
    // references from the earlier call are then invalid.
    frmMain& openMain() {
        m_main = std::make_unique<frmMain>();
        m_main->EndProgram = [this](bool atOnce) {
            m_log << (atOnce ? QStringLiteral("end at once") : QStringLiteral("end"));
        };
        m_main->show();
        return *m_main;
    }
    // Passes the log as the last constructor argument, so a fake used here must take it in that
    // place. The registration matters as much as the showing: the stop sequence and the name
    // lookups go through the registry.
    template <typename Window, typename... Args> Window* open(Args&&... args) {
        auto* window = new Window(std::forward<Args>(args)..., m_log);
        veld::WindowRegistry::Instance().Add(window);
        window->show();
        return window;
    }
    // Returns a set, so the order of the names does not matter in comparisons. Each name must
    // belong to an existing item, because the result of Menu is used without a check.
    QSet<QString> enabledAmong(const QStringList& names) const {
        QSet<QString> out;
        for (const QString& name : names)
            if (m_main->Menu(name)->isEnabled())
                out << name;
        return out;
    }

    std::unique_ptr<frmMain> m_main;
    veld::ScopedScriptedDialogs m_dialogs;
    Log m_log;
    bool m_backupWas = false;
};

TEST_F(MainWindow, CaptionCarriesTheProgramAndSchemaVersions) {
    EXPECT_EQ(openMain().windowTitle(), QStringLiteral("Veldmoran v4.0.18.40"));
    // The version is read while a window loads, so the change shows in a newly built window.
    g_oDB->Execute(QStringLiteral("UPDATE DBInfo SET Version = 41"));
    EXPECT_EQ(openMain().windowTitle(), QStringLiteral("Veldmoran v4.0.18.41"));
}

TEST_F(MainWindow, EveryTextIsWholeAtTheOpeningSize) {
    EXPECT_EQ(veldtest::ClippedTexts(&openMain()), QStringList{});
}

TEST_F(MainWindow, WithoutADatabaseTheCaptionKeepsItsDesignedTextAndTheErrorIsLogged) {
    // Emptied before the window is built, so loading meets the missing connection. The window must
    // still come up, with the failure in the error log.
    g_oDB.reset();
    EXPECT_EQ(openMain().windowTitle(), QStringLiteral("Veldmoran"));
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(
        errorLines()[0].endsWith(QStringLiteral(" - frmMain.Form_Load.No database connection")));
}

TEST_F(MainWindow, MenuTreeKeepsItsNestingCaptionsAndSeparators) {
    frmMain& main = openMain();
    // Name and caption are joined in menu bar order, so a moved, renamed or recaptioned menu fails
    // the one comparison.
    QStringList topLevel;
    for (QAction* action : main.menuBar()->actions())
        topLevel << action->objectName() + u'=' + action->text();
    EXPECT_EQ(topLevel,
              (QStringList{"mnuFile=&File", "mnuPreferences=&Prefrences", "mnuADND=&ADND",
                           "mnuLogon=&NetWork", "mnuWindows=Show Windows", "mnuHelpMain=&Help"}));

    // Which menu each item sits in, captions as designed.
    struct Case {
        const char* item;
        const char* caption;
        const char* menu;
    };
    const Case cases[] = {
        {"mnuSelectFont", "Select Text Font...", "mnuFontPrefrences"},
        {"mnuSelectSuppressColor", "Select Suppress Color...", "mnuFontPrefrences"},
        {"mnuFontPrefrences", "Font Options", "mnuPreferences"},
        {"mnuReloadEmotes", "Reload Emotes", "mnuEmoteOptions"},
        {"mnuAdvancedOptions", "Advanced Options...", "mnuPreferences"},
        {"mnuManageMinions", "Manage Minions...", "mnuChar"},
        {"mnuADND_PlayerToCharMap", "Player To Char Map...", "mnuADND"},
        {"mnuPictoralConversation", "Pictoral Conversaion", "mnuLogon"},
        {"mnuVerChanges", "Version Changes", "mnuHelpMain"},
    };
    // A submenu's name serves twice: Menu returns its action, while findChild returns the QMenu of
    // that name at any depth. The contains check covers direct entries only, so mnuSelectFont must
    // sit in mnuFontPrefrences itself and not merely somewhere under mnuPreferences.
    for (const Case& c : cases) {
        QAction* item = main.Menu(QLatin1String(c.item));
        ASSERT_TRUE(item) << c.item;
        EXPECT_EQ(item->text(), QLatin1String(c.caption));
        const auto* menu = main.findChild<QMenu*>(QLatin1String(c.menu));
        ASSERT_TRUE(menu) << c.menu;
        EXPECT_TRUE(menu->actions().contains(item)) << c.item << " in " << c.menu;
    }
    EXPECT_TRUE(main.Menu(QStringLiteral("mnuLined22"))->isSeparator());
    EXPECT_FALSE(main.Menu(QStringLiteral("mnuLine3"))->isVisible());
    EXPECT_TRUE(main.Menu(QStringLiteral("mnuSupressFonts"))->isCheckable());
    // Entries 0 and 1 are fixed, which is why hidden windows start at index 2 in the tests below.
    EXPECT_EQ(main.mnuHiddenWindow(0)->text(), QStringLiteral("Show All"));
    EXPECT_TRUE(main.mnuHiddenWindow(1)->isSeparator());
}

TEST_F(MainWindow, SeparatorsAreDrawnAsLinesNotAsItemsCaptionedWithADash) {
    frmMain& main = openMain();
    // Counted over all menus together, so a line that turned into an ordinary item, or one added
    // by accident, changes the sum.
    int separators = 0;
    for (const QMenu* menu : main.findChildren<QMenu*>()) {
        for (const QAction* item : menu->actions()) {
            EXPECT_NE(item->text(), QStringLiteral("-")) << item->objectName().toStdString();
            if (!item->isSeparator())
                continue;
            ++separators;
            // Styles draw a separator that carries a text as a titled section.
            EXPECT_TRUE(item->text().isEmpty()) << item->objectName().toStdString();
        }
    }
    EXPECT_EQ(separators, 12); // 11 designed lines and the hidden-windows one
    for (const QString& name : main.MenuNames())
        if (name.startsWith(QStringLiteral("mnuLine")))
            EXPECT_TRUE(main.Menu(name)->isSeparator()) << name.toStdString();
    // The hidden-windows menu still reads its separator entry as "-", so a
    // hidden window never takes that place.
    EXPECT_EQ(main.GetEntry(1).caption, QStringLiteral("-"));
}

TEST_F(MainWindow, SuppressCheckMarksFollowTheSettings) {
    // The two flags take opposite values in each round, so a check mark tied to the wrong flag
    // fails. The window is rebuilt each time because the marks are set as it loads.
    for (const bool fonts : {true, false}) {
        g_bSupressFonts = fonts;
        g_bSupressColors = !fonts;
        frmMain& main = openMain();
        EXPECT_EQ(main.Menu(QStringLiteral("mnuSupressFonts"))->isChecked(), fonts);
        EXPECT_EQ(main.Menu(QStringLiteral("mnuSupressColor"))->isChecked(), !fonts);
    }
}

TEST_F(MainWindow, ItemsAreEnabledByNetworkStateAndDMBox) {
    // These fourteen items follow the connection alone. The three DM items below need the
    // connection and the DM box together, and mnuConnect is enabled in just the opposite states.
    const QStringList online = {
        "mnuCreateChat",        "mnuMsg",          "mnuDemo",
        "mnuOnlineRef",         "mnuAutoGenNames", "mnuADND_DiceCalculator",
        "mnuManageMinions",     "mnuChar",         "mnuADND_EditClasses",
        "mnuManageChars",       "mnuAddCharacter", "mnuADND_PlayerToCharMap",
        "mnuADND_OverlandMaps", "mnuADND_DMItems"};
    const QStringList dm = {"mnuDMControl", "mnuLoadBM", "mnuADND_LoadCombatMap"};
    const QStringList connect = {"mnuConnect"};
    const QStringList switched = online + dm + connect;

    struct Case {
        int state;
        bool dmBox;
        QStringList enabled;
    };
    // For example, state 7 with the box set enables 14 + 3 items and disables mnuConnect, while
    // state 6 with the box set leaves mnuConnect alone.
    const Case cases[] = {
        {0, false, connect}, {0, true, connect},     // closed
        {2, false, online},  {2, true, online + dm}, // listening
        {3, true, connect},  {6, true, connect},     // connecting
        {7, false, online},  {7, true, online + dm}, // connected
        {9, true, connect},                          // error
    };
    // One window goes through all the cases, so each change must also undo the one before: going
    // from 7 to 9 has to switch 17 items off and mnuConnect on again.
    frmMain& main = openMain();
    for (const Case& c : cases) {
        main.NetworkStateChanged(c.state, c.dmBox);
        EXPECT_EQ(enabledAmong(switched), QSet<QString>(c.enabled.begin(), c.enabled.end()))
            << "state " << c.state << " DM box " << c.dmBox;
        // File transfer is not part of the switching and stays enabled in each state tried.
        EXPECT_TRUE(main.Menu(QStringLiteral("mnuTransferFile"))->isEnabled());
    }
}

TEST_F(MainWindow, BeforeAnyStateChangeTheLoadStatesHoldAndTheDMBoxActsAlone) {
    frmMain& main = openMain();
    const QStringList dm = {"mnuDMControl", "mnuLoadBM", "mnuADND_LoadCombatMap"};
    const QStringList switched =
        QStringList{"mnuConnect", "mnuADND_PlayerToCharMap", "mnuCreateChat", "mnuChar"} + dm;
    // mnuADND_PlayerToCharMap starts out enabled although it belongs to the online items, because
    // those rules first apply when a state change arrives.
    EXPECT_EQ(enabledAmong(switched), (QSet<QString>{"mnuConnect", "mnuADND_PlayerToCharMap"}));
    EXPECT_FALSE(main.Menu(QStringLiteral("mnuChangePlayer"))->isEnabled());
    EXPECT_FALSE(main.Menu(QStringLiteral("mnuDisconnect"))->isVisible());

    main.DMBoxChanged(true); // offline: the DM commands follow the box
    EXPECT_EQ(enabledAmong(dm), QSet<QString>(dm.begin(), dm.end()));
    // A state change works the DM items out again from both values, so state 4 disables them
    // although the box is still set.
    main.NetworkStateChanged(4, true);
    EXPECT_TRUE(enabledAmong(dm).isEmpty());
}

TEST_F(MainWindow, ShowWindowsListsTwoWindowsOfOneNameRestoresOneThenShowsAll) {
    frmMain& main = openMain();
    EXPECT_FALSE(main.mnuWindows()->isVisible());
    auto* first = open<FakeCombatMap>(QStringLiteral("map 1"));
    auto* second = open<FakeCombatMap>(QStringLiteral("map 2"));
    // Both windows are hidden under one name on purpose. Each call must add its own entry, at 2
    // and 3, rather than share one.
    GlobalFunctions::HideMe(first, QStringLiteral("Combat Map"));
    GlobalFunctions::HideMe(second, QStringLiteral("Combat Map"));
    EXPECT_TRUE(main.mnuWindows()->isVisible());
    for (const int i : {2, 3}) {
        EXPECT_EQ(main.mnuHiddenWindow(i)->text(), QStringLiteral("Combat Map"));
        EXPECT_TRUE(main.mnuHiddenWindow(i)->isVisible());
    }
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());

    // Showing goes by name but clearing goes by entry: both maps appear, entry 2 is emptied, and
    // entry 3 remains and keeps the Show Windows menu visible.
    main.mnuHiddenWindow(2)->trigger();
    EXPECT_TRUE(first->isVisible()) << "every window of the entry's name shows";
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(main.mnuHiddenWindow(2)->isVisible());
    EXPECT_TRUE(main.mnuHiddenWindow(2)->text().isEmpty());
    EXPECT_TRUE(main.mnuHiddenWindow(3)->isVisible());
    EXPECT_TRUE(main.mnuWindows()->isVisible());

    GlobalFunctions::HideMe(first, QStringLiteral("Combat Map"));
    // Hidden directly, so no entry is added for it. Entry 3, left from before, still carries its
    // name, and Show All must bring it back.
    second->hide();
    main.mnuHiddenWindow(0)->trigger(); // Show All
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    for (const int i : {2, 3})
        EXPECT_FALSE(main.mnuHiddenWindow(i)->isVisible());
    EXPECT_FALSE(main.mnuWindows()->isVisible());
}

TEST_F(MainWindow, ConnectOpensTheConnectDialogOnceAndShowsItAgain) {
    frmMain& main = openMain();
    int opened = 0;
    // Stands in for the real dialog. The object name must be the one the main window looks up, or
    // the second trigger would open another dialog.
    veld::Hooks().showConnectDialog = [&] {
        ++opened;
        open<FakeWindow>(QStringLiteral("frmTCPIP_3_23_0"));
    };
    main.Menu(QStringLiteral("mnuConnect"))->trigger();
    ASSERT_EQ(opened, 1);
    auto* dialog = qobject_cast<QWidget*>(
        veld::WindowRegistry::Instance().Find(QStringLiteral("frmTCPIP_3_23_0")));
    // A hidden dialog stays registered, so the next trigger finds it and shows it without calling
    // the hook.
    dialog->hide();

    main.Menu(QStringLiteral("mnuConnect"))->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainWindow, ManageEmotesOpensOneEditorAndReloadEmotesReadsTheTableAgain) {
    frmMain& main = openMain();
    main.Menu(QStringLiteral("mnuEditEmotes"))->trigger();
    main.Menu(QStringLiteral("mnuEditEmotes"))->trigger();
    const auto editors = veld::WindowRegistry::Instance().FindAll(QStringLiteral("frmEditEmotes"));
    ASSERT_EQ(editors.size(), 1);
    EXPECT_TRUE(qobject_cast<QWidget*>(editors[0])->isVisible());

    CreateGlobalEmotes(g_sAppPath, g_sEmotesPath); // no Emotes.ini yet: an empty table
    // Written only after the empty table was created, so a count of 1 can come from nothing but
    // the reload.
    write(QStringLiteral("Emotes.ini"), QStringLiteral("\"lol\",\"laughs\",\"Laugh\"\r\n"));
    main.Menu(QStringLiteral("mnuReloadEmotes"))->trigger();
    EXPECT_EQ(g_oEmotes->Count(), 1);
    // The emote table is a global that TearDown does not clear.
    g_oEmotes.reset();
}

TEST_F(MainWindow, ExitAnsweredNoKeepsEveryWindowButWritesTheSettings) {
    frmMain& main = openMain();
    // A QPointer turns null when its window is deleted, so the check further down can tell a
    // surviving window from a destroyed one.
    QPointer<QWidget> viewer = open<FakeWindow>(QStringLiteral("frmViewer"));
    QPointer<QWidget> map = open<FakeCombatMap>(QStringLiteral("map 1"));
    // An unusual value set only in memory, so finding it in the INI file proves that the settings
    // are written even when the answer is No.
    g_nYouTypeDelay = 4321;
    m_dialogs->QueueMsgBox(veld::vbNo);

    main.Menu(QStringLiteral("mnuExit"))->trigger();

    ASSERT_EQ(m_dialogs->asked().size(), 1u);
    const auto& asked = m_dialogs->asked().front();
    EXPECT_EQ(asked.prompt, QStringLiteral("Are you sure you wish to exit?"));
    EXPECT_EQ(asked.title, QStringLiteral("Preparing to Exit Veldmoran"));
    EXPECT_EQ(asked.buttons, veld::vbYesNo + veld::vbQuestion);
    EXPECT_TRUE(
        read(QStringLiteral("Veldmoran.INI")).contains(QStringLiteral("YouTypeDelay=4321")));
    EXPECT_TRUE(main.isVisible());
    ASSERT_TRUE(viewer && map);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(map->isVisible());
    // An empty log means that no window was asked to unload and EndProgram was not called.
    EXPECT_TRUE(m_log.isEmpty()) << m_log.join(" | ").toStdString();
    EXPECT_EQ(databaseState(), QStringLiteral("open"));
}

TEST_F(MainWindow, ExitAnsweredYesUnloadsLastToFirstBeforeTheDatabaseClosesAndIsBackedUp) {
    frmMain& main = openMain();
    // Four windows of both kinds in alternation, so the log can show one reverse walk over them
    // all instead of one pass per kind.
    open<FakeWindow>(QStringLiteral("frmManageMacros_3_33_0"));
    open<FakeCombatMap>(QStringLiteral("map 1"));
    open<FakeWindow>(QStringLiteral("frmViewer"));
    open<FakeCombatMap>(QStringLiteral("map 2"));
    g_bSupressColors = true;
    m_dialogs->QueueMsgBox(veld::vbYes);

    EXPECT_TRUE(main.close());

    // The maps appear through ShutDown, since an ordinary close would just hide them. Both fake
    // windows still see the database open, so it can have closed only after the last of them.
    EXPECT_EQ(m_log, (Log{"ShutDown map 2", "unload frmViewer (database open)", "ShutDown map 1",
                          "unload frmManageMacros_3_33_0 (database open)", "end"}));
    EXPECT_EQ(veld::WindowRegistry::Instance().Forms(), QList<QObject*>{&main});
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(g_oDB) << "the connection is closed and gone";
    EXPECT_TRUE(
        read(QStringLiteral("Veldmoran.INI")).contains(QStringLiteral("SupressColors=True")));

    // The rows follow the unloading order, so frmViewer comes first although it was opened later.
    // The maps save nothing.
    const QStringList saved = {"saved by frmViewer", "saved by frmManageMacros_3_33_0"};
    EXPECT_EQ(savedNotes(g_sPlayerDBPath), saved);
    // The day's backup holds the closed file with the windows' writes in it.
    const auto archive = ReadArchive(
        veld::DatabaseBackupPath(g_sPlayerDBPath, g_sBackupsPath, QDate::currentDate()));
    ASSERT_TRUE(archive.contains(QStringLiteral("Tester.PL2")));
    const QString copy = path(QStringLiteral("copy.PL2"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive.value(QStringLiteral("Tester.PL2")));
    // Closing flushes the buffered bytes, so the connection opened next sees the complete copy.
    file.close();
    EXPECT_EQ(savedNotes(copy), saved);
}

TEST_F(MainWindow, ExitCommitsWritesPendingInATransaction) {
    frmMain& main = openMain();
    // No CommitTrans follows, so the row can reach the file only if the exit commits what is
    // pending.
    g_oDB->BeginTrans();
    g_oDB->Execute(QStringLiteral("INSERT INTO Notes (sText) VALUES ('pending')"));
    m_dialogs->QueueMsgBox(veld::vbYes);

    main.close();

    EXPECT_EQ(savedNotes(g_sPlayerDBPath), QStringList{"pending"});
}

TEST_F(MainWindow, AWindowThatRefusesToUnloadEndsTheProgramAtOnce) {
    frmMain& main = openMain();
    // Held by a QPointer because the window must outlive the sequence: it refuses, stays hidden in
    // memory, and the main window then asks EndProgram to end at once.
    QPointer<FakeWindow> stays = open<FakeWindow>(QStringLiteral("frmConnectStatus"));
    stays->refusesUnload = true;
    m_dialogs->QueueMsgBox(veld::vbYes);

    main.close();

    ASSERT_TRUE(stays);
    EXPECT_EQ(m_log.last(), QStringLiteral("end at once"));
    EXPECT_FALSE(g_oDB) << "the database is closed before the program ends";
}

TEST_F(MainWindow, ACloseRequestDuringTheSequenceStartsNoSecondOne) {
    frmMain& main = openMain();
    auto* status = open<FakeWindow>(QStringLiteral("frmConnectStatus"));
    status->onClose = [&main] { main.close(); }; // as the connection window does
    // One answer is enough: the nested close must neither ask again nor log a second "end".
    m_dialogs->QueueMsgBox(veld::vbYes);

    main.close();

    EXPECT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_EQ(m_log, (Log{"unload frmConnectStatus (database open)", "end"}));
}

} // namespace
