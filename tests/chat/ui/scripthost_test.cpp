// A chat room hosting its scripts: events fired for the user's characters,
// event macros loaded as modules, macro and item-macro buttons starting and
// stopping instances, errors named by their source, the Rest button, and the
// events that arrive from other copies (an instant message).
#include "chat/ui/roomhandshake.h"
#include "chatroomfixture.h"
#include "network/messagecodes.h"
#include "platform/interpreter/teskinterpreter.h"
#include "refdata/clsitem.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace codes = veld::codes;

namespace {

// Room fixture for scripts. Macros are put on the characters before Open(), which loads them;
// after that the room's timer drives the interpreter, so results are awaited through the event
// loop and not read at once.
class ScriptHost : public ChatRoomTest {
protected:
    // The character ids are fixed because they become part of the event functions' names: Kara's
    // handler of Event_CombatBegins is Event_CombatBegins12, that of Bors would end in 7.
    void SetUp() override {
        ChatRoomTest::SetUp();
        kara->nCharID = 12;
        bors->nCharID = 7;
    }
    // The flag is global, and a test stopped by a failed ASSERT would otherwise leave it set for
    // the next one.
    void TearDown() override {
        g_bChatRoom_MinimumMacroButtonSize = false;
        ChatRoomTest::TearDown();
    }
    // With an event signature the macro becomes a function the room calls; with an empty one it
    // gets a button. The pointer is returned because running instances and buttons are found by
    // the macro's GUID.
    std::shared_ptr<clsMacro> AddMacro(clsCharacter& who, const QString& name, const QString& event,
                                       const QString& code) {
        auto m = std::make_shared<clsMacro>();
        m->m_sMacroName = name;
        m->m_sMacroEvent = event;
        m->m_sMacroCode = code;
        who.m_oMacros.Add(m);
        return m;
    }
    // Waits until the room shows a line with that text.
    static bool ShowsLine(const frmChatRoom_3_0_0& room, const QString& line) {
        // Compares whole lines, speaker included, so "Kara: hi" does not match "Kara: hi all". The
        // wait also lets the room's timer run the script.
        return QTest::qWaitFor([&] { return Lines(room).contains(line); }, 5000);
    }
    // Asks isHidden() and not isVisible(), because a button in a window that was never shown is
    // not visible even when the room wants it shown. The order is that of the array.
    static QList<QPushButton*> ShownButtons(const std::vector<QPushButton*>& array) {
        QList<QPushButton*> out;
        for (QPushButton* b : array)
            if (!b->isHidden())
                out << b;
        return out;
    }
};

// A roll macro of the talking character takes the roll instead of the input box.
TEST_F(ScriptHost, ARollMacroTakesTheRollAndTheInputBoxStaysEmpty) {
    AddMacro(*kara, QStringLiteral("Check"),
             QStringLiteral("Event_RollStat(sStatName,nStatScore,sStatRollText)"),
             QStringLiteral("Send(\"rolled \" + sStatName)"));
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->cmdRollStat_Click(5, Qt::NoModifier); // "Str"
    ASSERT_TRUE(ShowsLine(*room, QStringLiteral("Kara: rolled Str")));
    // Read only after the line has appeared, when the roll has been dealt with completely.
    EXPECT_TRUE(room->rtbSendString->Text().isEmpty());
}

TEST_F(ScriptHost, EventsRunTheTalkingCharactersMacroOnceAndQuoteTheirArguments) {
    // The parameter named in the signature is a variable inside the code, so sCharFrom holds
    // whatever the event passes.
    AddMacro(*kara, QStringLiteral("On IM"), QStringLiteral("Event_ReceivedIM(sCharFrom)"),
             QStringLiteral("Send(\"from \" + sCharFrom)"));
    AddMacro(*kara, QStringLiteral("Fight"), QStringLiteral("Event_CombatBegins()"),
             QStringLiteral("Send(\"Battle!\")"));
    AddMacro(*kara, QStringLiteral("Hello"), QStringLiteral("Event_PlayerJoinsChat(sPlayersName)"),
             QStringLiteral("Send(\"Welcome, \" + sPlayersName)"));
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    ASSERT_NE(room->m_oInter, nullptr);
    EXPECT_TRUE(room->tmrInterpeter->isActive());
    EXPECT_TRUE(ShownButtons(room->chkQuery).isEmpty()) << "event macros make no button";
    // The handler's name is the event's name followed by the character's id, 12 for Kara.
    EXPECT_TRUE(room->m_oInter->FindFunction(QStringLiteral("Event_CombatBegins12")));

    // One instance per character of the player; only Kara's runs a macro.
    room->FireAnEvent(QStringLiteral("Event_CombatBegins()"), nullptr);
    // Read before the event loop runs again, so both instances are still registered although
    // neither has finished.
    EXPECT_EQ(room->m_oMacroInstances.Count(), 2);
    // The id goes in front of the parentheses, so each character calls a handler of his own. Bors
    // has none, and his instance must simply end.
    EXPECT_EQ(room->m_oMacroInstances.Items(),
              (QStringList{"Event_CombatBegins12()", "Event_CombatBegins7()"}));
    ASSERT_TRUE(ShowsLine(*room, QStringLiteral("Kara: Battle!")));
    // Ended instances are taken out again, including the one that had no macro to run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return room->m_oMacroInstances.Count() == 0; }, 5000));

    // An instant message from another copy: the sender's name, quotes and
    // parentheses included, reaches the macro as one text.
    const auto sender = OthersCharacter(QStringLiteral("Zara \"the (sly)\""));
    // The values are the sender's GUID, the receiver's GUID and the text; 42 is the sending
    // player's number. A quote in the name must not end the string in the expression built from
    // it, or the macro would get only part of the name.
    MsgHandling::ProcessSingleMessage(
        NetMessage(codes::kSendMsg, {sender->sGUID, kara->sGUID, Rtf(QStringLiteral("psst"))}, 42),
        false);
    EXPECT_TRUE(ShowsLine(*room, QStringLiteral("Kara: from Zara \"the (sly)\"")));

    // A player joining the room.
    const auto stranger = GlobalFunctions::GetPlayerForCharacter(sender->sGUID);
    // The entry carries the same number, 42, as the join that follows.
    room->lstInvites().AddItemWithKey(stranger->PlayerName(false), QStringLiteral("42"));
    MsgHandling::ReceivedChatJoin(QStringLiteral("Tavern"), 42);
    EXPECT_TRUE(ShowsLine(*room, QStringLiteral("Kara: Welcome, Zed")));
}

TEST_F(ScriptHost, AFailingEventOrQueryIsReportedWithTheExpressionItStarted) {
    AddMacro(*kara, QStringLiteral("Oops"), QStringLiteral("Event_CombatEnds()"),
             QStringLiteral("1/0"));
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Starts the count at zero, so that the first handled error is the one caused here.
    TeskErrorHandler::ResetCounters();
    // Naming a character fires the event for that one alone, where null stands for all characters
    // of the player.
    room->FireAnEvent(QStringLiteral("Event_CombatEnds()"), kara.get());
    ASSERT_TRUE(QTest::qWaitFor([] { return TeskErrorHandler::HandledCount() > 0; }, 5000));
    // The source is the expression as it was started, with the id already put in, and not the text
    // given to FireAnEvent().
    EXPECT_EQ(TeskErrorHandler::LastError().source, QStringLiteral("Event_CombatEnds12()"));
    // Dividing by zero in a script arrives as error number 11.
    EXPECT_EQ(TeskErrorHandler::LastError().number, 11);
    EXPECT_TRUE(
        errorLines().last().endsWith(QStringLiteral("frmChatRoom_3_0_0.m_oInter_InstanceError.") +
                                     TeskErrorHandler::LastError().description));

    room->RunQuery(QStringLiteral("NoSuchThing()"));
    // The counter was not reset after the first error, so the second one is awaited by a count
    // above 1.
    ASSERT_TRUE(QTest::qWaitFor([] { return TeskErrorHandler::HandledCount() > 1; }, 5000));
    EXPECT_EQ(TeskErrorHandler::LastError().source, QStringLiteral("NoSuchThing()"));
}

TEST_F(ScriptHost, AMacroButtonRunsUntilItsMacroEndsOrTheUserReleasesIt) {
    AddMacro(*kara, QStringLiteral("Greet"), QString(), QStringLiteral("Send(\"hi all\")"));
    // The condition is the constant True, so this macro ends only when something stops it.
    const auto loop = AddMacro(*kara, QStringLiteral("Forever"), QString(),
                               QStringLiteral("for(i = 0, True, i = i + 1, 0)"));
    const auto bad = AddMacro(*kara, QStringLiteral("Broken"), QString(), QStringLiteral("Foo()"));
    AddMacro(*bors, QStringLiteral("Bors only"), QString(), QStringLiteral("1"));
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    const auto shown = ShownButtons(room->chkQuery);
    // Three and not four: the macro of Bors is left out while Kara is talking.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("Greet"));
    EXPECT_EQ(shown[2]->text(), QStringLiteral("Broken"));

    shown[0]->click();
    EXPECT_TRUE(shown[0]->isChecked());
    ASSERT_TRUE(ShowsLine(*room, QStringLiteral("Kara: hi all")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown[0]->isChecked(); }, 5000))
        << "released when the macro ends";

    shown[1]->click();
    // Gives the timer several turns, so that a macro which ended by itself would have released its
    // button by now.
    QTest::qWait(120);
    EXPECT_TRUE(shown[1]->isChecked());
    // Greet has finished, which leaves the endless macro as the only one running.
    EXPECT_EQ(room->m_oInter->RunningCount(), 1);
    EXPECT_TRUE(room->m_oMacroInstances.HasKey(loop->m_sGUID));
    // Rebuilding keeps the running macro and shows its button pressed again.
    room->UpdateMacros();
    // Looked up by GUID, so the check does not depend on which button the rebuild gives to the
    // macro.
    EXPECT_TRUE(room->MacroButton(loop->m_sGUID)->isChecked());
    room->MacroButton(loop->m_sGUID)->click();
    // Releasing the button stops the instance within the click; no events are processed before
    // this is read.
    EXPECT_EQ(room->m_oInter->RunningCount(), 0);
    EXPECT_FALSE(room->m_oMacroInstances.HasKey(loop->m_sGUID));

    TeskErrorHandler::ResetCounters();
    shown[2]->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return TeskErrorHandler::HandledCount() > 0; }, 5000));
    // An error from a button's macro is named after the macro, unlike events and queries, which
    // are named by their expression.
    EXPECT_EQ(TeskErrorHandler::LastError().source, QStringLiteral("Broken"));
    // A failing macro releases its button just as one that ends normally does.
    EXPECT_FALSE(room->MacroButton(bad->m_sGUID)->isChecked());

    // Another talking character: other buttons, and a running macro goes on.
    room->MacroButton(loop->m_sGUID)->click();
    room->cboCharacterList->SetListIndex(1);
    const auto borsButtons = ShownButtons(room->chkQuery);
    ASSERT_EQ(borsButtons.size(), 1);
    EXPECT_EQ(borsButtons[0]->text(), QStringLiteral("Bors only"));
    EXPECT_FALSE(borsButtons[0]->isChecked());
    // The endless macro of Kara keeps running although its button is no longer among those shown.
    EXPECT_EQ(room->m_oInter->RunningCount(), 1);
}

// Captions longer than ten characters are cut to ten and three dots: "Eleven char" has eleven and
// becomes "Eleven cha...", while "Ten chars!" has exactly ten and stays whole.
TEST_F(ScriptHost, SmallMacroButtonsStandInTwoColumnsWithShortCaptions) {
    g_bChatRoom_MinimumMacroButtonSize = true;
    for (const char* name : {"Eleven char", "Ten chars!", "Third", "Fourth"})
        AddMacro(*kara, QString::fromLatin1(name), QString(), QStringLiteral("1"));
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Positions mean something only after the layout has run, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
    const auto b = ShownButtons(room->chkQuery);
    ASSERT_EQ(b.size(), 4);
    EXPECT_EQ(b[0]->text(), QStringLiteral("Eleven cha..."));
    EXPECT_EQ(b[1]->text(), QStringLiteral("Ten chars!"));
    // The buttons fill the grid row by row: 0 and 1 side by side, 2 below 0 and 3 below 1.
    EXPECT_EQ(b[0]->y(), b[1]->y());
    EXPECT_GT(b[1]->x(), b[0]->x());
    EXPECT_EQ(b[2]->x(), b[0]->x());
    EXPECT_GT(b[2]->y(), b[0]->y());
    EXPECT_EQ(b[3]->x(), b[1]->x());

    g_bChatRoom_MinimumMacroButtonSize = false;
    room->UpdateMacros();
    // Lets the new layout take effect before positions are read. The same button objects are
    // reused, so the pointers in b still hold.
    QCoreApplication::processEvents();
    EXPECT_EQ(b[0]->text(), QStringLiteral("Eleven char"));
    EXPECT_EQ(b[1]->x(), b[0]->x());
    EXPECT_GT(b[1]->y(), b[0]->y());
}

TEST_F(ScriptHost, ItemMacroButtonsForIdentifiedActiveItemsRunAsThatItem) {
    const auto wand = std::make_shared<clsItem>();
    wand->m_sIdentifiedName = QStringLiteral("Wand");
    // Names and codes alternate between the separators: piece 0 is a name, piece 1 its code, piece
    // 2 the next name and piece 3 its code.
    wand->m_sMacros = QStringLiteral("Zap them all<IM ö>Send(CurrentItem.Name)<IM ö>Glow<IM ö>"
                                     "for(i = 0, True, i = i + 1, 0)");
    kara->m_oItems.Add(wand);
    const auto hidden = std::make_shared<clsItem>();
    // Not identified, so its macro must not show up; a third button would give it away.
    hidden->m_bIdentified = false;
    hidden->m_sMacros = QStringLiteral("Secret<IM ö>1<IM ö><IM ö>");
    kara->m_oItems.Add(hidden);
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    const auto shown = ShownButtons(room->chkQueryItem);
    ASSERT_EQ(shown.size(), 2);
    // Item captions are cut to ten characters even with the small-button flag off: the twelve of
    // "Zap them all" become "Zap them a...".
    EXPECT_EQ(shown[0]->text(), QStringLiteral("Zap them a..."));
    // The tag is the item's GUID followed by the position of the macro's name among the pieces,
    // hence 0 and 2. Through it CurrentItem finds the wand while the macro runs.
    EXPECT_EQ(shown[0]->property("Tag").toString(), wand->m_sGUID + u'0');
    EXPECT_EQ(shown[1]->property("Tag").toString(), wand->m_sGUID + u'2');

    shown[0]->click();
    ASSERT_TRUE(ShowsLine(*room, QStringLiteral("Kara: Wand")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown[0]->isChecked(); }, 5000));

    // A rebuild ends every item macro.
    shown[1]->click();
    // The first macro was taken out when it ended, so the one counted is the endless Glow.
    EXPECT_EQ(room->m_oItemMacroInstances.Count(), 1);
    wand->m_bActive = false;
    room->UpdateItemMacros();
    // Unlike UpdateMacros(), which lets a running macro go on, this rebuild stops the instances
    // before it returns.
    EXPECT_EQ(room->m_oItemMacroInstances.Count(), 0);
    EXPECT_EQ(room->m_oInter->RunningCount(), 0);
    EXPECT_TRUE(ShownButtons(room->chkQueryItem).isEmpty());
}

TEST_F(ScriptHost, RestRestoresSpellPointsAndOneHitPoint) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    ASSERT_TRUE(room->cmdRest->isEnabled());
    room->cmdRest->click();
    EXPECT_EQ(kara->nSP, 5);
    EXPECT_EQ(kara->nHP, 13);
    EXPECT_EQ(room->txtHP->text(), QStringLiteral("13"));
    // At full hit points a further rest must not go above the maximum.
    kara->nHP = kara->nMaxHP;
    // The field was changed behind the room's back, so the room is brought up to date before the
    // click.
    room->RefreshStats();
    room->cmdRest->click();
    EXPECT_EQ(kara->nHP, kara->nMaxHP);
    EXPECT_FALSE(HeardWithCode(codes::kPlayerAllStats).isEmpty()) << "the new points are sent";
    EXPECT_FALSE(room->cmdCast->isEnabled()) << "no spell casting window to open yet";
}

TEST_F(ScriptHost, AModalBoxInsideAScriptStepHoldsTheRoomsTimer) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Starts as true, so the test also fails when the service below is never called.
    bool timerRanDuringBox = true;
    // Stands where the modal box would be: it notes whether the timer is active in the middle of
    // the script's step, and returns no minion.
    veld::chat::Services().CreateMonsterousMinion = [&](const QString&, const QString&, bool) {
        timerRanDuringBox = room->tmrInterpeter->isActive();
        return std::shared_ptr<clsCharacter>();
    };
    room->RunQuery(QStringLiteral("CreateMinion(\"Orc\")"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return room->m_oInter->RunningCount() == 0; }, 5000));
    // The function refers to locals of this test, so it must be gone before they are.
    veld::chat::Services().CreateMonsterousMinion = nullptr;
    EXPECT_FALSE(timerRanDuringBox);
    EXPECT_TRUE(room->tmrInterpeter->isActive());
}

TEST_F(ScriptHost, ARoomWithoutInterpreterWorksWithoutScripts) {
    // A reference to the shared factory, so the assignment below changes what Open() uses; the
    // copy keeps the real one.
    auto& factory = frmChatRoom_3_0_0::InterpreterFactory();
    const auto original = factory;
    factory = [](QObject*) -> TeskInterpreter* { return nullptr; };
    AddMacro(*kara, QStringLiteral("Greet"), QString(), QStringLiteral("1"));
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Put back directly after the room is made and before any ASSERT, so that a failure cannot
    // leave later tests without an interpreter.
    factory = original;
    EXPECT_EQ(room->m_oInter, nullptr);
    ASSERT_FALSE(errorLines().isEmpty());
    EXPECT_TRUE(errorLines().last().endsWith(
        QStringLiteral(" - frmChatRoom_3_0_0.Form_Load.Unable to load TeskInterpreter.")))
        << errorLines().join(u'\n').toStdString();
    // Each of these would use the interpreter. With none they must return quietly and leave no
    // instance registered.
    room->FireAnEvent(QStringLiteral("Event_CombatBegins()"), nullptr);
    room->RunQuery(QStringLiteral("1"));
    room->tmrInterpeter_Timer();
    EXPECT_EQ(room->m_oMacroInstances.Count(), 0);
    EXPECT_TRUE(ShownButtons(room->chkQuery).isEmpty());
    Say(*room, QStringLiteral("still talking"));
    EXPECT_TRUE(ShowsLine(*room, QStringLiteral("Kara: still talking")));
}

} // namespace
