// The options window's number rules: replay counts bounded to 0..100, chat
// lines as whole 32-bit numbers and delays as 16-bit ones, rounded half to even.
#include "mainwindow/optionnumbers.h"
#include "platform/errors.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using veld::OptionNumbers::ReplayLines;
using veld::OptionNumbers::WholeNumber;

// Gives typed text to the three parsers and compares the optional number they return. Text that is
// no number yields nullopt, whereas a number too large for its type raises VeldError. ReplayLines
// is the exception, as it pulls such values to the nearest bound.
struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
};

TEST(OptionNumbers, ReplayLinesAreBoundedThenRounded) {
    // Bounding comes first, so 1e9 becomes 100 before any conversion could overflow. Halves go to
    // the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const Case cases[] = {
        {"250", 100}, {"-4", 0},  {"abc", std::nullopt}, {"", std::nullopt}, {"42", 42},
        {"2.5", 2},   {"3.5", 4}, {"100.4", 100},        {"1e9", 100},       {" 7 ", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ReplayLines(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(OptionNumbers, ChatLinesAreWholeThirtyTwoBitNumbers) {
    // 40000 would not fit a 16-bit delay, and 12x is rejected whole, not read as 12.
    const Case cases[] = {
        {"2.5", 2},   {"3.5", 4},         {"2000", 2000},        {"40000", 40000},
        {"-15", -15}, {"", std::nullopt}, {"12x", std::nullopt}, {"abc", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(WholeNumber(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(OptionNumbers, ANumberBeyondThirtyTwoBitsRaisesOverflow) {
    EXPECT_THROW(WholeNumber(QStringLiteral("3000000000")), veld::VeldError);
}

TEST(OptionNumbers, DelaysAreWholeSixteenBitNumbers) {
    const Case cases[] = {{"2.5", 2},         {"3.5", 4},         {"32767", 32767},
                          {"-32768", -32768}, {"", std::nullopt}, {"12x", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(veld::OptionNumbers::Delay(QString::fromLatin1(c.text)), c.expected) << c.text;
    // The first values outside each end of the range, whose ends are accepted above.
    for (const char* beyond : {"32768", "40000", "-32769"})
        EXPECT_THROW(veld::OptionNumbers::Delay(QString::fromLatin1(beyond)), veld::VeldError)
            << beyond;
}

TEST(OptionNumbers, TheReplayMessageHasItsTwoLines) {
    EXPECT_EQ(veld::OptionNumbers::ReplayLinesMessage(),
              QStringLiteral("An invalid number was specified for the Replay Converation field."
                             "\r\nPlease specify a valid number between 0 and 100."));
}

} // namespace
