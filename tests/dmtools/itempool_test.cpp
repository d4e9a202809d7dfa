// The DM's item pool in the player database: the listing, the distribution
// notes (any text, stored as a value), the notes lines, and the experience
// amount as the DM types it.
#include "dmtools/itempool.h"
#include "network/experienceamount.h"
#include "refdata/clsitem.h"
#include "tests/core/playerdbfolder.h"

#include <gtest/gtest.h>

namespace {

// Adds a way to fill the item table of the database that the tests share through g_oDB.
class ItemPool : public PlayerDbFolder {
protected:
    // Saves through the item's own Save and returns the ID the item holds afterwards, which lets a
    // test match listed rows to saved ones. Without an owner the item belongs to the pool; any
    // other owner must keep it out of the listing.
    std::int32_t Stored(const QString& identified, const QString& unidentified,
                        std::int32_t owner = veld::dm::kPoolCharacterID) {
        clsItem item;
        item.m_sIdentifiedName = identified;
        item.m_sUnIdentifiedName = unidentified;
        item.m_nCharID = owner;
        item.Save(g_oDB);
        return item.m_nItemID;
    }
};

TEST_F(ItemPool, ListsOnlyUnownedRowsByIdentifiedNameShowingTheTrimmedNames) {
    const auto sword = Stored(QStringLiteral("sword"), QStringLiteral("blade"));
    Stored(QStringLiteral("Axe"), QStringLiteral("axe"), 7); // a character's
    const auto ring = Stored(QString(), QStringLiteral("  Plain ring "));
    const auto amulet = Stored(QStringLiteral("Amulet "), QStringLiteral("x"));
    // A name made only of blanks counts as no identified name, so this row is shown as "Dull
    // stone".
    const auto blank = Stored(QStringLiteral("   "), QStringLiteral("Dull stone"));
    const auto nothing = Stored(QString(), QString());

    // Six items were saved and one belongs to character 7, which leaves five rows. Texts and IDs
    // are gathered in step, so the same index in both lists means the same row.
    QStringList texts;
    QList<std::int32_t> ids;
    for (const veld::dm::PoolEntry& e : veld::dm::ListPool(g_oDB)) {
        texts << e.text;
        ids << e.itemID;
    }
    // Rows without an identified name come first, shown by their unidentified names.
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts.mid(3), (QStringList{"Amulet", "sword"}));
    EXPECT_EQ(ids.mid(3), (QList<std::int32_t>{amulet, sword}));
    // The order among the three rows without an identified name is left open, so their texts are
    // sorted before comparing and their IDs are looked up by text.
    QStringList blanks = texts.mid(0, 3);
    blanks.sort();
    EXPECT_EQ(blanks, (QStringList{"", "Dull stone", "Plain ring"}));
    EXPECT_EQ(ids.value(texts.indexOf(QStringLiteral("Plain ring"))), ring);
    EXPECT_EQ(ids.value(texts.indexOf(QStringLiteral("Dull stone"))), blank);
    EXPECT_EQ(ids.value(texts.indexOf(QString())), nothing);
}

TEST_F(ItemPool, NotesOfAnyTextAreStoredAsTheyStand) {
    EXPECT_EQ(veld::dm::LoadDistributionNotes(g_oDB), QString());
    // Quotes and an SQL statement in the text would break or change a query built by joining
    // strings. The notes must come back unchanged, and PlayerInfo must still have its single row.
    const QString notes =
        QStringLiteral("{\\rtf1 Bob's \"sword\"'); DROP TABLE PlayerInfo; -- \\par}");
    veld::dm::SaveDistributionNotes(g_oDB, notes);
    EXPECT_EQ(veld::dm::LoadDistributionNotes(g_oDB), notes);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PlayerInfo")), QVariantList{QVariant(1)});
}

TEST_F(ItemPool, NotesLinesNameEveryRecipientAndStartALineOnlyAfterText) {
    const QDateTime when(QDate(2026, 12, 17), QTime(10, 30));
    // Only the ends of the lines are compared, so the way the date and time are written in front
    // is not fixed here.
    const QString line = veld::dm::ItemNotesLine(when, QStringLiteral("Sword"),
                                                 {QStringLiteral("Ann"), QStringLiteral("Bo")});
    EXPECT_TRUE(line.endsWith(QStringLiteral(": Sword given to Ann, Bo"))) << line.toStdString();
    EXPECT_TRUE(veld::dm::ItemNotesLine(when, QStringLiteral("Sword"), {})
                    .endsWith(QStringLiteral(" given to ")));
    EXPECT_TRUE(veld::dm::ExpNotesLine(when, QStringLiteral("5,000"), {QStringLiteral("Ann")})
                    .endsWith(QStringLiteral(": 5,000 EXP given to Ann")));
    // The line break goes between two lines, so the first line in empty notes gets none before it.
    EXPECT_EQ(veld::dm::AppendNotesLine(QString(), QStringLiteral("one")), QStringLiteral("one"));
    EXPECT_EQ(veld::dm::AppendNotesLine(QStringLiteral("one"), QStringLiteral("two")),
              QStringLiteral("one\r\ntwo"));
}

// A new entry falls back to the unidentified name only when the identified one is empty, so two
// blanks stay as they are. An edited entry also falls back when the name is all blanks. Neither
// trims its result: "Rock " and " Gem" keep their blanks, unlike in the pool listing.
TEST_F(ItemPool, EntryTextsAfterSavingNewAndEditedItems) {
    EXPECT_EQ(veld::dm::NewEntryText(QStringLiteral("  "), QStringLiteral("Rock")),
              QStringLiteral("  "));
    EXPECT_EQ(veld::dm::NewEntryText(QString(), QStringLiteral("Rock")), QStringLiteral("Rock"));
    EXPECT_EQ(veld::dm::EditedEntryText(QStringLiteral("  "), QStringLiteral("Rock ")),
              QStringLiteral("Rock "));
    EXPECT_EQ(veld::dm::EditedEntryText(QStringLiteral(" Gem"), QStringLiteral("Rock")),
              QStringLiteral(" Gem"));
}

// Commas must split the digits into full groups of three after a leading group, so "5,00",
// "1,2345" and ",500" are refused. Blanks around the number are ignored but one inside it is not,
// and an exponent is read: "1e3" gives 1000.
TEST(ExperienceAmount, ReadsPlainAndGroupedNumbersAndRefusesTheRest) {
    const struct {
        const char* typed;
        // Empty for a refused text, so that a refusal cannot be taken for an amount of zero.
        std::optional<double> amount;
    } cases[] = {
        {"5,000", 5000},
        {"250", 250},
        {"-10", -10},
        {" 1,234.5 ", 1234.5},
        {"12,345,678", 12345678},
        {"0.5", 0.5},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"5,00", std::nullopt},
        {"1,2345", std::nullopt},
        {",500", std::nullopt},
        {"5 000", std::nullopt},
        {"1e3", 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(veld::ExperienceAmount(QString::fromLatin1(c.typed)), c.amount) << c.typed;
}

} // namespace
