// The data files' item syntax: commas and line ends separate items, quoted
// items keep their commas, and a comma before a line end closes an empty item.
#include "platform/textfile.h"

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

} // namespace
