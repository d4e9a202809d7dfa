// Where the table zoom window puts a row's pairs, measured with a fixed font:
// 10 twips per character, 195 twips per line.
#include "platform/basic.h"
#include "refdata/tablezoomlayout.h"

#include <gtest/gtest.h>

namespace {

// Widths grow only with the number of characters and heights never change, so every expected
// position below can be worked out by hand.
veld::ZoomMeasures FixedFont() {
    veld::ZoomMeasures m;
    m.textWidth = [](const QString& text) { return 10.0 * static_cast<double>(text.size()); };
    m.textHeight = [](const QString&) { return 195.0; };
    return m;
}

// The box starts 50 twips right of its label and directly under it: 210 + 225 = 435.
TEST(TableZoomLayout, OneColumnIsOnePairAtTheMarginAndTheWindowCoversIt) {
    const veld::ZoomLayout layout =
        veld::LayOutZoomedRow({QStringLiteral("Creature")}, {QStringLiteral("Orc")}, FixedFont());
    ASSERT_EQ(layout.pairs.size(), 1u);
    const veld::ZoomPair& p = layout.pairs[0];
    EXPECT_EQ(p.labelLeft, 210);
    EXPECT_EQ(p.labelTop, 210);
    EXPECT_EQ(p.labelHeight, 225);
    EXPECT_EQ(p.boxLeft, 260);
    EXPECT_EQ(p.boxTop, 435);
    EXPECT_EQ(p.boxWidth, 700); // "Orc" and seven blanks is 100 twips: the least width
    EXPECT_DOUBLE_EQ(p.boxHeight, 195 * (1 + 100.0 / 4000));
    // The box ends at 435 + 199.875 = 634.875, which rounds to 635 before the rest is added, while
    // the box height added after it stays unrounded: 635 + 225 + 199.875 + 150 = 1209.875.
    const double bottom = vb::BankersRound(435 + p.boxHeight);
    EXPECT_DOUBLE_EQ(layout.height, bottom + 225 + p.boxHeight + 150);
    EXPECT_DOUBLE_EQ(layout.width, 210 + 700 + 210 + 150);
}

// The cap holds for the width only. The height still counts the full 6000 twips: 1 + 6000 / 4000 =
// 2.5 lines.
TEST(TableZoomLayout, AWideCellIsCappedAndGrowsInHeight) {
    const QString cell(593, u'x'); // with seven blanks: 6000 twips
    const veld::ZoomLayout layout =
        veld::LayOutZoomedRow({QStringLiteral("Notes")}, {cell}, FixedFont());
    EXPECT_EQ(layout.pairs[0].boxWidth, 4000);
    EXPECT_DOUBLE_EQ(layout.pairs[0].boxHeight, 195 * 2.5);
}

TEST(TableZoomLayout, PairsPast8000TwipsContinueInASecondGroupLevelWithTheSecondPair) {
    // Each pair is 225 + 195 * (1 + 80 / 4000) = 423.9 twips high (the height
    // takes the width before it is raised to 700): the 19th pair ends past 8000.
    QStringList headers;
    QStringList cells;
    for (int i = 0; i < 20; ++i) {
        headers << QStringLiteral("H%1").arg(i);
        cells << QStringLiteral("c");
    }
    headers[3] = QString(90, u'W'); // the first group's widest control: 900 twips
    const veld::ZoomLayout layout = veld::LayOutZoomedRow(headers, cells, FixedFont());
    ASSERT_EQ(layout.pairs.size(), 20u);
    // Stays -1 if no pair leaves the first group, and the assertion below then stops the test
    // before the value is used as an index.
    int firstOfSecond = -1;
    for (size_t i = 1; i < layout.pairs.size(); ++i)
        if (layout.pairs[i].labelLeft != 210) {
            firstOfSecond = static_cast<int>(i);
            break;
        }
    ASSERT_GT(firstOfSecond, 0);
    EXPECT_GT(layout.pairs[static_cast<size_t>(firstOfSecond - 1)].boxTop +
                  layout.pairs[static_cast<size_t>(firstOfSecond - 1)].boxHeight,
              8000);
    const veld::ZoomPair& next = layout.pairs[static_cast<size_t>(firstOfSecond)];
    // The new group starts 600 twips right of the widest control of the first one, here the label
    // of 900 twips: 210 + 900 + 600 = 1710.
    EXPECT_EQ(next.labelLeft, 210 + 900 + 600);
    EXPECT_EQ(next.labelTop, layout.pairs[1].labelTop);
    EXPECT_EQ(layout.height, 8850);
    EXPECT_EQ(layout.width, next.labelLeft + 700 + 210 + 150);
}

// With 19 pairs the last one crosses the limit and none follows, so no second group opens. The
// height is still 8850, and the width is that of a single group, 1270.
TEST(TableZoomLayout, WhenTheLastPairPasses8000TheWindowIsFullHeightAndCoversItsGroup) {
    QStringList headers;
    QStringList cells;
    for (int i = 0; i < 19; ++i) {
        headers << QStringLiteral("H");
        cells << QStringLiteral("c");
    }
    const veld::ZoomLayout layout = veld::LayOutZoomedRow(headers, cells, FixedFont());
    const veld::ZoomPair& last = layout.pairs.back();
    // Both assertions check the setup: the last pair must be in the first group and past the
    // limit, or the sizes below would prove nothing.
    ASSERT_EQ(last.labelLeft, 210);
    ASSERT_GT(last.boxTop + last.boxHeight, 8000);
    EXPECT_EQ(layout.height, 8850);
    EXPECT_EQ(layout.width, 210 + 700 + 210 + 150);
}

} // namespace
