// The file transfer window with the connection status window's handlers: this
// copy hosts (as Ann) and a second copy (Bob) is a network control on
// 127.0.0.1 in this process.
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/frmfiletransfer.h"
#include "platform/dialogs.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"
#include "tests/network/joinlocal.h"
#include "tests/support/boxesraised.h"
#include "tests/support/clippedtext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Runs whole file transfers between two network controls in one process, once with this copy
// sending and otherwise with Bob sending to it. SetUp brings the session to the point where Bob is
// player 2, so the tests can name the recipients "2" for Bob and "1" for Ann. An offer goes to a
// recipient, the answer comes back, and the file moves only after a Yes; the windows close
// themselves when a transfer is done. Tests queue the answers to the boxes before they make an
// offer, then wait on a signal or a condition, since both ends need the same event loop to run.
constexpr int kWaitMs = 20000;

class FileTransferWindow : public ProgramFolder {
protected:
    // The order matters: the local player is registered before Listen() so that he gets number 1,
    // and Bob can join only once the port is open.
    void SetUp() override {
        ProgramFolder::SetUp();
        g_colPlayers.Clear();
        g_nMyPlayerNumber = 0;
        g_bIsHost = true;
        status = std::make_unique<frmConnectStatus>();
        auto me = std::make_shared<clsPlayer>();
        me->sName = QStringLiteral("Ann");
        me->sUnique = QStringLiteral("#0");
        GlobalFunctions::AddPlayerToCollection(me);
        status->fNet->PlayerName = QStringLiteral("Ann");
        status->fNet->Port = 0;
        status->fNet->Listen();
        bob.PlayerName = QStringLiteral("Bob");
        // An ASSERT inside SetUp makes the test count as failed and skips its body, so no test
        // runs without Bob.
        ASSERT_TRUE(veldtest::JoinLocal(bob, status->fNet->ListeningPort()));
        // Bob may be connected before this copy has entered him in its collection, and the
        // transfer window lists its recipients from the session's players.
        ASSERT_TRUE(QTest::qWaitFor([] { return g_colPlayers.Find(QStringLiteral("#2")); }, 5000));
        file = g_sAppPath + QStringLiteral("Tavern.txt");
        // The 100000 letters are one byte each on disk, which is the size the tests compare at the
        // receiving end.
        write(QStringLiteral("Tavern.txt"), QString(100000, u'x'));
    }
    // Transfer windows left by a test are deleted while the status window and its network control
    // still exist.
    void TearDown() override {
        for (QObject* w : veld::WindowRegistry::Instance().FindAll(veld::kFrmFileTransfer))
            delete w;
        status.reset();
        g_colPlayers.Clear();
        g_nMyPlayerNumber = 0;
        g_bIsHost = false;
        ProgramFolder::TearDown();
    }
    // Asks the registry each time, so a window that has closed and been deleted no longer counts;
    // tests poll this to see windows open and go.
    static QList<frmFileTransfer_3_11_0*> Windows() {
        return veld::WindowRegistry::Instance().AllNamed<frmFileTransfer_3_11_0>(
            veld::kFrmFileTransfer);
    }

    veld::ScopedScriptedDialogs dialogs;
    std::unique_ptr<frmConnectStatus> status;
    TeskNetwork bob;
    QString file;
};

TEST_F(FileTransferWindow, TheSenderChoosesFollowsTheAnswerAndIsToldWhenItIsDone) {
    // The window deletes itself when it closes.
    QPointer<frmFileTransfer_3_11_0> window = new frmFileTransfer_3_11_0;
    window->show();
    EXPECT_TRUE(veldtest::ClippedTexts(window.data()).isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("File Transfer"));
    // Before the start the tag is only a placeholder with this prefix. Starting replaces it with
    // the identity of the transfer, which the later check for the missing prefix confirms.
    EXPECT_TRUE(window->Tag.startsWith(QStringLiteral("<frmFileTransfer:")));
    // Only Bob is offered, keyed by his player number: the sender does not appear among the
    // recipients.
    ASSERT_EQ(window->lstWhoToSendTo().ListCount(), 1);
    EXPECT_EQ(window->lstWhoToSendTo().ItemKey(0), QStringLiteral("2"));
    // Start depends on a recipient alone. The file name is checked on the click, as the next step
    // shows.
    EXPECT_FALSE(window->cmdStart->isEnabled());
    window->lstWhoToSendTo_->SetSelected(0, true);
    EXPECT_TRUE(window->cmdStart->isEnabled());

    // No file yet.
    window->cmdStart->click();
    // The empty path is turned down with one box and the window stays usable, so the same window
    // can start properly below.
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(
        dialogs->asked().back().prompt,
        QStringLiteral("The file selected is not valid or could not be found.  Please try again."));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("File Not Found Error"));

    QTemporaryDir bobsFolder;
    QObject::connect(&bob, &TeskNetwork::FileTransferRequest,
                     [&](const NetFileTransfer& t, const QString& name) {
                         // The signal hands over a const reference, so the path is set through a
                         // copy. This works because copies refer to the same transfer. It has to
                         // be set before the answer, since a Yes opens the file for writing.
                         NetFileTransfer(t).SetSavePath(bobsFolder.filePath(name));
                         bob.RespondToFileTransfer(true, t.TransferID(), name);
                     });
    window->txtFromFile->setText(file);
    // This second click has both a recipient and a file, so the offer goes out, Start is disabled
    // and the window turns to its recipient page.
    window->cmdStart->click();
    EXPECT_FALSE(window->Tag.startsWith(QStringLiteral("<frmFileTransfer:")));
    EXPECT_FALSE(window->cmdStart->isEnabled());
    EXPECT_EQ(window->SSTab1->currentIndex(), 1);
    // Bob's answer needs the event loop, which has not run since the click, so his row must still
    // read "Waiting".
    EXPECT_EQ(window->RecipientStatus(2), QStringLiteral("Waiting"));
    // Accepted, then done: the window closes with the box.
    QString answer, caption;
    // The row and caption are read at the moment Bob has the whole file, because the window is
    // gone by the time the wait below ends. Passing the window as context ends the connection
    // together with it.
    QObject::connect(&bob, &TeskNetwork::FileTransferDone, window.data(), [&] {
        if (window) {
            answer = window->RecipientStatus(2);
            caption = window->lblFileName->text();
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMs)) << "closed when done";
    // The closing box can still be waiting when the window has gone, so it is raised here before
    // its text is checked.
    RaiseWaitingBoxes();
    EXPECT_EQ(answer, QStringLiteral("Accepted"));
    EXPECT_EQ(caption, QStringLiteral("Transfering File Tavern.txt"));
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("File has finished downloading.\rTavern.txt"));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Download Complete"));
    QFile saved(bobsFolder.filePath(QStringLiteral("Tavern.txt")));
    EXPECT_EQ(saved.size(), 100000);
}

TEST_F(FileTransferWindow, AnOfferIsAskedAndSavedWhereTheReceiverChose) {
    QTemporaryDir chosen;
    bool bobDone = false;
    // Bob is the sender here, so the test does what a sender's window would: it starts once no
    // answer is pending and at least one was Yes. With the single recipient a No gives nothing to
    // start, and a Yes starts at once.
    QObject::connect(&bob, &TeskNetwork::FileTransferResponse,
                     [&](const NetFileTransfer& t, const NetPlayer&, bool) {
                         if (t.PendingAnswers() <= 0 && t.AnyAccepted())
                             bob.StartFileTransfer();
                     });
    QObject::connect(&bob, &TeskNetwork::FileTransferDone,
                     [&](const NetFileTransfer&) { bobDone = true; });

    // No: nothing is asked further and no window opens.
    dialogs->QueueMsgBox(veld::vbNo);
    // Made before the offer, so the answer cannot arrive unseen.
    QSignalSpy answers(&bob, &TeskNetwork::FileTransferResponse);
    bob.CreateFileTransfer(file);
    bob.AddFileRecipient(QStringLiteral("1"));
    ASSERT_TRUE(answers.wait(kWaitMs));
    // Argument 2 is the signal's third parameter, whether the recipient accepted.
    EXPECT_FALSE(answers.first().at(2).toBool());
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("A download is being sent to you.  Do you wish\r\nto accept the "
                             "file Tavern.txt?"));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Download Request"));
    EXPECT_TRUE(Windows().isEmpty());

    // Yes, and a place: the window follows it on its Progress tab.
    dialogs->QueueMsgBox(veld::vbYes);
    // Two answers are used in turn: Yes to the question, then this path for the file dialog.
    dialogs->QueueFile(chosen.filePath(QStringLiteral("Kept.txt")));
    const QString id = bob.CreateFileTransfer(file);
    bob.AddFileRecipient(QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Windows().size() == 1; }, kWaitMs));
    // The receiver knows the transfer by its sender's number and id.
    EXPECT_EQ(Windows().first()->Tag, QString::number(bob.MyNumber()) + u'/' + id);
    // A receiver's window opens on page 2, while a sender's window goes to page 1 with the
    // recipients.
    EXPECT_EQ(Windows().first()->SSTab1->currentIndex(), 2);
    // Both ends have to finish: the sender's signal and the closing of the receiver's window may
    // come in either order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bobDone && Windows().isEmpty(); }, kWaitMs));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Download Complete"));
    // The chosen path wins over the offered name: Tavern.txt is stored as Kept.txt.
    EXPECT_EQ(QFile(chosen.filePath(QStringLiteral("Kept.txt"))).size(), 100000);
}

// A recipient whose chosen folder cannot take the file answers No after
// trying to make it: the sender's row reads "Rejected", no cancel box comes and
// nothing starts; the recipient is told which file and why.
TEST_F(FileTransferWindow, ARecipientWhoCannotMakeTheFileIsRejectedNotCanceled) {
    QString gone;
    {
        // The folder is removed at the end of this block, so the path left in the variable lies in
        // a directory that no longer exists and no file can be created there.
        QTemporaryDir folder;
        gone = folder.filePath(QStringLiteral("Tavern.txt"));
    }
    QObject::connect(&bob, &TeskNetwork::FileTransferRequest,
                     [&](const NetFileTransfer& t, const QString& name) {
                         NetFileTransfer(t).SetSavePath(gone);
                         // Bob says Yes, but the call first tries to create the file. When that
                         // fails it sends No and returns false.
                         EXPECT_FALSE(bob.RespondToFileTransfer(true, t.TransferID(), name));
                     });
    QPointer<frmFileTransfer_3_11_0> window = new frmFileTransfer_3_11_0;
    window->show();
    window->lstWhoToSendTo_->SetSelected(0, true);
    window->txtFromFile->setText(file);
    window->cmdStart->click();
    // The window is tested before its row is read, so the condition is simply false if the window
    // should close while waiting.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window && window->RecipientStatus(2) == QStringLiteral("Rejected"); },
        kWaitMs));
    // Gives a late cancel box or an unwanted closing time to happen; without the pause the checks
    // below could pass too early.
    QTest::qWait(200);
    RaiseWaitingBoxes();
    ASSERT_FALSE(window.isNull()) << "the window stays until the user closes it";
    EXPECT_EQ(window->RecipientStatus(2), QStringLiteral("Rejected"));
    EXPECT_EQ(window->SSTab1->currentIndex(), 1);
    // Exactly one box: the one naming the file that could not be written. A cancel box for the
    // sender would make it two.
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_TRUE(dialogs->asked().back().prompt.startsWith(
        QStringLiteral("The file ") + gone + QStringLiteral(" could not be written: ")))
        << dialogs->asked().back().prompt.toStdString();
    delete window;
}

// This copy as the recipient: a chosen place that cannot take the file is
// said (file and reason), answered No, and opens no window.
TEST_F(FileTransferWindow, AChosenPlaceThatCannotTakeTheFileIsSaidAndRefused) {
    QString gone;
    {
        // As above, the block's end removes the folder and leaves a path that cannot be written.
        QTemporaryDir folder;
        gone = folder.filePath(QStringLiteral("Kept.txt"));
    }
    // The user agrees and picks a place, so the No that follows comes only from the failed attempt
    // to create the file.
    dialogs->QueueMsgBox(veld::vbYes);
    dialogs->QueueFile(gone);
    QSignalSpy answers(&bob, &TeskNetwork::FileTransferResponse);
    bob.CreateFileTransfer(file);
    bob.AddFileRecipient(QStringLiteral("1"));
    ASSERT_TRUE(answers.wait(kWaitMs));
    EXPECT_FALSE(answers.first().at(2).toBool());
    // The file is tried before a window is made, so a failure leaves none behind.
    EXPECT_TRUE(Windows().isEmpty());
    EXPECT_TRUE(dialogs->asked().back().prompt.startsWith(
        QStringLiteral("The file ") + gone + QStringLiteral(" could not be written: ")))
        << dialogs->asked().back().prompt.toStdString();
}

TEST_F(FileTransferWindow, AnOfferAboveTheLimitIsRefusedWithoutAsking) {
    // The limit is global and outlives the test, so the old value is kept to be put back.
    const std::int32_t before = g_nMaxTransferMB;
    // With a limit of 0 MB even this file of 100000 bytes is too large.
    g_nMaxTransferMB = 0;
    QSignalSpy answers(&bob, &TeskNetwork::FileTransferResponse);
    bob.CreateFileTransfer(file);
    bob.AddFileRecipient(QStringLiteral("1"));
    ASSERT_TRUE(answers.wait(kWaitMs));
    g_nMaxTransferMB = before;
    EXPECT_FALSE(answers.first().at(2).toBool());
    // The single box is a notice and not a question: no Yes or No was queued, and the answer sent
    // is still No.
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_TRUE(dialogs->asked().back().prompt.contains(QStringLiteral("larger than")));
    EXPECT_TRUE(Windows().isEmpty());
}

TEST_F(FileTransferWindow, HasACloseBoxButNothingToMinimiseOrMaximiseAndAFixedSize) {
    QPointer<frmFileTransfer_3_11_0> window = new frmFileTransfer_3_11_0;
    window->show();
    // Without the customize hint a window manager adds its default buttons.
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

TEST_F(FileTransferWindow, CancelBeforeStartClosesAfterTheBox) {
    QPointer<frmFileTransfer_3_11_0> window = new frmFileTransfer_3_11_0;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->cmdCancelTransfer->click();
    // The box is already recorded when click() returns; the window itself may be deleted later,
    // which is why the end of the test waits for it.
    EXPECT_EQ(dialogs->asked().back().prompt, QStringLiteral("File Transfer Canceled"));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Canceled"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

} // namespace

namespace {

// A file name of 205 letters: the offer's box names it shortened in the middle,
// so that its extension shows and the box stays narrower than the screen.
TEST_F(FileTransferWindow, ALongFileNameIsShortenedInTheMiddleOfTheOffer) {
    // Positions 0 to 200 hold the letters and the Q stands at 100, the exact middle, so it
    // vanishes when the name is cut there. The four characters of ".png" make 205.
    const QString longName = QString(201, u'x').replace(100, 1, u'Q') + QStringLiteral(".png");
    const QString longFile = g_sAppPath + longName;
    // A real copy under the long name is needed, because the offer is made from a file on disk.
    ASSERT_TRUE(QFile::copy(file, longFile));
    dialogs->QueueMsgBox(veld::vbNo);
    QSignalSpy answers(&bob, &TeskNetwork::FileTransferResponse);
    bob.CreateFileTransfer(longFile);
    bob.AddFileRecipient(QStringLiteral("1"));
    ASSERT_TRUE(answers.wait(kWaitMs));
    const QString prompt = dialogs->asked().back().prompt;
    // The end of the name survives with its extension, followed by the question mark of the
    // sentence.
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("xxx.png?"))) << prompt.toStdString();
    // U+2026 is the single ellipsis character, so three separate dots would not pass.
    EXPECT_TRUE(prompt.contains(QChar(0x2026))) << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(u'Q')) << "the middle is left out";
    // The sentence around the name takes 67 characters with its line break, which leaves at most
    // 73 for the shortened name.
    EXPECT_LE(prompt.size(), 140);
}

} // namespace
