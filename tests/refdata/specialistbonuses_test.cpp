// Weapon specialisation bonuses: sums over the rows down to the level's row.
#include "refdata/specialistbonuses.h"
#include "tablefixture.h"

namespace {

// The tests write their own bonus rows, then compare the three results of one call as a single
// value.
class SpecialistBonuses : public TableFolderTest {
protected:
    // The base SetUp comes first because it points g_sDataPath at the scratch folder that
    // WriteData writes into.
    void SetUp() override {
        TableFolderTest::SetUp();
        WriteData(QStringLiteral("OnlineR.DAT"),
                  QStringLiteral("H\r\n1,0,\"Rules\"\r\n2,-1,\"Specialist Bonuses\","
                                 "\"SpecialistBonuses.DAT\"\r\n"));
    }
    // The leading 5 is the column count, so each row passed in needs five cells.
    void WriteTable(const QString& rows) {
        WriteData(QStringLiteral("SpecialistBonuses.DAT"),
                  QStringLiteral("5\r\nLevel,Name,Damage,To Hit,Initiative\r\n") + rows);
    }
    // The -99 start values differ from every expected result, so an output the call leaves unset
    // fails the comparison instead of passing as zero.
    struct Bonuses {
        int damage = -99, hit = -99, init = -99;
        bool operator==(const Bonuses&) const = default;
    };
    static Bonuses For(int level) {
        Bonuses b;
        GlobalFunctions::GetWeapSpecializedBonuses(level, b.damage, b.hit, b.init);
        return b;
    }
};

TEST_F(SpecialistBonuses, SumsTheRowsDownToTheLevel) {
    WriteTable(QStringLiteral("1,Proficient,1,0,1\r\n2,Specialized,1,1,1\r\n3,Master,2,1,0\r\n"));
    EXPECT_EQ(For(1), (Bonuses{1, 0, -1}));
    // Initiative comes back negated: rows 1 and 2 hold 1 + 1, giving -2, while damage and to hit
    // keep their sign.
    EXPECT_EQ(For(2), (Bonuses{2, 1, -2}));
    EXPECT_EQ(For(3), (Bonuses{4, 2, -2}));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(SpecialistBonuses, UnknownLevelGivesZerosAndTheError) {
    WriteTable(QStringLiteral("1,Proficient,1,0,1\r\n"));
    EXPECT_EQ(For(9), (Bonuses{0, 0, 0}));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_EQ(
        TeskErrorHandler::LastError().description,
        QStringLiteral("Unable to find a specialization bonow for <9> level of specilization."));
    EXPECT_TRUE(
        ErrorLog().contains(QStringLiteral("GlobalFunctions.GetWeapSpecializedBonuses.Unable to "
                                           "find a specialization bonow for <9>")));
}

TEST_F(SpecialistBonuses, FractionsRoundHalfToEven) {
    WriteTable(QStringLiteral("1,A,0.5,1.5,2.5\r\n"));
    // 0.5 goes to 0, 1.5 to 2, and 2.5 to 2, which is then negated.
    EXPECT_EQ(For(1), (Bonuses{0, 2, -2}));
}

TEST_F(SpecialistBonuses, CellThatIsNoNumberKeepsTheSumsBeforeIt) {
    WriteTable(QStringLiteral("1,A,1,1,1\r\n2,B,2,x,2\r\n"));
    // Damage has already taken 1 + 2 when the x stops the sum, so to hit and initiative keep row
    // 1's values.
    EXPECT_EQ(For(2), (Bonuses{3, 1, -1}));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
}

TEST_F(SpecialistBonuses, MissingTableGivesZeros) {
    EXPECT_EQ(For(1), (Bonuses{0, 0, 0}));
    EXPECT_EQ(m_dialogs->asked().size(), 1u); // the missing-table report
}

} // namespace
