// The options window offscreen: every control writes its setting at once, the
// number rules and the replay message, and closing writes the settings file and
// rebuilds the rooms' macro buttons only when their size option changed.
#include "core/settings.h"
#include "mainwindow/ui/frmoptions.h"
#include "platform/dialogs.h"
#include "platform/widgets/unloadform.h"
#include "tests/core/programfolder.h"
#include "tests/support/clippedtext.h"
#include "tests/support/fakemacroroom.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Sets the option globals to known values, opens the options window on them, and then works its
// controls and reads the globals back. Three moments of writing are kept apart: most controls
// store their setting as they change, the replay box only when it loses the focus, and the
// settings file is written when the window closes. The macro button rebuild also waits for the
// close. Since closing may delete the window, it is held by a QPointer.
class Options : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // All values are set before DisplayMe() at the end, because the window fills its controls
        // from them. Related settings differ, such as 2000 and 3000 for the delays and four sound
        // names, so a control tied to the wrong one shows.
        g_bBroadcastTyping = true;
        g_nYouTypeDelay = 2000;
        g_nTheyListenDelay = 3000;
        g_bSound = true;
        g_sSendSound = QStringLiteral("send.wav");
        g_sReceiveSound = QStringLiteral("receive.wav");
        g_sEnterSound = QStringLiteral("enter.wav");
        g_sExitSound = QStringLiteral("exit.wav");
        g_bSave = true;
        g_nReplayXLines = 20;
        g_bBackupDB = false;
        g_nMyLinesInChat = 500;
        g_bChatRoom_ForceScroll = false;
        g_bChatRoom_InstallNewFonts = true;
        g_bChatRoom_MinimumMacroButtonSize = false;
        g_bAutoAttackIM = true;
        g_bAutoAttackAutoDamage = false;
        window = frmOptions::DisplayMe();
    }
    void TearDown() override {
        // Null when the test itself has closed and deleted the window.
        if (window)
            delete window.data();
        ProgramFolder::TearDown();
    }

    // Setting the text alone stores nothing; the focus-out event does. It is sent straight to the
    // box, so the test does not depend on which window is active, and sendEvent() returns only
    // after it is handled, so the event may live on the stack.
    void leaveReplayBox(const QString& text) {
        window->txtSaving_ReplayLines->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(window->txtSaving_ReplayLines, &out);
    }
    // QFileInfo gives size 0 for a missing file too, so -1 tells a file not yet written from an
    // empty one.
    qint64 settingsFileSize() const {
        return QFileInfo(veld::SettingsFilePath()).exists()
                   ? QFileInfo(veld::SettingsFilePath()).size()
                   : -1;
    }

    veld::ScopedScriptedDialogs dialogs;
    QPointer<frmOptions> window;
};

TEST_F(Options, OpensOnTheNetworkTabFilledFromTheSettingsWithoutChangingAny) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Options"));
    ASSERT_EQ(window->SSTab1->count(), 5);
    QStringList tabs;
    for (int i = 0; i < window->SSTab1->count(); ++i)
        tabs << window->SSTab1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Network", "Sound", "Saving", "Chat Room", "ADND"}));
    EXPECT_EQ(window->SSTab1->currentIndex(), 0);
    EXPECT_EQ(window->txtYouTypeDelay->text(), QStringLiteral("2000"));
    EXPECT_EQ(window->txtTheyListenDelay->text(), QStringLiteral("3000"));
    // Row 0 is the send sound, so the name box beside the list starts with send.wav.
    EXPECT_EQ(window->lstSoundEvents->currentRow(), 0);
    EXPECT_EQ(window->txtSoundName->text(), QStringLiteral("send.wav"));
    EXPECT_TRUE(window->chkSave->isChecked());
    EXPECT_EQ(window->txtSaving_ReplayLines->text(), QStringLiteral("20"));
    EXPECT_EQ(window->txtchatLines->text(), QStringLiteral("500"));
    EXPECT_TRUE(window->chkChatRoom_FontCheck->isChecked());
    EXPECT_TRUE(window->chkIMOnAutoAttack->isChecked());
    EXPECT_FALSE(window->chkAutoMarkOff->isChecked());
    // Filling the controls changes them, and changes are stored at once; these checks make sure
    // that filling did not write something else back into the settings.
    EXPECT_EQ(g_sSendSound, QStringLiteral("send.wav"));
    EXPECT_EQ(g_sExitSound, QStringLiteral("exit.wav"));
    EXPECT_EQ(g_nYouTypeDelay, 2000);
    EXPECT_TRUE(g_bSave);
}

TEST_F(Options, EveryTabShowsItsTextsWhole) {
    for (int i = 0; i < window->SSTab1->count(); ++i) {
        // A tab widget shows one page at a time, so each page is brought forward before its texts
        // are measured.
        window->SSTab1->setCurrentIndex(i);
        EXPECT_EQ(veldtest::ClippedTexts(window), QStringList{})
            << window->SSTab1->tabText(i).toStdString();
    }
}

TEST_F(Options, CheckBoxesWriteTheirSettingsAtOnce) {
    struct Case {
        QCheckBox* box;
        bool* setting;
    };
    const Case cases[] = {
        {window->chkIAmTyping, &g_bBroadcastTyping},
        {window->chkSave, &g_bSave},
        {window->chkSaving_BackupDB, &g_bBackupDB},
        {window->chkForceScroll, &g_bChatRoom_ForceScroll},
        {window->chkChatRoom_FontCheck, &g_bChatRoom_InstallNewFonts},
        {window->chkChatRoom_UseMinimumMacroSize, &g_bChatRoom_MinimumMacroButtonSize},
        {window->chkIMOnAutoAttack, &g_bAutoAttackIM},
        {window->chkAutoMarkOff, &g_bAutoAttackAutoDamage},
        {window->chkSound, &g_bSound},
    };
    // Some settings start True and others False, so each result is compared with the value before.
    // The second click checks the other direction and puts the setting back.
    for (const Case& c : cases) {
        const bool before = *c.setting;
        c.box->click();
        EXPECT_EQ(*c.setting, !before) << c.box->objectName().toStdString();
        c.box->click();
        EXPECT_EQ(*c.setting, before) << c.box->objectName().toStdString();
    }
}

TEST_F(Options, ReplayLinesAreBoundedOnLeavingTheBoxAndANonNumberIsRefused) {
    // Numbers out of range are pulled to the nearer bound without a message: 250 is stored as 100
    // and -4 as 0. The box still shows 250, so the text and the setting may differ.
    leaveReplayBox(QStringLiteral("250"));
    EXPECT_EQ(g_nReplayXLines, 100);
    EXPECT_EQ(window->txtSaving_ReplayLines->text(), QStringLiteral("250")) << "kept as typed";
    leaveReplayBox(QStringLiteral("-4"));
    EXPECT_EQ(g_nReplayXLines, 0);
    EXPECT_TRUE(dialogs->asked().empty());

    // The Saving page is brought forward first, since a box on a hidden page cannot take the focus
    // back.
    window->SSTab1->setCurrentIndex(2);
    leaveReplayBox(QStringLiteral("abc"));
    // The 0 is what -4 left behind. A text that is no number leaves the setting alone, and the box
    // is filled from it again.
    EXPECT_EQ(g_nReplayXLines, 0);
    EXPECT_EQ(window->txtSaving_ReplayLines->text(), QStringLiteral("0"));
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].prompt,
              QStringLiteral("An invalid number was specified for the Replay Converation field."
                             "\r\nPlease specify a valid number between 0 and 100."));
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs->asked()[0].buttons, veld::vbInformation);
    // Offscreen there may be no focus widget at all, so that is accepted as well.
    EXPECT_TRUE(window->txtSaving_ReplayLines->hasFocus() || QApplication::focusWidget() == nullptr)
        << "the focus goes back into the box";

    // No focus-out event follows here, so the 55 stays in the box and the setting stays 0.
    window->txtSaving_ReplayLines->setText(QStringLiteral("55"));
    EXPECT_EQ(g_nReplayXLines, 0) << "not on every keystroke";
}

TEST_F(Options, DelaysTakeWholeNumbersAndIgnoreOtherTexts) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // The order matters, since a refused text is expected to leave the value of the case before
    // it: the empty text and "fast" both keep the 4 from "3.5". Halves go to the even neighbour,
    // 2.5 to 2 and 3.5 to 4. 32767 is the largest 16-bit value and still fits, and negative
    // numbers are taken as they are.
    const Case cases[] = {{"2.5", 2},  {"3.5", 4},       {"", 4},
                          {"fast", 4}, {"32767", 32767}, {"-7", -7}};
    for (const Case& c : cases) {
        window->txtYouTypeDelay->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(g_nYouTypeDelay, c.expected) << c.text;
        window->txtTheyListenDelay->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(g_nTheyListenDelay, c.expected) << c.text;
    }
    // Texts that are no numbers are passed over without an error; only numbers too large or too
    // small reach the trap, as the next test shows.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// The delays are read as 16-bit numbers: beyond that the error trap reports
// the failed conversion and the setting keeps its value.
TEST_F(Options, ADelayBeyondSixteenBitsIsReportedAndTheOldValueKept) {
    const struct {
        QLineEdit* box;
        std::int32_t* setting;
    } boxes[] = {{window->txtYouTypeDelay, &g_nYouTypeDelay},
                 {window->txtTheyListenDelay, &g_nTheyListenDelay}};
    // The handled count keeps growing through the test, so each case is compared with the count
    // after the case before it.
    int reported = 0;
    for (const auto& b : boxes) {
        // Typed key by key, each keystroke stores what fits; the one that
        // overflows keeps the value before it.
        const struct {
            // For "40000" the keys store 4, 40, 400 and 4000, and the last one passes 32767, so
            // 4000 stays. For "-32769" the lone minus is no number, then -3, -32, -327 and -3276
            // are stored, and the last key falls below -32768.
            const char* typed;
            std::int32_t kept;
        } cases[] = {{"40000", 4000}, {"-32769", -3276}, {"99999", 9999}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // With everything selected, the first key replaces the old text instead of being added
            // to it.
            b.box->selectAll();
            QTest::keyClicks(b.box, QString::fromLatin1(c.typed));
            EXPECT_EQ(*b.setting, c.kept) << "the old value is kept";
            EXPECT_GT(TeskErrorHandler::HandledCount(), reported) << "the failure is reported";
            reported = TeskErrorHandler::HandledCount();
        }
    }
}

TEST_F(Options, ChatLinesTurnRedForANonNumberAndBlackAgainWhenCorrected) {
    // The digits in front do not count: the setting stays 500 and does not become 12.
    window->txtchatLines->setText(QStringLiteral("12x"));
    EXPECT_EQ(window->txtchatLines->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(g_nMyLinesInChat, 500);
    window->txtchatLines->setText(QStringLiteral("60"));
    EXPECT_EQ(window->txtchatLines->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_EQ(g_nMyLinesInChat, 60);
}

TEST_F(Options, SoundsFollowTheSelectedEventAndPlaySoundsDisablesTheirControls) {
    // Row 3 is the exit sound. The name box is refilled from that setting, and from here on its
    // edits go to that setting alone.
    window->lstSoundEvents->setCurrentRow(3);
    EXPECT_EQ(window->txtSoundName->text(), QStringLiteral("exit.wav"));
    window->txtSoundName->setText(QStringLiteral("/sounds/bye.wav"));
    EXPECT_EQ(g_sExitSound, QStringLiteral("/sounds/bye.wav"));
    EXPECT_EQ(g_sSendSound, QStringLiteral("send.wav"));
    EXPECT_EQ(g_sEnterSound, QStringLiteral("enter.wav"));

    // The chosen file also goes to the selected event, replacing the name typed just before.
    dialogs->QueueFile(g_sSoundsPath + QStringLiteral("Door.wav"));
    window->cmdSoundSearch->click();
    EXPECT_EQ(g_sExitSound, g_sSoundsPath + QStringLiteral("Door.wav"));
    dialogs->QueueFile(std::nullopt);
    window->cmdSoundSearch->click();
    EXPECT_EQ(g_sExitSound, g_sSoundsPath + QStringLiteral("Door.wav")) << "cancel changes nothing";
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("Wave (*.WAV)|*.WAV|All Files (*.*)|*.*"));

    // Sound starts on, so this click turns it off. The three controls are disabled, but the sound
    // names are kept.
    window->chkSound->click();
    EXPECT_FALSE(g_bSound);
    EXPECT_FALSE(window->lstSoundEvents->isEnabled());
    EXPECT_FALSE(window->txtSoundName->isEnabled());
    EXPECT_FALSE(window->cmdSoundSearch->isEnabled());
    EXPECT_EQ(g_sSendSound, QStringLiteral("send.wav"));
}

TEST_F(Options, ClosingWritesTheSettingsAndRebuildsNoRoomWhenTheSizeOptionCameBack) {
    FakeMacroRoom room;
    // Off, on and off again: the value at closing equals the one at opening, so no rebuild is due
    // although the box was changed twice.
    window->chkChatRoom_UseMinimumMacroSize->click();
    window->chkChatRoom_UseMinimumMacroSize->click();
    // Asserted before the close, so that the file found afterwards must come from closing and not
    // from the clicks.
    ASSERT_EQ(settingsFileSize(), -1);
    window->cmdOK->click();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_GT(settingsFileSize(), 0);
    EXPECT_EQ(room.rebuilds, 0);
}

TEST_F(Options, ChangingTheMacroSizeRebuildsEveryOpenRoomOnClosingByTheCloseBox) {
    // Two rooms, so that a rebuild reaching only the first would be noticed. Each is rebuilt once.
    FakeMacroRoom first;
    FakeMacroRoom second;
    window->chkChatRoom_UseMinimumMacroSize->click();
    EXPECT_EQ(first.rebuilds, 0) << "only when the window closes";
    // This closes the window without the OK button; the file and the rebuild must follow on this
    // way too.
    veld::UnloadForm(window);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(first.rebuilds, 1);
    EXPECT_EQ(second.rebuilds, 1);
    EXPECT_TRUE(veld::ReadTextFile(veld::SettingsFilePath())
                    .contains(QStringLiteral("ChatRoom_MinimumMacroButtonSize=True")));
}

TEST_F(Options, ShowingItAgainBringsTheOpenOneForwardWithoutRefilling) {
    // No setting holds "12x", since it was refused, so a refill would put 500 back into the box
    // and be seen.
    window->txtchatLines->setText(QStringLiteral("12x"));
    EXPECT_EQ(frmOptions::DisplayMe(), window.data());
    EXPECT_EQ(window->txtchatLines->text(), QStringLiteral("12x"));
}

} // namespace
