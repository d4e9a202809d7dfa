// The Basic helpers as tables of cases: the rules the data files, records and
// settings rely on.

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "tests/support/qtprinters.h"
#include "tests/support/raised.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(Basic, BankersRounding) {
    const struct {
        double in;
        double out;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},   {-0.5, -0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7},     {1e6 + 0.5, 1e6}};
    for (const auto& c : cases)
        EXPECT_EQ(vb::BankersRound(c.in), c.out) << c.in;
}

// The whole text must be one number. Blanks around it, a gap after the sign, a D exponent and the
// &H and &o prefixes are accepted. A digit is required in the mantissa, after an exponent letter
// and after a prefix, so ".", "1e" and "&H" fail. A comma, digits of another script and the word
// True are not numeric.
TEST(Basic, IsNumeric) {
    const struct {
        const char* text;
        bool numeric;
    } cases[] = {
        {"12", true},          {" 12 ", true},   {"-1.5", true},  {"+3", true},
        {".5", true},          {"5.", true},     {"1e5", true},   {"1E-3", true},
        {"2D2", true},         {"&H1F", true},   {"&o17", true},  {"- 5", true},
        {"\t7", true},         {"", false},      {" ", false},    {"abc", false},
        {"12abc", false},      {"1.2.3", false}, {"-", false},    {".", false},
        {"1e", false},         {"&H", false},    {"&HZZ", false}, {"1 2", false},
        {"e5", false},         {"True", false},  {"007", true},   {"123456789", true},
        {"12345678901", true}, {"18/01", false}, {"3-5", false},  {"17+", false},
        {"1,5", false},        {"١٢", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::IsNumeric(QString::fromUtf8(c.text)), c.numeric) << '"' << c.text << '"';
    // Whole numbers read as the general syntax reads them.
    EXPECT_EQ(vb::CDbl(QStringLiteral("007")), 7);
    EXPECT_EQ(vb::CDbl(QStringLiteral(" 123456789 ")), 123456789);
    // This value is above 2147483647, so a conversion that went through a 32-bit integer would
    // fail here; a double holds it exactly.
    EXPECT_EQ(vb::CDbl(QStringLiteral("12345678901")), 12345678901.0);
    EXPECT_TRUE(vb::IsNumeric(QVariant(3)));
    EXPECT_TRUE(vb::IsNumeric(QVariant())); // Empty counts as 0
    EXPECT_FALSE(vb::IsNumeric(QVariant(QStringLiteral("x"))));
}

// Val never rejects text: it reads the longest number at the front and gives 0 when there is none.
// Blanks between digits are skipped, so "  1 2 3" gives 123 although IsNumeric refuses "1 2". An
// exponent without digits is dropped ("1e" gives 1), and reading "0x10" stops at the x.
TEST(Basic, Val) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12}, {"  1 2 3", 123}, {"1.5.6", 1.5}, {"abc", 0},   {"-3.7x", -3.7},
        {"&H1F", 31},  {"&O17", 15},     {"1e3", 1000},  {"1e", 1},    {"", 0},
        {"\t7", 7},    {".5", 0.5},      {"+4", 4},      {" - 3", -3}, {"2d2x", 200},
        {"3,000", 3},  {"1E+2", 100},    {"0x10", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

// Rounding comes before the range check, and ties go to even. 2147483647.5 therefore becomes
// 2147483648 and overflows, while -2147483648.5 becomes -2147483648 and still fits. Text that is
// not wholly numeric, the empty string included, is a type mismatch rather than 0.
TEST(Basic, WholeNumberConversions) {
    const struct {
        const char* text;
        std::optional<std::int32_t> lng; // nothing: raises
        // Read only when lng is empty; the rows that convert carry 0 here.
        long error;
    } cases[] = {
        {"2.5", 2, 0},
        {"3.5", 4, 0},
        {"-2.5", -2, 0},
        {"-3.5", -4, 0},
        {" 12 ", 12, 0},
        {"1e3", 1000, 0},
        {"&H10", 16, 0},
        {"2147483647", 2147483647, 0},
        {"2147483647.5", std::nullopt, veld::kErrOverflow},
        {"-2147483648.5", -2147483648LL, 0}, // half to the even neighbour, still in range
        {"-2147483649", std::nullopt, veld::kErrOverflow},
        {"abc", std::nullopt, veld::kErrTypeMismatch},
        {"", std::nullopt, veld::kErrTypeMismatch},
        {"12abc", std::nullopt, veld::kErrTypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.lng) {
            EXPECT_EQ(vb::CLng(QString::fromUtf8(c.text)), *c.lng);
        } else {
            EXPECT_EQ(Raised([&] { vb::CLng(QString::fromUtf8(c.text)); }), c.error);
        }
    }
}

// The 16-bit limits follow the same order of rounding, then checking: 32767.4 drops to 32767, but
// 32767.5 goes to the even 32768 and overflows. At the other end -32768.5 goes to the even -32768
// and fits.
TEST(Basic, IntegerConversions) {
    EXPECT_EQ(vb::CInt(32767.4), 32767);
    EXPECT_EQ(Raised([] { vb::CInt(32767.5); }), veld::kErrOverflow);
    EXPECT_EQ(vb::CInt(-32768.5), -32768);
    EXPECT_EQ(Raised([] { vb::CInt(-32769.0); }), veld::kErrOverflow);
    EXPECT_EQ(vb::CInt(QStringLiteral("4.5")), 4);
    EXPECT_EQ(Raised([] { vb::CInt(QStringLiteral("x")); }), veld::kErrTypeMismatch);
    // True converts to -1, not to C++'s 1, and an empty QVariant to 0, whereas an empty string
    // raises.
    EXPECT_EQ(vb::CLng(QVariant(true)), -1);
    EXPECT_EQ(vb::CLng(QVariant()), 0);
    // NaN compares false with both limits, so a check that only asks "too small or too large"
    // would let it through.
    EXPECT_EQ(Raised([] { vb::CLng(std::nan("")); }), veld::kErrOverflow);
}

// Accepts the words True and False in either case with blanks around them, or a number, where
// anything but zero is true. Other words, "Yes" among them, and the empty string raise a type
// mismatch.
TEST(Basic, CBool) {
    const struct {
        const char* text;
        std::optional<bool> value;
    } cases[] = {
        {"True", true},     {"true", true},        {" FALSE ", false}, {"0", false},
        {"-1", true},       {"2.5", true},         {"0.0", false},     {"abc", std::nullopt},
        {"", std::nullopt}, {"Yes", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.value)
            EXPECT_EQ(vb::CBool(QString::fromUtf8(c.text)), *c.value);
        else
            EXPECT_EQ(Raised([&] { vb::CBool(QString::fromUtf8(c.text)); }),
                      veld::kErrTypeMismatch);
    }
}

// A whole double is written without a decimal part, and the separator is a point. A bool gives the
// word, both directly and inside a QVariant, not -1 or 0.
TEST(Basic, CStrWritesNumbersWithoutLocale) {
    EXPECT_EQ(vb::CStr(3.0), QStringLiteral("3"));
    EXPECT_EQ(vb::CStr(-2.25), QStringLiteral("-2.25"));
    EXPECT_EQ(vb::CStr(true), QStringLiteral("True"));
    EXPECT_EQ(vb::CStr(QVariant(false)), QStringLiteral("False"));
}

// The pattern must cover the whole text and letter case counts. A question mark takes exactly one
// character, # one digit, and * a run that may be empty or cross a line break. Inside brackets the
// wildcards stand for themselves. Characters special to regular expressions, such as the point,
// plus and parentheses, are literal, so "a.c" does not match "abc". An empty pair of brackets
// matches nothing at all, which is why "a[]b" fits "ab".
TEST(Basic, Like) {
    const struct {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"abc", "a?c", true},
        {"abc", "a*", true},
        {"a1c", "a#c", true},
        {"abc", "a#c", false},
        {"b", "[a-c]", true},
        {"d", "[a-c]", false},
        {"d", "[!a-c]", true},
        {"b", "[!a-c]", false},
        {"ABC", "abc", false},
        {"", "*", true},
        {"", "?", false},
        {"a-", "a[-]", true},
        {"a*b", "a[*]b", true},
        {"axb", "a[*]b", false},
        {"a?", "a[?]", true},
        {"a#", "a[#]", true},
        {"a.c", "a.c", true},
        {"abc", "a.c", false},
        {"a\nb", "a*b", true},
        {"x(1)", "x(#)", true},
        {"a+b", "a+b", true},
        {"ab", "a[]b", true},
        {"Long Sword", "*Sword", true},
        {"a]", "a]", true},
        {"3d6+1", "#d#*", true},
        {"12", "#", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::Like(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
            << '"' << c.text << "\" Like \"" << c.pattern << '"';
    // An unclosed bracket raises instead of counting as a plain character or a failed match.
    EXPECT_EQ(Raised([] { vb::Like(QStringLiteral("a"), QStringLiteral("a[b")); }),
              veld::kErrInvalidCall);
}

// Fields count from 1, and a number outside the text gives an empty string instead of an error. A
// separator may be several characters long, and one at the end leaves an empty last field. With an
// empty separator the whole text is field 1.
TEST(Basic, GetField) {
    const struct {
        const char* text;
        const char* separator;
        int n;
        const char* field;
    } cases[] = {
        {"a,b,c", ",", 2, "b"},      {"a,b,c", ",", 3, "c"},
        {"a,b,c", ",", 4, ""},       {"a,b,c", ",", 0, ""},
        {"a<S>b<S>", "<S>", 2, "b"}, {"a<S>b<S>", "<S>", 3, ""},
        {"whole", ",", 1, "whole"},  {"", ",", 1, ""},
        {"a,,c", ",", 2, ""},        {"x", "", 1, "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::GetField(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), c.n),
                  QString::fromUtf8(c.field))
            << c.text << " " << c.n;
}

TEST(Basic, PadTrimAndReplace) {
    EXPECT_EQ(vb::Pad(QStringLiteral("5"), u'0', 2), QStringLiteral("05"));
    // The width is a minimum: longer text comes back uncut.
    EXPECT_EQ(vb::Pad(QStringLiteral("123"), u'0', 2), QStringLiteral("123"));
    EXPECT_EQ(vb::Pad(QStringLiteral("5"), u' ', 3, false), QStringLiteral("5  "));
    EXPECT_EQ(TeskUtility::Pad(7, QStringLiteral("0"), 2, true), QStringLiteral("07"));
    EXPECT_EQ(TeskUtility::Pad(12, QStringLiteral(" "), 2, true), QStringLiteral("12"));
    // Only spaces are trimmed. The leading tab stays, although IsNumeric and Val skip one.
    EXPECT_EQ(vb::Trim(QStringLiteral("\t a b  ")), QStringLiteral("\t a b"));
    EXPECT_EQ(vb::LTrim(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(vb::ReplaceAll(QStringLiteral("a\r\nb\r\n"), QStringLiteral("\r\n"),
                             QStringLiteral("<VBCRLF>")),
              QStringLiteral("a<VBCRLF>b<VBCRLF>"));
    EXPECT_EQ(vb::ReplaceAll(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("x")),
              QStringLiteral("xAx"));
    // An empty search text must leave the input alone; QString::replace would insert the
    // replacement at every position.
    EXPECT_EQ(vb::ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")),
              QStringLiteral("abc"));
}

} // namespace
