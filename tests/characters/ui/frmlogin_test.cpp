// The login window driven offscreen, its message boxes and prompts scripted.

#include "characters/playerlogin.h"
#include "characters/playerpassword.h"
#include "characters/ui/frmlogin.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/startuphooks.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/frmtcpip.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"
#include "tests/support/clippedtext.h"
#include "tests/support/qtprinters.h"
#include "tests/support/unwritablefolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Drives real login windows one at a time. A successful login leaves its result in the globals
// g_oDB, g_sPlayerName and g_sPlayerDBPath, which outlive the window, so the fixture resets them
// and the tests close the connection between logins.
class LoginWindow : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        QDir().mkpath(g_sPlayersPath);
        // Globals last from test to test, and a connection left here would make a refused login
        // look like a success.
        g_oDB.reset();
        g_sPlayerName.clear();
        g_sPlayerDBPath.clear();
    }
    void TearDown() override {
        // A window that closed itself has already turned the pointer null; only one still open is
        // deleted here.
        if (m_window)
            delete m_window.data();
        // Window and connection go before the base class tears down, so neither still uses the
        // player files at that point.
        if (g_oDB)
            g_oDB->Close();
        g_oDB.reset();
        ProgramFolder::TearDown();
    }
    // Deletes the window before it, if one is left, so a reference from an earlier Open or Press
    // must not be used after this call.
    frmLogin& Open() {
        if (m_window)
            delete m_window.data();
        m_window = new frmLogin;
        m_window->DisplayMe();
        return *m_window;
    }
    // Types name and password and presses a button of a fresh window.
    frmLogin& Press(QPushButton* frmLogin::*button, const QString& name, const QString& password,
                    bool changePassword = false) {
        // Opening fills in the remembered name, so the test's own name has to be typed afterwards
        // to replace it.
        frmLogin& w = Open();
        w.cboUserName->setEditText(name);
        w.txtPassword->setText(password);
        w.chkChangePassword->setChecked(changePassword);
        (w.*button)->click();
        // The reference stays good while the deletion is merely posted; once Closed() has returned
        // true it points to nothing.
        return w;
    }
    // No event loop runs in these tests, so a window that asked to be deleted later is still there
    // until its event is delivered by hand. Calling this is thus what destroys it. A refused login
    // posts no deletion, and the pointer stays set.
    bool Closed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_window.isNull();
    }
    // Reads the file through a connection of its own and returns the raw value, so a test can tell
    // NULL from an empty text. Needs a PlayerInfo row, as the first is taken without a check.
    QVariant StoredPassword(const QString& name) const {
        const auto db = veld::Connection::Open(veld::PlayerFilePath(name));
        const auto rows = db->Select(QStringLiteral("SELECT Password FROM PlayerInfo"));
        const QVariant value = rows.at(0).value(0);
        db->Close();
        return value;
    }
    void SetStoredPassword(const QString& name, const QVariant& value) const {
        const auto db = veld::Connection::Open(veld::PlayerFilePath(name));
        // The value is bound, not pasted into the SQL, so a test can store any text or NULL as it
        // is. The password methods are bypassed, which is how a clear text password gets into a
        // file.
        db->Execute(QStringLiteral("UPDATE PlayerInfo SET Password = ?"), {value});
        db->Close();
    }
    // Makes the account through the window itself and leaves no connection open, ready for a login
    // or a direct look at the file. A failed ASSERT here leaves only this helper, not the calling
    // test.
    void CreatePlayer(const QString& name, const QString& password) {
        Press(&frmLogin::cmdCreateNew, name, password);
        ASSERT_TRUE(Closed()) << "creating " << name.toStdString();
        g_oDB->Close();
        g_oDB.reset();
        m_dialogs->asked(); // nothing to check here
    }
    // Needs at least one box to have been asked. It gives the latest one, whichever press caused
    // it, so tests that expect exactly one new box compare the count too.
    const veld::ScriptedDialogs::Asked& LastAsked() { return m_dialogs->asked().back(); }

    veld::ScopedScriptedDialogs m_dialogs;
    // Turns null by itself when the window is destroyed; Closed, Open and TearDown rely on that to
    // know whether it still exists.
    QPointer<frmLogin> m_window;
};

TEST_F(LoginWindow, LooksAsDescribed) {
    frmLogin& w = Open();
    EXPECT_EQ(w.windowTitle(), u"Veldmoran - Player Login");
    EXPECT_EQ(w.objectName(), u"frmLogin");
    EXPECT_TRUE(veld::WindowRegistry::Instance().IsLoaded("frmLogin"));
    // Only the leading letter is fixed, so a new version number does not break the test.
    EXPECT_TRUE(w.lblVersion->text().startsWith(u'v'));
    EXPECT_EQ(w.cmdOK->text(), u"Ok");
    EXPECT_TRUE(w.cmdOK->isDefault());
    EXPECT_EQ(w.cmdCreateNew->text(), u"Create New");
    EXPECT_EQ(w.cmdCancel->text(), u"&Cancel");
    EXPECT_EQ(w.chkChangePassword->text(), u"Change Password");
    EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.cboUserName->count(), 0); // no player files
    EXPECT_EQ(w.cboUserName->currentIndex(), -1);
    EXPECT_EQ(w.cboUserName->currentText(), QString());
    // A dialog: a close box, nothing to minimise or maximise; every text whole.
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Lower bounds, not exact sizes: fonts differ between systems and the window may grow to show
    // its texts whole.
    EXPECT_GE(w.width(), 276);
    EXPECT_GE(w.height(), 254);
    EXPECT_EQ(veldtest::ClippedTexts(&w), QStringList{});
}

TEST_F(LoginWindow, CreateAccountThenLogIn) {
    Press(&frmLogin::cmdCreateNew, "Ann", "Secret");
    ASSERT_TRUE(Closed());
    ASSERT_TRUE(g_oDB);
    EXPECT_EQ(g_sPlayerName, u"Ann");
    EXPECT_EQ(g_sPlayerDBPath, veld::PlayerFilePath("Ann"));
    EXPECT_TRUE(m_dialogs->asked().empty());
    // The name is saved on creation, and the window opened further down starts with it.
    EXPECT_EQ(TeskUtility::GetUserSetting("Veldmoran", "LoginName", " "), u"Ann");
    g_oDB->Close();
    g_oDB.reset();

    const QString stored = StoredPassword("Ann").toString();
    EXPECT_TRUE(veld::IsPasswordHash(stored)) << stored.toStdString();
    // Checked besides the hash test, so a stored form that carries the password along would fail.
    EXPECT_FALSE(stored.contains(u"Secret"));

    frmLogin& w = Open(); // the remembered name is taken as the text
    EXPECT_EQ(w.cboUserName->currentText(), u"Ann");
    w.txtPassword->setText("Secret");
    // The key goes to the window, not the button, so the default button has to pass it on for the
    // login to happen.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter); // Enter presses Ok
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(g_oDB && g_oDB->IsOpen());
}

TEST_F(LoginWindow, WrongPasswordsAreRefusedAndCloseTheDatabase) {
    CreatePlayer("Ann", "Secret");
    // The three differ from "Secret" by letter case, by being empty and by one blank at the end,
    // so neither folding case nor trimming may enter the comparison.
    for (const char* wrong : {"secret", "", "Secret "}) {
        frmLogin& w = Press(&frmLogin::cmdOK, "Ann", QString::fromUtf8(wrong));
        EXPECT_FALSE(Closed()) << wrong;
        EXPECT_FALSE(w.m_bLogedIn);
        EXPECT_EQ(LastAsked().prompt, u"Invalid Password, Please Try Again");
        EXPECT_EQ(LastAsked().title, u"Login Error");
        EXPECT_EQ(LastAsked().buttons, veld::vbInformation);
        // The file had to be opened to read the password; after a refusal the global must be empty
        // again, not just closed.
        EXPECT_FALSE(g_oDB);
        // The whole entry is selected, so the next try can be typed straight over it.
        EXPECT_EQ(w.txtPassword->selectedText(), w.txtPassword->text());
    }
}

TEST_F(LoginWindow, PasswordIsCheckedBeforeTheUpgrade) {
    CreatePlayer("Ann", "Secret");
    {
        const auto db = veld::Connection::Open(veld::PlayerFilePath("Ann"));
        // Marks the file as an older version, so that a login would upgrade it.
        db->Execute("UPDATE DBInfo SET Version = 39");
        db->Close();
    }
    Press(&frmLogin::cmdOK, "Ann", "wrong");
    EXPECT_FALSE(Closed());
    const auto db = veld::Connection::Open(veld::PlayerFilePath("Ann"));
    // Still 39 after the refusal: the upgrade must not touch the file for someone who has not
    // given the password. With the steps swapped the number would have moved on.
    EXPECT_EQ(db->Select("SELECT Version FROM DBInfo").at(0).value(0).toInt(), 39);
    db->Close();
}

TEST_F(LoginWindow, NoPasswordAndMissingPlayer) {
    CreatePlayer("Bo", "");
    // An empty password is kept as NULL, not as the hash of an empty text.
    EXPECT_TRUE(StoredPassword("Bo").isNull());
    // Having no password does not mean that any entry will do: only an empty one is accepted.
    Press(&frmLogin::cmdOK, "Bo", "anything");
    EXPECT_FALSE(Closed());
    Press(&frmLogin::cmdOK, "Bo", "");
    EXPECT_TRUE(Closed());
    g_oDB->Close();
    g_oDB.reset();

    frmLogin& w = Press(&frmLogin::cmdOK, "Zed", "");
    EXPECT_FALSE(Closed());
    EXPECT_EQ(LastAsked().prompt, u"Player Zed does not exist.");
    EXPECT_EQ(LastAsked().title, u"Login Error");
    // The name is selected for retyping, where a wrong password selects the password field
    // instead.
    EXPECT_EQ(w.cboUserName->lineEdit()->selectedText(), u"Zed");
    EXPECT_FALSE(g_oDB);
}

TEST_F(LoginWindow, OldClearTextPasswordIsAcceptedOnceThenHashed) {
    CreatePlayer("Cy", "");
    // Puts a password into the file as plain text, in place of the NULL that creation left.
    SetStoredPassword("Cy", "OldSecret");
    Press(&frmLogin::cmdOK, "Cy", "oldsecret");
    EXPECT_FALSE(Closed());
    // A refused try must not convert the stored text, or a wrong entry could end up as the
    // password.
    EXPECT_EQ(StoredPassword("Cy").toString(), u"OldSecret");
    Press(&frmLogin::cmdOK, "Cy", "OldSecret");
    ASSERT_TRUE(Closed());
    g_oDB->Close();
    g_oDB.reset();
    EXPECT_TRUE(veld::IsPasswordHash(StoredPassword("Cy").toString()));
    // The second login is checked against the hash written by the first, which shows the
    // conversion kept the same password.
    Press(&frmLogin::cmdOK, "Cy", "OldSecret");
    EXPECT_TRUE(Closed());
}

TEST_F(LoginWindow, ChangePassword) {
    CreatePlayer("Di", "one");
    // The answers are queued before the press, because the prompts open and return while the click
    // is being handled.
    m_dialogs->QueueInput(QString("two"));
    m_dialogs->QueueInput(QString("two"));
    Press(&frmLogin::cmdOK, "Di", "one", true);
    ASSERT_TRUE(Closed());
    const auto& prompts = m_dialogs->asked();
    // The new prompts are looked up from the end of the list, and this check keeps size() - 2 from
    // running below zero.
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[prompts.size() - 2].prompt, u"Please Enter Your New Password:");
    EXPECT_EQ(prompts.back().prompt, u"Please Verify Your New Password:");
    EXPECT_EQ(prompts.back().title, u"New Password");
    // Both entries are masked.
    EXPECT_EQ(prompts[prompts.size() - 2].kind, u"PasswordBox");
    EXPECT_EQ(prompts.back().kind, u"PasswordBox");
    g_oDB->Close();
    g_oDB.reset();

    // Two entries that differ: the message, and the old password stays.
    m_dialogs->QueueInput(QString("three"));
    m_dialogs->QueueInput(QString("four"));
    Press(&frmLogin::cmdOK, "Di", "two", true);
    // The login itself succeeds with the right old password, even though the change is turned
    // down.
    ASSERT_TRUE(Closed());
    EXPECT_EQ(LastAsked().prompt, u"Passwords Do Not Match!  Reverting To Old Password.");
    EXPECT_EQ(LastAsked().title, u"Password Change Failure");
    EXPECT_EQ(LastAsked().buttons, veld::vbCritical);
    g_oDB->Close();
    g_oDB.reset();
    // The first password is refused, so the earlier change to "two" is what the failed change fell
    // back to.
    Press(&frmLogin::cmdOK, "Di", "one");
    EXPECT_FALSE(Closed());

    // Both prompts cancelled: the password is removed.
    m_dialogs->QueueInput(std::nullopt);
    m_dialogs->QueueInput(std::nullopt);
    Press(&frmLogin::cmdOK, "Di", "two", true);
    ASSERT_TRUE(Closed());
    g_oDB->Close();
    g_oDB.reset();
    // A removed password is NULL, the same state as an account made without one, so an empty entry
    // logs in below.
    EXPECT_TRUE(StoredPassword("Di").isNull());
    Press(&frmLogin::cmdOK, "Di", "");
    EXPECT_TRUE(Closed());
}

TEST_F(LoginWindow, CreateNewRefusals) {
    CreatePlayer("Ed", "pw");
    // Kept to show at the end that a refused creation with the password "other" did not overwrite
    // the account.
    const QString before = StoredPassword("Ed").toString();
    const struct {
        const char* name;
        const char* prompt;
    } cases[] = {
        {"", "Please Specify A UserName And Try Again."},
        {"Ed", "A Player With This Name Already Exists.  Please Specify A New UserName And Try "
               "Again."},
        {"ed", "A Player With This Name Already Exists.  Please Specify A New UserName And Try "
               "Again."},
    };
    // "ed" is refused beside "Ed": names count as the same whatever their letter case, even where
    // the file system would keep two files apart.
    for (const auto& c : cases) {
        Press(&frmLogin::cmdCreateNew, QString::fromUtf8(c.name), "other");
        EXPECT_FALSE(Closed()) << c.name;
        EXPECT_EQ(LastAsked().prompt, QString::fromUtf8(c.prompt));
        EXPECT_EQ(LastAsked().title, u"Creation Error");
    }
    EXPECT_EQ(StoredPassword("Ed").toString(), before);
}

TEST_F(LoginWindow, UnsafeNamesGetAClearMessage) {
    for (const char* name : {"../Ed", "a/b", "a\\b", " Ann", "x:y", "..", "Who?"}) {
        // The count before the press shows that creation answers with exactly one box, not a
        // second one from a later step.
        const int asked = int(m_dialogs->asked().size());
        Press(&frmLogin::cmdCreateNew, QString::fromUtf8(name), "");
        EXPECT_FALSE(Closed()) << name;
        ASSERT_EQ(int(m_dialogs->asked().size()), asked + 1) << name;
        EXPECT_TRUE(LastAsked().prompt.contains(u"can not be used as a player name")) << name;
        EXPECT_EQ(LastAsked().title, u"Creation Error");
        Press(&frmLogin::cmdOK, QString::fromUtf8(name), "");
        EXPECT_TRUE(LastAsked().prompt.contains(u"can not be used as a player name")) << name;
        EXPECT_EQ(LastAsked().title, u"Login Error");
    }
    // A name such as "../Ed" would place its file outside the Players folder, so the program
    // folder is searched for strays as well.
    EXPECT_EQ(QDir(g_sPlayersPath).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(QDir(g_sAppPath).entryList({"*.PL2"}, QDir::Files).size(), 0);
}

TEST_F(LoginWindow, CancelAndEscape) {
    CreatePlayer("Fay", "");
    // Name and password would be accepted by Ok, so the empty g_oDB is the work of Cancel and not
    // of a refusal.
    frmLogin& w = Press(&frmLogin::cmdCancel, "Fay", "");
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(g_oDB);

    frmLogin& again = Open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the window itself, so it must close on Escape whichever control has the focus.
    QCoreApplication::sendEvent(&again, &escape);
    EXPECT_TRUE(Closed());
    (void)w;
}

TEST_F(LoginWindow, RememberedNameAndFirstEntry) {
    CreatePlayer("Gil", "");
    CreatePlayer("Hal", "");
    TeskUtility::SaveUserSetting("Veldmoran", "LoginName", "Hal");
    EXPECT_EQ(Open().cboUserName->currentText(), u"Hal");
    // No player file has this name, so the window falls back to the first entry of the list, Gil.
    TeskUtility::SaveUserSetting("Veldmoran", "LoginName", "Gone");
    frmLogin& w = Open();
    EXPECT_EQ(w.cboUserName->count(), 2);
    EXPECT_EQ(w.cboUserName->currentIndex(), 0);
    EXPECT_EQ(w.cboUserName->currentText(), u"Gil");
}

TEST_F(LoginWindow, TypingAtTheStartReplacesTheRememberedName) {
    CreatePlayer("Hal", "");
    TeskUtility::SaveUserSetting("Veldmoran", "LoginName", "Hal");
    frmLogin& w = Open();
    w.activateWindow();
    // Qt reports a focus widget only for the active window, and offscreen nothing else activates
    // it.
    QApplication::setActiveWindow(&w);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    // The keys go to whatever control has the focus on opening, so the test covers that choice
    // too. The remembered text must start out selected, or the result would mix "Hal" and "Ivo".
    QTest::keyClicks(focused, "Ivo");
    EXPECT_EQ(w.cboUserName->currentText(), u"Ivo");
}

TEST_F(LoginWindow, StartUpHooksReadTheResultAfterTheWindowIsGone) {
    CreatePlayer("Ivy", "");
    InstallLoginHooks();
    // The hook makes its own window, which m_window does not know, so it is looked up in the
    // registry below.
    veld::Hooks().showLogin();
    auto* w = qobject_cast<frmLogin*>(veld::WindowRegistry::Instance().Find("frmLogin"));
    ASSERT_TRUE(w);
    w->cboUserName->setEditText("Ivy");
    w->cmdOK->click();
    // Destroys the window before the result is asked for, so the answer of loginSucceeded cannot
    // depend on a living window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(veld::WindowRegistry::Instance().IsLoaded("frmLogin"));
    EXPECT_TRUE(veld::Hooks().loginSucceeded());
    // The hooks are global; emptying them keeps later tests from running these.
    veld::Hooks() = {};
}

TEST_F(LoginWindow, ANewPlayersNameHasALengthLimitWithAClearMessage) {
    // Longer names once made accounts whose password and saves failed
    // silently, as the files' names passed what the file system allows.
    for (const qsizetype length : {qsizetype(65), qsizetype(244), qsizetype(300)}) {
        // 65 is the first length past the limit. 244 letters with ".PL2" make 248, but a further
        // "-journal" makes 256, so a name can fit while the file beside it passes a limit of 255.
        Press(&frmLogin::cmdCreateNew, QString(length, u'n'), "pw");
        EXPECT_FALSE(Closed()) << length;
        EXPECT_TRUE(LastAsked().prompt.contains(u"at most 64 characters")) << length;
        EXPECT_EQ(LastAsked().title, u"Creation Error");
    }
    // A refused name must be turned down before any file is made.
    EXPECT_EQ(QDir(g_sPlayersPath).entryList(QDir::Files).size(), 0);

    // Exactly 64 is still allowed, and reading the hash back proves that the password really
    // reached the file.
    CreatePlayer(QString(64, u'n'), "pw");
    EXPECT_TRUE(veld::IsPasswordHash(StoredPassword(QString(64, u'n')).toString()));
}

TEST_F(LoginWindow, ASecondCopyCannotLogInToAPlayerFileInUse) {
    CreatePlayer("Ann", "pw");
    CreatePlayer("Bea", "pw"); // this run now holds Bea's file, Ann's is free
    // Another copy of the program logged in as Ann.
    QLockFile otherCopy(veld::PlayerFilePath("Ann") + QStringLiteral(".lock"));
    // Does not wait, and must succeed at once: it shows that creating Bea released this run's hold
    // on Ann's file. Without that second account the lock would still be this run's own.
    ASSERT_TRUE(otherCopy.tryLock(0));
    Press(&frmLogin::cmdOK, "Ann", "pw");
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(g_oDB && g_oDB->IsOpen());
    EXPECT_TRUE(LastAsked().prompt.contains(u"already logged in by another copy"))
        << LastAsked().prompt.toStdString();
    EXPECT_EQ(LastAsked().title, u"Login Error");

    otherCopy.unlock(); // that copy ended
    Press(&frmLogin::cmdOK, "Ann", "pw");
    EXPECT_TRUE(Closed());
    // Logging in to the same file again in this run is no second copy.
    g_oDB->Close();
    g_oDB.reset();
    // The lock from the last login is still held by this run, and the window must recognise it as
    // its own and not report another copy.
    Press(&frmLogin::cmdOK, "Ann", "pw");
    EXPECT_TRUE(Closed());
}

// A Players folder that cannot be written is said to be so; the box about
// another copy is kept for a lock that another copy really holds.
TEST_F(LoginWindow, AFolderThatCannotBeWrittenIsSaidToBeSo) {
    CreatePlayer("Ann", "pw");
    CreatePlayer("Bea", "pw"); // this run now holds Bea's file, Ann's is free
    {
        // Lives only inside this block; its end makes the folder writable again for the login
        // below.
        veldtest::UnwritableFolder readOnly(g_sPlayersPath);
        // Some systems or users may write in spite of the folder's rights, and then the case
        // cannot be set up, so the test is skipped, not failed.
        if (!readOnly.Works())
            GTEST_SKIP() << "this file system lets the folder be written all the same";
        Press(&frmLogin::cmdOK, "Ann", "pw");
        EXPECT_FALSE(Closed());
        EXPECT_FALSE(g_oDB && g_oDB->IsOpen());
        EXPECT_FALSE(LastAsked().prompt.contains(u"another copy"))
            << LastAsked().prompt.toStdString();
        EXPECT_TRUE(LastAsked().prompt.contains(u"cannot be written"))
            << LastAsked().prompt.toStdString();
        // The box has to name the folder, so the user knows which one to make writable.
        EXPECT_TRUE(
            LastAsked().prompt.contains(QFileInfo(veld::PlayerFilePath("Ann")).absolutePath()))
            << LastAsked().prompt.toStdString();
        EXPECT_EQ(LastAsked().title, u"Login Error");
    }
    Press(&frmLogin::cmdOK, "Ann", "pw"); // writable again
    EXPECT_TRUE(Closed());
}

// A player file that is no sound player database: OK answers with a box that
// names the file and the problem, the window stays, and the file is left
// byte for byte as it was.
TEST_F(LoginWindow, ABrokenPlayerDatabaseIsAnsweredWithABoxAndLeftAsItIs) {
    // Gives an empty array when the file cannot be opened, which the size check in the loop below
    // would catch.
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A failed ASSERT returns from the lambda alone, which is also why it must return nothing.
    const auto rewrite = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Each case harms a freshly made file in its own way and names a word of the expected message,
    // so different damage has to lead to different answers. The last one leaves a sound database
    // that just lacks its version row.
    const struct {
        const char* what;
        std::function<void(const QString&)> harm;
        const char* problem; // a word the box gives
    } cases[] = {
        {"cut short",
         [&](const QString& path) { rewrite(path, bytesOf(path).left(bytesOf(path).size() / 3)); },
         "malformed"},
        {"cut inside its header",
         [&](const QString& path) { rewrite(path, bytesOf(path).left(60)); }, "malformed"},
        {"random bytes",
         [&](const QString& path) {
             // Keeps the original length, so only the content is wrong and not the size.
             QByteArray junk(static_cast<qsizetype>(bytesOf(path).size()), '\0');
             // The fixed seed gives the same bytes on each run, so a failure can be repeated.
             QRandomGenerator random(52);
             for (char& c : junk)
                 c = static_cast<char>(random.bounded(256));
             rewrite(path, junk);
         },
         "not a database"},
        {"zeroed pages",
         [&](const QString& path) {
             QByteArray bytes = bytesOf(path);
             const int page = 4096;
             // Starts at the second page, leaving the first with the file's header whole, and
             // blanks every other page from there. A file of five pages, 20480 bytes, loses those
             // at 4096 and 12288. The file still passes for a database on opening, and the damage
             // shows only on reading further.
             for (qsizetype at = page; at + page <= bytes.size(); at += 2 * page)
                 bytes.replace(at, page, QByteArray(page, '\0'));
             rewrite(path, bytes);
         },
         "malformed"},
        {"no DBInfo row",
         [&](const QString& path) {
             const auto db = veld::Connection::Open(path);
             db->Execute(QStringLiteral("DELETE FROM DBInfo"));
             db->Close();
         },
         "no version row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The index of the case makes the name, P0 to P4, so no case meets a file harmed by
        // another.
        const QString name = QStringLiteral("P") + QString::number(&c - cases);
        CreatePlayer(name, "pw");
        const QString path = veld::PlayerFilePath(name);
        // More than four pages are needed for the cut and the blanked pages to hit real content.
        ASSERT_GT(bytesOf(path).size(), 4 * 4096) << "a file of several pages";
        c.harm(path);
        // Taken after the harm: the login must keep the damaged bytes as they are, neither
        // repairing nor upgrading them.
        const QByteArray before = bytesOf(path);
        const std::size_t asked = m_dialogs->asked().size();
        // The password is the right one, so the refusal can come only from the state of the file.
        Press(&frmLogin::cmdOK, name, "pw");
        EXPECT_FALSE(Closed());
        EXPECT_FALSE(g_oDB && g_oDB->IsOpen());
        ASSERT_EQ(m_dialogs->asked().size(), asked + 1) << "one box";
        EXPECT_EQ(LastAsked().title, u"Login Error");
        EXPECT_TRUE(LastAsked().prompt.contains(path)) << LastAsked().prompt.toStdString();
        EXPECT_TRUE(LastAsked().prompt.contains(QString::fromLatin1(c.problem)))
            << LastAsked().prompt.toStdString();
        EXPECT_EQ(bytesOf(path), before) << "the file is touched";
        // The pattern catches files such as P0.PL2-journal that a database left in mid-change
        // would have beside it; the .lock file has no dash there and does not match.
        EXPECT_EQ(QDir(g_sPlayersPath).entryList({name + QStringLiteral(".PL2-*")}, QDir::Files),
                  QStringList())
            << "no journal left beside it";
    }
}

TEST_F(LoginWindow, ANewAccountHostsWithItsDefaultCharacterAndNoBox) {
    Press(&frmLogin::cmdCreateNew, "Kim", "pw");
    ASSERT_TRUE(Closed());
    ASSERT_TRUE(g_oDB);
    clsPlayer stored;
    // Reads through the connection the login left open, so the character must already be stored
    // and not just held in memory.
    stored.LoadCharacters(g_oDB);
    ASSERT_EQ(stored.m_colCharacters.Count(), 1);
    // The collection counts from 1, so At(1) is its first and only entry.
    EXPECT_EQ(stored.m_colCharacters.At(1)->sName, u"NoName");

    // The connect dialog brings it and hosts, asking nothing.
    veld::g_nSessionPort = 0;
    auto* dialog = new frmTCPIP_3_23_0;
    // The dialog deletes itself on closing, so the test does not delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_TRUE(dialog->Connect->isEnabled());
    dialog->HostClient[0]->setChecked(true);
    dialog->chkDM->setChecked(false);
    dialog->Connect->click();
    // Put back right after the click, before any check that could end the test early.
    veld::g_nSessionPort = TeskNetwork::kDefaultPort;
    EXPECT_TRUE(m_dialogs->asked().empty()) << LastAsked().prompt.toStdString();
    frmConnectStatus& status = veld::ConnectStatusWindow();
    EXPECT_EQ(status.fNet->State(), TeskNetwork::StateListening);
    const auto me = GlobalFunctions::GetPlayer(g_nMyPlayerNumber);
    ASSERT_TRUE(me);
    ASSERT_EQ(me->m_colCharacters.Count(), 1);
    EXPECT_EQ(me->m_colCharacters.At(1)->sName, u"NoName");

    // Ends the hosting started above. The window and the player globals would otherwise carry a
    // running session into later tests; the reference is dead from here on.
    delete &status;
    g_colPlayers.Clear();
    g_colMinions.Clear();
    g_bIsHost = false;
    g_nMyPlayerNumber = 0;
    g_nDMPlayerNumber = -1;
}

} // namespace

// The fixture can be used here although its unnamed namespace has ended, as such names stay
// visible to the end of the same source file.
TEST_F(LoginWindow, BannerIsPaintedAcrossTheWholeWindowWidth) {
    frmLogin& w = Open();
    w.show();
    // Must hold first, since the points below are measured from the banner's edges and stand for
    // the window's only if the widths agree.
    ASSERT_EQ(w.Picture1->width(), w.width());
    const QImage banner = w.Picture1->grab().toImage();
    ASSERT_FALSE(banner.isNull());
    const int right = banner.width() - 1;
    const int bottom = banner.height() - 1;
    // The near hills along the bottom, the night sky in the top corners.
    EXPECT_LT(banner.pixelColor(2, bottom).lightness(), 40);
    EXPECT_LT(banner.pixelColor(right - 2, bottom).lightness(), 40);
    // Only the tint is tested, blue above red, so the shade of the sky may change without breaking
    // this.
    const QColor sky = banner.pixelColor(right - 1, 1);
    EXPECT_GT(sky.blue(), sky.red());
    // The name in gold across the upper half.
    int gold = 0;
    for (int y = 0; y < banner.height() / 2; ++y)
        for (int x = 0; x < banner.width(); ++x) {
            const QColor c = banner.pixelColor(x, y);
            // Adds 1 for a pixel with strong red and green and weaker blue; the limit on blue
            // keeps white and pale grey from counting.
            gold += c.red() > 200 && c.green() > 170 && c.blue() < 160;
        }
    // A low bound, because the number of gold pixels varies with font and smoothing; it only has
    // to rule out a missing name.
    EXPECT_GT(gold, 100);
}
