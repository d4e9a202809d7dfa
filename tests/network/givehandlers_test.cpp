// Experience and items change only the owner's copy, which saves them.
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/dialogs.h"
#include "refdata/clsitem.h"
#include "tests/core/playerdbfolder.h"
#include "tests/support/boxesraised.h"

namespace {

// Feeds experience and item gifts from the DM straight into the message handler and checks what
// they do to one copy of the program. The fixture makes this copy player 1 and the DM player 2. A
// test registers a character or minion, sends a message as the DM, then inspects the in-memory
// object, the database and the recorded dialog boxes. The player and minion collections and the
// two player numbers are globals shared with the handlers, so they are set before each test.
class GiveHandlers : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        g_colPlayers.Clear();
        g_colMinions.Clear();
        // The two numbers must differ: this copy then plays an ordinary owner, and messages sent
        // as player 2 come from the DM.
        g_nMyPlayerNumber = 1;
        g_nDMPlayerNumber = 2;
    }
    void TearDown() override {
        g_colPlayers.Clear();
        g_nMyPlayerNumber = 0;
        g_nDMPlayerNumber = -1;
        PlayerDbFolder::TearDown();
    }
    // A stored character of player `owner`, registered.
    std::shared_ptr<clsCharacter> Hero(std::int32_t owner, bool dualClassed, int exp1, int exp2) {
        // The character is saved before it is registered, so a stored row already exists when a
        // gift arrives and a test can tell whether the handler updated it.
        auto c = std::make_shared<clsCharacter>();
        c->sName = QStringLiteral("Hero");
        c->nOwnerNumber = owner;
        c->nClassID2 = dualClassed ? 3 : 0;
        c->nExperience1 = exp1;
        c->nExperience2 = exp2;
        c->nExpForNextLevel1 = 1000;
        c->nExpForNextLevel2 = 1000;
        c->Save(g_oDB);
        GlobalFunctions::AddCharacter(GlobalFunctions::GetPlayer(owner), c);
        return c;
    }
    // The last value, 2, is the sender and has to equal g_nDMPlayerNumber for the message to count
    // as the DM's.
    void FromDM(const QString& code, const QStringList& values) {
        MsgHandling::ProcessSingleMessage(NetMessage(code, values, 2), false);
    }

    veld::ScopedScriptedDialogs dialogs;
};

// Rounding applies to the new total, with halves going to the even number. For a dual class, 5 on
// top of 0 gives 2.5 and so 2, while 5 on top of 1 gives 3.5 and so 4.
TEST_F(GiveHandlers, ExperienceIsSplitForDualClassesAndRoundedToEven) {
    const struct {
        bool dual;
        int exp1, exp2;
        const char* amount;
        int want1, want2;
    } cases[] = {
        {true, 0, 0, "7", 4, 4},
        {true, 0, 0, "5", 2, 2},
        {true, 1, 1, "5", 4, 4},
        {false, 10, 0, "5", 15, 0},
        {false, 0, 0, "2.5", 2, 0},
        // As the pool window proposes it: digit groups.
        {false, 0, 0, "5,000", 5000, 0},
        {true, 0, 0, "1,001", 500, 500},
    };
    for (const auto& c : cases) {
        // Drops the previous case's hero, so that only the current one is registered for player 1.
        g_colPlayers.Clear();
        const auto hero = Hero(1, c.dual, c.exp1, c.exp2);
        FromDM(veld::codes::kGiveExp, {hero->sGUID, QString::fromLatin1(c.amount)});
        EXPECT_EQ(hero->nExperience1, c.want1) << c.amount;
        EXPECT_EQ(hero->nExperience2, c.want2) << c.amount;
        clsPlayer stored;
        stored.LoadCharacters(g_oDB);
        bool saved = false;
        // Heroes of earlier cases stay in the database, so the row is matched by nCharID as well
        // as by its experience.
        for (const auto& s : stored.m_colCharacters)
            saved |= s.second->nCharID == hero->nCharID && s.second->nExperience1 == c.want1;
        EXPECT_TRUE(saved) << c.amount;
    }
    // No chat room open: the owner is told in a box.
    RaiseWaitingBoxes();
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Exp Distributed"));
    // The first box belongs to the first case: it names the whole gift of 7, not the 4 each class
    // ends up with.
    EXPECT_EQ(dialogs->asked().front().prompt,
              QStringLiteral("The DM just gave Hero  7 experiance.  Because you are dual classed "
                             "the experiance was equally divided between both classes."));
}

// A comma counts only as a proper digit group: "5,000" is read as 5000 above, while "5,00" is no
// number at all.
TEST_F(GiveHandlers, AnAmountHoldingNoNumberChangesNothing) {
    const auto hero = Hero(1, false, 10, 0);
    FromDM(veld::codes::kGiveExp, {hero->sGUID, QStringLiteral("5,00")});
    FromDM(veld::codes::kGiveExp, {hero->sGUID, QStringLiteral("lots")});
    EXPECT_EQ(hero->nExperience1, 10);
    for (const auto& asked : dialogs->asked())
        EXPECT_NE(asked.title, QStringLiteral("Exp Distributed"));
}

TEST_F(GiveHandlers, GiftsToAnotherPlayersCharacterChangeNothingHere) {
    // Owner 3 is neither this copy's player nor the DM.
    const auto hero = Hero(3, false, 10, 0);
    FromDM(veld::codes::kGiveExp, {hero->sGUID, QStringLiteral("50")});
    clsItem sword;
    sword.m_sIdentifiedName = QStringLiteral("Sword");
    FromDM(veld::codes::kGiveItem, {QStringLiteral("The DM"), hero->sGUID, sword.Serialize()});
    EXPECT_EQ(hero->nExperience1, 10);
    EXPECT_EQ(hero->m_oItems.Col().Count(), 0);
    EXPECT_TRUE(dialogs->asked().empty());
}

// A minion is held alike by every copy: each copy, its owner's or not, takes
// the item under the GUID the giver made for it; only the owner is told.
TEST_F(GiveHandlers, EveryCopyGivesTheMinionTheSameItem) {
    // Owner 2 is the DM and owner 1 is this copy, so the same gift is handled once as a bystander
    // and once as the owner.
    for (const std::int32_t owner : {2, 1}) {
        g_colMinions.Clear();
        auto orc = std::make_shared<clsCharacter>();
        orc->sName = QStringLiteral("Orc2");
        orc->nOwnerNumber = owner;
        GlobalFunctions::AddMinion(orc, true);
        clsItem pouch;
        pouch.m_sIdentifiedName = QStringLiteral("Gold Pouch");
        pouch.MakeNewGUID();
        FromDM(veld::codes::kGiveItem, {QStringLiteral("The DM"), orc->sGUID, pouch.Serialize()});
        RaiseWaitingBoxes();
        ASSERT_EQ(orc->m_oItems.Col().Count(), 1) << "owner " << owner;
        // The collection counts from 1, so At(1) is its first item.
        EXPECT_EQ(orc->m_oItems.Col().At(1)->m_sGUID, pouch.m_sGUID) << "owner " << owner;
        EXPECT_EQ(orc->m_oItems.Col().At(1)->ItemName(), QStringLiteral("Gold Pouch"));
    }
    // Checked after both passes: the one box comes from the pass with owner 1.
    ASSERT_EQ(dialogs->asked().size(), 1u) << "only the owner's copy tells";
}

// Unlike a minion's item, which keeps the giver's GUID, a gift to a player's character gets a GUID
// and item number of its own and is tied to that character's nCharID.
TEST_F(GiveHandlers, AGivenItemBecomesANewItemOfTheCharacter) {
    const auto hero = Hero(1, false, 0, 0);
    clsItem sword;
    sword.m_sIdentifiedName = QStringLiteral("Sword");
    sword.m_nItemID = 77;
    sword.MakeNewGUID();
    FromDM(veld::codes::kGiveItem, {QStringLiteral("The DM"), hero->sGUID, sword.Serialize()});
    ASSERT_EQ(hero->m_oItems.Col().Count(), 1);
    const auto& item = hero->m_oItems.Col().At(1);
    EXPECT_NE(item->m_sGUID, sword.m_sGUID);
    EXPECT_NE(item->m_nItemID, 77);
    EXPECT_EQ(item->m_nCharID, hero->nCharID);
    // The notice waits until it is raised, so this must run before the boxes are counted.
    RaiseWaitingBoxes();
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].prompt,
              QStringLiteral("The DM just gave Hero the item \"Sword\""));
}

} // namespace
