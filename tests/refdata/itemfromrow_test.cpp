// An equipment row of the reference data made into an item.
#include "refdata/clstable.h"
#include "refdata/itemfromrow.h"

#include <gtest/gtest.h>

namespace {

// Builds a table from cells listed row by row, cols to a row. The first cols cells become row 1,
// the headers, so the first data row is row 2, the number passed below.
clsTable Table(int cols, const QStringList& cells) {
    std::vector<QString> all(cells.begin(), cells.end());
    clsTable table;
    table.AllData(TableCells(cols, std::move(all)));
    return table;
}

TEST(ItemFromRow, NumbersFillTheirFieldsAndTheRestDescribesTheItem) {
    // The headers " Cost " and "weight" still reach their fields, so neither outer blanks nor
    // letter case may matter in the header lookup.
    const clsTable table =
        Table(7, {"Item", " Cost ", "weight", "AC", "Damage", "Picture", "Notes", "Chain Mail",
                  "75 gp ", "6.5", "4", "1d8", "Chain.bmp", " heavy"});
    const auto item = veld::ItemFromTableRow(table, 2);
    EXPECT_EQ(item->m_sIdentifiedName, u"Chain Mail");
    EXPECT_EQ(item->m_sUnIdentifiedName, u"Chain Mail");
    EXPECT_EQ(item->m_sValue, u"75 gp "); // untrimmed
    EXPECT_EQ(item->m_nWeight, 6);        // 6.5 rounds to the even 6
    EXPECT_EQ(item->m_nACBonus, 6);       // 10 - 4
    EXPECT_EQ(item->m_nInitBonus, 0);     // 1d8 is no number
    EXPECT_EQ(item->m_sPicture, u"Chain.bmp");
    // A cell that fills no field becomes a "header = value" line, in column order. The value stays
    // untrimmed, hence two blanks before heavy. Picture has its own field and gives no line.
    EXPECT_EQ(item->m_sDescription, u"Damage = 1d8\r\nNotes =  heavy\r\n");
    EXPECT_EQ(item->m_nCharID, 0);
    EXPECT_EQ(item->m_nItemID, 0);
    EXPECT_FALSE(item->m_sGUID.isEmpty());
}

TEST(ItemFromRow, ANumberUnderDamageIsTheInitiativeBonusAndTextsGoToTheDescription) {
    const clsTable table =
        Table(4, {"Item", "Damage", "Weight", "AC", "Club", "2.5", "heavy", "n/a"});
    const auto item = veld::ItemFromTableRow(table, 2);
    EXPECT_EQ(item->m_nInitBonus, 2); // 2.5 rounds to the even 2
    EXPECT_EQ(item->m_nWeight, 0);
    // Text under AC leaves the bonus at 0 instead of counting as AC 0, which would give 10 - 0 =
    // 10.
    EXPECT_EQ(item->m_nACBonus, 0);
    EXPECT_EQ(item->m_sValue, u"0 gp"); // no Cost column: the default stays
    EXPECT_EQ(item->m_sDescription, u"Weight = heavy\r\nAC = n/a\r\n");
}

} // namespace
