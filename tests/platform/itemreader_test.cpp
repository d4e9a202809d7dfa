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

// A whole file read at once gives the items, and the tab flag, that reading
// item by item gives, after the same items read first (a table's column count).
void ExpectReadAllAsItemByItem(const QString& text, int readFirst) {
    veld::ItemReader byItem(text);
    veld::ItemReader atOnce(text);
    for (int i = 0; i < readFirst; ++i)
        ASSERT_EQ(byItem.Next(), atOnce.Next());
    const qsizetype from = byItem.Position();
    QList<std::pair<qsizetype, qsizetype>> expected;
    while (!byItem.AtEnd())
        expected << byItem.NextSpan();
    const veld::ItemReader::Items items = atOnce.ReadAll();
    QList<std::pair<qsizetype, qsizetype>> got;
    for (const veld::TextSpan& span : items.spans)
        got << std::pair<qsizetype, qsizetype>(span.start, span.length);
    EXPECT_EQ(got, expected) << text.toStdString() << " after " << readFirst;
    EXPECT_EQ(items.tabs, text.sliced(from).contains(u'\t')) << text.toStdString();
    EXPECT_TRUE(atOnce.AtEnd());
    EXPECT_EQ(atOnce.Next(), QString());
}

TEST(ItemReaderReadAll, SameItemsAsReadingOneByOne) {
    // Quoted items with one separator after each (the shipped tables' form, read
    // by its quotes alone) and every form that must not be read that way.
    const QString cases[] = {
        "4\r\n\"a\",\"b\"\r\n\"c\",\"d\"\r\n",
        "4\r\n\"a\",\"b\"\n\"c\",\"d\"",
        "\"a\",\"b\"\r\n",
        "4\r\n\"a\",\"b\"\r\"c\",\"d\"\r",
        "4\r\n\"\",\"\"\r\n\"x, y\",\"two\r\nlines\"\r\n",
        "4\r\n\"tab\there\",\"b\"\r\n",
        "4\r\n\"a\"\"b\",\"c\"\r\n",   // a quote right after a closing one
        "4\r\n\"a\" ,\"b\"\r\n",       // a blank after the closing quote
        "4\r\n\"a\", \"b\"\r\n",       // a blank before the opening quote
        "4\r\n\"a\",,\"b\"\r\n",       // an empty item between commas
        "4\r\n\"a\",\r\n\"b\"\r\n",    // a comma before a line end
        "4\r\n\"a\",\"b\",",           // a comma at the end
        "4\r\n\"a\"\r\n\r\n\"b\"\r\n", // an empty line between rows
        "4\r\n\"a\"\n\r\"b\"",         // LF CR: two line ends
        "4\r\n\"a\",\"b\"\r\n\r\n",    // an empty line at the end
        "4\r\n\"a\",\"open",           // an unclosed quote
        "4\r\n\"a\",b\"c\",\"d\"",     // a quote inside a bare item
        "4\r\nbare,\"b\"\r\n",         // a bare item first
        "4\r\n  \"a\",\"b\"",          // blanks before the first item
        "4\r\n\r\n\"a\"",              // a line end before the first item
        "4,\"a\",\"b\"",               // a comma after the count
        "4\r\n\"\"",
        "4\r\n\"",
        "4\r\n",
        "4",
        // Characters whose low byte is a quote, a comma or a tab are none of them.
        QString::fromUtf16(u"4\r\n\"\u0122\u2C22\uFF22\",\"\u012C\u0109\u220D\u0A0A\"\r\n"),
    };
    for (const QString& text : cases)
        for (int readFirst : {0, 1})
            ExpectReadAllAsItemByItem(text, readFirst);
}

TEST(ItemReaderReadAll, SameItemsInLongTextsOfEveryForm) {
    // Texts long enough to span many words of the quote bits, quotes falling on
    // every position of a word; some of the quoted form, some spoiled by one
    // character of another kind somewhere.
    QRandomGenerator random(44);
    const QString pieces[] = {",", "\r\n", "\n", "\r", " ", "\t", "\"", "\"\"", "a", "\u0122"};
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
        if (round % 2 == 1) {
            const qsizetype at = random.bounded(text.size() + 1);
            text.insert(at, pieces[random.bounded(static_cast<int>(std::size(pieces)))]);
        }
        ExpectReadAllAsItemByItem(text, 1);
        if (HasFailure())
            return;
    }
}

} // namespace
