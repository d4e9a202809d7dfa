// Combat in the chat rooms of one copy: the DM's Start, Next and End buttons,
// the notices and captions, the initiative list (one roll per character and
// round, however many rooms are open), the shared check marks and the rolls of
// the roll buttons with their texts, modifiers and sending.
#include "chat/ui/frmmessage.h"
#include "chatroomfixture.h"
#include "combatmap/ui/frmcombatmap.h"
#include "network/messagecodes.h"
#include "platform/random.h"
#include "platform/widgets/tesklistcontrol.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace codes = veld::codes;

namespace {

// Fixture for the combat tests. A test acts through buttons, list marks or injected messages, then
// compares two results: what the rooms and maps of this copy show, and what the other copy heard.
// The round number and the DM's player number are globals that outlive a test, so they are reset
// here and must not be left to the tests.
class RoomCombat : public ChatRoomTest {
protected:
    void SetUp() override {
        ChatRoomTest::SetUp();
        // A round of -1 means that no combat is running; ending combat brings the number back to
        // it.
        g_nCombatRound = -1;
    }
    void TearDown() override {
        // The maps go first, so none is still alive when the globals change and the base fixture
        // is taken down.
        maps.clear();
        g_nCombatRound = -1;
        // OpenAsDM sets this global. Without the reset a later test that opens a room as an
        // ordinary player would depend on which test ran before it.
        g_nDMPlayerNumber = -1;
        ChatRoomTest::TearDown();
    }
    // Owns the maps made by OpenMap. The vector holds pointers, so adding another map leaves the
    // earlier forms where they are.
    std::vector<std::unique_ptr<frmCombatMap>> maps;
    // Waits until the other copy heard everything sent so far, then forgets it.
    void Forget() {
        // Called for its waiting; the result is not needed. Clearing alone would let a message
        // still on its way arrive later and be counted with those of the next step.
        Heard();
        heard.clear();
    }
    // The DM number has to be set before the room opens: a room opened by an ordinary player keeps
    // Start Combat disabled even if that player becomes DM afterwards. Rooms opened later with
    // plain Open are then the DM's too.
    frmChatRoom_3_0_0* OpenAsDM(const QString& name) {
        g_nDMPlayerNumber = g_nMyPlayerNumber;
        return Open(name);
    }
    // Reads the list from top to bottom, so a comparison covers order, text and marks together. A
    // marked entry reads like "10 - Bors [x]".
    static QStringList Entries(const frmChatRoom_3_0_0& room) {
        QStringList out;
        for (int i = 0; i < room.lstInit->ListCount(); ++i)
            out << room.lstInit->List(i) + (room.lstInit->Selected(i) ? " [x]" : "");
        return out;
    }
    // The same reading for a bare list control, used for the combat map's list, so that map and
    // room can be compared directly.
    static QStringList Entries(const TeskListControl& list) {
        QStringList out;
        for (int i = 0; i < list.ListCount(); ++i)
            out << list.List(i) + (list.Selected(i) ? " [x]" : "");
        return out;
    }
    // The returned pointer stays valid until TearDown clears the maps; the caller must not delete
    // it.
    frmCombatMap* OpenMap() {
        maps.push_back(std::make_unique<frmCombatMap>());
        maps.back()->show();
        return maps.back().get();
    }
    // Takes the first value of each message, as Value counts from 1. For initiatives and marks
    // that is the key of the entry, which is empty for the monsters; for chat lines it is the
    // speaking character.
    static QStringList Keys(const QList<NetMessage>& messages) {
        QStringList out;
        for (const NetMessage& m : messages)
            out << m.Value(1);
        return out;
    }
};

TEST_F(RoomCombat, StartShowsTheNoticesTheCaptionAndOneRollPerCharacterInEveryRoom) {
    // The values are drawn in this order: 20 gives the opponents' 3, 40 gives Kara's 5, which her
    // modifier of 2 raises to 7, and 90 gives Bors's 10. Three values are enough for two rooms
    // because the rooms share the rolls.
    veld::ScopedRandom rolls(std::make_unique<veld::FixedRolls>(
        std::initializer_list<int>{20, 40, 90})); // monsters 3; Kara 5, Bors 10
    kara->nCombatInitModifier = 2;
    frmChatRoom_3_0_0* tavern = OpenAsDM(QStringLiteral("Tavern"));
    frmChatRoom_3_0_0* camp = Open(QStringLiteral("Camp"));
    ASSERT_TRUE(tavern->cmdStartCombat->isEnabled());
    EXPECT_FALSE(tavern->cmdNextRound->isEnabled());
    tavern->cmdStartCombat->click();

    EXPECT_EQ(g_nCombatRound, 1);
    for (frmChatRoom_3_0_0* room : {tavern, camp}) {
        // Starting combat also opens the first round, hence the next-round notice as the third
        // line.
        EXPECT_EQ(Lines(*room),
                  (QStringList{"<Combat Has Begun, Round 1>",
                               "<Opponents Rolled An Initative Of 3, You May Go If You Beat This>",
                               "<Next Round Of Combat, Round 1>"}));
        EXPECT_EQ(room->windowTitle(), QStringLiteral("Chat Room      <Combat: Round 1>"));
        EXPECT_EQ(room->cmdStartCombat->text(), QStringLiteral("End Combat"));
        EXPECT_TRUE(room->cmdNextRound->isEnabled());
        // Lowest initiative first, with single digits padded to two places.
        EXPECT_EQ(Entries(*room), (QStringList{"03 - Monsters", "07 - Kara", "10 - Bors"}));
    }
    // The opponents' 3 already travels with the begin message, although their list entry is
    // announced after those of the characters.
    EXPECT_EQ(HeardWithCode(codes::kBeginCombat).value(0).Value(1), QStringLiteral("3"));
    // Two rooms, one roll each: Kara, Bors and the monsters' entry once.
    EXPECT_EQ(Keys(HeardWithCode(codes::kCharInit)),
              (QStringList{kara->sGUID, bors->sGUID, QString()}));
}

TEST_F(RoomCombat, NextRoundRollsAgainDropsTheMarksAndEndClearsEverything) {
    frmChatRoom_3_0_0* tavern = OpenAsDM(QStringLiteral("Tavern"));
    tavern->cmdStartCombat->click();
    // Entries are found by key, not by position, since the rolls are not fixed here and the order
    // can differ from run to run.
    tavern->lstInit->SetSelected(tavern->lstInit->IndexOfKey(kara->sGUID), true);
    ASSERT_TRUE(tavern->Initiatives().Checked(kara->sGUID));
    Forget();

    tavern->cmdNextRound->click();
    EXPECT_EQ(g_nCombatRound, 2);
    EXPECT_EQ(tavern->windowTitle(), QStringLiteral("Chat Room      <Combat: Round 2>"));
    EXPECT_EQ(Lines(*tavern).last(), QStringLiteral("<Next Round Of Combat, Round 2>"));
    // Still three: the new rolls replace the entries of the first round instead of joining them.
    EXPECT_EQ(Entries(*tavern).size(), 3);
    EXPECT_FALSE(Entries(*tavern).join(u'|').contains(QStringLiteral("[x]")));
    EXPECT_EQ(HeardWithCode(codes::kNextRound).size(), 1);
    // Kara and Bors roll again, then the DM's new d10 for the monsters.
    EXPECT_EQ(Keys(HeardWithCode(codes::kCharInit)),
              (QStringList{kara->sGUID, bors->sGUID, QString()}));

    // The same button ends combat while a round is running.
    tavern->cmdStartCombat->click();
    EXPECT_EQ(g_nCombatRound, -1);
    EXPECT_EQ(Lines(*tavern).last(), QStringLiteral("<Combat Has Ended>"));
    EXPECT_EQ(tavern->windowTitle(), QStringLiteral("Chat Room"));
    EXPECT_EQ(tavern->lstInit->ListCount(), 0);
    EXPECT_EQ(tavern->cmdStartCombat->text(), QStringLiteral("Start Combat"));
    EXPECT_FALSE(tavern->cmdNextRound->isEnabled());
}

TEST_F(RoomCombat, AMarkSetInOneRoomTravelsOnceAndMarksEveryRoom) {
    frmChatRoom_3_0_0* tavern = OpenAsDM(QStringLiteral("Tavern"));
    frmChatRoom_3_0_0* camp = Open(QStringLiteral("Camp"));
    tavern->cmdStartCombat->click();
    Forget();
    // Marked in the room that did not start the combat, to show that it makes no difference which
    // room the mark comes from.
    camp->lstInit->SetSelected(camp->lstInit->IndexOfKey(bors->sGUID), true);
    const QList<NetMessage> checks = HeardWithCode(codes::kInitCheck);
    // A single message although two lists change: the room that merely follows a mark must not
    // announce it again.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].Values(), (QStringList{bors->sGUID, "True"}));
    for (frmChatRoom_3_0_0* room : {tavern, camp})
        EXPECT_TRUE(room->lstInit->Selected(room->lstInit->IndexOfKey(bors->sGUID)));
    // Cleared again: one "False", and no echo from the rooms that followed it.
    Forget();
    tavern->lstInit->SetSelected(tavern->lstInit->IndexOfKey(bors->sGUID), false);
    ASSERT_EQ(HeardWithCode(codes::kInitCheck).size(), 1);
    EXPECT_FALSE(camp->lstInit->Selected(camp->lstInit->IndexOfKey(bors->sGUID)));
}

TEST_F(RoomCombat, APlayerWhoIsNotTheDMCannotStartCombat) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    EXPECT_FALSE(room->cmdStartCombat->isEnabled());
    // Becoming DM later enables Next Round at the next round, not Start Combat.
    g_nDMPlayerNumber = g_nMyPlayerNumber;
    // With the button disabled, combat is begun by handling the message directly; 4 is the
    // opponents' initiative.
    MsgHandling::MakeProcessSendMsg(codes::kBeginCombat, 4);
    EXPECT_FALSE(room->cmdStartCombat->isEnabled());
    EXPECT_TRUE(room->cmdNextRound->isEnabled());
}

TEST_F(RoomCombat, AnUnknownCharactersInitiativeDropsItsOldEntryAndAddsNone) {
    frmChatRoom_3_0_0* room = OpenAsDM(QStringLiteral("Tavern"));
    // No character has this key, so the room logs an error naming CharInit and lists nothing for
    // it. The valid call after it shows that the list still works.
    room->CharInit(QStringLiteral("Character:gone"), 4);
    room->CharInit(kara->sGUID, 4);
    EXPECT_EQ(Entries(*room), QStringList{"04 - Kara"});
    EXPECT_TRUE(read(QStringLiteral("Error.OUT")).contains("CharInit"));
}

TEST_F(RoomCombat, RollInitWritesTheTextAndAnnouncesTheInitiative) {
    // 40 gives a 5, and Kara's modifier of 3 makes it 8. The 0 gives a 1, and her modifier of -1
    // makes it 0.
    veld::ScopedRandom rolls(std::make_unique<veld::FixedRolls>(std::initializer_list<int>{40, 0}));
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    kara->nCombatInitModifier = 3;
    room->cmdRollInit_Click(Qt::NoModifier);
    EXPECT_EQ(room->rtbSendString->Text(), QStringLiteral("[Rolls an initiative of 8]"));
    const QList<NetMessage> inits = HeardWithCode(codes::kCharInit);
    ASSERT_EQ(inits.size(), 1);
    EXPECT_EQ(inits[0].Values(), (QStringList{kara->sGUID, "8"}));
    // No combat has been started here; an announced initiative is listed all the same.
    EXPECT_EQ(Entries(*room), QStringList{"08 - Kara"});
    // A second roll goes below the first; an initiative of 0 is read as such.
    kara->nCombatInitModifier = -1;
    room->cmdRollInit_Click(Qt::NoModifier);
    EXPECT_EQ(room->rtbSendString->Text(),
              QStringLiteral("[Rolls an initiative of 8]\r\n[Rolls an initiative of 0 (Not 10)]"));
    // The first roll's message was not forgotten, so the second is the last of two.
    EXPECT_EQ(HeardWithCode(codes::kCharInit).last().Value(2), QStringLiteral("0"));
}

TEST_F(RoomCombat, ShiftSendsTheRollCtrlRollsForEveryCharacterAndStatRollsSkipTheFallen) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // With Shift the roll goes out at once as a chat line and the input box stays empty.
    room->cmdRollStat_Click(5, Qt::ShiftModifier); // "Str"
    QList<NetMessage> lines = HeardWithCode(codes::kSendChatMsg);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].Value(1), kara->sGUID);
    EXPECT_TRUE(lines[0].Value(3).contains(QStringLiteral("Str Check")));
    EXPECT_TRUE(room->rtbSendString->Text().isEmpty());

    Forget();
    // Without hit points Bors is left out of the stat roll for all characters, but the initiative
    // roll further down still includes him.
    bors->nHP = 0;
    room->cmdRollStat_Click(0, Qt::ControlModifier); // "Para/Pois/Death"
    lines = HeardWithCode(codes::kSendChatMsg);
    ASSERT_EQ(lines.size(), 1) << "Bors has no hit points left";
    EXPECT_EQ(lines[0].Value(1), kara->sGUID);
    EXPECT_TRUE(lines[0].Value(3).contains(QStringLiteral("Para/Pois/Death")));

    Forget();
    // Each character speaks their own line and announces their own initiative, so both kinds of
    // message carry the two keys in the same order.
    room->cmdRollInit_Click(Qt::ControlModifier);
    EXPECT_EQ(Keys(HeardWithCode(codes::kSendChatMsg)), (QStringList{kara->sGUID, bors->sGUID}));
    EXPECT_EQ(Keys(HeardWithCode(codes::kCharInit)), (QStringList{kara->sGUID, bors->sGUID}));
}

TEST_F(RoomCombat, APlainStatRollStaysInTheInputBoxBelowWhatWasTyped) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->rtbSendString->SetText(QStringLiteral("Here goes"));
    // A real click without a key held: the room reads the held keys from the last input event.
    QTest::mouseClick(room->cmdRollStat[7], Qt::LeftButton, Qt::NoModifier); // "Con"
    // The room joins lines with a carriage return and a line feed, so two parts mean that the roll
    // was added below the typed text and did not replace it.
    const QStringList lines = room->rtbSendString->Text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Here goes"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Con Check"))) << lines[1].toStdString();
    EXPECT_TRUE(HeardWithCode(codes::kSendChatMsg).isEmpty());
}

TEST_F(RoomCombat, AnAttackMarksTheAttackersEntryOnceThroughOneMessage) {
    frmChatRoom_3_0_0* room = OpenAsDM(QStringLiteral("Tavern"));
    // Starting combat puts Kara's entry in the list, which gives the attack something to mark.
    room->cmdStartCombat->click();
    Forget();
    room->cmdRollAttack_Click(Qt::NoModifier);
    EXPECT_EQ(Keys(HeardWithCode(codes::kInitCheck)), QStringList{kara->sGUID});
    EXPECT_TRUE(room->Initiatives().Checked(kara->sGUID));
    EXPECT_FALSE(room->rtbSendString->Text().isEmpty());
    Forget();
    // The entry is already marked, so the second attack changes nothing and sends no mark.
    room->cmdRollAttack_Click(Qt::NoModifier);
    EXPECT_TRUE(HeardWithCode(codes::kInitCheck).isEmpty()) << "already marked";
}

TEST_F(RoomCombat, TheMessageWindowRollsTheTalkingCharacterOnlyAndTellsNobody) {
    // Both values give a 5. This window subtracts the modifier, where the room adds it: 5 less 5
    // is 0, and 5 less 7 is -2. Just the 0 gets the "(Not 10)" remark.
    veld::ScopedRandom rolls(
        std::make_unique<veld::FixedRolls>(std::initializer_list<int>{40, 40}));
    frmMessage_3_2_0* window = veld::OpenMessageWindow();
    kara->nCombatInitModifier = 5; // the d10's 5 less 5
    window->cmdRollInit_Click(Qt::NoModifier);
    kara->nCombatInitModifier = 7;
    window->cmdRollInit_Click(Qt::NoModifier);
    EXPECT_EQ(window->txtSendString->toPlainText(),
              QStringLiteral("[Rolls an initiative of 0 (Not 10)]\n[Rolls an initiative of -2]"));
    // Emptied so that the checks below see the text of the stat roll alone.
    window->txtSendString->clear();
    // The first stat button here rolls "Death" by itself, while index 0 in the room stands for
    // "Para/Pois/Death".
    window->cmdRollStat[0]->click();
    EXPECT_TRUE(window->txtSendString->toPlainText().contains(QStringLiteral("Death")));
    EXPECT_FALSE(window->txtSendString->toPlainText().contains(QStringLiteral("Para")));
    EXPECT_TRUE(HeardWithCode(codes::kCharInit).isEmpty());
    // This window is not among the maps that TearDown clears, so the test unloads it itself.
    veld::UnloadForm(window);
}

TEST_F(RoomCombat, TheCombatMapFollowsTheRoundsBesideTheRoomWithTheSameList) {
    frmChatRoom_3_0_0* room = OpenAsDM(QStringLiteral("Tavern"));
    frmCombatMap* map = OpenMap();
    EXPECT_TRUE(map->framCombat->isHidden());
    EXPECT_EQ(map->cmdCombat->text(), QStringLiteral("Start Combat"));
    // Combat is started from the map this time, and the room beside it has to follow.
    map->cmdCombat->click();
    EXPECT_FALSE(map->framCombat->isHidden());
    EXPECT_EQ(map->lblCurRound->text(), QStringLiteral("1st Round"));
    EXPECT_EQ(map->cmdCombat->text(), QStringLiteral("End Combat"));
    EXPECT_FALSE(map->cmdNextRound->isHidden());
    EXPECT_EQ(Entries(*map->lstInit), Entries(*room));
    EXPECT_EQ(Entries(*map->lstInit).size(), 3);
    // A map and a room open together still cause one roll per entry, just as two rooms do.
    EXPECT_EQ(Keys(HeardWithCode(codes::kCharInit)),
              (QStringList{kara->sGUID, bors->sGUID, QString()}));

    // The empty key picks the monsters' entry. The mark is set on the map and must reach the room
    // through one message.
    map->lstInit->SetSelected(map->lstInit->IndexOfKey(QString()), true);
    EXPECT_EQ(HeardWithCode(codes::kInitCheck).size(), 1);
    EXPECT_TRUE(room->Initiatives().Checked(QString()));

    map->cmdNextRound->click();
    EXPECT_EQ(map->lblCurRound->text(), QStringLiteral("2nd Round"));
    EXPECT_EQ(Entries(*map->lstInit), Entries(*room));

    map->cmdCombat->click();
    EXPECT_TRUE(map->framCombat->isHidden());
    EXPECT_EQ(map->cmdCombat->text(), QStringLiteral("Begin Combat")) << "not the design caption";
    EXPECT_EQ(map->lstInit->ListCount(), 3) << "kept, unseen, until the next round";
    EXPECT_EQ(room->lstInit->ListCount(), 0);
}

TEST_F(RoomCombat, AMapOpenedDuringARoundShowsItsEntriesWithoutRollingAgain) {
    frmChatRoom_3_0_0* room = OpenAsDM(QStringLiteral("Tavern"));
    room->cmdStartCombat->click();
    room->lstInit->SetSelected(room->lstInit->IndexOfKey(bors->sGUID), true);
    Forget();
    // Opened after Forget, so whatever is heard from here on would come from opening the map.
    frmCombatMap* map = OpenMap();
    EXPECT_EQ(map->cmdCombat->text(), QStringLiteral("End Combat"));
    EXPECT_EQ(map->lblCurRound->text(), QStringLiteral("1st Round"));
    EXPECT_EQ(Entries(*map->lstInit), Entries(*room));
    EXPECT_TRUE(Entries(*map->lstInit).join(u'|').contains(QStringLiteral("Bors [x]")));
    EXPECT_TRUE(HeardWithCode(codes::kCharInit).isEmpty());
    // Copying an existing mark into the new list must not count as setting it, or opening a map
    // would send the mark again.
    EXPECT_TRUE(HeardWithCode(codes::kInitCheck).isEmpty());
}

TEST_F(RoomCombat, LargeAndNegativeInitiativesKeepTheirValueAndNumericOrder) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    frmCombatMap* map = OpenMap();
    // The initiatives arrive as 105, -3 and 7, an order unlike the expected one, so the list must
    // sort them itself. Padding affects just the 7, which becomes "07"; 105 keeps its three digits
    // and -3 its sign.
    MsgHandling::MakeProcessSendMsg(codes::kCharInit, kara->sGUID, 105);
    MsgHandling::MakeProcessSendMsg(codes::kCharInit, bors->sGUID, -3);
    MsgHandling::MakeProcessSendMsg(codes::kCharInit, QString(), 7);
    const QStringList want{"-3 - Bors", "07 - Monsters", "105 - Kara"};
    EXPECT_EQ(Entries(*room), want);
    EXPECT_EQ(Entries(*map->lstInit), want);
}

} // namespace
