// The player record: list text, last speaker and character lookups.

#include "characters/clsplayer.h"
#include "tests/core/programfolder.h"

#include <gtest/gtest.h>

namespace {

using PlayerRecord = ProgramFolder;

// The number is right-aligned to two places, and three digits simply widen the line. With the
// version shown, the name is padded to 14 characters, so "Bob" gets 11 spaces and a 14-letter name
// touches the version. The 20-letter name is kept whole and its version is left out.
TEST(PlayerName, PaddingAndVersion) {
    const struct {
        int number;
        const char* name;
        bool showVersion;
        const char* expected;
    } cases[] = {
        {3, "Bob", false, " 3.)  Bob"},
        {3, "Bob", true, " 3.)  Bob           1.0.0.40"},
        {7, "Al", true, " 7.)  Al            1.0.0.40"},
        {12, "ABCDEFGHIJKLMNOPQRST", true, "12.)  ABCDEFGHIJKLMNOPQRST"},
        {12, "ABCDEFGHIJKLMN", true, "12.)  ABCDEFGHIJKLMN1.0.0.40"},
        {123, "Zed", false, "123.)  Zed"},
    };
    for (const auto& c : cases) {
        clsPlayer p;
        p.nNumber = c.number;
        p.sName = QString::fromUtf8(c.name);
        p.sVersion = "1.0.0.40";
        EXPECT_EQ(p.PlayerName(c.showVersion), QString::fromUtf8(c.expected)) << c.expected;
    }
    clsPlayer p;
    p.nNumber = 1;
    p.sName = "Ann";
    // The argument defaults to false. Name() on the next line returns the class name, not the
    // player's "Ann".
    EXPECT_EQ(p.PlayerName(), p.PlayerName(false));
    EXPECT_EQ(p.Name(), u"clsPlayer");
}

// With no speaker set, the answer is the first character still in the collection, so the order of
// adding matters. An empty collection is checked before the stored speaker.
TEST_F(PlayerRecord, LastCharToTalk) {
    clsPlayer p;
    p.sName = "Bob";
    EXPECT_EQ(p.LastCharToTalk(), nullptr);
    EXPECT_TRUE(errorLines().last().endsWith(
        u"clsPlayer.LastCharToTalk.Player Bob has no characters loaded."))
        << errorLines().last().toStdString();

    auto first = std::make_shared<clsCharacter>();
    auto second = std::make_shared<clsCharacter>();
    auto third = std::make_shared<clsCharacter>();
    p.AddCharacter(first);
    p.AddCharacter(second);
    p.AddCharacter(third);
    EXPECT_EQ(p.LastCharToTalk(), first);
    p.RemoveCharacter(*first);
    EXPECT_EQ(p.LastCharToTalk(), second);

    // From here the stored speaker takes precedence over the first character, which is still the
    // second one added.
    p.LastCharToTalk(third);
    p.RemoveCharacter(*third);
    EXPECT_EQ(p.LastCharToTalk(), third); // a removed speaker stays the answer

    p.RemoveCharacter(*second);
    EXPECT_EQ(p.LastCharToTalk(), nullptr); // no characters: none, even with a speaker
}

// Characters are keyed by '#' plus their GUID, so a GUID can be added once, while nCharID may
// repeat.
TEST_F(PlayerRecord, AddRemoveAndLookups) {
    clsPlayer p;
    auto a = std::make_shared<clsCharacter>();
    auto b = std::make_shared<clsCharacter>();
    a->nCharID = 4;
    b->nCharID = 4;
    p.AddCharacter(a);
    p.AddCharacter(b);
    // The log is compared with this starting size, so that exactly one new entry, from the refused
    // duplicate, is accepted.
    const int errorsBefore = errorLines().size();
    p.AddCharacter(a); // duplicate key: refused and logged
    EXPECT_EQ(p.m_colCharacters.Count(), 2);
    EXPECT_EQ(errorLines().size(), errorsBefore + 1);
    EXPECT_TRUE(errorLines().last().contains(u"clsPlayer.AddCharacter."));

    EXPECT_EQ(p.GetCharacter(a->sGUID), a);
    // Both characters have ID 4, and the one added later is found.
    EXPECT_EQ(p.GetCharacterByID(4), b);
    EXPECT_EQ(p.GetCharacterByID(5), nullptr);
    EXPECT_EQ(p.GetCharacter("Character:none(1)"), nullptr);

    // The stranger has its own GUID, so its key matches nothing and the removal leaves both
    // characters in place.
    clsCharacter stranger;
    p.RemoveCharacter(stranger);
    EXPECT_EQ(p.m_colCharacters.Count(), 2);
    EXPECT_EQ(errorLines().size(), errorsBefore + 1); // lookups and misses log nothing
    // Positions count from 1, and the refused duplicate has not displaced the first entry.
    EXPECT_EQ(p.m_colCharacters.KeyAt(1), u'#' + a->sGUID);
}

} // namespace
