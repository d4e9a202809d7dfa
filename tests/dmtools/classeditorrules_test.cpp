/*
 * Pins the rules for a class typed into the editor: the message a bad input gets, the stored form
 * of proficiency groups and the number kept for a crit-on text. Validation runs as a parameterised
 * test, one table row per run, while the other tests call their functions directly. No state is
 * shared between tests.
 */
#include "dmtools/classeditorrules.h"

#include <gtest/gtest.h>

namespace {

struct ValidationCase {
    const char* name;
    // True means that part has been supplied; false leads to its own "Please specify" message.
    bool levels, saves, thaco;
    const char* critOn;
    const char* message; // "" when the input passes
};

class ClassValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ClassValidation, FirstBrokenRuleNamesItsMessage) {
    const ValidationCase& c = GetParam();
    EXPECT_EQ(dmtools::ClassValidationMessage({QString::fromUtf8(c.name), c.levels, c.saves,
                                               c.thaco, QString::fromUtf8(c.critOn)}),
              QString::fromUtf8(c.message));
}

// The row with everything missing shows that the name is checked before the rest. A name of blanks
// counts as missing, though blanks before a name pass. Crit on accepts both ends, 1 and 20, and
// fractions between them.
INSTANTIATE_TEST_SUITE_P(
    Rules, ClassValidation,
    ::testing::Values(
        ValidationCase{"Ranger", true, true, true, "20", ""},
        ValidationCase{"Ranger", true, true, true, "1", ""},
        ValidationCase{"Ranger", true, true, true, "2.5", ""},
        ValidationCase{"  Ranger", true, true, true, "19", ""},
        ValidationCase{"   ", true, true, true, "20", "Please specify a class name."},
        ValidationCase{"", false, false, false, "", "Please specify a class name."},
        ValidationCase{"Ranger", false, true, true, "20", "Please specify a level progression."},
        ValidationCase{"Ranger", true, false, true, "20", "Please specify a saving throw chart."},
        ValidationCase{"Ranger", true, true, false, "20", "Please specify a THACO progression."},
        ValidationCase{"Ranger", true, true, true, "  ", "Please specify a crit on."},
        ValidationCase{"Ranger", true, true, true, "x", "Please specify a numeric crit on."},
        ValidationCase{"Ranger", true, true, true, "21",
                       "Please specify a crit on value between 1 and 20."},
        ValidationCase{"Ranger", true, true, true, "0",
                       "Please specify a crit on value between 1 and 20."}));

// Each group is followed by its separator, the last one too, so an empty list gives an empty text.
TEST(ClassProficiencies, StoredFormAndBothReadableForms) {
    EXPECT_EQ(dmtools::StoredProficiencies({}), QString());
    EXPECT_EQ(dmtools::StoredProficiencies({QStringLiteral("General"), QStringLiteral("Warrior")}),
              QStringLiteral("General<S>Warrior<S>"));
    for (const QString stored :
         {QStringLiteral("General<S>Warrior<S>"), QStringLiteral("General,Warrior")}) {
        EXPECT_TRUE(dmtools::HasProficiencyGroup(stored, QStringLiteral("Warrior")));
        EXPECT_FALSE(dmtools::HasProficiencyGroup(stored, QStringLiteral("Rogue")));
    }
}

// Validation lets 2.5 through, so the fraction has to go when the value is stored: 2.5 becomes 2,
// not 3.
TEST(ClassCritOn, FractionsStoreWholeNumbers) {
    EXPECT_EQ(dmtools::StoredCritOn(QStringLiteral("2.5")), 2);
    EXPECT_EQ(dmtools::StoredCritOn(QStringLiteral("19")), 19);
}

} // namespace
