/*
 * Exercises the registries of players, characters and minions, and the way a change in them is
 * passed on to open windows. The fake windows and the message hook of the fixture write into one
 * shared log, so a test can compare the exact order of effects across windows. The tests call
 * GlobalFunctions, then look at the log, the fake lists, the global collections and the count of
 * handled errors. Failures inside those functions are trapped and counted, which is why error
 * cases are checked through the counter and Error.OUT instead of exceptions.
 */
#include "registryfixture.h"

#include <gtest/gtest.h>

using namespace veldtest;
using GlobalFunctions::AddCharacter;
using GlobalFunctions::RemoveCharacter;

namespace {

TEST_F(RegistryTest, GetPlayerCreatesOnceUnderItsNumber) {
    // Zero and a negative number are valid too: -3 is registered under the key "#-3".
    for (const std::int32_t number : {0, 12, -3}) {
        const auto player = GlobalFunctions::GetPlayer(number);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->sUnique, u'#' + QString::number(number));
        EXPECT_EQ(player->nNumber, number);
        EXPECT_TRUE(player->sName.isEmpty());
        EXPECT_TRUE(player->sVersion.isEmpty());
        // Asking again must return the same object; a second one would split the player's state
        // between two records.
        EXPECT_EQ(GlobalFunctions::GetPlayer(number), player);
    }
    EXPECT_EQ(g_colPlayers.Count(), 3);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// Both players have the key "#2", so the second add collides. The error is handled inside the
// call, and the object others may already hold stays registered.
TEST_F(RegistryTest, ADuplicatePlayerIsLoggedAndTheEarlierKept) {
    const auto first = PlayerWith(2, {});
    GlobalFunctions::AddPlayerToCollection(Player(2));
    EXPECT_EQ(g_colPlayers.Count(), 1);
    EXPECT_EQ(GlobalFunctions::GetPlayer(2), first);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_TRUE(read(QStringLiteral("Error.OUT"))
                    .contains(QStringLiteral("GlobalFunctions.AddPlayerToCollection.")));
}

TEST_F(RegistryTest, LookupsPreferMinionsThenEarlierPlayersWhateverTheLetterCase) {
    const auto early = Character(QStringLiteral("Zed"), QStringLiteral("G1"), 2);
    const auto late = Character(QStringLiteral("Zed"), QStringLiteral("G2"), 3);
    const auto twin = Character(QStringLiteral("Orc"), QStringLiteral("G3"), 3);
    const auto p2 = PlayerWith(2, {early});
    const auto p3 = PlayerWith(3, {late, twin});
    // This minion shares its name with player 3's character G3, so the name lookup has to choose
    // between the two collections.
    const auto orc = Character(QStringLiteral("Orc"), QStringLiteral("M1"), 1);
    const auto dm = Character(QStringLiteral("DM"), veld::kDMMinionGUID, -1);
    g_colMinions.Add(orc, QStringLiteral("#M1"));
    g_colMinions.Add(dm, u'#' + veld::kDMMinionGUID);

    EXPECT_EQ(GlobalFunctions::GetCharacterByName(QStringLiteral("Orc")), orc);
    // Players 2 and 3 both have a Zed; the one of the player registered first wins.
    EXPECT_EQ(GlobalFunctions::GetCharacterByName(QStringLiteral("Zed")), early);
    // Names are matched with exact letter case, unlike the GUIDs below.
    EXPECT_EQ(GlobalFunctions::GetCharacterByName(QStringLiteral("zed")), nullptr);
    EXPECT_EQ(GlobalFunctions::GetCharacter(QStringLiteral("G2")), late);
    EXPECT_EQ(GlobalFunctions::GetCharacter(veld::kDMMinionGUID), dm);
    EXPECT_EQ(GlobalFunctions::GetCharacter(QString()), nullptr);
    EXPECT_EQ(GlobalFunctions::GetPlayerForCharacter(QStringLiteral("G3")), p3);
    // A minion has an owner number but sits in no player's character collection, so no player is
    // found for it.
    EXPECT_EQ(GlobalFunctions::GetPlayerForCharacter(QStringLiteral("M1")), nullptr);
    EXPECT_EQ(GlobalFunctions::GetMinion(QStringLiteral("M1")), orc);
    EXPECT_EQ(GlobalFunctions::GetMinion(QStringLiteral("G1")), nullptr);
    // Every lookup finds a GUID in another letter case as the registries key
    // it, so no two of them disagree about the record it names; the
    // canonical form is the registered spelling.
    EXPECT_EQ(GlobalFunctions::GetCharacter(QStringLiteral("g2")), late);
    EXPECT_EQ(GlobalFunctions::GetPlayerForCharacter(QStringLiteral("g3")), p3);
    EXPECT_EQ(GlobalFunctions::GetCharacter(QStringLiteral("m1")), orc);
    EXPECT_EQ(GlobalFunctions::GetMinion(QStringLiteral("m1")), orc);
    EXPECT_EQ(GlobalFunctions::GetMinion(QStringLiteral("g1")), nullptr);
    EXPECT_EQ(GlobalFunctions::CanonicalGUID(QStringLiteral("g2")), QStringLiteral("G2"));
    EXPECT_EQ(GlobalFunctions::CanonicalGUID(QStringLiteral("m1")), QStringLiteral("M1"));
    EXPECT_EQ(GlobalFunctions::CanonicalGUID(veld::kDMMinionGUID.toLower()), veld::kDMMinionGUID);
    // A GUID that is registered nowhere comes back unchanged, so the caller can't tell from the
    // result whether it is known.
    EXPECT_EQ(GlobalFunctions::CanonicalGUID(QStringLiteral("new")), QStringLiteral("new"));
    EXPECT_EQ(GlobalFunctions::CanonicalGUID(QString()), QString());
    // A lookup that finds nothing is a normal outcome and must not count as an error.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// Every kind of window that lists characters, opened in a mixed order.
class FanOutTest : public RegistryTest {
protected:
    // The opening order differs from the order in which the fan-out visits the kinds of window, so
    // the expected logs can't come out right by following the opening order alone. Two rooms and
    // two spell windows show that windows of the same kind are served in the order they were
    // opened. The character sheet is left out because the fixture creates it on demand.
    void OpenAll() {
        spell1 = std::make_unique<FakeSpellCasting>(QStringLiteral("spell1"), &log);
        room1 = std::make_unique<FakeChatRoom>(QStringLiteral("room1"), &log);
        im = std::make_unique<FakeMessageWindow>(QStringLiteral("im"), &log);
        give = std::make_unique<FakeCharacterListWindow>(veld::kFrmGiveItemToPlayer,
                                                         QStringLiteral("give"), &log);
        items = std::make_unique<FakeCharacterListWindow>(veld::kFrmDMItems,
                                                          QStringLiteral("items"), &log);
        map = std::make_unique<FakeBattleMap>(&log);
        dm = std::make_unique<FakeCharacterListWindow>(veld::kFrmDMControl, QStringLiteral("dm"),
                                                       &log);
        room2 = std::make_unique<FakeChatRoom>(QStringLiteral("room2"), &log);
        spell2 = std::make_unique<FakeSpellCasting>(QStringLiteral("spell2"), &log);
    }
    // These members are destroyed before the base fixture's log, which the windows keep a pointer
    // to.
    std::unique_ptr<FakeSpellCasting> spell1, spell2;
    std::unique_ptr<FakeChatRoom> room1, room2;
    std::unique_ptr<FakeMessageWindow> im;
    std::unique_ptr<FakeCharacterListWindow> give, items, dm;
    std::unique_ptr<FakeBattleMap> map;
};

TEST_F(FanOutTest, MyCharacterReachesEveryListInOrder) {
    OpenAll();
    // Player 1 is the local player in these tests, so what it owns goes to the lists of my own
    // characters.
    const auto me = PlayerWith(1, {});
    auto hero = Character(QStringLiteral("Hero"), QStringLiteral("H"), 1);
    // Three different values make a mix-up of x, y and direction visible in the "bm move" entry,
    // which must read 5 7 2.
    hero->nX = 5;
    hero->nY = 7;
    hero->nDirection = 2;
    hero->sCondition = QStringLiteral("BM_Token_Normal.bmp");
    AddCharacter(me, hero);
    // The sheet has to exist before its list can be filled, so its creation comes first. The items
    // window precedes the give window although it was opened later, while room1 and room2 keep
    // their opening order.
    EXPECT_EQ(log, (QStringList{"sheet created", "sheet.cbo add H", "room1.cbo add H",
                                "room2.cbo add H", "im.mine add H", "dm.lst add H",
                                "bm move H 5 7 2 BM_Token_Normal.bmp UnUsed redraw", "bm arrange",
                                "items.lst add H", "give.lst add H", "spell1.lst add H",
                                "spell2.lst add H"}));
    EXPECT_EQ(me->GetCharacter(QStringLiteral("H")), hero);
    EXPECT_EQ(sheet->chooser.Texts(), QStringList{QStringLiteral("Hero")});
}

TEST_F(FanOutTest, AnotherPlayersCharacterSkipsRoomsAndSheet) {
    OpenAll();
    const auto other = PlayerWith(2, {});
    AddCharacter(other, Character(QStringLiteral("Elf"), QStringLiteral("E"), 2));
    EXPECT_EQ(sheet, nullptr); // never created for someone else's character
    EXPECT_TRUE(room1->characters.entries.empty());
    // The message window keeps two lists; a character of player 2 goes into the one for others and
    // leaves the other empty.
    EXPECT_EQ(im->theirs.Keys(), QStringList{QStringLiteral("E")});
    EXPECT_TRUE(im->mine.entries.empty());
}

// Whoever owns the new character or minion, this copy's battle map shows its
// token waiting, and nothing is sent: each copy puts it there itself.
TEST_F(FanOutTest, EveryNewTokenWaitsOnThisCopysBattleMapWithoutAMessage) {
    OpenAll();
    const auto other = PlayerWith(2, {});
    AddCharacter(other, Character(QStringLiteral("Elf"), QStringLiteral("E"), 2));
    GlobalFunctions::AddMinion(Character(QStringLiteral("Orc"), QStringLiteral("M"), 3), true);
    // Only the battle map's entries are compared, so the order of the other windows doesn't matter
    // here. Neither position nor direction was set, which gives 0 0 0, and each arrival is
    // followed by its own arrange.
    QStringList onMap = log.filter(QStringLiteral("bm "));
    EXPECT_EQ(onMap,
              (QStringList{"bm move E 0 0 0 BM_Token_Normal.bmp UnUsed redraw", "bm arrange",
                           "bm move M 0 0 0 BM_Token_Normal.bmp UnUsed redraw", "bm arrange"}));
    // The fixture logs each outgoing message with "send" in front, so an empty filter result means
    // none went out. On failure the whole log is printed.
    EXPECT_TRUE(log.filter(QStringLiteral("send")).isEmpty()) << log.join(u'\n').toStdString();
}

TEST_F(FanOutTest, MyMinionReachesRoomsButNotTheSheet) {
    OpenAll();
    // The owner is player 1, so the minion counts as mine in the rooms and the message window, yet
    // it must not cause a sheet to be created.
    GlobalFunctions::AddMinion(Character(QStringLiteral("Orc"), QStringLiteral("M"), 1), true);
    EXPECT_EQ(sheet, nullptr);
    EXPECT_EQ(room1->characters.Keys(), QStringList{QStringLiteral("M")});
    EXPECT_EQ(room2->characters.Keys(), QStringList{QStringLiteral("M")});
    EXPECT_EQ(im->mine.Keys(), QStringList{QStringLiteral("M")});
    EXPECT_EQ(dm->list.Keys(), QStringList{QStringLiteral("M")});
}

TEST_F(FanOutTest, TheDMPseudoCharacterGetsNoTokenButIsATarget) {
    OpenAll();
    // The owner -1 is not the local player's number, so the message window lists this entry among
    // the others.
    GlobalFunctions::AddMinion(Character(QStringLiteral("DM"), veld::kDMMinionGUID, -1), false);
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("send")));
    EXPECT_EQ(spell1->targets.Keys(), QStringList{veld::kDMMinionGUID});
    EXPECT_EQ(im->theirs.Keys(), QStringList{veld::kDMMinionGUID});
}

TEST_F(FanOutTest, RemovalReachesEveryListInOrderMessageWindowsIncluded) {
    OpenAll();
    const auto me = PlayerWith(1, {});
    AddCharacter(me, Character(QStringLiteral("Hero"), QStringLiteral("H"), 1));
    AddCharacter(me, Character(QStringLiteral("Sage"), QStringLiteral("S"), 1));
    // S is selected in room1 only, while the sheet has H selected. The removal below therefore
    // meets a list that loses its selection and lists that don't.
    room1->characters.SelItemByKey(QStringLiteral("S"));
    sheet->chooser.SelItemByKey(QStringLiteral("H"));
    // Drops the entries from adding the characters, so the comparison sees the removal alone.
    log.clear();

    RemoveCharacter(QStringLiteral("S"));
    // Only room1 logs "index 0" after the removal: its selected entry went, so it falls back to
    // the first one left, H. Room2 had not selected S and logs just the removal.
    EXPECT_EQ(log, (QStringList{"sheet.cbo remove S", "dm.lst remove S", "give.lst remove S",
                                "bm kill S", "bm arrange", "items.lst remove S",
                                "room1.cbo remove S", "room1.cbo index 0", "room2.cbo remove S",
                                "im.mine remove S", "spell1.lst remove S", "spell2.lst remove S"}));
    EXPECT_EQ(im->mine.Keys(), QStringList{"H"}) << "a character that is gone speaks nowhere";
    EXPECT_EQ(room1->characters.GetCurrentSelectedItemsKey(), QStringLiteral("H"));
    // Removing another entry must leave the existing selection alone.
    EXPECT_EQ(sheet->chooser.GetCurrentSelectedItemsKey(), QStringLiteral("H"));
    EXPECT_EQ(me->GetCharacter(QStringLiteral("S")), nullptr);

    room1->characters.SelItemByKey(QStringLiteral("H"));
    RemoveCharacter(QStringLiteral("H")); // the last entry: nothing left to select
    EXPECT_EQ(room1->characters.ListCount(), 0);
    EXPECT_EQ(room1->characters.GetCurrentSelectedItemsKey(), QString());
}

TEST_F(FanOutTest, RemovingAGUIDRegisteredNowhereLogsOneErrorAndTouchesNoWindow) {
    OpenAll();
    // The GUID is looked up before any window is told, so the log stays empty and the one error
    // names RemoveCharacter.
    RemoveCharacter(QStringLiteral("nobody"));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_TRUE(read(QStringLiteral("Error.OUT"))
                    .contains(QStringLiteral("GlobalFunctions.RemoveCharacter.")));
}

TEST_F(FanOutTest, AWindowErrorEndsTheFanOutThere) {
    OpenAll();
    const auto other = PlayerWith(2, {});
    // Closing the map keeps its move and arrange entries out of the log, which leaves the message
    // window's entry as the only one expected.
    map.reset();
    struct ThrowingList : FakeKeyedList {
        using FakeKeyedList::FakeKeyedList;
        // Throws without logging, so the failed add leaves no trace in the expected log.
        void AddItemWithKey(const QString&, const QString&) override {
            throw std::runtime_error("list refused");
        }
    };
    // Takes the place of the DM control window under the same form name, so the fan-out reaches
    // its list at the usual point, after the message window and before the items, give and spell
    // windows.
    struct BrokenDM : FakeWindow, veld::CharacterListWindow {
        explicit BrokenDM(QStringList* log)
            : FakeWindow(veld::kFrmDMControl, QStringLiteral("broken"), log), list("x", log) {}
        veld::KeyedList& lstCharacters() override { return list; }
        ThrowingList list;
    };
    // The working DM window has to go first, so that only the broken one is open under this name.
    dm = nullptr;
    BrokenDM broken(&log);
    AddCharacter(other, Character(QStringLiteral("Elf"), QStringLiteral("E"), 2));
    EXPECT_EQ(log, QStringList{QStringLiteral("im.theirs add E")});
    EXPECT_TRUE(spell1->targets.entries.empty());
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    // The character joins its player before the windows are told, so it remains registered
    // although the fan-out broke off.
    EXPECT_EQ(other->GetCharacter(QStringLiteral("E"))->sName, QStringLiteral("Elf"));
}

// Ids are negative and each add takes the next lower one. If A got -1, B would get -2, A added
// again -3 and the refused duplicate -4.
TEST_F(RegistryTest, MinionIdsCountDownAndAreNeverReused) {
    const auto a = Character(QStringLiteral("A"), QStringLiteral("MA"), 1);
    const auto b = Character(QStringLiteral("B"), QStringLiteral("MB"), 1);
    GlobalFunctions::AddMinion(a, true);
    const std::int32_t first = a->nCharID;
    EXPECT_LT(first, 0);
    GlobalFunctions::AddMinion(b, true);
    EXPECT_EQ(b->nCharID, first - 1);
    GlobalFunctions::RemoveMinion(QStringLiteral("MA"));
    EXPECT_EQ(GlobalFunctions::GetMinion(QStringLiteral("MA")), nullptr);
    // Adding the same object again overwrites its old id with a new one, so an id noted before the
    // removal no longer leads to it.
    GlobalFunctions::AddMinion(a, true);
    EXPECT_EQ(a->nCharID, first - 2);
    // Both lookups must return the same object for every registered minion.
    for (const auto& m : g_colMinions)
        EXPECT_EQ(GlobalFunctions::GetMinion(m.second->sGUID),
                  GlobalFunctions::GetCharacter(m.second->sGUID));

    // A GUID already registered: logged, the id spent, the earlier object kept.
    const auto again = Character(QStringLiteral("B2"), QStringLiteral("MB"), 1);
    GlobalFunctions::AddMinion(again, true);
    EXPECT_EQ(again->nCharID, first - 3);
    // The refused object carries a new id but is not registered; the GUID still leads to b.
    EXPECT_EQ(GlobalFunctions::GetMinion(QStringLiteral("MB")), b);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
}

TEST_F(RegistryTest, MinionsWindowFollowsAndHiddenMinionsAreNotListed) {
    FakeMinionsWindow minions(&log);
    FakeChatRoom room(QStringLiteral("room"), &log);
    auto hidden = Character(QStringLiteral("Spy"), QStringLiteral("MS"), 1);
    hidden->bShowToUsers = false;
    GlobalFunctions::AddMinion(hidden, true);
    // The open chat room logs nothing, because a hidden minion goes into no character list; only
    // the minions window is told.
    EXPECT_EQ(log, QStringList{QStringLiteral("minions update")});
    // Hiding affects the lists alone: the minion is still found by its GUID.
    EXPECT_EQ(GlobalFunctions::GetCharacter(QStringLiteral("MS")), hidden);
    log.clear();
    GlobalFunctions::RemoveMinion(QStringLiteral("MS"));
    // Checks just that the refresh is among the entries, leaving open what else the removal logs.
    EXPECT_TRUE(log.contains(QStringLiteral("minions update")));
    log.clear();
    GlobalFunctions::RemoveMinion(QStringLiteral("MS")); // gone: logged, refreshed all the same
    EXPECT_EQ(log, QStringList{QStringLiteral("minions update")});
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
}

TEST_F(RegistryTest, MyMinionWithTheMinionsWindowClosedOnlyTraces) {
    // Tracing is switched on for this one call, so the debug log holds what the add wrote.
    g_bDebugOn = true;
    GlobalFunctions::AddMinion(Character(QStringLiteral("Orc"), QStringLiteral("MO"), 1), true);
    g_bDebugOn = false;
    const QString trace = read(veld::kDebugLogName);
    EXPECT_TRUE(trace.contains(QStringLiteral("Preparing to Open minons form")));
    EXPECT_FALSE(veld::WindowRegistry::Instance().IsLoaded(veld::kFrmMinions));
}

} // namespace

namespace {

// Each of the three calls gets a null object, handles its own error and returns, which gives a
// count of 3. The player passed to AddCharacter is never registered, so both collections must
// still be empty.
TEST_F(RegistryTest, MissingObjectsAreTrappedNotFatal) {
    GlobalFunctions::AddPlayerToCollection(nullptr);
    GlobalFunctions::AddCharacter(Player(1), nullptr);
    GlobalFunctions::AddMinion(nullptr, true);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 3);
    EXPECT_EQ(g_colPlayers.Count(), 0);
    EXPECT_EQ(g_colMinions.Count(), 0);
}

} // namespace
