// Who may send the combat codes: rounds only from the DM; an initiative only
// for the sender's own character or minion (the DM: any minion), the monsters'
// entry only from the DM; check marks from anyone.
#include "chat/combattracking.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/refusallog.h"
#include "tests/core/registryfixture.h"

namespace codes = veld::codes;

namespace {

// Player 2 plays the DM in these tests, player 3 owns the character g-elf, and player 4 is another
// sender who owns nothing here.
class CombatSenders : public RegistryTest {
protected:
    void TearDown() override {
        // The round's entries and check marks live outside the fixture, so they are dropped here.
        // Otherwise initiatives accepted in one test would still be there when the next one counts
        // entries.
        veld::combat::NewRound();
        RegistryTest::TearDown();
    }
    // Counts the logged error lines that mention a refusal. The total covers the whole test so
    // far, so callers take it before and after a message and compare the difference.
    int Refusals() const {
        int n = 0;
        for (const QString& line : errorLines())
            n += line.contains(QStringLiteral("Refused"));
        return n;
    }
};

TEST_F(CombatSenders, RoundsComeFromTheDMAndInitiativesFromTheirOwners) {
    struct Case {
        const char* what;
        QString code;
        QStringList values;
        std::int32_t sender;
        bool accepted;
    };
    // Owning the target is not the whole rule: the DM is refused for g-elf, a player's character,
    // but accepted for m-imp, a player's minion. An empty GUID stands for the monsters' entry. The
    // last row shows that player 4 may set a mark on a character he does not own.
    const std::vector<Case> cases = {
        {"begin combat from a player", codes::kBeginCombat, {"5"}, 3, false},
        {"begin combat from the DM", codes::kBeginCombat, {"5"}, 2, true},
        {"end combat from a player", codes::kEndCombat, {}, 4, false},
        {"the owner's initiative", codes::kCharInit, {"g-elf", "7"}, 3, true},
        {"another player's initiative", codes::kCharInit, {"g-elf", "7"}, 4, false},
        {"the DM setting a player's initiative", codes::kCharInit, {"g-elf", "7"}, 2, false},
        {"the owner's minion", codes::kCharInit, {"m-imp", "4"}, 3, true},
        {"the DM for a player's minion", codes::kCharInit, {"m-imp", "4"}, 2, true},
        {"another player's minion", codes::kCharInit, {"m-imp", "4"}, 4, false},
        {"the monsters' entry from a player", codes::kCharInit, {"", "6"}, 4, false},
        {"the monsters' entry from the DM", codes::kCharInit, {"", "6"}, 2, true},
        {"a character nobody knows", codes::kCharInit, {"g-none", "6"}, 3, false},
        {"a player's check mark", codes::kInitCheck, {"g-elf", "True"}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_colPlayers.Clear();
        g_colMinions.Clear();
        // Clears what is remembered about senders so that each refusal is logged afresh. Player 4
        // is refused in several rows, and the count below needs one line for each of them.
        veld::net::ForgetAllPeers();
        g_nDMPlayerNumber = 2;
        PlayerWith(3, {Character(QStringLiteral("Elf"), QStringLiteral("g-elf"), 3)});
        auto imp = Character(QStringLiteral("Imp"), QStringLiteral("m-imp"), 3);
        GlobalFunctions::AddMinion(imp, true);
        // Taken after the players and the minion are set up, so that the difference covers this
        // one message.
        const int before = Refusals();
        MsgHandling::ProcessSingleMessage(NetMessage(c.code, c.values, c.sender), false);
        // Acceptance is judged by the log alone: an accepted message adds no refusal line, a
        // refused one adds exactly one.
        EXPECT_EQ(Refusals() - before, c.accepted ? 0 : 1);
    }
}

TEST_F(CombatSenders, AReceivedInitiativeAndMarkAreKeptForTheRoundUntilTheNext) {
    g_nDMPlayerNumber = 2;
    PlayerWith(3, {Character(QStringLiteral("Elf"), QStringLiteral("g-elf"), 3)});
    MsgHandling::ProcessSingleMessage(NetMessage(codes::kBeginCombat, {"5"}, 2), false);
    MsgHandling::ProcessSingleMessage(NetMessage(codes::kCharInit, {"g-elf", "105"}, 3), false);
    MsgHandling::ProcessSingleMessage(NetMessage(codes::kInitCheck, {"g-elf", "True"}, 3), false);
    ASSERT_EQ(veld::combat::ThisRound().Entries().size(), 1u);
    // The message carried just the GUID and the number. The name in the text comes from the
    // registered character, which is why player 3 has to be set up first.
    EXPECT_EQ(veld::combat::ThisRound().Entries()[0].Text(), QStringLiteral("105 - Elf"));
    EXPECT_TRUE(veld::combat::ThisRound().Checked(QStringLiteral("g-elf")));
    // Sent as player 2, the DM, since a round change from a player would be refused and the entry
    // would stay.
    MsgHandling::ProcessSingleMessage(NetMessage(codes::kNextRound, {}, 2), false);
    EXPECT_TRUE(veld::combat::ThisRound().Entries().empty());
}

} // namespace
