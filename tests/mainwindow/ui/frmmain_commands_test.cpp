// The main menu's own commands offscreen: the suppress switches, the name and
// suppress fonts and colours, the about box, the log viewer, and the tool
// windows of the main window's subsystem.
#include "core/globals.h"
#include "core/settings.h"
#include "mainwindow/ui/frmdicecalculator.h"
#include "mainwindow/ui/frmmain.h"
#include "mainwindow/ui/frmnames.h"
#include "mainwindow/ui/frmoptions.h"
#include "mainwindow/ui/frmviewer.h"
#include "platform/dialogs.h"
#include "platform/teskutility.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"
#include "tests/core/fixturedb.h"
#include "tests/core/programfolder.h"

#include <QAction>
#include <QFile>
#include <memory>

namespace {

// Triggers menu actions by name and checks what they leave behind: the globals, the settings file,
// the per-user settings, the record of scripted dialogs and the window registry. The fixture
// builds a new main window over its own database for each test and takes both down again. A
// dialog's answer has to be queued before the click, since the command runs to its end inside
// click(); afterwards asked() tells what the dialog was given. Tool windows are not held by the
// fixture, so the tests look them up in the registry by name.
class MenuCommands : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // Globals outlive a test, so they get known values here; the first click on a suppress
        // switch is expected to give True, which holds only from False.
        g_bSupressFonts = false;
        g_bSupressColors = false;
        g_nNameFontColor = 0;
        g_nSuppressFontColor = 0;
        // The database is in place before the main window is built, and TearDown drops it only
        // after the windows are gone, so a window has it for as long as it lives.
        g_oDB = CreateDatabaseOfVersion(g_sPlayersPath + QStringLiteral("Tester.PL2"), 40);
        main = std::make_unique<frmMain>();
        // A callback that does nothing takes the place of EndProgram, so the test run goes on when
        // the window calls it.
        main->EndProgram = [](bool) {};
    }
    void TearDown() override {
        // The main window goes first; the loop then deletes whatever is still registered, or a
        // frmViewer left by one test could be found by loaded() in the next.
        main.reset();
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            delete window;
        g_oDB.reset();
        ProgramFolder::TearDown();
    }
    void click(const char* item) { main->Menu(QLatin1StringView(item))->trigger(); }
    QString settingsFile() const { return veld::ReadTextFile(veld::SettingsFilePath()); }
    // Null means either that no window of that name is registered or that it has another type, as
    // qobject_cast gives null for both.
    template <typename Window> Window* loaded(const char* name) const {
        return qobject_cast<Window*>(
            veld::WindowRegistry::Instance().Find(QLatin1StringView(name)));
    }

    // Built with the fixture, so the scripted dialogs are there before SetUp makes the main
    // window.
    veld::ScopedScriptedDialogs dialogs;
    std::unique_ptr<frmMain> main;
};

TEST_F(MenuCommands, EachSuppressSwitchInvertsItsMarkAndWritesTheSettingsEachTime) {
    struct Case {
        const char* item;
        bool* setting;
        const char* key;
    };
    // The strings are matched as spelt: the item is mnuSupressColor without a final s, its key
    // SupressColors with one.
    const Case cases[] = {{"mnuSupressFonts", &g_bSupressFonts, "SupressFonts"},
                          {"mnuSupressColor", &g_bSupressColors, "SupressColors"}};
    for (const Case& c : cases) {
        const QString key = QLatin1StringView(c.key);
        // SetUp leaves both switches False, so the first click must give True and the second False
        // again.
        for (const bool expected : {true, false}) {
            // With the file removed before every click, text left by the click before cannot
            // satisfy the check below.
            QFile::remove(veld::SettingsFilePath());
            click(c.item);
            EXPECT_EQ(main->Menu(QLatin1StringView(c.item))->isChecked(), expected) << c.item;
            EXPECT_EQ(*c.setting, expected) << c.item;
            EXPECT_TRUE(settingsFile().contains(
                key + (expected ? QStringLiteral("=True") : QStringLiteral("=False"))))
                << c.item;
        }
    }
}

TEST_F(MenuCommands, TheSuppressColourIsAlsoStoredPerUserAndTheNameColourOnlyInTheFile) {
    dialogs->QueueColor(255);
    click("mnuSelectSuppressColor");
    EXPECT_EQ(g_nSuppressFontColor, 255);
    // The last argument is what comes back when nothing is stored, so 255 means a stored value.
    EXPECT_EQ(TeskUtility::GetUserSetting(QStringLiteral("Veldmoran"),
                                          QStringLiteral("SuppressFontColor"), QStringLiteral("-")),
              QStringLiteral("255"));
    EXPECT_TRUE(settingsFile().contains(QStringLiteral("SuppressFontColor=255")));

    // A second colour unlike the first: if the name colour went to the per-user key too, the value
    // read below would be 65280 and not 255.
    dialogs->QueueColor(65280);
    click("mnuNameColor");
    EXPECT_EQ(g_nNameFontColor, 65280);
    EXPECT_TRUE(settingsFile().contains(QStringLiteral("NameFontColor=65280")));
    EXPECT_EQ(TeskUtility::GetUserSetting(QStringLiteral("Veldmoran"),
                                          QStringLiteral("SuppressFontColor"), QStringLiteral("-")),
              QStringLiteral("255"))
        << "the name colour is not stored per user";

    // An empty answer is a cancel. The dialog's prompt records the colour it opened with, here the
    // 65280 chosen just before.
    dialogs->QueueColor(std::nullopt);
    click("mnuNameColor");
    EXPECT_EQ(g_nNameFontColor, 65280) << "cancel keeps the colour";
    EXPECT_EQ(dialogs->asked().back().prompt, QStringLiteral("65280")) << "preset from the setting";
}

TEST_F(MenuCommands, TheNameFontIsEditedInTheFontDialogAndWritten) {
    QFont chosen(QStringLiteral("Courier New"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    dialogs->QueueFont(veld::FontChoice{chosen});
    click("mnuNameFont");
    EXPECT_EQ(g_oNameFont.family(), QStringLiteral("Courier New"));
    EXPECT_TRUE(g_oNameFont.bold());
    EXPECT_TRUE(settingsFile().contains(QStringLiteral("Courier New")));
}

// Prefrences → Font Options: the font dialog changes the font alone; the
// colours stay as they are, and only the colour commands store the suppress
// colour per user.
TEST_F(MenuCommands, TheFontCommandsLeaveTheColoursAlone) {
    struct Case {
        const char* item;
        const char* prefix;
        std::int32_t* color;
    };
    const Case cases[] = {{"mnuNameFont", "NameFont", &g_nNameFontColor},
                          {"mnuSelectSuppressFont", "SuppressFont", &g_nSuppressFontColor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        *c.color = 65280;
        QFont chosen(QStringLiteral("Courier New"), 12);
        chosen.setBold(true);
        dialogs->QueueFont(veld::FontChoice{chosen});
        click(c.item);
        // The loop set 65280 where SetUp had 0, so a colour that the font command reset or
        // replaced would show here.
        EXPECT_EQ(*c.color, 65280);
        const QString prefix = QString::fromLatin1(c.prefix);
        const QString file = settingsFile();
        // The font command writes the colour along with the font: the keys are NameFontBold and
        // NameFontColor for the first case, SuppressFontBold and SuppressFontColor for the second.
        EXPECT_TRUE(file.contains(prefix + QStringLiteral("Bold=True"))) << file.toStdString();
        EXPECT_TRUE(file.contains(prefix + QStringLiteral("Color=65280"))) << file.toStdString();
    }
    // By now the file holds SuppressFontColor=65280, so getting the default back shows that the
    // font command kept it out of the per-user settings.
    EXPECT_EQ(TeskUtility::GetUserSetting(QStringLiteral("Veldmoran"),
                                          QStringLiteral("SuppressFontColor"), QStringLiteral("-")),
              QStringLiteral("-"));
}

TEST_F(MenuCommands, AboutShowsTheVersionAndMaySwitchTheDebugLog) {
    // The queued true is the debug choice made in the box, and the command carries it into
    // g_bDebugOn.
    dialogs->QueueAbout(true);
    click("mnuAbout");
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].kind, QStringLiteral("About"));
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Veldmoran v4.0.18"));
    EXPECT_TRUE(g_bDebugOn);
}

TEST_F(MenuCommands, ViewLogAsksForALogAndShowsItAndACancelShowsNothing) {
    // The cancel comes first, while no viewer exists yet, so a null lookup shows that none was
    // opened.
    dialogs->QueueFile(std::nullopt);
    click("mnuLoadLog");
    EXPECT_EQ(loaded<frmViewer>("frmViewer"), nullptr);
    EXPECT_EQ(dialogs->asked()[0].prompt,
              QStringLiteral("New Logs (*.VM2)|*.VM2|All Logs (*.VM?)|*.VM?|All Files (*.*)|*.*"));
    // The dialog gets the folder without its closing slash, while g_sLogsPath ends in one.
    EXPECT_EQ(dialogs->asked()[0].path + u'/', g_sLogsPath) << "the logs folder, no name";
    EXPECT_EQ(dialogs->asked()[0].buttons, 0) << "an open dialog";

    // write() takes a path below the program folder, so this is the same file as g_sLogsPath +
    // old.VM1 below.
    write(QStringLiteral("Logs/old.VM1"), QStringLiteral("Ann: hello\r\n"));
    dialogs->QueueFile(g_sLogsPath + QStringLiteral("old.VM1"));
    click("mnuLoadLog");
    auto* viewer = loaded<frmViewer>("frmViewer");
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->rtbLog->Text().contains(QStringLiteral("Ann: hello")));

    write(QStringLiteral("VerChg.txt"), QStringLiteral("Notes."));
    click("mnuVerChanges");
    // The same pointer shows that the window is reused, and the exact text on the next line that
    // the notes replace the log instead of following it.
    EXPECT_EQ(loaded<frmViewer>("frmViewer"), viewer) << "one viewer";
    EXPECT_EQ(viewer->rtbLog->Text(), QStringLiteral("Notes."));
}

TEST_F(MenuCommands, TheToolWindowsOpenOnceEach) {
    main->NetworkStateChanged(7, false);
    click("mnuAdvancedOptions");
    click("mnuAutoGenNames");
    click("mnuADND_DiceCalculator");
    auto* options = loaded<frmOptions>("frmOptions");
    auto* names = loaded<frmNames>("frmNames");
    auto* dice = loaded<frmDiceCalculator>("frmDiceCalculator");
    ASSERT_TRUE(options && names && dice);
    EXPECT_TRUE(options->isVisible() && names->isVisible() && dice->isVisible());
    click("mnuAdvancedOptions");
    click("mnuAutoGenNames");
    click("mnuADND_DiceCalculator");
    // loaded() returns a single window and would not notice a second one, so the registered
    // windows are counted.
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(QStringLiteral("frmOptions")).size(), 1);
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(QStringLiteral("frmNames")).size(), 1);
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(QStringLiteral("frmDiceCalculator")).size(),
              1);
}

} // namespace
