// The keyed collections: Basic's Collection and TeskKeyedList.

#include "platform/keyedcollection.h"
#include "platform/teskkeyedlist.h"
#include "tests/support/qtprinters.h"
#include "tests/support/raised.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Lookup ignores letter case, positions count from 1, and items stay in the order they were added.
TEST(KeyedCollection, FindsByKeyWithoutLetterCaseAndKeepsOrder) {
    veld::KeyedCollection<int> c;
    c.Add(1, QStringLiteral("#Alpha"));
    c.Add(2, QStringLiteral("#beta"));
    c.Add(3, QStringLiteral("#Gamma"));
    EXPECT_EQ(c.Item(QStringLiteral("#ALPHA")), 1);
    EXPECT_TRUE(c.Exists(QStringLiteral("#BETA")));
    EXPECT_EQ(c.At(2), 2);
    EXPECT_EQ(c.KeyAt(2), QStringLiteral("#beta")); // the key as given
    // A key differing only in case is a duplicate and raises 457. The refused item is not stored,
    // as the later count of 2 confirms.
    EXPECT_EQ(Raised([&] { c.Add(9, QStringLiteral("#gamma")); }), 457);
    EXPECT_EQ(Raised([&] { c.Item(QStringLiteral("#delta")); }), veld::kErrInvalidCall);
    // Find is the lookup for keys that may be missing: it gives null where Item raises.
    EXPECT_EQ(c.Find(QStringLiteral("#delta")), nullptr);

    EXPECT_TRUE(c.Remove(QStringLiteral("#alpha")));
    EXPECT_FALSE(c.Remove(QStringLiteral("#alpha")));
    ASSERT_EQ(c.Count(), 2);
    // Removal closes the gap, so the item that was second is now first.
    EXPECT_EQ(c.At(1), 2);
    EXPECT_EQ(c.Item(QStringLiteral("#gamma")), 3); // the index follows the removal
    c.Add(4, QStringLiteral("#Alpha"));             // a removed key may come back
    std::vector<int> order;
    for (const auto& [key, value] : c)
        order.push_back(value);
    // The returning key goes to the end, not back to its old first place.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4}));
}

// Keys fold as Unicode folds them, plain ASCII ones by the quick way.
TEST(KeyedCollection, KeysFoldAsUnicodeFoldsThem) {
    // The third key holds the characters just outside A-Z and a-z (@, [, ` and {), which catches a
    // quick ASCII path whose range is one too wide. The last two must agree with Qt's folding
    // beyond ASCII.
    const QString keys[] = {QStringLiteral("Monsters.DAT"), QStringLiteral("already lower"),
                            QStringLiteral("@[`{ AZaz 09"), QString(),
                            QString::fromUtf8("Größe ÄÖÜ"), QString::fromUtf8("ΣΊΣΥΦΟΣ Key")};
    for (const QString& key : keys)
        EXPECT_EQ(veld::FoldCase(key), key.toCaseFolded()) << key.toStdString();
    veld::KeyedCollection<int> c;
    c.Add(1, QString::fromUtf8("Äpfel.DAT"));
    EXPECT_EQ(c.Item(QString::fromUtf8("äPFEL.dat")), 1);
}

// Add takes the item first and its key second. Keys ignore letter case, but looking up a key by
// its item needs the exact text.
TEST(TeskKeyedList, ItemsAndKeys) {
    TeskKeyedList list;
    list.Add(QStringLiteral("Players Handbook"), QStringLiteral("PHB.DAT"));
    list.Add(QStringLiteral("Monster Manual"), QStringLiteral("MM.DAT"));
    EXPECT_EQ(list.Item(QStringLiteral("mm.dat")), QStringLiteral("Monster Manual"));
    list.Add(QStringLiteral("Tables"), QString::fromUtf8("Größe.DAT"));
    EXPECT_EQ(list.Item(QString::fromUtf8("gRÖßE.dat")), QStringLiteral("Tables"));
    // A key one character short must not match: a prefix is not enough.
    EXPECT_FALSE(list.HasKey(QString::fromUtf8("Größe.DA")));
    list.Remove(QString::fromUtf8("größe.dat"));
    EXPECT_EQ(list.KeyOf(QStringLiteral("Players Handbook")), QStringLiteral("PHB.DAT"));
    EXPECT_EQ(Raised([&] { list.Add(QStringLiteral("x"), QStringLiteral("phb.dat")); }), -1);
    EXPECT_EQ(Raised([&] { list.Item(QStringLiteral("none")); }), -1);
    EXPECT_EQ(Raised([&] { list.KeyOf(QStringLiteral("monster manual")); }), -1); // exact text
    // Three items were added and one removed; the refused duplicate added nothing.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Contains(QStringLiteral("Monster Manual")));
    list.Remove(QStringLiteral("Phb.dat"));
    EXPECT_FALSE(list.Contains(QStringLiteral("Players Handbook")));
    // Removing an absent key raises here, whereas KeyedCollection's Remove returns false.
    EXPECT_EQ(Raised([&] { list.Remove(QStringLiteral("PHB.DAT")); }), -1);
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
