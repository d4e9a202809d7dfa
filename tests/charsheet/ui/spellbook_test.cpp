// The spell book tree with real clicks: adding and taking away copies with the
// buttons and Shift, the two nodes of one spell kept alike, and the book saved.
#include "sheetfixture.h"

#include "charsheet/spellbooktree.h"
#include "refdata/clsspell.h"
#include "refdata/clstables.h"

#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

namespace sp = charsheet::spells;

// These tests click on the spell tree of the character sheet and compare the spell's node under
// All Spells, its node under Spells In Book, the character's spells in memory and the stored
// quantity. SetUp opens the tree down to one first-level mage spell, and the tests start from that
// node. A label shows one less than the quantity and stops at 0, so the node's image is what tells
// a single copy from none.
class SpellBook : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The clicks below need real item positions, so the page holding the tree is brought to
        // the front first.
        sheet->SSTab1->setCurrentIndex(3);
        tree = sheet->treSpells;
        QTreeWidgetItem* folder = Node(sp::LevelFolderPrefix(sp::kMage) + QStringLiteral("1"));
        ASSERT_NE(folder, nullptr);
        // Expansion goes from the root down to the level, and the level's spells are created only
        // when it is first expanded; the lookup of the spell node has to come after that.
        tree->expandItem(folder->parent()->parent());
        tree->expandItem(folder->parent());
        tree->expandItem(folder);
        const clsTable* mage = g_oTables->GetTableByFile(QStringLiteral("MageSpells.DAT"));
        ASSERT_NE(mage, nullptr);
        row = mage->FindRow(QStringLiteral("Burning Hands"), 2);
        ASSERT_GT(row, 1);
        // Nodes under All Spells are keyed by the row in the spell table, while those in the book
        // are keyed by name.
        burning = Node(sp::SpellNodePrefix(sp::kMage) + QString::number(row));
        ASSERT_NE(burning, nullptr);
        ASSERT_EQ(burning->text(0), QStringLiteral("0: Burning Hands"));
    }

    // Walks the whole tree and returns null when no key matches, which is also the result for
    // spells of a level not yet expanded.
    QTreeWidgetItem* Node(const QString& key) const {
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it)
            if (frmCharacter_3_37_0::NodeKey(*it) == key)
                return *it;
        return nullptr;
    }
    // Looked up anew on each call, because the node appears with the first copy and disappears
    // with the last.
    QTreeWidgetItem* BookNode() const {
        return Node(sp::InBookKey(sp::kMage, QStringLiteral("Burning Hands")));
    }
    void Click(QTreeWidgetItem* node, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The item is scrolled into view first, since its rectangle is in viewport coordinates and
        // the click goes to the viewport.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), button, modifiers, tree->visualItemRect(node).center());
    }
    std::shared_ptr<clsSpell> InBook() const {
        return character->m_oSpells.FindSpell(QStringLiteral("Burning Hands"), sp::kMage);
    }
    // Loads into a fresh collection, so the number comes from the database and not from the
    // character in memory. A spell that is not stored counts as 0.
    int StoredQuantity() const {
        clsSpells stored;
        stored.Load(g_oDB, character->nCharID);
        const auto spell = stored.FindSpell(QStringLiteral("Burning Hands"), sp::kMage);
        return spell ? spell->nSpellQuantity : 0;
    }

    // The tree and its nodes belong to the sheet; these pointers own nothing.
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* burning = nullptr;
    int row = 0;
};

TEST_F(SpellBook, TheTreeHasBothRootsAndLevelsFillOnFirstExpansion) {
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("All Spells"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Spells In Book"));
    QTreeWidgetItem* level9 = Node(sp::LevelFolderPrefix(sp::kMage) + QStringLiteral("9"));
    ASSERT_NE(level9, nullptr);
    // An unopened level holds one placeholder child, without which Qt would by default draw no
    // expand mark.
    EXPECT_EQ(level9->child(0)->text(0), sp::kPlaceholderText);
    const int before = burning->parent()->childCount();
    tree->collapseItem(burning->parent());
    tree->expandItem(burning->parent());
    EXPECT_EQ(burning->parent()->childCount(), before) << "a filled level is not filled again";
    tree->expandItem(burning);
    ASSERT_GT(burning->childCount(), 1);
    EXPECT_EQ(burning->child(0)->text(0), QStringLiteral("Spl Pts = 2"));
}

TEST_F(SpellBook, ALeftClickAddsTheSpellToTheBook) {
    Click(burning, Qt::LeftButton);
    ASSERT_NE(InBook(), nullptr);
    EXPECT_EQ(InBook()->nSpellQuantity, 1);
    // One copy gives 1 - 1 = 0, the same label as before the click; only the image has changed.
    EXPECT_EQ(burning->text(0), QStringLiteral("0: Burning Hands"));
    EXPECT_EQ(frmCharacter_3_37_0::NodeImage(burning), sp::kClosedBook);
    ASSERT_NE(BookNode(), nullptr);
    EXPECT_EQ(BookNode()->text(0), QStringLiteral("(Lvl 1)  0: Burning Hands"));
    EXPECT_EQ(frmCharacter_3_37_0::NodeImage(BookNode()), sp::kClosedBook);
    EXPECT_EQ(StoredQuantity(), 1);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(SpellBook, ShiftLeftAddsFiveAndCtrlShiftOne) {
    Click(burning, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(InBook()->nSpellQuantity, 5);
    // Five copies read as 5 - 1 = 4, and the image is now the open book.
    EXPECT_EQ(burning->text(0), QStringLiteral("4: Burning Hands"));
    EXPECT_EQ(frmCharacter_3_37_0::NodeImage(burning), sp::kOpenBook);
    EXPECT_EQ(BookNode()->text(0), QStringLiteral("(Lvl 1)  4: Burning Hands"));
    // Ctrl cancels the step of five, so the quantity goes from 5 to 6 and not to 10.
    Click(burning, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(InBook()->nSpellQuantity, 6);
}

TEST_F(SpellBook, ShiftRightOnThreeEndsAtZeroAndTakesTheSpellOut) {
    Click(burning, Qt::LeftButton);
    Click(burning, Qt::LeftButton);
    Click(burning, Qt::LeftButton);
    ASSERT_EQ(InBook()->nSpellQuantity, 3);
    // One Shift click removes all three copies. The quantity does not go below zero, and the
    // clicked node itself is removed with the spell.
    Click(BookNode(), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(InBook(), nullptr);
    EXPECT_EQ(BookNode(), nullptr);
    EXPECT_EQ(burning->text(0), QStringLiteral("0: Burning Hands"));
    // The label is the same as for a single copy, so the page image is the visible sign that the
    // spell has left the book.
    EXPECT_EQ(frmCharacter_3_37_0::NodeImage(burning), sp::kPage);
    EXPECT_EQ(StoredQuantity(), 0);
}

TEST_F(SpellBook, TheRightButtonOnASpellNotInTheBookChangesNothing) {
    Click(burning, Qt::RightButton);
    EXPECT_EQ(InBook(), nullptr);
    EXPECT_EQ(BookNode(), nullptr);
    EXPECT_EQ(burning->text(0), QStringLiteral("0: Burning Hands"));
}

TEST_F(SpellBook, OpeningASpellByItsExpandMarkChangesNoBook) {
    const QRect row = tree->visualItemRect(burning);
    // The click lands half an indentation to the left of the item, on its expand mark: with an
    // indentation of 20 that is 10 pixels before the item's left edge.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() - tree->indentation() / 2, row.center().y()));
    EXPECT_TRUE(burning->isExpanded());
    EXPECT_EQ(InBook(), nullptr);
}

TEST_F(SpellBook, AClickOnAFolderOrRootChangesNothing) {
    Click(burning->parent(), Qt::LeftButton);
    Click(tree->topLevelItem(1), Qt::RightButton);
    EXPECT_EQ(character->m_oSpells.Col().Count(), 0);
}

TEST_F(SpellBook, ABookLoadedWithTheCharacterIsListedSortedWithItsCounts) {
    // Sleep is added first so that the order in the tree can only come from sorting.
    for (const auto& [name, quantity] : {std::pair{"Sleep", 2}, std::pair{"Burning Hands", 1}}) {
        auto spell = std::make_shared<clsSpell>();
        spell->sSpellType = sp::kMage;
        spell->sSpellName = QString::fromUtf8(name);
        spell->nSpellLevel = 1;
        spell->nSpellQuantity = quantity;
        character->m_oSpells.AddSpell(spell);
    }
    // The spells were added behind the tree's back; selecting the character again makes the sheet
    // list them.
    sheet->SelectCharacter(character->sGUID);
    QTreeWidgetItem* book = sheet->treSpells->topLevelItem(1);
    ASSERT_EQ(book->childCount(), 2);
    EXPECT_EQ(book->child(0)->text(0), QStringLiteral("(Lvl 1)  0: Burning Hands"));
    // Two copies of Sleep are shown as 2 - 1 = 1.
    EXPECT_EQ(book->child(1)->text(0), QStringLiteral("(Lvl 1)  1: Sleep"));
}

} // namespace
