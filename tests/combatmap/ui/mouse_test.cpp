// The combat map's map box worked with real mouse events offscreen: dragging
// tokens (owner and DM only), the right-button zoom, the token menu and its
// statuses, aiming and rolling an attack, and a loot moving items.
#include "combatmap/ui/cmboxes.h"
#include "core/windowinterfaces.h"
#include "network/chathooks.h"
#include "network/messagecodes.h"
#include "platform/random.h"
#include "refdata/clsitem.h"
#include "tests/combatmap/ui/combatmapfixture.h"
#include "tests/support/fakekeyedlist.h"

#include "platform/widgets/tesklistcontrol.h"
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// A chat room as the loot's notices see it: only its name matters here.
class FakeRoom : public QObject, public veld::ChatRoomConversation {
public:
    // The object name is set before the room registers itself, so a lookup meets it already named.
    // The destructor takes it out again, because the rooms are locals of a test and the registry
    // would otherwise keep a dangling pointer.
    explicit FakeRoom(QString name) : m_name(std::move(name)) {
        setObjectName(veld::kFrmChatRoom);
        veld::WindowRegistry::Instance().Add(this);
    }
    ~FakeRoom() override { veld::WindowRegistry::Instance().Remove(this); }
    QString ChatRoomName() const override { return m_name; }
    void AddRTFMessage(const QString&, const QString&) override {}
    clsCharacter* m_oCharTalking() const override { return nullptr; }
    void RefreshStats() override {}
    void UpdateItemMacros() override {}
    void FireAnEvent(const QString&, clsCharacter*) override {}
    veld::KeyedList& lstInvites() override { return m_invites; }
    void AddChatLine(const QString&, long, const QFont&) override {}
    void RemoveParticipant(const QString&) override {}
    bool AutoInviteNewPlayers() const override { return false; }

private:
    QString m_name;
    // lstInvites() returns a reference, so a real list has to live as long as the room.
    veldtest::FakeKeyedList m_invites{QStringLiteral("lstInvites"), nullptr};
};

// An unmarked initiative entry keyed by the GUID, and whether it is marked, on
// the window's list (a keyed check list, or a plain list keeping the key as data).
bool InitiativeMarked(frmCombatMap* window, const QString& key) {
    return window->lstInit->SelectedByKey(key);
}

// Opens a window for each test and keeps it with its map box. Tests put tokens at world places,
// turn these into box pixels with CentreOf(), send presses, moves and releases there, then check
// m_nMouseState, the token and the messages in sent. A test that leaves g_nMyPlayerNumber alone
// acts as the DM, player 1; one that acts as a player sets it before the press that depends on it.
class CombatMapMouse : public CombatMapWindow {
protected:
    // A failed ASSERT in SetUp() makes googletest skip the test body, so no test runs on a null
    // box.
    void SetUp() override {
        CombatMapWindow::SetUp();
        window = Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->ReDrawAllOfMap();
        box = window->picMap;
    }
    // A token of that GUID at a world place, 30 pixels square.
    clsCM_Item* Token(const QString& guid, int x, int y) {
        // Update() puts the token on the map without sending anything, so message counts start
        // from zero. The returned pointer belongs to the map; tests keep it while adding further
        // tokens and read it again after a drag.
        window->m_oMap()->Update(guid, x, y, 30, 30);
        window->ReDrawAllOfMap();
        return window->m_oMap()->Find(guid);
    }
    // 15 is half of the 30 that Token() gives, in world units, so it is added before the
    // conversion to box pixels: a token at (90, 90) is pressed at the box point of world (105,
    // 105).
    QPoint CentreOf(const clsCM_Item* token) {
        return ViewOf(window, {token->X() + 15, token->Y() + 15});
    }
    // Player 2's Aldo and the DM's chest holding one item, both on the map;
    // the token menu opened on Aldo.
    std::shared_ptr<clsCharacter> AldoBesideAChest(bool lootable) {
        // g_nMyPlayerNumber must be set before the call, because the right press at the end
        // decides by it what the menu offers. That press leaves the window in state 6, ready for a
        // menu entry to be triggered.
        AddCharacter("Aldo", "<ALDO>", 2);
        auto chest = AddMinion("Chest", "<CHEST>", 1);
        chest->bCanLootMinion = lootable;
        auto item = std::make_shared<clsItem>();
        item->m_sGUID = QStringLiteral("<ITEM:1>");
        chest->m_oItems.Add(item);
        Token("<ALDO>", 30, 30);
        Token("<CHEST>", 150, 90);
        Press(box, CentreOf(window->m_oMap()->Find("<ALDO>")), Qt::RightButton);
        return chest;
    }

    frmCombatMap* window = nullptr;
    veld::cm::CMMapBox* box = nullptr;
};

} // namespace

TEST_F(CombatMapMouse, DraggingAnOwnTokenToAnotherBlockSendsItOnceWithItsNewPlace) {
    g_nMyPlayerNumber = 2; // a player, not the DM
    AddCharacter("Aldo", "<ALDO>", 2);
    clsCM_Item* token = Token("<ALDO>", 90, 90);
    const QPoint from = CentreOf(token);
    const QPoint to = from + QPoint(40, 25);

    Press(box, from, Qt::LeftButton);
    EXPECT_EQ(window->m_nMouseState, 1);
    MoveHeld(box, to, Qt::LeftButton);
    ASSERT_TRUE(box->Band().has_value()); // the outline follows the mouse
    Release(box, to, Qt::LeftButton);

    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_FALSE(box->Band().has_value());
    const auto moves = SentWith(veld::codes::kCMUpdateItem);
    // One message stands for the whole drag. Its fields are the map's GUID, the token's GUID and
    // the token's record.
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].value(1), "<CombatMap:1>");
    EXPECT_EQ(moves[0].value(2), "<ALDO>");
    // The token keeps its offset to the pointer: its corner, not its centre, goes 40 by 25 box
    // pixels along. The sum is made in box pixels and then turned into world units, so it also
    // holds when the two scales differ.
    const QPoint expected = WorldOf(window, ViewOf(window, {90, 90}) + QPoint(40, 25));
    EXPECT_EQ(token->X(), expected.x());
    EXPECT_EQ(token->Y(), expected.y());
    // 90 / 30 is block 3, so X has to leave the range 90 to 119.
    EXPECT_NE(token->X() / 30, 90 / 30); // another block
    // The sent record is read into a fresh token, so the test checks what the other copies receive
    // and not just the local token.
    clsCM_Item sentToken;
    sentToken.ReadRecord(moves[0].value(3));
    EXPECT_EQ(sentToken.X(), token->X());
    EXPECT_EQ(sentToken.Y(), token->Y());
}

TEST_F(CombatMapMouse, APlayerDraggingAnotherPlayersTokenDoesNothing) {
    g_nMyPlayerNumber = 2;
    AddCharacter("Bera", "<BERA>", 3);
    clsCM_Item* token = Token("<BERA>", 90, 90);
    const QPoint from = CentreOf(token);

    Press(box, from, Qt::LeftButton);
    MoveHeld(box, from + QPoint(50, 50), Qt::LeftButton);
    Release(box, from + QPoint(50, 50), Qt::LeftButton);

    // A refused drag leaves no trace: no state, no move, no message and no outline.
    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_EQ(token->X(), 90);
    EXPECT_EQ(token->Y(), 90);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(box->Band().has_value());
}

TEST_F(CombatMapMouse, APlayerDragsHisOwnTokenFromUnderAnothersToken) {
    g_nMyPlayerNumber = 2;
    AddCharacter("Bera", "<BERA>", 3);
    AddCharacter("Zork", "<ZORK>", 2);
    clsCM_Item* bera = Token("<BERA>", 90, 90); // first: the plain hit test finds it
    clsCM_Item* zork = Token("<ZORK>", 90, 90);
    const QPoint from = CentreOf(zork);

    // Both tokens lie on the same spot, so the press has to pass over Bera, which player 2 may not
    // drag, and take Zork.
    Press(box, from, Qt::LeftButton);
    MoveHeld(box, from + QPoint(50, 50), Qt::LeftButton);
    Release(box, from + QPoint(50, 50), Qt::LeftButton);

    EXPECT_GT(zork->X(), 90);
    EXPECT_EQ(bera->X(), 90);
    const auto moves = SentWith(veld::codes::kCMUpdateItem);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].value(2), "<ZORK>");
}

TEST_F(CombatMapMouse, TheDMMayDragAnyToken) {
    AddCharacter("Bera", "<BERA>", 3);
    clsCM_Item* token = Token("<BERA>", 90, 90);
    const QPoint from = CentreOf(token);
    Press(box, from, Qt::LeftButton);
    // No move comes between press and release, so the release has to place the token by its own
    // position.
    Release(box, from + QPoint(30, 0), Qt::LeftButton);
    EXPECT_EQ(SentWith(veld::codes::kCMUpdateItem).size(), 1);
    EXPECT_GT(token->X(), 90);
}

TEST_F(CombatMapMouse, ARightDragOnEmptyGroundZoomsToTheDraggedRectangle) {
    const QPoint a(20, 20);
    const QPoint b(220, 160);
    Press(box, a, Qt::RightButton);
    EXPECT_EQ(window->m_nMouseState, 0); // a press alone draws nothing
    MoveHeld(box, b, Qt::RightButton);
    EXPECT_EQ(window->m_nMouseState, 2);
    ASSERT_TRUE(box->Band().has_value());
    // Copied because the release clears the band. The expected view is worked out from the band
    // itself, so it does not matter whether its corners match a and b exactly.
    const QRect band = *box->Band();
    // Both corners are converted before the release, because the zoom changes the view and
    // WorldOf() would then answer for the new one.
    const QPoint worldTopLeft = WorldOf(window, band.topLeft());
    // QRect::bottomRight() would fall one pixel short, as it names the last pixel inside: left 20
    // and width 200 give 219, while left plus width gives the edge, 220.
    const QPoint worldBottomRight =
        WorldOf(window, QPoint(band.left() + band.width(), band.top() + band.height()));
    Release(box, b, Qt::RightButton);

    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_FALSE(box->Band().has_value());
    EXPECT_EQ(window->View().nZoomX, worldTopLeft.x());
    EXPECT_EQ(window->View().nZoomY, worldTopLeft.y());
    EXPECT_EQ(window->View().nZoomWidth, worldBottomRight.x() - worldTopLeft.x());
    EXPECT_EQ(window->View().nZoomHeight, worldBottomRight.y() - worldTopLeft.y());
    EXPECT_TRUE(window->cmdZoomOut->isEnabled());
    EXPECT_TRUE(sent.isEmpty()); // the view is this window's own
}

TEST_F(CombatMapMouse, BothButtonsHeldDrawNoZoomRectangle) {
    Press(box, {20, 20}, Qt::RightButton);
    // The left button joins in with the first move, so the right press does not turn into state 2.
    MoveHeld(box, {200, 150}, Qt::RightButton | Qt::LeftButton);
    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_FALSE(box->Band().has_value());
}

TEST_F(CombatMapMouse, TheTokenMenuIsOfferedByOwnershipAndRole) {
    // In each row, me is the number of the player who presses, menu tells whether the token menu
    // opens at all, and lootEntries whether the loot switch is visible in it. The last is checked
    // just when the menu opens.
    struct Case {
        const char* what;
        std::int32_t me;
        const char* guid;
        bool menu;
        bool lootEntries;
    };
    AddCharacter("Aldo", "<ALDO>", 2);
    AddCharacter("Bera", "<BERA>", 3);
    AddMinion("Orc", "<ORC>", 1);
    Token("<ALDO>", 30, 30);
    Token("<BERA>", 120, 30);
    Token("<ORC>", 210, 30);
    // No character or minion has this GUID, so there is nobody to offer a menu for, not even to
    // the DM.
    Token("<NOBODY>", 300, 30);
    const Case cases[] = {
        {"player on his own character", 2, "<ALDO>", true, false},
        {"player on another's character", 2, "<BERA>", false, false},
        {"player on a minion", 2, "<ORC>", false, false},
        {"DM on a minion", 1, "<ORC>", true, true},
        {"DM on a player's character", 1, "<BERA>", true, false},
        {"DM on a token of nobody", 1, "<NOBODY>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The role changes while the window stays open, so it has to be judged anew at each press.
        g_nMyPlayerNumber = c.me;
        window->mnuMapCharMenu->hide();
        const QPoint at = CentreOf(window->m_oMap()->Find(c.guid));
        Press(box, at, Qt::RightButton);
        Release(box, at, Qt::RightButton);
        EXPECT_EQ(window->mnuMapCharMenu->isVisible(), c.menu);
        EXPECT_EQ(window->m_nMouseState, c.menu ? 6 : 0);
        if (c.menu)
            EXPECT_EQ(window->mnuMapChar_CanBeLooted->isVisible(), c.lootEntries);
        // The next press on the map only ends the menu's state.
        window->mnuMapCharMenu->hide();
        Press(box, at, Qt::LeftButton);
        Release(box, at, Qt::LeftButton);
        EXPECT_EQ(window->m_nMouseState, 0);
        sent.clear();
    }
}

TEST_F(CombatMapMouse, StatusMarksFollowTheTokenAndAStatusIsSentOnce) {
    AddMinion("Orc", "<ORC>", 1);
    AddMinion("Gob", "<GOB>", 1);
    Token("<ORC>", 30, 30);
    Token("<GOB>", 150, 30);
    Press(box, CentreOf(window->m_oMap()->Find("<ORC>")), Qt::RightButton);
    // The entry at index 1 sets status 2: the index is not the stored value.
    window->mnuMapCharStatus_CombatStatus[1]->trigger(); // Ranged
    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_EQ(window->m_oMap()->Find("<ORC>")->Status(), 2);
    const auto updates = SentWith(veld::codes::kCMUpdateItem);
    ASSERT_EQ(updates.size(), 1);
    clsCM_Item record;
    record.ReadRecord(updates[0].value(3));
    EXPECT_EQ(record.Status(), 2);

    window->mnuMapCharMenu->hide();
    // The marks have to be set afresh whenever the menu opens: Gob shows the normal status right
    // after Orc was given another.
    Press(box, CentreOf(window->m_oMap()->Find("<GOB>")), Qt::RightButton);
    EXPECT_TRUE(window->mnuMapCharStatus_NormalStatus->isChecked());
    EXPECT_FALSE(window->mnuMapCharStatus_CombatStatus[1]->isChecked());
    // Cancelling takes the window out of the menu's state; otherwise the next press would just end
    // that state and open no menu.
    window->mnuMapChar_Cancel->trigger();
    window->mnuMapCharMenu->hide();
    Press(box, CentreOf(window->m_oMap()->Find("<ORC>")), Qt::RightButton);
    EXPECT_TRUE(window->mnuMapCharStatus_CombatStatus[1]->isChecked());
    EXPECT_FALSE(window->mnuMapCharStatus_NormalStatus->isChecked());
}

TEST_F(CombatMapMouse, TheLootFlagsSwitchAndSendTheMinionsRecord) {
    auto orc = AddMinion("Orc", "<ORC>", 1);
    Token("<ORC>", 30, 30);
    for (int i = 0; i < 2; ++i) {
        Press(box, CentreOf(window->m_oMap()->Find("<ORC>")), Qt::RightButton);
        // The first pass finds the mark off and switches it on, the second finds it on and
        // switches it off. So the flag ends false after two records sent.
        EXPECT_EQ(window->mnuMapChar_CanBeLooted->isChecked(), i == 1);
        window->mnuMapChar_CanBeLooted->trigger();
        window->mnuMapCharMenu->hide();
    }
    EXPECT_FALSE(orc->bCanLootMinion);
    EXPECT_EQ(SentWith(veld::codes::kMinionAllStats).size(), 2);
    Press(box, CentreOf(window->m_oMap()->Find("<ORC>")), Qt::RightButton);
    window->mnuMapChar_RemovedWhenLooted->trigger();
    EXPECT_TRUE(orc->bGoesAwayWhenLooted);
}

TEST_F(CombatMapMouse, AnAttackRollsEveryAttackOfTheRoundAndMarksTheAttacker) {
    g_nCombatRound = 1;
    auto orc = AddMinion("Orc", "<ORC>", 1);
    // Two attacks of the first kind and one of the second, both every 1 round, make three rolls in
    // round 1. The differing texts tell the kinds apart.
    orc->nCombatNumOfAttacks1 = 2;
    orc->nCombatNumOfAttacksEvery1 = 1;
    orc->nCombatNumOfAttacks2 = 1;
    orc->nCombatNumOfAttacksEvery2 = 1;
    orc->SetAttackText1(QStringLiteral(" Claws "));
    orc->SetAttackText2(QStringLiteral(" Bites "));
    AddCharacter("Aldo", "<ALDO>", 2);
    Token("<ORC>", 30, 30);
    Token("<ALDO>", 150, 90);
    // Orc needs an entry in the initiative list, or the attack would have nothing to mark.
    window->CharInit(QStringLiteral("<ORC>"), 5); // unmarked

    Press(box, CentreOf(window->m_oMap()->Find("<ORC>")), Qt::RightButton);
    window->mnuMapChar_Attack->trigger();
    // State 3 is aiming an attack. The pointer then moves with no button held, and the line and
    // outline appear over the target.
    EXPECT_EQ(window->m_nMouseState, 3);
    const QPoint target = CentreOf(window->m_oMap()->Find("<ALDO>"));
    MoveHeld(box, target, Qt::NoButton);
    ASSERT_TRUE(box->TargetLine().has_value());
    ASSERT_TRUE(box->TargetOutline().has_value());
    EXPECT_EQ(box->TargetColor(), QColor(255, 0, 0));
    Press(box, target, Qt::LeftButton);
    Release(box, target, Qt::LeftButton);

    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_FALSE(box->TargetLine().has_value());
    const auto attacks = SentWith(veld::codes::kWhenMinionsAttack);
    ASSERT_EQ(attacks.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(attacks[i].value(1), "<ORC>");
        EXPECT_EQ(attacks[i].value(2), "<ALDO>");
        // Field 5 carries the attack's text, twice the first and then the second. The expected
        // text comes from the getter, so the check holds whatever form the setter stores.
        EXPECT_EQ(attacks[i].value(5), i < 2 ? orc->AttackText1() : orc->AttackText2());
    }
    // The attacker is marked once for the whole round and not once per roll: three attacks, yet a
    // single kInitCheck.
    EXPECT_TRUE(InitiativeMarked(window, QStringLiteral("<ORC>")));
    EXPECT_EQ(SentWith(veld::codes::kInitCheck),
              (QList<QStringList>{{veld::codes::kInitCheck, "<ORC>", "True"}}));
}

TEST_F(CombatMapMouse, ARightReleaseCancelsTargetingAndAnAttackOnEmptyGroundGoesOn) {
    AddMinion("Orc", "<ORC>", 1);
    Token("<ORC>", 30, 30);
    Press(box, CentreOf(window->m_oMap()->Find("<ORC>")), Qt::RightButton);
    window->mnuMapChar_Attack->trigger();
    // This release meets no token, so aiming goes on. The target is taken at the release, which is
    // why no press comes before it.
    Release(box, {400, 300}, Qt::LeftButton);
    EXPECT_EQ(window->m_nMouseState, 3);
    Release(box, {400, 300}, Qt::RightButton);
    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_TRUE(SentWith(veld::codes::kWhenMinionsAttack).isEmpty());
}

TEST_F(CombatMapMouse, ALootMovesTheItemsAndAnnouncesItInEveryRoom) {
    g_nMyPlayerNumber = 2;
    auto aldo = AddCharacter("Aldo", "<ALDO>", 2);
    // The number that the looted items must carry as m_nCharID afterwards.
    aldo->nCharID = 7;
    auto chest = AddMinion("Chest", "<CHEST>", 1);
    chest->bCanLootMinion = true;
    // Makes the chest's token leave the map after the loot, seen below as one kCMRemoveItem.
    chest->bGoesAwayWhenLooted = true;
    for (const char* name : {"Rope", "Lamp"}) {
        auto item = std::make_shared<clsItem>();
        item->m_sIdentifiedName = QString::fromLatin1(name);
        item->m_sGUID = QStringLiteral("<ITEM:") + name + u'>';
        chest->m_oItems.Add(item);
    }
    QStringList ims;
    // The hook outlives this test and captures a local by reference, so it is cleared right after
    // the loot, before ims goes out of scope.
    veld::Chat().ReceivedIM = [&](const QString& to, const QString& from, const QString&) {
        ims << to + u' ' + from;
    };
    // Rooms register on construction, so both have to exist before the loot for its notice to
    // reach them.
    FakeRoom tavern(QStringLiteral("Tavern"));
    FakeRoom camp(QStringLiteral("Camp"));
    Token("<ALDO>", 30, 30);
    Token("<CHEST>", 150, 90);

    Press(box, CentreOf(window->m_oMap()->Find("<ALDO>")), Qt::RightButton);
    window->mnuMapChar_Loot->trigger();
    // State 7 is aiming a loot, the counterpart of the attack's state 3; its outline is blue where
    // the attack's is red.
    EXPECT_EQ(window->m_nMouseState, 7);
    const QPoint target = CentreOf(window->m_oMap()->Find("<CHEST>"));
    MoveHeld(box, target, Qt::NoButton);
    ASSERT_TRUE(box->TargetOutline().has_value());
    EXPECT_EQ(box->TargetColor(), QColor(0, 0, 255));
    Release(box, target, Qt::LeftButton);
    veld::Chat().ReceivedIM = {};

    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_TRUE(chest->m_oItems.Col().Count() == 0);
    ASSERT_EQ(aldo->m_oItems.Col().Count(), 2);
    for (const auto& entry : aldo->m_oItems.Col())
        EXPECT_EQ(entry.second->m_nCharID, 7);
    const auto stats = SentWith(veld::codes::kMinionAllStats);
    ASSERT_EQ(stats.size(), 1);
    EXPECT_EQ(stats[0].value(1), "<CHEST>");
    // The record goes with its emptied item list, so every replica gives the items up.
    clsCharacter replica;
    // The replica starts with an item of its own, so a count of 0 after reading shows that the
    // record cleared the list and not that it was empty to begin with.
    replica.m_oItems.Add(std::make_shared<clsItem>());
    replica.DeSerialize(stats[0].value(2));
    EXPECT_EQ(replica.m_oItems.Col().Count(), 0);
    EXPECT_EQ(SentWith(veld::codes::kCMRemoveItem).size(), 1);
    const auto notices = SentWith(veld::codes::kSendChatMsg);
    // One notice per room and not per item: two items told in two rooms would otherwise make four.
    ASSERT_EQ(notices.size(), 2);
    QStringList rooms;
    for (const QStringList& n : notices) {
        EXPECT_EQ(n.value(1), "<ALDO>");
        // Rich text as every chat line, or no copy shows it.
        EXPECT_TRUE(n.value(3).startsWith("{\\rtf1")) << n.value(3).toStdString();
        EXPECT_TRUE(n.value(3).contains("[loots Chest]"));
        rooms << n.value(2);
    }
    // Sorted because the order in which the rooms are told is no part of the rule.
    rooms.sort();
    EXPECT_EQ(rooms, (QStringList{"Camp", "Tavern"}));
    // A single instant message, to Aldo from the chest, whatever the number of items and rooms.
    EXPECT_EQ(ims, QStringList{"<ALDO> <CHEST>"});
}

// The DM's menu on another player's character offers no loot; a loot with it
// refused at the drop is told in a box, and nothing moves.
TEST_F(CombatMapMouse, TheDMIsNotOfferedALootWithAPlayersCharacterAndIsToldWhyAtTheDrop) {
    const auto chest = AldoBesideAChest(true);
    ASSERT_EQ(window->m_nMouseState, 6);
    EXPECT_FALSE(window->mnuMapChar_Loot->isVisible());
    EXPECT_TRUE(window->mnuMapChar_Attack->isVisible());
    // Triggering the hidden entry from code gets past the menu and reaches the second check, the
    // one made at the drop.
    window->mnuMapChar_Loot->trigger();
    const QPoint target = CentreOf(window->m_oMap()->Find("<CHEST>"));
    MoveHeld(box, target, Qt::NoButton);
    Release(box, target, Qt::LeftButton);
    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_EQ(chest->m_oItems.Col().Count(), 1);
    EXPECT_TRUE(sent.isEmpty());
    // Calling back() on an empty container is undefined, so this check has to be fatal and come
    // first.
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("Only the player of Aldo can loot with that character."));
    // On a minion the DM is offered the loot.
    Press(box, CentreOf(window->m_oMap()->Find("<CHEST>")), Qt::RightButton);
    EXPECT_TRUE(window->mnuMapChar_Loot->isVisible());
}

TEST_F(CombatMapMouse, ACharacterThatCannotBeLootedGetsNoOutlineAndKeepsItsItems) {
    g_nMyPlayerNumber = 2;
    // Player 2 may loot with Aldo, so what stops the loot here is the chest's own flag.
    const auto chest = AldoBesideAChest(false);
    const auto aldo = GlobalFunctions::GetCharacter("<ALDO>");
    window->mnuMapChar_Loot->trigger();
    const QPoint target = CentreOf(window->m_oMap()->Find("<CHEST>"));
    MoveHeld(box, target, Qt::NoButton);
    EXPECT_FALSE(box->TargetOutline().has_value());
    // A release over a target that cannot be looted ends the aiming, whereas an attack released on
    // empty ground goes on aiming.
    Release(box, target, Qt::LeftButton);
    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_EQ(chest->m_oItems.Col().Count(), 1);
    EXPECT_TRUE(aldo->m_oItems.Col().Count() == 0);
    EXPECT_TRUE(sent.isEmpty());
}
