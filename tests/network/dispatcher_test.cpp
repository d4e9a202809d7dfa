// The dispatcher: one catalog, exact whole-text codes, local copies of
// others-only codes skipped, senders checked before any handler runs, and the
// character and minion handlers keeping the replicas.
#include "network/messagecatalog.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/refusallog.h"
#include "platform/dialogs.h"
#include "refdata/clsitem.h"
#include "tests/core/registryfixture.h"
#include "tests/support/boxesraised.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>

namespace codes = veld::codes;

namespace {

// Player 2 is the DM throughout unless a test changes it. Messages are handed straight to the
// dispatcher without a network, and the tests judge them by the registry, the global round and DM
// numbers, and the error log.
class Dispatcher : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        veld::net::ForgetAllPeers();
        g_nDMPlayerNumber = 2;
    }
    // The final false marks the message as coming from another copy. With true it would count as
    // this copy's own, for which others-only codes are skipped.
    void Receive(const QString& code, const QStringList& values, std::int32_t sender) {
        MsgHandling::ProcessSingleMessage(NetMessage(code, values, sender), false);
    }
    // Builds the text form of a character with just the GUID, name and owner set. The owner is
    // written into the record itself, so a test can make it disagree with the owner or the sender
    // given beside it.
    static QString Record(const QString& guid, const QString& name, std::int32_t owner) {
        clsCharacter c;
        c.sGUID = guid;
        c.sName = name;
        c.nOwnerNumber = owner;
        return c.Serialize(false);
    }
    // Player 3 with character "Elf", the DM's minion "Orc" and player 3's minion "Imp".
    void Cast() {
        PlayerWith(3, {Character(QStringLiteral("Elf"), QStringLiteral("g-elf"), 3)});
        for (const auto& [name, guid, owner] :
             {std::tuple{"Orc", "m-orc", 2}, std::tuple{"Imp", "m-imp", 3}}) {
            auto minion = Character(QString::fromLatin1(name), QString::fromLatin1(guid), owner);
            GlobalFunctions::AddMinion(minion, true);
        }
    }
    // Counts a line once even if it contains the text several times. The result is a running
    // total, so tests that send several messages subtract an earlier count.
    int ErrorLines(const QString& containing) const {
        int n = 0;
        for (const QString& line : errorLines())
            n += line.contains(containing);
        return n;
    }
};

TEST_F(Dispatcher, TheCatalogHoldsEachOfTheCodesOnceWithItsHandler) {
    const auto& catalog = veld::msg::Catalog();
    ASSERT_EQ(catalog.size(), 38u);
    QSet<QString> seen;
    // A code is letters, one space and a single character from U+0080 to U+00FF or U+0192, inside
    // angle brackets. The anchors make the whole text match, so stray characters before or after
    // it fail.
    const QRegularExpression form(QStringLiteral("^<[A-Za-z]+ [\\x{80}-\\x{FF}\\x{192}]>$"));
    for (const auto& entry : catalog) {
        EXPECT_TRUE(form.match(entry.code).hasMatch()) << entry.code.toStdString();
        EXPECT_FALSE(seen.contains(entry.code)) << entry.code.toStdString();
        EXPECT_NE(entry.handler, nullptr);
        seen << entry.code;
    }
    // The list of every code holds these codes, each once.
    QSet<QString> listed;
    for (const QString* code : veld::codes::kAll)
        listed << *code;
    // Comparing sets shows that both lists name the same codes but would hide a code listed twice.
    // The size comparison after it rules that out.
    EXPECT_EQ(listed, seen);
    EXPECT_EQ(std::size(veld::codes::kAll), catalog.size());
}

TEST_F(Dispatcher, UnknownAndMiscasedCodesChangeNothing) {
    // The first text has the wrong letter case, the second a plain u in place of the accented one,
    // and the third is no code at all. A loose match on any part of the text would let one of them
    // through.
    Receive(QStringLiteral("<nextroundcode ù>"), {}, 2);
    Receive(QStringLiteral("<NextRoundCode u>"), {}, 2);
    Receive(QStringLiteral("<NoSuchCode é>"), {QStringLiteral("x")}, 2);
    // The sender is the DM, so a match with the next-round code would have been accepted and would
    // have moved the round from -1 to 0.
    EXPECT_EQ(g_nCombatRound, -1);
    // One line for the peer's unknown codes, however many.
    EXPECT_EQ(ErrorLines(QStringLiteral("unknown code")), 1);
    EXPECT_EQ(errorLines().size(), 1);
}

TEST_F(Dispatcher, CodesSharingTheirLastCharacterAreNeverConfused) {
    // Starting from 3 makes a mix-up visible: taking the initiative for the end of combat would
    // give -1, and taking it for the next round would give 4.
    g_nCombatRound = 3;
    Receive(codes::kCharInit, {QString(), QStringLiteral("5")}, 2);
    EXPECT_EQ(g_nCombatRound, 3);
    Receive(codes::kEndCombat, {}, 2);
    EXPECT_EQ(g_nCombatRound, -1);
    Receive(codes::kNextRound, {}, 2); // outside combat: round 0
    EXPECT_EQ(g_nCombatRound, 0);
}

// The round told to a player who joins during combat: only the DM tells it, a
// copy already in that round changes nothing, and a copy out of combat takes
// the table's round.
TEST_F(Dispatcher, TheCombatRoundComesFromTheDMAndSetsAnotherRoundOnly) {
    // With player 1 as the DM, player 2 becomes the sender whose round must be ignored.
    g_nDMPlayerNumber = 1;
    const struct {
        int before;
        const char* round;
        int sender;
        int after;
    } cases[] = {
        {-1, "3", 2, -1},                    // not the DM's
        {-1, "0", 1, -1}, {-1, "-2", 1, -1}, // no round of a combat
        {-1, "3", 1, 3},  {3, "3", 1, 3},    {5, "2", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.round) + " from " + std::to_string(c.sender));
        // Set afresh for each row because the rows start from different rounds. The last row goes
        // from 5 back to 2: the round told by the DM is taken even when it is lower than this
        // copy's own.
        g_nCombatRound = c.before;
        Receive(codes::kCombatRound, {QString::fromLatin1(c.round), QString()}, c.sender);
        EXPECT_EQ(g_nCombatRound, c.after);
    }
}

TEST_F(Dispatcher, OthersOnlyCodesDoNothingOnTheSendingCopy) {
    // Records the questions asked and stands in for real message boxes, which would wait for a
    // user.
    veld::ScopedScriptedDialogs dialogs;
    MsgHandling::ProcessSingleMessage(NetMessage(codes::kAckRequest, {QStringLiteral("Ready?")}, 1),
                                      true);
    EXPECT_TRUE(dialogs->asked().empty());
    Receive(codes::kAckRequest, {QStringLiteral("Ready?")}, 2);
    EXPECT_TRUE(dialogs->asked().empty()) << "asked once the message was handled";
    // The question is held back while the message is handled and comes up only when the waiting
    // boxes are raised, so its title and text can be checked only from here on.
    RaiseWaitingBoxes();
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("DM Acknoladgement"));
    EXPECT_EQ(dialogs->asked()[0].prompt, QStringLiteral("Ready?"));
}

TEST_F(Dispatcher, SendersAreCheckedBeforeAnyHandlerRuns) {
    // Answers "<gone>" for a GUID that is not registered, so one helper serves both the rename and
    // the kill rows without touching a null pointer.
    const auto nameOf = [](const QString& guid) {
        const auto c = GlobalFunctions::GetCharacter(guid);
        return c ? c->sName : QStringLiteral("<gone>");
    };
    // The predicate applied is run after the message and tells whether it took effect, whatever
    // the expected outcome is.
    struct Case {
        const char* what;
        QString code;
        QStringList values;
        std::int32_t sender;
        std::function<bool()> applied;
    };
    const auto elfRecord = [&](std::int32_t owner) {
        return Record(QStringLiteral("g-elf"), QStringLiteral("Renamed"), owner);
    };
    // Player 3 owns g-elf and m-imp, player 2 is the DM and player 4 owns nothing. A record is
    // checked against the GUID and owner beside it as well as the sender: a message for g-new
    // whose text holds g-elf must not rename the elf. The DM may kill a player's minion but not a
    // player's character.
    const std::vector<Case> cases = {
        {"next round from a player", codes::kNextRound, {}, 3, [] { return g_nCombatRound == 0; }},
        {"next round from the DM", codes::kNextRound, {}, 2, [] { return g_nCombatRound == 0; }},
        {"a record claiming another owner",
         codes::kPlayerAllStats,
         {"3", "g-elf", elfRecord(3), "False"},
         4,
         [&] { return nameOf("g-elf") == "Renamed"; }},
        {"a record over another player's character",
         codes::kPlayerAllStats,
         {"4", "g-elf", elfRecord(4), "False"},
         4,
         [&] { return nameOf("g-elf") == "Renamed"; }},
        {"a record whose text names another owner",
         codes::kPlayerAllStats,
         {"3", "g-elf", elfRecord(4), "False"},
         3,
         [&] { return nameOf("g-elf") == "Renamed"; }},
        {"the owner's record",
         codes::kPlayerAllStats,
         {"3", "g-elf", elfRecord(3), "False"},
         3,
         [&] { return nameOf("g-elf") == "Renamed"; }},
        {"killing another's character",
         codes::kKillCharacter,
         {"g-elf"},
         4,
         [&] { return nameOf("g-elf") == "<gone>"; }},
        {"the owner killing his character",
         codes::kKillCharacter,
         {"g-elf"},
         3,
         [&] { return nameOf("g-elf") == "<gone>"; }},
        {"the DM killing a player character",
         codes::kKillCharacter,
         {"g-elf"},
         2,
         [&] { return nameOf("g-elf") == "<gone>"; }},
        {"killing another's minion",
         codes::kKillMinion,
         {"m-imp"},
         4,
         [&] { return nameOf("m-imp") == "<gone>"; }},
        {"the owner killing his minion",
         codes::kKillMinion,
         {"m-imp"},
         3,
         [&] { return nameOf("m-imp") == "<gone>"; }},
        {"the DM killing a player's minion",
         codes::kKillMinion,
         {"m-imp"},
         2,
         [&] { return nameOf("m-imp") == "<gone>"; }},
        {"another's minion record",
         codes::kMinionAllStats,
         {"m-imp", Record("m-imp", "Renamed", 3)},
         4,
         [&] { return nameOf("m-imp") == "Renamed"; }},
        {"the owner's minion record",
         codes::kMinionAllStats,
         {"m-imp", Record("m-imp", "Renamed", 3)},
         3,
         [&] { return nameOf("m-imp") == "Renamed"; }},
        {"a minion record over a player character",
         codes::kMinionAllStats,
         {"g-elf", Record("g-elf", "Renamed", 4)},
         4,
         [&] { return nameOf("g-elf") == "Renamed"; }},
        {"claiming the DM role for another",
         codes::kIAmTheDM,
         {" 3"},
         4,
         [] { return g_nDMPlayerNumber == 3; }},
        {"claiming the DM role while another is DM",
         codes::kIAmTheDM,
         {" 3"},
         3,
         [] { return g_nDMPlayerNumber == 3; }},
        {"releasing the DM role of another",
         codes::kIAmNotTheDM,
         {" 3"},
         3,
         [] { return g_nDMPlayerNumber == -1; }},
        {"the DM releasing the role",
         codes::kIAmNotTheDM,
         {" 2"},
         2,
         [] { return g_nDMPlayerNumber == -1; }},
        {"a record carrying another GUID than the one checked",
         codes::kPlayerAllStats,
         {"3", "g-new", Record("g-elf", "Renamed", 3), "False"},
         3,
         [&] { return nameOf("g-elf") == "Renamed"; }},
        {"a minion record carrying another GUID than the one checked",
         codes::kMinionAllStats,
         {"m-new", Record("m-imp", "Renamed", 3)},
         3,
         [&] { return nameOf("m-imp") == "Renamed"; }},
        {"a record with more than its 77 fields",
         codes::kMinionAllStats,
         {"m-imp", Record("m-imp", "Renamed", 3) + QString("x[S \u00B6]").repeated(2)},
         3,
         [&] { return nameOf("m-imp") == "Renamed"; }},
        {"a GUID longer than any GUID",
         codes::kKillMinion,
         {QString(129, u'g')},
         2,
         [] { return false; }},
    };
    // Matched to the cases by position, so a row added, moved or removed above needs the same
    // change here. The size check below catches a missing entry but not a wrong order.
    const std::vector<bool> expected = {false, true,  false, false, false, true,  false, true,
                                        false, false, true,  true,  false, true,  false, false,
                                        false, false, true,  false, false, false, false};
    ASSERT_EQ(cases.size(), expected.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Accepted rows rename or remove characters and change the round or the DM number, so the
        // whole starting state is rebuilt for each row. Without this a kill in one row would make
        // a later row look applied.
        g_colPlayers.Clear();
        g_colMinions.Clear();
        veld::net::ForgetAllPeers();
        g_nDMPlayerNumber = 2;
        g_nCombatRound = -1;
        Cast();
        const int refusedBefore = ErrorLines(QStringLiteral("Refused"));
        Receive(cases[i].code, cases[i].values, cases[i].sender);
        EXPECT_EQ(cases[i].applied(), expected[i]) << cases[i].what;
        // Each row must either take effect without a refusal or leave things alone with exactly
        // one. For the overlong GUID this is the real check, because its predicate is always
        // false.
        EXPECT_EQ(ErrorLines(QStringLiteral("Refused")) - refusedBefore, expected[i] ? 0 : 1)
            << cases[i].what;
    }
}

TEST_F(Dispatcher, AFirstMinionRecordRegistersItAndALaterRenameFansOutOnce) {
    veldtest::FakeMessageWindow im(QStringLiteral("im"), &log);
    // The GUID is unknown at this point, so the record creates the minion. It comes from player 2,
    // who is also the owner named in the record.
    Receive(codes::kMinionAllStats, {"m-orc", Record("m-orc", "Orc", 2)}, 2);
    const auto orc = GlobalFunctions::GetMinion(QStringLiteral("m-orc"));
    ASSERT_TRUE(orc);
    EXPECT_EQ(orc->nOwnerNumber, 2);
    // A minion registered from a record gets a negative character number.
    EXPECT_LT(orc->nCharID, 0);
    EXPECT_EQ(im.theirs.Texts(), QStringList{QStringLiteral("Orc")}); // listed on registering
    EXPECT_EQ(log.count(QStringLiteral("im.theirs remove m-orc")), 0) << "no rename fan-out";

    // The same GUID with a new name updates the registered minion in place, so the pointer fetched
    // earlier already shows the new name.
    Receive(codes::kMinionAllStats, {"m-orc", Record("m-orc", "Orc Chief", 2)}, 2);
    EXPECT_EQ(orc->sName, QStringLiteral("Orc Chief"));
    // The window's list entry is taken out once and put back under the new name. A second removal
    // would mean that the rename was announced twice.
    EXPECT_EQ(log.count(QStringLiteral("im.theirs remove m-orc")), 1);
    EXPECT_EQ(im.theirs.Texts(), QStringList{QStringLiteral("Orc Chief")});
}

// A player looting the DM's minion sends its record with the items taken:
// accepted from him only as such a loot, so every replica gives the items up.
TEST_F(Dispatcher, AnotherPlayerMaySendALootableMinionOnlyWithItsItemsTaken) {
    Cast();
    const auto orc = GlobalFunctions::GetMinion(QStringLiteral("m-orc"));
    auto dagger = std::make_shared<clsItem>();
    dagger->m_sIdentifiedName = QStringLiteral("Dagger");
    orc->m_oItems.Add(dagger);
    // Builds the record a looting player would send: a copy of the orc without its items, plus the
    // row's extra change. Working on a copy matters, because the registered orc must keep its
    // dagger until the message is accepted.
    const auto looted = [&](const std::function<void(clsCharacter&)>& change) {
        const auto copy = orc->Copy();
        copy->m_oItems.RemoveAll();
        change(*copy);
        return copy->Serialize(true);
    };
    struct Case {
        const char* what;
        bool lootable;
        std::function<void(clsCharacter&)> change;
        bool accepted;
    };
    // The first row is the one permitted form. The others each break one condition: the minion is
    // not marked as lootable, or something besides the items differs. Raising the hit points by
    // one differs from the rolled value whatever it was.
    const Case cases[] = {
        {"the items taken", true, [](clsCharacter&) {}, true},
        {"the items taken from a minion that cannot be looted", false, [](clsCharacter&) {}, false},
        {"the items taken and the hit points changed", true,
         [](clsCharacter& c) { ++c.nHP; }, // its hit points are rolled
         false},
        {"the items taken and the minion made his", true,
         [](clsCharacter& c) { c.nOwnerNumber = 3; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the record is built in the same pass, so the copy carries the same flag and
        // the flag itself is no difference between the two.
        orc->bCanLootMinion = c.lootable;
        // An accepted loot empties the orc, so it is given exactly one dagger again. Otherwise a
        // refused row would find no items and look accepted.
        orc->m_oItems.RemoveAll();
        orc->m_oItems.Add(dagger);
        veld::net::ForgetAllPeers(); // each refusal logged
        const int refusedBefore = ErrorLines(QStringLiteral("Refused"));
        // Player 3 is not the owner, since the orc belongs to player 2, so the message can pass
        // only as a loot.
        Receive(codes::kMinionAllStats, {"m-orc", looted(c.change)}, 3);
        EXPECT_EQ(orc->m_oItems.Col().Count() == 0, c.accepted);
        EXPECT_EQ(ErrorLines(QStringLiteral("Refused")) - refusedBefore, c.accepted ? 0 : 1);
    }
}

TEST_F(Dispatcher, ACharacterOfAPlayerNotSeenYetRegistersThatPlayerFirst) {
    // No player has been set up here. The sender, the owner given beside the record and the owner
    // inside it are all 4, so the ownership checks pass and the new player can be created.
    Receive(codes::kPlayerAllStats, {"4", "g-new", Record("g-new", "Newt", 4), "True"}, 4);
    // Players are kept under a key made of # and their number. The lookup gives a null pointer
    // when there is none, so it is asserted before being used.
    const auto* player = g_colPlayers.Find(QStringLiteral("#4"));
    ASSERT_TRUE(player);
    ASSERT_TRUE((*player)->GetCharacter(QStringLiteral("g-new")));
    EXPECT_EQ((*player)->GetCharacter(QStringLiteral("g-new"))->sName, QStringLiteral("Newt"));
}

TEST_F(Dispatcher, FailuresAndShortMessagesLeaveOneErrorLineEach) {
    // The DM names a character that does not exist. The failure ends in one error line naming the
    // dispatcher, and the test carries on to the next message.
    Receive(codes::kKillCharacter, {QStringLiteral("nobody")}, 2);
    EXPECT_EQ(ErrorLines(QStringLiteral("MsgHandling.ProcessSingleMessage.")), 1);
    // Two values arrive where the code needs four. The message is turned away before it can
    // register player 4, unlike the complete one in the test above.
    Receive(codes::kPlayerAllStats, {QStringLiteral("4"), QStringLiteral("g-x")}, 4);
    EXPECT_EQ(ErrorLines(QStringLiteral("2 of 4 values")), 1);
    EXPECT_FALSE(g_colPlayers.Find(QStringLiteral("#4")));
}

} // namespace
