// The chat room window on one copy: its controls, sending a line through the
// session and back, the talking character, the input box's keys, the HP and SP
// boxes, the replay, blinking and closing.
#include "chat/chatline.h"
#include "chat/replaywriter.h"
#include "chatroomfixture.h"
#include "network/messagecodes.h"
#include "network/refusallog.h"
#include "platform/colors.h"
#include "platform/wholefile.h"
#include "platform/writefailure.h"
#include "tests/support/clippedtext.h"
#include "tests/support/ownnamespace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

namespace codes = veld::codes;

namespace {

using ChatRoom = ChatRoomTest;

// The expected values come from the fixture's two characters: Kara is entry 0 with 12 of 30 hit
// points and 3 SP, Bors is entry 1. Later tests count on this order and on these numbers.
TEST_F(ChatRoom, OpensWithItsControlsTheFirstCharacterTalkingAndNothingClipped) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    EXPECT_EQ(room->objectName(), QStringLiteral("frmChatRoom_3_0_0"));
    EXPECT_EQ(room->windowTitle(), QStringLiteral("Chat Room"));
    EXPECT_EQ(room->ChatRoomName(), QStringLiteral("Tavern"));
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom), QList<QObject*>{room});
    ASSERT_EQ(room->cboCharacterList->ListCount(), 2);
    EXPECT_EQ(room->cboCharacterList->List(0), QStringLiteral("Kara"));
    EXPECT_EQ(room->cboCharacterList->ItemKey(1), bors->sGUID);
    EXPECT_EQ(room->TalkingCharacter(), kara);
    EXPECT_EQ(room->txtHP->text(), QStringLiteral("12"));
    EXPECT_EQ(room->lblMaxHP->text(), QStringLiteral("30"));
    EXPECT_EQ(room->txtSP->text(), QStringLiteral("3"));
    EXPECT_EQ(room->sstDisplay->tabText(room->sstDisplay->currentIndex()), QStringLiteral("Stats"));
    EXPECT_EQ(room->cmdSend->text(), QStringLiteral("&Send"));
    EXPECT_EQ(room->Label2->text(), QStringLiteral("(Hot Selected: F1-F10)"));
    EXPECT_TRUE(room->chkAutoInviteIn->isHidden());
    EXPECT_FALSE(room->cmdStartCombat->isEnabled());
    EXPECT_TRUE(HeardWithCode(codes::kPlayerAllStats).isEmpty()) << "loading announces nothing";

    // Clipped text is looked for only once the window is on screen, and each tab is made current
    // and its events handled first, so that the page has its real size when it is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
    for (int tab = 0; tab < room->sstDisplay->count(); ++tab) {
        room->sstDisplay->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(veldtest::ClippedTexts(room), QStringList()) << "tab " << tab;
    }
    // Ten pixels is far below what the room allows, so the size it ends with shows its own lower
    // limit. A twip is 1/1440 inch: at 96 dpi the 4500 twips of width are 300 pixels.
    room->resize(10, 10);
    EXPECT_GE(room->width(), veld::TwipsToPixels(4500));
    EXPECT_GE(room->height(), veld::TwipsToPixels(2000));
}

// Two rooms share a name and one differs: a line goes to rooms by name, not by window, so the twin
// shows what was typed in the other Tavern and the Camp shows nothing.
TEST_F(ChatRoom, SendShowsTheLineOnceInEveryRoomOfThatNameAndEmptiesTheInput) {
    frmChatRoom_3_0_0* tavern = Open(QStringLiteral("Tavern"));
    frmChatRoom_3_0_0* twin = Open(QStringLiteral("Tavern"));
    frmChatRoom_3_0_0* camp = Open(QStringLiteral("Camp"));
    Say(*tavern, QStringLiteral("hello there"));
    // The comparison is with the whole list, so it also fails if the sending room shows its line
    // twice, once when it sends and once when the session hands the line back.
    EXPECT_EQ(Lines(*tavern), QStringList{"Kara: hello there"});
    EXPECT_EQ(Lines(*twin), QStringList{"Kara: hello there"});
    EXPECT_TRUE(Lines(*camp).isEmpty());
    EXPECT_EQ(tavern->rtbSendString->Text(), QString());
    EXPECT_TRUE(tavern->cmdSend->isEnabled());

    // One message serves both Taverns. Its values count from 1: the speaker's GUID, the room's
    // name, then the text as rich text.
    const auto lines = HeardWithCode(codes::kSendChatMsg);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].Value(1), kara->sGUID);
    EXPECT_EQ(lines[0].Value(2), QStringLiteral("Tavern"));
    EXPECT_TRUE(lines[0].Value(3).startsWith(QStringLiteral("{\\rtf")));
}

TEST_F(ChatRoom, AnInputOfOnlyALineBreakSendsOneEmptyLineAndAnEmptyInputNothing) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    Say(*room, QString());
    EXPECT_TRUE(HeardWithCode(codes::kSendChatMsg).isEmpty());
    // The single break is taken off before sending, which leaves an empty text. That still goes
    // out as a line, while the input above, empty from the start, sends nothing.
    Say(*room, QStringLiteral("\r\n"));
    EXPECT_EQ(Lines(*room), QStringList{"Kara: "});
    EXPECT_EQ(HeardWithCode(codes::kSendChatMsg).size(), 1);
    // One line has been remembered for the replay, so the empty input did not use up a place
    // there.
    EXPECT_EQ(room->Replay().Next(), 1);
}

TEST_F(ChatRoom, FunctionKeysChooseTheSpeakerByPositionAndSend) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->rtbSendString->SetText(QStringLiteral("hi"));
    // F3 stands for the third entry, and the list has two. The text has to stay in the box,
    // because a key without a character must not cost the user his line.
    QTest::keyClick(room->rtbSendString, Qt::Key_F3);
    EXPECT_TRUE(Lines(*room).isEmpty()) << "two characters: F3 does nothing";
    EXPECT_EQ(room->rtbSendString->Text(), QStringLiteral("hi"));
    // F2 picks entry 1 and sends in one step. Shift here and Ctrl below are held to show that the
    // modifiers make no difference to the function keys.
    QTest::keyClick(room->rtbSendString, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(room->TalkingCharacter(), bors);
    EXPECT_EQ(Lines(*room), QStringList{"Bors: hi"});
    room->rtbSendString->SetText(QStringLiteral("me again"));
    QTest::keyClick(room->rtbSendString, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(Lines(*room).last(), QStringLiteral("Kara: me again"));
}

TEST_F(ChatRoom, EnterSendsTheLineWithoutTheBreakItTyped) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->rtbSendString->setFocus();
    QTest::keyClicks(room->rtbSendString, QStringLiteral("well met"));
    QTest::keyClick(room->rtbSendString, Qt::Key_Return);
    EXPECT_EQ(Lines(*room), QStringList{"Kara: well met"});
    EXPECT_EQ(room->rtbSendString->Text(), QString());
    QTest::keyClick(room->rtbSendString, Qt::Key_Return);
    // The box may be emptied from the event loop rather than during the key press, so this waits
    // up to a second for the break to go instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return room->rtbSendString->Text().isEmpty(); }, 1000));
    EXPECT_EQ(Lines(*room).size(), 1) << "Enter on an empty box sends nothing";
}

TEST_F(ChatRoom, ANewRoomTakesTypingInItsInputBox) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->activateWindow();
    // Qt names a focus widget only while one of the program's windows is active, so without this
    // wait the next check could fail on a room that works.
    ASSERT_TRUE(QTest::qWaitForWindowActive(room));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The keys go to whichever widget has the focus, not to rtbSendString by name. The line gets
    // sent only if the room gave its input box the focus by itself.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("well met"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Lines(*room), QStringList{"Kara: well met"});
}

// Tab leaves the input box for the next control, Shift+Tab for the one
// before; Ctrl+Tab types a tab character where the caret is.
TEST_F(ChatRoom, TabMovesOnFromTheInputBoxAndCtrlTabTypesATab) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(room));
    room->rtbSendString->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), room->rtbSendString);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
    EXPECT_EQ(room->rtbSendString->Text(), QStringLiteral("a\tb"));
    EXPECT_EQ(QApplication::focusWidget(), room->rtbSendString);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), room->rtbSendString) << "Tab stayed in the box";
    EXPECT_EQ(room->rtbSendString->Text(), QStringLiteral("a\tb")) << "Tab typed into the box";
    // The Tab above moved the focus away, so it is put back before the way backwards is tried.
    room->rtbSendString->setFocus();
    // Qt delivers Shift+Tab as a key of its own, Key_Backtab, so sending Key_Tab with Shift would
    // not be what a keyboard produces.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), room->rtbSendString);
    EXPECT_EQ(room->rtbSendString->Text(), QStringLiteral("a\tb"));
}

TEST_F(ChatRoom, ATypedNewNameBecomesOneMinionOfTheUserAndAnotherCaseAnother) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    frmChatRoom_3_0_0* other = Open(QStringLiteral("Camp"));
    room->cboCharacterList->SetText(QStringLiteral("Gorm"));
    Say(*room, QStringLiteral("grr"));
    ASSERT_EQ(g_colMinions.Count(), 1);
    const auto gorm = g_colMinions.begin()->second;
    EXPECT_EQ(gorm->sName, QStringLiteral("Gorm"));
    EXPECT_EQ(gorm->nOwnerNumber, g_nMyPlayerNumber);
    EXPECT_EQ(room->TalkingCharacter(), gorm);
    EXPECT_EQ(Lines(*room), QStringList{"Gorm: grr"});
    // Kara and Bors hold places 0 and 1, so the minion is added at 2, also in the Camp room, which
    // was open before he existed.
    EXPECT_EQ(other->cboCharacterList->IndexOfKey(gorm->sGUID), 2) << "listed in every room";

    Say(*room, QStringLiteral("grr again"));
    EXPECT_EQ(g_colMinions.Count(), 1) << "the same name is the same minion";
    EXPECT_EQ(Lines(*room).last(), QStringLiteral("Gorm: grr again"));

    // Names are compared with their case: "gorm" does not match the minion "Gorm", so a second one
    // is made.
    room->cboCharacterList->SetText(QStringLiteral("gorm"));
    Say(*room, QStringLiteral("small grr"));
    EXPECT_EQ(g_colMinions.Count(), 2);
    EXPECT_EQ(Lines(*room).last(), QStringLiteral("gorm: small grr"));

    room->cboCharacterList->SetText(QStringLiteral("Bors"));
    Say(*room, QStringLiteral("just me"));
    EXPECT_EQ(g_colMinions.Count(), 2) << "a character's exact name selects him";
    EXPECT_EQ(Lines(*room).last(), QStringLiteral("Bors: just me"));
    // GUIDs are gathered in a set because one minion may be announced more than once. The count
    // below is of minions, not of messages.
    QSet<QString> announced;
    for (const NetMessage& m : HeardWithCode(codes::kMinionAllStats))
        announced << m.Value(1);
    EXPECT_EQ(announced.size(), 2) << "each new minion is announced to the other copies";
}

TEST_F(ChatRoom, CtrlKeysToggleTheStylesOfTheSelection) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->rtbSendString->SetText(QStringLiteral("bold words"));
    room->rtbSendString->SetSelStart(0);
    room->rtbSendString->SetSelLength(4);
    // Each row ties a key to its button and to the getter of its style. The getters are called
    // anew at each check, as they read the selection at that moment.
    const struct {
        Qt::Key key;
        QPushButton* box;
        std::function<std::optional<bool>()> style;
    } cases[] = {
        {Qt::Key_B, room->chkBold, [&] { return room->rtbSendString->SelBold(); }},
        {Qt::Key_T, room->chkItalic, [&] { return room->rtbSendString->SelItalic(); }},
        {Qt::Key_U, room->chkUnderline, [&] { return room->rtbSendString->SelUnderline(); }},
        {Qt::Key_S, room->chkStrike, [&] { return room->rtbSendString->SelStrikeThru(); }},
    };
    for (const auto& c : cases) {
        QTest::keyClick(room->rtbSendString, c.key, Qt::ControlModifier);
        // The getter returns an optional, so this comparison fails both for false and for no value
        // at all, not only when the style is off.
        EXPECT_EQ(c.style(), std::optional<bool>(true)) << c.box->objectName().toStdString();
        EXPECT_TRUE(c.box->isChecked());
        // The second press holds Shift too and must switch the style off again, which also leaves
        // the selection plain for the next row.
        QTest::keyClick(room->rtbSendString, c.key, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(c.style(), std::optional<bool>(false));
    }
    // "bold" is still selected after eight key presses, so the typed letter replaces those four
    // characters: "bold words" becomes "b words". A style key that lost the selection would show
    // here.
    QTest::keyClick(room->rtbSendString, Qt::Key_B);
    EXPECT_EQ(room->rtbSendString->Text(), QStringLiteral("b words")) << "B alone is typed";
}

TEST_F(ChatRoom, TheFormatBarFollowsTheSelectionAndSizesOutsideTheRangeAreRefused) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->rtbSendString->SetText(QStringLiteral("ab"));
    room->rtbSendString->SetSelStart(0);
    room->rtbSendString->SetSelLength(1);
    // The size takes effect as soon as the edit text changes, without Enter, and only on the
    // selected "a".
    room->cboFontSize->setEditText(QStringLiteral("12"));
    EXPECT_EQ(room->rtbSendString->SelFontSize(), std::optional<double>(12));
    // One value is too large, one too small and one no number. Each must put the last good size,
    // 12, back into the box rather than leave the refused text there.
    for (const char* refused : {"46", "4", "x"}) {
        room->cboFontSize->setEditText(QString::fromLatin1(refused));
        EXPECT_EQ(room->cboFontSize->currentText(), QStringLiteral("12")) << refused;
    }
    // Sizes may have a fraction, and the lower limit lies between the refused 4 and this accepted
    // 4.5.
    room->cboFontSize->setEditText(QStringLiteral("4.5"));
    EXPECT_EQ(room->rtbSendString->SelFontSize(), std::optional<double>(4.5));
    // Now "a" has 4.5 and "b" still has the size it started with, so no single number is true of
    // the selection and the box is left empty.
    room->rtbSendString->SetSelStart(0);
    room->rtbSendString->SetSelLength(2);
    EXPECT_EQ(room->cboFontSize->currentText(), QString()) << "two sizes selected";
}

TEST_F(ChatRoom, TypedCharactersTakeTheSpeakersColourAfterAPickedColour) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->rtbSendString->setFocus();
    QTest::keyClicks(room->rtbSendString, QStringLiteral("ab"));
    room->rtbSendString->SetSelStart(0);
    room->rtbSendString->SetSelLength(2);
    // The answer is queued before the click because the colour dialog is asked for during click(),
    // and the test's dialogs reply from this queue.
    dialogs->QueueColor(255L);
    room->cmdFontColor->click();
    EXPECT_EQ(room->rtbSendString->SelColor(), std::optional<long>(255));
    // The caret stands right behind the coloured "ab". Text typed there would usually go on in the
    // colour before it, so Kara's colour on "c" shows that it is set anew for typed characters.
    room->rtbSendString->SetSelStart(2);
    QTest::keyClicks(room->rtbSendString, QStringLiteral("c"));
    room->rtbSendString->SetSelStart(2);
    room->rtbSendString->SetSelLength(1);
    EXPECT_EQ(room->rtbSendString->SelColor(), std::optional<long>(kara->m_nFontColor));
}

TEST_F(ChatRoom, HitPointsTypedAreSetAndSentAndANonNumberRestoresTheBox) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Setting the text from code sends the same change signal as typing does, so the room has
    // already reacted when the next line looks at the box.
    room->txtHP->setText(QStringLiteral("abc"));
    EXPECT_EQ(room->txtHP->text(), QStringLiteral("12"));
    EXPECT_EQ(kara->nHP, 12);
    EXPECT_TRUE(HeardWithCode(codes::kPlayerAllStats).isEmpty()) << "nothing is broadcast";

    // The leading zero is dropped: "015" is read as the number 15, stored in the character, and
    // written back to the box as "15".
    room->txtHP->setText(QStringLiteral("015"));
    EXPECT_EQ(kara->nHP, 15);
    EXPECT_EQ(room->txtHP->text(), QStringLiteral("15")) << "the echo shows the number";
    const auto sent = HeardWithCode(codes::kPlayerAllStats);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().Value(2), kara->sGUID);
    EXPECT_EQ(sent.last().Value(4), QStringLiteral("True"));

    // 99999999999 is far above 2147483647, the largest signed 32-bit number. It must neither wrap
    // round nor be cut to the limit.
    room->txtSP->setText(QStringLiteral("99999999999"));
    EXPECT_EQ(kara->nSP, 3) << "beyond 32 bits: the points keep their value";
    // An empty box is a step on the way to a new number, so it must not count as 0 and take the
    // character's points away.
    room->txtSP->clear();
    EXPECT_EQ(kara->nSP, 3) << "an emptied box waits for its number";
}

TEST_F(ChatRoom, ChoosingAnotherSpeakerShowsAndAnnouncesHisPointsButLoadingDoesNot) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Choosing entry 1 fills the boxes with the values of Bors. The HP box goes from 12 to 7 and
    // that change is announced, while a box whose number stays the same sends nothing.
    room->cboCharacterList->SetListIndex(1);
    EXPECT_EQ(room->txtHP->text(), QStringLiteral("7"));
    EXPECT_EQ(room->lblMaxHP->text(), QStringLiteral("9"));
    const auto sent = HeardWithCode(codes::kPlayerAllStats);
    ASSERT_EQ(sent.size(), 1) << "only the hit points differ";
    EXPECT_EQ(sent[0].Value(2), bors->sGUID);
}

TEST_F(ChatRoom, APeersLineThatIsNoWellFormedRichTextIsLoggedAndSkippedWithoutABox) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Player 2 speaks as his own character (a line as another's is refused).
    auto zork = std::make_shared<clsCharacter>();
    zork->sName = QStringLiteral("Zork");
    zork->nOwnerNumber = 2;
    GlobalFunctions::GetPlayer(2)->AddCharacter(zork);
    // The text alone is as long as the limit, and the rich text that Rtf() puts round it takes the
    // whole over. The limit therefore covers the line as received, marks included.
    const QString tooLong = Rtf(QString(veld::chat::kMaxPeerLineChars, u'x'));
    const struct {
        QString text;
        bool shown;
    } cases[] = {
        {Rtf(QStringLiteral("fine")), true},
        {QStringLiteral("plain words"), false},
        {QStringLiteral("{\\rtf1 {{{ unclosed"), false},
        {tooLong, false},
    };
    // Refusals are limited per peer in state that outlives a test. Cleared here, the first refusal
    // below is logged instead of being counted with those of an earlier test.
    veld::net::ForgetAllPeers();
    int shown = 0;
    for (const auto& c : cases) {
        // The message is handed straight to the handler with 2 as its sender, which takes the path
        // of a received line without a second copy of the program.
        MsgHandling::ProcessSingleMessage(
            NetMessage(codes::kSendChatMsg, {zork->sGUID, QStringLiteral("Tavern"), c.text}, 2),
            false);
        // A running total is compared after each case, so a bad line that gets shown fails at its
        // own case and not only at the end.
        shown += c.shown ? 1 : 0;
        EXPECT_EQ(Lines(*room).size(), shown) << c.text.left(30).toStdString();
    }
    EXPECT_TRUE(dialogs->asked().empty());
    // The first is logged; the rest are counted (one rate limit for every refusal).
    EXPECT_EQ(errorLines().filter(QStringLiteral("Skipped a chat line of player 2")).size(), 1);
}

// A peer's line may leave its paragraph open (rich text without the closing
// paragraph mark): the next line still starts a paragraph of its own, so that
// lines never pile into one paragraph laid out whole at every line.
TEST_F(ChatRoom, EveryLineEndsItsParagraphEvenWhenItsRichTextLeavesItOpen) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    const QString open = QStringLiteral("{\\rtf1\\ansi one}");
    // The five lines differ in how they end: left open, closed by its own mark, open without a
    // speaker, empty after the speaker, and a plain notice.
    room->AddRTFMessage(QStringLiteral("Kara: "), open);
    room->AddRTFMessage(QStringLiteral("Kara: "), Rtf(QStringLiteral("two")));
    room->AddRTFMessage(QString(), QStringLiteral("{\\rtf1 three}"));
    room->AddRTFMessage(QStringLiteral("Kara: "), QStringLiteral("{\\rtf1 }"));
    room->rtbChat->AddTextMessage(QStringLiteral("<Player Ann Has Left>"), 0);
    // Each line ends in exactly one break. "two", which brings its own paragraph mark, must not
    // get a second one, as that would leave an empty line behind it.
    EXPECT_EQ(room->rtbChat->Text(), QStringLiteral("Kara: one\r\nKara: two\r\nthree\r\nKara: "
                                                    "\r\n<Player Ann Has Left>\r\n"));
    for (int i = 0; i < 200; ++i)
        room->AddRTFMessage(QStringLiteral("Kara: "), QStringLiteral("{\\rtf1 line %1}").arg(i));
    // Five lines from above, 200 from the loop, and the empty paragraph that follows the last
    // break: 206 in all.
    EXPECT_EQ(room->rtbChat->document()->blockCount(), 5 + 200 + 1);
}

TEST_F(ChatRoom, ClosingSendsTheQuitAndSavesTheReplay) {
    // The QPointer turns null when the window is destroyed, so the test can ask about the room
    // after closing it without touching freed memory.
    QPointer<frmChatRoom_3_0_0> room = Open(QStringLiteral("Tavern"));
    room->AddRTFMessage(QStringLiteral("Kara: "), Rtf(QStringLiteral("last words")));
    EXPECT_FALSE(exists(QStringLiteral("Replay.DAT")));
    room->close();
    // Closing only schedules the deletion. Sending the deferred deletes by hand carries it out
    // now, before the checks below look for its effects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(room.isNull());
    EXPECT_FALSE(veld::WindowRegistry::Instance().IsLoaded(veld::kFrmChatRoom));
    const auto quits = HeardWithCode(codes::kQuitChat);
    ASSERT_EQ(quits.size(), 1);
    EXPECT_EQ(quits[0].Value(1), QStringLiteral("Tavern"));
    EXPECT_EQ(quits[0].Value(2), QString::number(g_nMyPlayerNumber));
    EXPECT_TRUE(read(QStringLiteral("Replay.DAT")).startsWith(QStringLiteral("\"Kara: \",\"")));
}

TEST_F(ChatRoom, TheReplayRoundTripsQuotesAndLineBreaksIntoTheNextRoom) {
    const QString message = QStringLiteral("{\\rtf1 she said \"run\"\r\n\\par}");
    frmChatRoom_3_0_0* first = Open(QStringLiteral("Tavern"));
    first->AddRTFMessage(QStringLiteral("Kara: "), message);
    veld::UnloadForm(first);
    const QString file = read(QStringLiteral("Replay.DAT"));
    // A record has to stay on one line with its quotes unmistakable, so quotes and both halves of
    // the break inside the message are replaced by marks. The break at the very end closes the
    // record.
    EXPECT_EQ(file, QStringLiteral("\"Kara: \",\"{\\rtf1 she said <PAREN>run<PAREN><VBCR><VBLF>"
                                   "\\par}\"\r\n"));

    frmChatRoom_3_0_0* second = Open(QStringLiteral("Camp"));
    // The second room has another name and still shows the line: the replay file is shared by
    // rooms, not kept for each name.
    EXPECT_EQ(Lines(*second), QStringList{"Kara: she said \"run\""});
    // The replay holds messages in their escaped form, so a reader has to unescape sMsg to get the
    // original text back.
    EXPECT_EQ(veld::chat::UnescapeReplayField(second->Replay().At(0).sMsg), message);
    EXPECT_EQ(second->Replay().Next(), 1) << "replayed lines are not remembered twice";
}

// The file follows the room within a second of a line, however few lines
// come (a room killed a second after a burst has it all on disk), and a
// burst of lines costs one save.
TEST_F(ChatRoom, TheReplayFollowsTheRoomWithinASecondInOneSaveForABurst) {
    g_nReplayXLines = 100;
    QString records;
    for (int i = 1; i <= 37; ++i)
        records += QStringLiteral("\"P: \",\"{\\rtf1 old %1\\par}\"\r\n").arg(i);
    // The file has to exist before the room is opened, because the replay is read while the room
    // loads.
    write(QStringLiteral("Replay.DAT"), records);
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    EXPECT_EQ(Lines(*room).size(), 37);
    EXPECT_FALSE(room->tmrSaveReplay->isActive()) << "replayed lines are in the file";
    // The second burst shows that the timer starts again after a save has used it up.
    for (int burst = 1; burst <= 2; ++burst) {
        for (int i = 1; i <= 3; ++i) {
            room->AddRTFMessage(QStringLiteral("Kara: "),
                                Rtf(QStringLiteral("new %1 %2").arg(burst).arg(i)));
            ASSERT_TRUE(room->tmrSaveReplay->isActive());
            // The time left is checked after each line, since a line that pushed the save further
            // away could delay it for as long as lines keep coming.
            EXPECT_LE(room->tmrSaveReplay->remainingTime(), 1000);
        }
        EXPECT_TRUE(room->tmrSaveReplay->isSingleShot());
        // The 37 old lines stay in the file: it holds 40 records after the first burst and 43
        // after the second.
        const int expected = 37 + 3 * burst;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return read(QStringLiteral("Replay.DAT")).count(QStringLiteral("\r\n")) == expected;
            },
            20000));
        // Saving goes through a writer that can still be at work when the timer has stopped, so
        // the test waits for it before comparing the file byte for byte.
        EXPECT_TRUE(veld::chat::ReplayWriter::Instance().Wait());
        EXPECT_EQ(read(QStringLiteral("Replay.DAT")),
                  veld::chat::ReplayRing::FileText(room->Replay().LastLines(100)));
        EXPECT_FALSE(room->tmrSaveReplay->isActive()) << "nothing more to save";
    }
}

// A save of the replay that fails is said to the user once (a box naming
// the file and why, an error log line), not once a second while it keeps
// failing; once a save works, the next failure is said again.
TEST_F(ChatRoom, AFailingReplaySaveIsSaidOnceUntilASaveWorks) {
    // Which failures were already said is remembered for the whole process. Without this, a
    // failure in an earlier test could keep the box expected here from showing.
    veld::ForgetWriteFailuresForTests();
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->tmrSaveReplay->setInterval(10); // how often, not when, is looked at here
    // Only boxes that name the replay file are counted, so an unrelated message cannot upset the
    // totals.
    const auto saysReplay = [&] {
        int n = 0;
        for (const auto& box : dialogs->asked())
            n += box.prompt.contains(path(QStringLiteral("Replay.DAT"))) ? 1 : 0;
        return n;
    };
    veld::SetReplaceFaultForTests([](veld::ReplaceStage at) {
        return at == veld::ReplaceStage::Write ? veld::ReplaceFault::Fail
                                               : veld::ReplaceFault::None;
    });
    // Three saves fail one after the other and the count is taken after each: the first must raise
    // the box at once, the other two must add none.
    for (int save = 1; save <= 3; ++save) {
        room->AddRTFMessage(QStringLiteral("Kara: "), Rtf(QStringLiteral("line %1").arg(save)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !room->tmrSaveReplay->isActive(); }, 20000));
        veld::chat::ReplayWriter::Instance().Wait();
        EXPECT_EQ(saysReplay(), 1) << save;
    }
    // A failed save leaves no file behind, not even a part of one.
    EXPECT_FALSE(exists(QStringLiteral("Replay.DAT")));
    EXPECT_EQ(errorLines().filter(QStringLiteral("Replay.DAT")).size(), 1);
    EXPECT_TRUE(dialogs->asked().back().prompt.contains(QStringLiteral("No space left on device")))
        << dialogs->asked().back().prompt.toStdString();

    veld::SetReplaceFaultForTests({});
    room->AddRTFMessage(QStringLiteral("Kara: "), Rtf(QStringLiteral("space again")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !room->tmrSaveReplay->isActive(); }, 20000));
    ASSERT_TRUE(veld::chat::ReplayWriter::Instance().Wait());
    // The three lines whose saves failed were still held by the room, so the first save that works
    // writes them along with the new one: 3 + 1 records.
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")).count(QStringLiteral("\r\n")), 4);
    // This time the write succeeds and putting the new file in place fails. Since a save has
    // worked in between, it counts as a new failure and brings the second box.
    veld::SetReplaceFaultForTests([](veld::ReplaceStage at) {
        return at == veld::ReplaceStage::Rename ? veld::ReplaceFault::Fail
                                                : veld::ReplaceFault::None;
    });
    veld::UnloadForm(room); // the closing save fails: said at once
    // The fault is set for the process, so it is taken away again before another test saves
    // anything.
    veld::SetReplaceFaultForTests({});
    EXPECT_EQ(saysReplay(), 2);
    veld::ForgetWriteFailuresForTests();
}

// Each save holds exactly the room's last lines escaped, past the ring's wrap
// too (the writer keeps the bytes of lines it wrote before).
TEST_F(ChatRoom, EverySaveHoldsExactlyTheLastLinesOfTheRoom) {
    g_nReplayXLines = 100;
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->tmrSaveReplay->setInterval(10); // what is saved is looked at here, not when
    // 130 lines go 30 past the 100 that are kept, so the last three checks, at 110, 120 and 130,
    // compare files from which the oldest lines have dropped out.
    for (int i = 1; i <= 130; ++i) {
        // Every third text is the same and needs escaping, and two speakers take turns, so kept
        // bytes that were matched to the wrong line would show in the file.
        const QString text =
            i % 3 == 0 ? QStringLiteral("said \"again\"") : QStringLiteral("line %1").arg(i);
        room->AddRTFMessage(QStringLiteral("P%1: ").arg(i % 2), Rtf(text));
        if (i % 10 != 0)
            continue;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !room->tmrSaveReplay->isActive(); }, 20000));
        ASSERT_TRUE(veld::chat::ReplayWriter::Instance().Wait());
        const auto last = room->Replay().LastLines(100);
        ASSERT_EQ(last.size(), std::min<std::size_t>(i, 100));
        EXPECT_EQ(read(QStringLiteral("Replay.DAT")), veld::chat::ReplayRing::FileText(last)) << i;
    }
}

TEST_F(ChatRoom, ReplayXLinesFromTheSettingsIsBoundedToTheRing) {
    QString records;
    for (int i = 1; i <= 120; ++i)
        records += QStringLiteral("\"\",\"{\\rtf1 line %1\\par}\"\r\n").arg(i);
    write(QStringLiteral("Replay.DAT"), records);
    const struct {
        int setting;
        int replayed;
    } cases[] = {{500, 100}, {-7, 0}, {100, 100}, {3, 3}};
    // The file has 120 records. 500 is cut to the 100 that the replay can hold, and a negative
    // setting counts as none.
    for (const auto& c : cases) {
        g_nReplayXLines = c.setting;
        frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
        const QStringList lines = Lines(*room);
        EXPECT_EQ(lines.size(), c.replayed) << c.setting;
        if (!lines.isEmpty())
            EXPECT_EQ(lines.last(), QStringLiteral("line 120"));
        veld::UnloadForm(room);
        // Closing the room saves its own lines over the file, so the 120 records are put back for
        // the next setting.
        write(QStringLiteral("Replay.DAT"), records);
    }
}

// A file not written whole (here new lines followed by an old file's tail
// that begins inside a record) shows none of its lines, and the user is told
// why in a box that names the file, not only in the error log.
TEST_F(ChatRoom, AnUnreadableReplayEndsTheLoadButTheRoomOpens) {
    // The tails begin at different places in a record: a lone quoted half, the end of a message,
    // and the end of a speaker's name. All three follow one good record.
    for (const char* tail : {"\"half\r\n", "d 43\\par}\"\r\n\"B: \",\"{\\rtf1 old 44\\par}\"\r\n",
                             "rn: \",\"{\\rtf1 old 43\\par}\"\r\n"}) {
        SCOPED_TRACE(tail);
        write(QStringLiteral("Replay.DAT"),
              QStringLiteral("\"P: \",\"{\\rtf1 ok\\par}\"\r\n") + QString::fromLatin1(tail));
        // Boxes and log lines add up over the three rounds, so each round compares with the count
        // it started from.
        const std::size_t boxesBefore = dialogs->asked().size();
        const int errorsBefore =
            errorLines().filter(QStringLiteral("frmChatRoom_3_0_0.Form_Load.")).size();
        frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
        EXPECT_TRUE(room->isVisible());
        // The good first record is not shown either: the file is taken whole or not at all.
        EXPECT_TRUE(Lines(*room).isEmpty());
        EXPECT_EQ(errorLines().filter(QStringLiteral("frmChatRoom_3_0_0.Form_Load.")).size(),
                  errorsBefore + 1);
        ASSERT_EQ(dialogs->asked().size(), boxesBefore + 1);
        const auto& box = dialogs->asked().back();
        EXPECT_TRUE(box.prompt.contains(path(QStringLiteral("Replay.DAT"))))
            << box.prompt.toStdString();
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("line 2"))) << box.prompt.toStdString();
        veld::UnloadForm(room);
    }
}

TEST_F(ChatRoom, TheIconBlinksWhileAnotherWindowIsInFrontAndStopsWhenTheRoomIs) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    bool inFront = true;
    // The room asks this function whether it is in front, which lets the test decide without
    // moving real windows about.
    room->IsInFront = [&] { return inFront; };
    QSignalSpy icons(room, &frmChatRoom_3_0_0::BlinkIconChanged);
    room->AddRTFMessage(QString(), Rtf(QStringLiteral("seen")));
    EXPECT_FALSE(room->tmrTaskBar->isActive()) << "a room in front does not blink";

    inFront = false;
    room->AddRTFMessage(QString(), Rtf(QStringLiteral("unseen")));
    // Blinking begins with the normal icon and then alternates, so three changes are needed to see
    // the bubble come and go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons.size() >= 3; }, 3000));
    EXPECT_EQ(icons[0][0].toString(), QStringLiteral("Veldmoran.ico"));
    EXPECT_EQ(icons[1][0].toString(), QStringLiteral("BubbleI.ico"));
    EXPECT_EQ(icons[2][0].toString(), QStringLiteral("Veldmoran.ico"));
    EXPECT_FALSE(room->windowIcon().pixmap(32).isNull()) << "the icon file is read";

    inFront = true;
    // The count is taken before the event loop runs again. The one change allowed after it is the
    // return to the normal icon.
    const auto before = icons.size();
    // The room is not told that it came to the front. The timer finds out when it next runs, so
    // stopping takes a moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !room->tmrTaskBar->isActive(); }, 2000));
    EXPECT_EQ(icons.last()[0].toString(), QStringLiteral("Veldmoran.ico"));
    EXPECT_EQ(room->BlinkIconName(), QStringLiteral("Veldmoran.ico"));
    QTest::qWait(600);
    EXPECT_EQ(icons.size(), before + 1) << "stopped";
}

TEST_F(ChatRoom, LinesComingFasterThanTheBlinkStillShowTheBubble) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->IsInFront = [] { return false; };
    QSignalSpy icons(room, &frmChatRoom_3_0_0::BlinkIconChanged);
    QElapsedTimer clock;
    clock.start();
    // The loop ends as soon as the bubble is seen, or after 1.8 seconds, which is time for about
    // nine lines. A blink timer started afresh by each line might not run out in the 200 ms
    // between them.
    while (clock.elapsed() < 1800 && !icons.contains(QVariantList{QStringLiteral("BubbleI.ico")})) {
        room->AddRTFMessage(QString(), Rtf(QStringLiteral("busy")));
        QTest::qWait(200);
    }
    EXPECT_TRUE(icons.contains(QVariantList{QStringLiteral("BubbleI.ico")}))
        << "a line every 200 ms kept the icon from blinking";
}

// A chat evening while the disk fills: lines said before the disk is full and
// after space returns are in the daily log whole, each on its own line (the
// record cut short when the disk filled is cut back off the file); the lines
// said meanwhile are named in one notice in the log where they are missing,
// and the user is told once (a box, an error log line), not once a line.
TEST_F(ChatRoom, OnAFullDiskTheDailyLogKeepsEveryOtherLineWholeAndNamesTheLostOnes) {
    bool inner = false;
    // Mounting a file system needs rights that a plain test run lacks, so the test runs itself
    // again in a namespace of its own. The outer run stops below, and the inner one does the work.
    // The string must match this test's name, so rename both together.
    veldtest::RerunInOwnNamespace(
        QStringLiteral("-rm"),
        "ChatRoom.OnAFullDiskTheDailyLogKeepsEveryOtherLineWholeAndNamesTheLostOnes", &inner);
    if (!inner || HasFatalFailure())
        return;
    veld::ForgetWriteFailuresForTests();
    ASSERT_TRUE(QDir().mkpath(g_sLogsPath));
    QString output;
    // A file system of 1 MB over the log folder fills up quickly and leaves the machine's real
    // disk alone.
    ASSERT_TRUE(veldtest::RunTool(QStringLiteral("mount"),
                                  {"-t", "tmpfs", "-o", "size=1m", "tmpfs", g_sLogsPath}, &output))
        << output.toStdString();
    // Saving has to be on before the room opens, because the room settles on its log file at that
    // moment.
    g_bSave = true;
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    const QString log = room->rtbChat->LogFile();
    ASSERT_FALSE(log.isEmpty());
    // Each record longer than a page of the file system: none fits in what
    // is left of the log's last page.
    const auto say = [&](const char* word) {
        // 700 words of six letters with spaces between them make 4899 characters, more than the
        // 4096 bytes of a page.
        for (int i = 1; i <= 10; ++i)
            Say(*room, QStringLiteral("%1 %2 ").arg(QLatin1StringView(word)).arg(i) +
                           QStringList(700, QStringLiteral("dragon")).join(u' '));
    };
    say("before");
    QFile filler(g_sLogsPath + QStringLiteral("filler"));
    // Without a buffer each write reaches the file system at once, so its result tells truly
    // whether the page still fitted.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(4096, 'f');
    // The loop has no body: it writes page after page until one is no longer taken whole, which
    // means that the disk is full.
    while (filler.write(page) == page.size()) {
    }
    filler.close();
    say("during");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->asked().empty(); }, 10000));
    ASSERT_TRUE(filler.remove());
    say("after");
    QTest::qWait(0);

    ASSERT_EQ(dialogs->asked().size(), 1u) << "told once, not once a line";
    EXPECT_TRUE(dialogs->asked()[0].prompt.contains(log))
        << dialogs->asked()[0].prompt.toStdString();
    EXPECT_TRUE(dialogs->asked()[0].prompt.contains(QStringLiteral("No space left on device")))
        << dialogs->asked()[0].prompt.toStdString();
    EXPECT_EQ(errorLines().filter(log).size(), 1);

    // The log read back: the room's lines, those said while the disk was full
    // replaced by one notice naming them.
    TeskRichTextBox viewer;
    ASSERT_TRUE(viewer.LoadLogFile(log));
    QStringList logged;
    for (QTextBlock b = viewer.document()->begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            logged << b.text();
    QStringList expected;
    // What the log should hold is worked out from what the room shows, as the lost lines were
    // still displayed. Of the ten "during" lines the first becomes the place of the notice and the
    // other nine are left out.
    for (const QString& line : Lines(*room)) {
        if (!line.startsWith(QStringLiteral("Kara: during ")))
            expected << line;
        else if (line.startsWith(QStringLiteral("Kara: during 1 ")))
            expected << QStringLiteral("(notice)");
    }
    ASSERT_EQ(logged.size(), expected.size()) << logged.join(u'\n').left(2000).toStdString();
    // Ten lines from before and ten from after must be there, so the comparison cannot pass on a
    // room that showed too little.
    EXPECT_EQ(expected.filter(QStringLiteral("Kara: ")).size(), 20);
    const QRegularExpression notice(QStringLiteral(
        "^\\[10 lines shown from \\d\\d:\\d\\d:\\d\\d to \\d\\d:\\d\\d:\\d\\d could not be "
        "written to this log: No space left on device\\]$"));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (expected[i] == QStringLiteral("(notice)"))
            EXPECT_TRUE(notice.match(logged[i]).hasMatch()) << logged[i].toStdString();
        else
            EXPECT_EQ(logged[i], expected[i]) << i;
    }
    // The room is closed before the unmount, since a file still open on the mounted folder would
    // keep it busy.
    veld::UnloadForm(room);
    veld::ForgetWriteFailuresForTests();
    veldtest::RunTool(QStringLiteral("umount"), {g_sLogsPath});
}

TEST_F(ChatRoom, TheDailyLogIsNamedByTheDayOnlyWhenSavingIsOn) {
    g_bSave = false;
    frmChatRoom_3_0_0* quiet = Open(QStringLiteral("Quiet"));
    // A room opened with saving off has no log file name at all, and an empty name is what marks
    // it as not logging.
    EXPECT_EQ(quiet->rtbChat->LogFile(), QString());
    g_bSave = true;
    frmChatRoom_3_0_0* logged = Open(QStringLiteral("Logged"));
    // The folder and the day are joined with nothing between them, so g_sLogsPath has to end in a
    // separator.
    EXPECT_EQ(logged->rtbChat->LogFile(),
              g_sLogsPath + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral("_Veldmoran.VM2"));
    EXPECT_EQ(quiet->rtbChat->LogFile(), QString()) << "switching saving on later changes nothing";
}

} // namespace

namespace {

TEST_F(ChatRoomTest, CtrlBWhileTypingMakesWhatIsTypedNextBold) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->rtbSendString->setFocus();
    QTest::keyClicks(room->rtbSendString, QStringLiteral("x "));
    // Nothing is selected here, so the key cannot change existing text. It sets the style for the
    // characters typed next, and the second press ends it.
    QTest::keyClick(room->rtbSendString, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(room->rtbSendString, QStringLiteral("bold"));
    QTest::keyClick(room->rtbSendString, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(room->rtbSendString, QStringLiteral(" plain"));
    EXPECT_EQ(room->rtbSendString->Text(), QStringLiteral("x bold plain"));
    // "x " takes positions 0 and 1, so "bold" is at 2 to 5. The space at 6 is left out, and
    // "plain" starts at 7.
    room->rtbSendString->SetSelStart(2);
    room->rtbSendString->SetSelLength(4);
    EXPECT_EQ(room->rtbSendString->SelBold(), std::optional<bool>(true));
    room->rtbSendString->SetSelStart(7);
    room->rtbSendString->SetSelLength(5);
    EXPECT_EQ(room->rtbSendString->SelBold(), std::optional<bool>(false));
}

} // namespace
