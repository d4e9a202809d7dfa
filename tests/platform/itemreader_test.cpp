// The data files' item syntax: commas and line ends separate items, quoted
// items keep their commas, and a comma before a line end closes an empty item.
#include "platform/textfile.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct ItemCase {
    const char* name;
    QString text;
    QStringList items;
};

class ItemReaderCases : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemReaderCases, ReadsTheItems) {
    EXPECT_EQ(veld::ReadItems(GetParam().text), GetParam().items) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, ItemReaderCases,
    ::testing::Values(ItemCase{"commas and line ends", "1,a\r\nb,2\r\n", {"1", "a", "b", "2"}},
                      ItemCase{"blanks before an item skipped", "  a,   b", {"a", "b"}},
                      ItemCase{"quoted keeps commas", "\"a, b\",c", {"a, b", "c"}},
                      ItemCase{"quoted spans a line end", "\"a\r\nb\",c", {"a\r\nb", "c"}},
                      ItemCase{"empty quoted item", "a,\"\",b", {"a", "", "b"}},
                      ItemCase{"empty item between commas", "a,,b", {"a", "", "b"}},
                      ItemCase{"comma before a line end", "a,\r\nb", {"a", "", "b"}},
                      ItemCase{"comma before LF only", "a,\nb,\n", {"a", "", "b", ""}},
                      ItemCase{"comma at the end of the text", "a,b,", {"a", "b", ""}},
                      ItemCase{"empty lines between rows are skipped", "a\r\n\r\nb", {"a", "b"}},
                      ItemCase{"tab inside a bare item kept", "a\tb,c", {"a\tb", "c"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ItemReader, AtEndOnlyAfterTheLastItem) {
    veld::ItemReader reader(QStringLiteral("x,\r\n"));
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.Next(), QStringLiteral("x"));
    EXPECT_FALSE(reader.AtEnd()); // the comma promises one more (empty) item
    EXPECT_EQ(reader.Next(), QString());
    EXPECT_TRUE(reader.AtEnd());
}

// Reading a whole UTF-8 file by its quotes gives the items, and the tab flag,
// that reading it item by item gives after the same items read first (a
// table's column count), when it takes the text at all. Answers whether it did.
bool ExpectQuotedItemsAsItemByItem(const QString& text, int readFirst) {
    veld::ItemReader reader(text);
    for (int i = 0; i < readFirst; ++i)
        reader.Next();
    const QByteArray utf8 = text.toUtf8();
    const qsizetype from = text.first(reader.Position()).toUtf8().size();
    QStringList expected;
    while (!reader.AtEnd())
        expected << reader.Next();
    const std::optional<veld::QuotedItems> items = veld::ReadQuotedItems(utf8, from);
    if (!items)
        return false;
    QStringList got;
    for (const veld::TextSpan& span : items->spans)
        got << QString::fromUtf8(utf8.mid(span.start, span.length));
    EXPECT_EQ(got, expected) << text.toStdString() << " after " << readFirst;
    EXPECT_EQ(items->tabs, expected.join(QString()).contains(u'\t')) << text.toStdString();
    return true;
}

TEST(ReadQuotedItems, SameItemsAsReadingOneByOne) {
    // Quoted items with one separator after each (the shipped tables' form, read
    // by its quotes alone), and every form that must be left to the reader.
    const struct {
        QString text;
        int readFirst;
        bool quotedForm;
    } cases[] = {
        {"4\r\n\"a\",\"b\"\r\n\"c\",\"d\"\r\n", 1, true},
        {"4\r\n\"a\",\"b\"\n\"c\",\"d\"", 1, true},
        {"\"a\",\"b\"\r\n", 0, true},
        {"4\r\n\"a\",\"b\"\r\"c\",\"d\"\r", 1, true},
        {"4\r\n\"\",\"\"\r\n\"x, y\",\"two\r\nlines\"\r\n", 1, true},
        {"4\r\n\"tab\there\",\"b\"\r\n", 1, true},
        {"4\r\n\"Größe\",\"½ \u2022 \u0122\"\r\n", 1, true},
        {"4\r\n\"a\",\"b\"\r\n", 0, false},        // the count first
        {"4\r\n\"a\"\"b\",\"c\"\r\n", 1, false},   // a quote right after a closing one
        {"4\r\n\"a\" ,\"b\"\r\n", 1, false},       // a blank after the closing quote
        {"4\r\n\"a\", \"b\"\r\n", 1, false},       // a blank before the opening quote
        {"4\r\n\"a\",,\"b\"\r\n", 1, false},       // an empty item between commas
        {"4\r\n\"a\",\r\n\"b\"\r\n", 1, false},    // a comma before a line end
        {"4\r\n\"a\",\"b\",", 1, false},           // a comma at the end
        {"4\r\n\"a\"\r\n\r\n\"b\"\r\n", 1, false}, // an empty line between rows
        {"4\r\n\"a\"\n\r\"b\"", 1, false},         // LF CR: two line ends
        {"4\r\n\"a\",\"b\"\r\n\r\n", 1, false},    // an empty line at the end
        {"4\r\n\"a\",\"open", 1, false},           // an unclosed quote
        {"4\r\n\"a\",b\"c\",\"d\"", 1, false},     // a quote inside a bare item
        {"4\r\nbare,\"b\"\r\n", 1, false},         // a bare item first
        {"4\r\n  \"a\",\"b\"", 1, false},          // blanks before the first item
        {"4\r\n\r\n\"a\"", 1, false},              // a line end before the first item
        {"4\r\n\"\"", 1, true},
        {"4\r\n\"", 1, false},
        {"4\r\n", 1, false},
        {"4", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpectQuotedItemsAsItemByItem(c.text, c.readFirst), c.quotedForm)
            << c.text.toStdString();
}

TEST(ReadQuotedItems, SeparatorsOnEitherSideOfAWordsEnd) {
    // What lies between two items, moved across every place of the 64-byte
    // words the quotes are found in.
    const struct {
        QString between;
        bool quotedForm;
    } cases[] = {{",", true},      {"\r\n", true},      {"\n", true},    {"\r", true},
                 {",,", false},    {"\r\n\r\n", false}, {"\n\r", false}, {",\r\n", false},
                 {"\r\n,", false}, {"", false},         {" ", false}};
    for (const auto& c : cases)
        for (int pad = 0; pad < 140; ++pad) {
            const QString text = QStringLiteral("3\r\n\"") + QString(pad, u'x') + u'"' + c.between +
                                 QStringLiteral("\"y\"\r\n");
            EXPECT_EQ(ExpectQuotedItemsAsItemByItem(text, 1), c.quotedForm)
                << c.between.toStdString() << " after " << pad;
        }
}

TEST(ReadQuotedItems, SameItemsInLongTextsOfEveryForm) {
    // Texts long enough to span many words of the quote bits, quotes falling on
    // every position of a word; some of the quoted form, some spoiled by one
    // character of another kind somewhere (which may or may not leave it so).
    QRandomGenerator random(44);
    const QString pieces[] = {",", "\r\n", "\n", "\r", " ", "\t", "\"", "\"\"", "a", "\u0122"};
    int spoiledTaken = 0;
    for (int round = 0; round < 400; ++round) {
        QString text = QStringLiteral("3\r\n");
        const int items = random.bounded(1, 60);
        for (int i = 0; i < items; ++i) {
            text += u'"' + QString(random.bounded(0, 12), u'x') + u'"';
            if (i + 1 < items)
                text += i % 3 == 2 ? QStringLiteral("\r\n") : QStringLiteral(",");
        }
        if (random.bounded(2) == 0)
            text += QStringLiteral("\r\n");
        const bool spoiled = round % 2 == 1;
        if (spoiled) {
            const qsizetype at = random.bounded(text.size() + 1);
            text.insert(at, pieces[random.bounded(static_cast<int>(std::size(pieces)))]);
        }
        const bool taken = ExpectQuotedItemsAsItemByItem(text, 1);
        EXPECT_TRUE(taken || spoiled) << text.toStdString();
        spoiledTaken += spoiled && taken;
        if (HasFailure())
            return;
    }
    EXPECT_GT(spoiledTaken, 0); // some spoiled texts are still of the form, and read so
}

} // namespace
