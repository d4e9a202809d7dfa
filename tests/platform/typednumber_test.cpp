// Numbers as users type them: read with the user's locale, or in the plain
// form the program writes; what cannot be read is none.
#include "platform/typednumber.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <optional>

namespace {

// The tests change the process-wide default locale; the fixture puts it back afterwards so that
// later tests do not read numbers by the last locale used here.
class TypedNumber : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(m_before); }

private:
    // A default-constructed QLocale is a copy of the current default. It is taken as the fixture
    // is built, before the test body changes anything.
    QLocale m_before;
};

struct Case {
    const char* locale;
    const char* typed;
    std::optional<double> read;
    const char* stored; // "" when nothing is read
};

TEST_F(TypedNumber, ReadAsTheUserWritesAndStoredPlain) {
    // The locale's reading comes first and the plain form second. In German "1.000" is a grouped
    // thousand, while "12.5" has no valid grouping and is then read as plain 12.5. In US English
    // "1.000" is 1, and "12,5" fits neither form, so nothing is read.
    const Case cases[] = {
        {"de_DE", "1.000", 1000, "1000"},
        {"de_DE", "12,5", 12.5, "12.5"},
        {"de_DE", " -2,5 ", -2.5, "-2.5"},
        {"de_DE", "1.234.567,25", 1234567.25, "1234567.25"},
        {"de_DE", "12.5", 12.5, "12.5"}, // the program's own form still reads
        {"de_DE", "17", 17, "17"},
        {"de_DE", "zwei", std::nullopt, ""},
        {"de_DE", "2,5,5", std::nullopt, ""},
        {"de_DE", "", std::nullopt, ""},
        {"de_DE", "   ", std::nullopt, ""},
        {"en_US", "1,000", 1000, "1000"},
        {"en_US", "12.5", 12.5, "12.5"},
        {"en_US", "5,000", 5000, "5000"},
        {"en_US", "1.000", 1, "1"},
        {"en_US", "-3", -3, "-3"},
        {"en_US", "two", std::nullopt, ""},
        {"en_US", "12,5", std::nullopt, ""},
        {"fr_FR", "12,5", 12.5, "12.5"},
        {"C", "5,000", 5000, "5000"}, // a session without regional settings
        {"C", "12.5", 12.5, "12.5"},
    };
    for (const Case& t : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(t.locale)));
        const QString typed = QString::fromUtf8(t.typed);
        SCOPED_TRACE(std::string(t.locale) + " \"" + t.typed + "\"");
        EXPECT_EQ(veld::ReadTypedNumber(typed), t.read);
        // No stored form is turned into an empty text here, to match the empty entry in the table.
        EXPECT_EQ(veld::TypedNumberAsStored(typed).value_or(QString()),
                  QString::fromUtf8(t.stored));
    }
}

TEST_F(TypedNumber, WholeNumbersRoundHalvesToEvenAndStayIn32Bits) {
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14, where ordinary rounding up
    // would make the first one 13.
    EXPECT_EQ(veld::ReadTypedWholeNumber(QStringLiteral("12,5")), 12);
    EXPECT_EQ(veld::ReadTypedWholeNumber(QStringLiteral("13,5")), 14);
    EXPECT_EQ(veld::ReadTypedWholeNumber(QStringLiteral("2.147.483.647")), 2147483647);
    // One above the largest 32-bit value gives no number instead of wrapping round to a negative
    // one.
    EXPECT_EQ(veld::ReadTypedWholeNumber(QStringLiteral("2.147.483.648")), std::nullopt);
    // The lowest value is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(veld::ReadTypedWholeNumber(QStringLiteral("-2.147.483.648")), -2147483647 - 1);
    EXPECT_EQ(veld::ReadTypedWholeNumber(QStringLiteral("viel")), std::nullopt);
}

} // namespace
