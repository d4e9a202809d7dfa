// The start-up sequence with the stand-in windows, driven like a user would:
// the login is answered, the notes viewer closed, questions scripted.

#include "characters/ui/frmlogin.h"
#include "core/duplicatesessions.h"
#include "core/playerdbschema.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/startuphooks.h"
#include "core/version.h"
#include "mainwindow/ui/frmmain.h"
#include "mainwindow/ui/frmviewer.h"
#include "platform/widgets/teskrichtextbox.h"
#include "mainwindow/ui/mainwindowhooks.h"
#include "network/ui/networkhooks.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "programfolder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace {

// MissingFilesReport picks files by their index in this array: 0 is the template database, 4 the
// emotes and 7 the help index. Moving an entry means changing those cases as well.
const QString kInstallFiles[] = {
    QStringLiteral("Players/Template.mdb"), QStringLiteral("Graphics/Veldmoran.ico"),
    QStringLiteral("Graphics/BubbleI.ico"), QStringLiteral("VerChg.txt"),
    QStringLiteral("Emotes.ini"),           QStringLiteral("Address.BOK"),
    QStringLiteral("Data/OnlineR.DAT"),     QStringLiteral("Help/Index.DAT"),
};

// Gives null when the registered object is absent or is no widget. The timers that play the user
// rely on that and simply look again at the next tick.
QWidget* window(const char* name) {
    return qobject_cast<QWidget*>(veld::WindowRegistry::Instance().Find(QLatin1String(name)));
}

// Loaded is not the same as visible: the main window can be registered while still hidden, as
// after the check for duplicate sessions.
bool loaded(const char* name) {
    return veld::WindowRegistry::Instance().IsLoaded(QLatin1String(name));
}

class StartUp : public ProgramFolder {
protected:
    // The base class goes first, since the player database and the install files are written into
    // the folder it provides.
    void SetUp() override {
        ProgramFolder::SetUp();
        veld::InstallMainWindowHooks();
        veld::InstallNetworkHooks();
        InstallLoginHooks();
        // The player who logs in: the main window's title shows his file's version.
        QDir().mkpath(g_sPlayersPath);
        PlayerDatabase::CreateNewDatabase(path(QStringLiteral("Players/Tester.PL2")));
        // The process id makes the scope differ between test processes running at the same time,
        // so their beacons do not find each other.
        veld::SetSessionScope(QStringLiteral("test%1").arg(QCoreApplication::applicationPid()));
        // A single letter is enough where only the presence of a file counts. Tests that look at
        // the version notes overwrite VerChg.txt with real text.
        for (const QString& f : kInstallFiles)
            write(f, QStringLiteral("x"));
    }
    void TearDown() override {
        // The beacon and the ended flag belong to the whole process, and one test sets the flag to
        // true, so both are put back before the next start-up runs.
        veld::OwnSessionBeacon().Stop();
        veld::SetProgramEnded(false);
        for (QObject* w : veld::WindowRegistry::Instance().Forms())
            w->deleteLater();
        // deleteLater only queues the deletion, and no event loop is running here to carry it out.
        // Sending the queued events now destroys the windows before the hooks are emptied and the
        // database is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        veld::Hooks() = {};
        if (g_oDB)
            g_oDB->Close();
        // Leaves the global null, so the next test does not start with a database from a folder
        // that is no longer its own.
        g_oDB.reset();
        ProgramFolder::TearDown();
    }

    // Supplies the section header only; each line passed in has to bring its own CRLF.
    void settings(const QString& lines) {
        write(QStringLiteral("Veldmoran.INI"), QStringLiteral("[Veldmoran]\r\n") + lines);
    }
    // With the running version already recorded, start-up neither opens the notes viewer nor saves
    // the settings, which leaves the login as the one window to answer.
    void currentVersionSeen() {
        settings(QStringLiteral("VerChgLastLoaded=") + veld::RunningVersionText() +
                 QStringLiteral("\r\n"));
    }

    // Runs start-up while answering its windows as they come: the login window
    // with logIn (true: Ok as player Tester, false: Cancel), the notes viewer by
    // closing it (after onViewer has looked at it).
    void runMain(bool logIn, const std::function<void()>& onViewer = {}) {
        // Main blocks until its windows have been answered, so the user has to be played from
        // inside its event loop. A timer with interval 0 fires whenever that loop has nothing else
        // to do, and it must be started before Main is called.
        QTimer user;
        user.setInterval(0);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&user, &QTimer::timeout, [&] {
            // The login is registered before it is shown, so the name is typed and a button
            // clicked only once it is visible.
            if (auto* login = qobject_cast<frmLogin*>(window("frmLogin"));
                login && login->isVisible()) {
                login->cboUserName->setEditText(QStringLiteral("Tester"));
                (logIn ? login->cmdOK : login->cmdCancel)->click();
            } else if (QWidget* viewer = window("frmViewer")) {
                // The callback runs before the viewer is closed and therefore sees start-up
                // halfway: whatever must be done before the notes appear has to be finished by
                // now.
                if (onViewer)
                    onViewer();
                viewer->close();
            } else if (clock.elapsed() > 10000) {
                // Reached after ten seconds on a tick with neither a visible login nor a viewer to
                // answer. Deleting the windows is meant to end the wait inside Main, so that the
                // test fails instead of hanging.
                ADD_FAILURE() << "start-up did not finish";
                for (QObject* w : veld::WindowRegistry::Instance().Forms())
                    w->deleteLater();
            }
        });
        user.start();
        GlobalFunctions::Main(m_dir.path());
        user.stop();
    }

    // Message boxes are answered from a queue and recorded in asked() instead of waiting for a
    // person. Being a member, it is in place before SetUp runs.
    veld::ScopedScriptedDialogs m_dialogs;
};

TEST_F(StartUp, ReachesTheMainWindowAndTheConnectDialog) {
    currentVersionSeen();
    runMain(true);
    ASSERT_TRUE(loaded("frmMain"));
    EXPECT_TRUE(window("frmMain")->isVisible());
    // The last part of the title comes from the player database that SetUp created for Tester, the
    // parts before it from the program.
    EXPECT_EQ(window("frmMain")->windowTitle(),
              QStringLiteral("Veldmoran v") + veld::RunningVersionText() + QStringLiteral(".40"));
    EXPECT_TRUE(loaded("frmTCPIP_3_23_0"));
    EXPECT_FALSE(loaded("frmLogin"));
    EXPECT_FALSE(loaded("frmViewer"));
    // The new player has no characters yet; the connect dialog says so.
    ASSERT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_EQ(m_dialogs->asked()[0].title, QStringLiteral("Error Loading"));
    EXPECT_FALSE(exists(QStringLiteral("Error.OUT")));
    EXPECT_EQ(g_nDMPlayerNumber, -1);
    EXPECT_EQ(g_nCombatRound, -1);
    // A running session has to listen, or a second one started later could not find it and ask it
    // to quit.
    EXPECT_TRUE(veld::OwnSessionBeacon().IsListening());
    // The version did not change: the settings file was not written.
    EXPECT_EQ(read(QStringLiteral("Veldmoran.INI")),
              QStringLiteral("[Veldmoran]\r\nVerChgLastLoaded=") + veld::RunningVersionText() +
                  QStringLiteral("\r\n"));
}

TEST_F(StartUp, ExitingWhileTheNotesAreOpenEndsTheProgramWithoutOpeningTheConnectDialog) {
    write(QStringLiteral("VerChg.txt"), QStringLiteral("What changed."));
    // An older version than the running one makes start-up open the notes viewer, the moment at
    // which this test exits.
    settings(QStringLiteral("VerChgLastLoaded=3.0.0\r\n"));
    bool exited = false;
    // runMain would close the viewer by itself, so this test plays the user with its own timer: it
    // logs in, leaves the notes open and closes the main window instead.
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* login = qobject_cast<frmLogin*>(window("frmLogin"));
            login && login->isVisible()) {
            login->cboUserName->setEditText(QStringLiteral("Tester"));
            login->cmdOK->click();
        } else if (auto* main = qobject_cast<frmMain*>(window("frmMain"));
                   main && loaded("frmViewer") && !exited) {
            // The user exits from the main window while the notes still show.
            exited = true;
            // Replaces the real ending with just the flag, because quitting would take the test's
            // own application down.
            main->EndProgram = [](bool) { veld::SetProgramEnded(true); }; // without quitting
            // The answer is queued before close() because closing asks the question at once.
            m_dialogs->QueueMsgBox(veld::vbYes);
            main->close();
        }
    });
    user.start();
    GlobalFunctions::Main(m_dir.path());
    user.stop();

    ASSERT_TRUE(exited);
    EXPECT_TRUE(veld::ProgramEnded());
    EXPECT_FALSE(loaded("frmViewer"));
    EXPECT_FALSE(loaded("frmTCPIP_3_23_0")) << "nothing opens after the exit";
    // The one question is the one about exiting. The connect dialog would have added its own about
    // the missing characters.
    EXPECT_EQ(m_dialogs->asked().size(), 1u);
}

TEST_F(StartUp, AnErrorInAStepClosesTheLoginAndEndsStartUp) {
    currentVersionSeen();
    g_bDebugOn = true;
    // The emotes are made while the login is already loaded, so an error raised here shows whether
    // Main cleans up a window that it opened earlier.
    veld::Hooks().createEmotes = [] { veld::RaiseError(QStringLiteral("boom"), {}); };
    GlobalFunctions::Main(m_dir.path()); // never waits: the login is closed by the trap
    // Carries out deletions that are still queued, so that a login closed that way is gone from
    // the registry before it is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(loaded("frmLogin"));
    EXPECT_FALSE(loaded("frmMain"));
    const QStringList errors = errorLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" - GlobalFunctions.Main.boom")));
    // An aborted Main writes no exit line, whereas a cancelled login does, as the next test shows.
    EXPECT_FALSE(read(QStringLiteral("Veldmoran_Debug.Out"))
                     .contains(QStringLiteral("ExitingProc[GlobalFunctions.Main]")));
}

TEST_F(StartUp, CancelledLoginEndsWithNothingShownButTheExitLine) {
    // The spaces and lower case are deliberate: the per-user value still counts as True. It is
    // read before the settings file, which is why the starting line and the entry into LoadOptions
    // get into the log here.
    TeskUtility::SaveUserSetting(QStringLiteral("Veldmoran"), QStringLiteral("DebugOn"),
                                 QStringLiteral(" true "));
    // The file's value replaces the flag while loading, so it says True as well and the trace goes
    // on to the last line of Main.
    settings(QStringLiteral("DebugOn=True\r\n"));
    runMain(false);
    EXPECT_TRUE(veld::WindowRegistry::Instance().Forms().isEmpty()); // main window never loaded
    const QString log = read(QStringLiteral("Veldmoran_Debug.Out"));
    EXPECT_TRUE(log.startsWith(QStringLiteral("\r\n\r\n\r\n")));
    // The three leading CRLFs split into three empty strings, so the first line with text is
    // lines[3] and the next lines[4].
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("  [STARTING VELDMORAN]")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("  EnteringProc[GlobalFunctions.LoadOptions]: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tExitingProc[GlobalFunctions.Main]: \r\n")));
    // Cancelling ends start-up before it looks for other sessions.
    EXPECT_FALSE(log.contains(QStringLiteral("DupSessionsCheck")));
}

TEST_F(StartUp, APerUserDebugOnThatIsNoBooleanCountsAsFalse) {
    // This text is no boolean. Unlike the error raised in a step above, it is logged as a type
    // mismatch and start-up carries on with the flag off.
    TeskUtility::SaveUserSetting(QStringLiteral("Veldmoran"), QStringLiteral("DebugOn"),
                                 QStringLiteral("Sometimes"));
    currentVersionSeen();
    runMain(true);
    EXPECT_FALSE(g_bDebugOn);
    EXPECT_FALSE(exists(QStringLiteral("Veldmoran_Debug.Out")));
    EXPECT_TRUE(loaded("frmMain")); // start-up went on
    const QStringList errors = errorLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" - GlobalFunctions.Main.Type mismatch")));
}

TEST_F(StartUp, TheSettingsFileDebugOnTracesWhatRunsAfterIt) {
    settings(QStringLiteral("DebugOn=True\r\nVerChgLastLoaded=") + veld::RunningVersionText() +
             QStringLiteral("\r\n"));
    runMain(true);
    const QString log = read(QStringLiteral("Veldmoran_Debug.Out"));
    // Nothing was stored per user, so the flag goes on only while the file is being read. The
    // starting line and the entry into LoadOptions come before that and are missing; the later
    // checks are traced.
    EXPECT_FALSE(log.contains(QStringLiteral("[STARTING VELDMORAN]")));
    EXPECT_FALSE(log.contains(QStringLiteral("LoadOptions")));
    EXPECT_TRUE(log.contains(QStringLiteral("EnteringProc[GlobalFunctions.DupSessionsCheck]: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("ExitingProc[GlobalFunctions.MissingFilesCheck]: ")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("\tExitingProc[GlobalFunctions.Main]: \r\n")));
}

TEST_F(StartUp, ANewVersionSavesTheSettingsThenShowsTheNotesBeforeTheConnectDialog) {
    write(QStringLiteral("VerChg.txt"), QStringLiteral("What changed."));
    settings(QStringLiteral("VerChgLastLoaded=3.0.0\r\nForeign=kept\r\n"));
    bool viewerSeen = false;
    // These checks run while the viewer is open and fix the order: settings saved, main window
    // shown, notes shown, and the connect dialog not yet loaded.
    runMain(true, [&] {
        viewerSeen = true;
        // Saved before the notes are shown, so closing now loses nothing.
        EXPECT_TRUE(
            read(QStringLiteral("Veldmoran.INI"))
                .contains(QStringLiteral("VerChgLastLoaded=") + veld::RunningVersionText()));
        EXPECT_TRUE(read(QStringLiteral("Veldmoran.INI")).contains(QStringLiteral("Foreign=kept")));
        EXPECT_TRUE(window("frmMain")->isVisible());
        EXPECT_FALSE(loaded("frmTCPIP_3_23_0"));
        auto* viewer = qobject_cast<frmViewer*>(window("frmViewer"));
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->rtbLog->Text().contains(QStringLiteral("What changed.")));
    });
    // Without this, a viewer that was never opened would skip every check in the callback and the
    // test would still pass.
    EXPECT_TRUE(viewerSeen);
    EXPECT_EQ(g_sVerChgLastLoaded, veld::RunningVersionText());
    EXPECT_TRUE(loaded("frmTCPIP_3_23_0"));
}

TEST_F(StartUp, FirstRunShowsTheNotes) {
    bool viewerSeen = false;
    // No settings file exists, so the last loaded version is the default 0.0.0, which differs from
    // the running one and brings up the notes.
    runMain(true, [&] { viewerSeen = true; });
    EXPECT_TRUE(viewerSeen);
    EXPECT_TRUE(exists(QStringLiteral("Veldmoran.INI")));
    EXPECT_TRUE(loaded("frmTCPIP_3_23_0"));
}

TEST_F(StartUp, TheOldMacroFileIsHandedOnWhenPresentAndTheEmotesAreMadeBeforeTheLogin) {
    currentVersionSeen();
    QStringList calls;
    // Both hooks append to the same list, so it records the order of the calls as well as whether
    // they were made.
    veld::Hooks().loadOldMacros = [&](const QString& file) { calls << file; };
    veld::Hooks().createEmotes = [&] {
        calls << (loaded("frmLogin") ? QStringLiteral("emotes, login open")
                                     : QStringLiteral("emotes"));
    };
    runMain(false);
    // Without macros.dat the macro hook is not called at all. The second run adds the file, and
    // its full path then comes first in the list.
    EXPECT_EQ(calls, QStringList{QStringLiteral("emotes, login open")});

    calls.clear();
    write(QStringLiteral("macros.dat"), QStringLiteral("x"));
    runMain(false);
    EXPECT_EQ(calls, (QStringList{path(QStringLiteral("macros.dat")),
                                  QStringLiteral("emotes, login open")}));
}

// The size is in bytes, and kept tells whether the file is still there after a start-up with a
// cancelled login.
struct TrimCase {
    const char* file;
    qint64 size;
    bool kept;
};

TEST_F(StartUp, LogsAboveFiveMillionBytesAreDeleted) {
    // The limit itself is still allowed: 5000000 bytes stay and 5000001 go. The odd capitals in
    // one row show that the log is found whatever its letter case.
    const TrimCase cases[] = {
        {"Veldmoran_Debug.Out", 5000000, true},
        {"Veldmoran_Debug.Out", 5000001, false},
        {"TeskNetwork_Debug.out", 5000000, true},
        {"teskNETWORK_debug.OUT", 5000001, false},
        {"Error.OUT", 6000000, true}, // never trimmed
    };
    currentVersionSeen();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.size));
        QFile f(path(QLatin1String(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length directly, so no five million bytes have to be written for each case.
        ASSERT_TRUE(f.resize(c.size));
        f.close();
        runMain(false);
        EXPECT_EQ(f.exists(), c.kept);
        // Files that were kept are removed here, so that each case starts without the log of the
        // one before.
        f.remove();
    }
}

// The reported names differ in letter case from those in kInstallFiles, such as Template.MDB for
// Template.mdb: the report uses the program's own spelling, while the files on disk are found in
// another.
struct MissingCase {
    std::vector<int> missing; // indexes into kInstallFiles
    QStringList reported;     // names as the report gives them
};

TEST_F(StartUp, MissingFilesReport) {
    g_bDebugOn = true;
    const MissingCase cases[] = {
        {{}, {}},
        {{5}, {QStringLiteral("Address.BOK")}},
        {{0, 4, 7},
         {QStringLiteral("Players/Template.MDB"), QStringLiteral("EMotes.INI"),
          QStringLiteral("Help/Index.DAT")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported.join(u',').toStdString());
        // Puts back what the previous case removed, so only the files listed in this case are
        // missing.
        for (const QString& f : kInstallFiles)
            write(f, QStringLiteral("x"));
        for (int i : c.missing)
            QFile::remove(path(kInstallFiles[i]));
        // Both logs are appended to, so they are removed for the counts and the search below to
        // concern this case alone.
        QFile::remove(path(QStringLiteral("Error.OUT")));
        QFile::remove(path(QStringLiteral("Veldmoran_Debug.Out")));
        // A fresh script for each round shadows nothing by name but takes over the message boxes,
        // so asked() starts empty every time.
        veld::ScopedScriptedDialogs dialogs;

        GlobalFunctions::MissingFilesCheck();

        const QString log = read(QStringLiteral("Veldmoran_Debug.Out"));
        if (c.reported.isEmpty()) {
            EXPECT_TRUE(dialogs->asked().empty());
            EXPECT_FALSE(exists(QStringLiteral("Error.OUT")));
            EXPECT_TRUE(
                log.contains(QStringLiteral("ExitingProc[GlobalFunctions.MissingFilesCheck]")));
            continue;
        }
        // The line ends are LF followed by CR, the reverse of the usual order, and the whole
        // prompt is compared literally. The folder and the name are joined without a separator, so
        // g_sAppPath has to end with one.
        QString expected = QStringLiteral("You are missing the following files:\n\r");
        for (const QString& name : c.reported)
            expected += QStringLiteral("      ") + g_sAppPath + name + QStringLiteral("\n\r");
        expected += QStringLiteral(
            "These missing files indicate an incomplete install and should be corrected.");
        ASSERT_EQ(dialogs->asked().size(), 1u);
        EXPECT_EQ(dialogs->asked()[0].prompt, expected);
        const QStringList errors = errorLines();
        ASSERT_EQ(errors.size(), 1);
        // The line stops right after the procedure's name and dot: this entry carries no message
        // text.
        EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" - GlobalFunctions.MissingFilesCheck.")));
        EXPECT_FALSE(
            log.contains(QStringLiteral("ExitingProc[GlobalFunctions.MissingFilesCheck]")));
    }
}

// Another session listening under the same main window title.
class OtherSession {
public:
    OtherSession(bool hung) {
        // The handler is set before Listen, so no request can arrive without being counted. A hung
        // session counts the request but goes on listening. The handler captures this, so the
        // object has to stay where it was built.
        m_beacon.onQuitRequested = [this, hung] {
            ++quitRequests;
            if (!hung)
                m_beacon.Stop();
        };
        m_beacon.Listen(veld::Hooks().mainWindowTitle());
    }
    int quitRequests = 0;

private:
    veld::SessionBeacon m_beacon;
};

TEST_F(StartUp, DuplicateSessionsAreOfferedToBeClosed) {
    struct Case {
        int answer;
        bool hung;
        int quitRequests;
        size_t questions;
    };
    // Answering No sends no request. Yes sends one to a session that obeys, while a hung one is
    // asked ten times before a second message box reports that it is still open.
    const Case cases[] = {
        {veld::vbNo, false, 0, 1},
        {veld::vbYes, false, 1, 1},
        {veld::vbYes, true, 10, 2}, // gives up and says so
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        veld::ScopedScriptedDialogs dialogs;
        dialogs->QueueMsgBox(c.answer);
        // Read before the check runs, so that the comparison further down can show that the title
        // is the same afterwards.
        const QString title = veld::Hooks().mainWindowTitle();
        // Lives for one round only; its beacon is gone before the next case sets up its own
        // session.
        OtherSession other(c.hung);
        GlobalFunctions::DupSessionsCheck();
        EXPECT_EQ(other.quitRequests, c.quitRequests);
        ASSERT_EQ(dialogs->asked().size(), c.questions);
        EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Phantom Player Check"));
        EXPECT_EQ(dialogs->asked()[0].buttons, veld::vbYesNo | veld::vbCritical);
        EXPECT_TRUE(dialogs->asked()[0].prompt.startsWith(
            QStringLiteral("Another session(s) of Veldmoran has been found.  Although this is "
                           "not neccesarily")));
        if (c.questions == 2)
            EXPECT_TRUE(dialogs->asked()[1].prompt.startsWith(
                QStringLiteral("At least one session of Veldmoran is still open.")));
        EXPECT_EQ(veld::Hooks().mainWindowTitle(), title); // restored
        EXPECT_FALSE(window("frmMain")->isVisible());      // loaded, not shown
    }
}

TEST_F(StartUp, NoOtherSessionAsksNothing) {
    // No OtherSession is created here, so a question would mean that the check had mistaken its
    // own session for another.
    GlobalFunctions::DupSessionsCheck();
    EXPECT_TRUE(m_dialogs->asked().empty());
}

} // namespace
