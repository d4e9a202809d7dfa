// The reference browser over the shipped reference data, driven as a user
// drives it: node clicks, header clicks, row clicks and double-clicks.
#include "platform/dialogs.h"
#include "platform/teskerrorhandler.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"
#include "refdata/monsterminionhook.h"
#include "refdata/ui/frmonlinereference.h"
#include "refdata/ui/frmtablezoom.h"
#include "refdata/ui/referencetreeview.h"
#include "refdata/ui/referencewindows.h"
#include "shippedfolder.h"
#include "tests/core/fakewindows.h"
#include "tests/support/clippedtext.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Stands in for the DM item window and only notes the refill request. The log belongs to the
// caller and must outlive the window.
class FakeItemPool : public veldtest::FakeWindow, public veld::DMItemsWindow {
public:
    explicit FakeItemPool(QStringList* log)
        : FakeWindow(veld::kFrmDMItems, QStringLiteral("pool"), log) {}
    void PopulateWithAllUnclaimedItems() override { Note(QStringLiteral("refill")); }
};

// The browser is opened once the shipped data is set up, and each case starts with no table shown.
// TearDown unloads every registered window, zoom windows included, before the base class puts the
// data away.
class ReferenceBrowser : public ShippedDataFolder {
protected:
    void SetUp() override {
        ShippedDataFolder::SetUp();
        browser = &veld::ShowOnlineReference();
    }
    void TearDown() override {
        for (QObject* w : veld::WindowRegistry::Instance().Forms())
            if (auto* widget = qobject_cast<QWidget*>(w))
                veld::UnloadForm(widget);
        // The hook a case installs holds references to that case's local variables, so it must not
        // stay behind for the next one.
        veld::MonsterMinionHook() = nullptr;
        ShippedDataFolder::TearDown();
    }

    QTreeWidgetItem* Node(const QString& text) const {
        for (QTreeWidgetItemIterator it(browser->treTables); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }
    // A missing node ends only this helper; the test that called it goes on and then fails on what
    // it expected to see.
    void Open(const QString& node) {
        QTreeWidgetItem* item = Node(node);
        ASSERT_TRUE(item) << node.toStdString();
        browser->treTables_NodeClick(item);
    }
    // The grid row that shows the row whose key is `key`.
    int GridRowOf(const QString& key) const {
        // Rows are counted as GridText counts them: 0 is the header row and column 0 the key
        // column. That leaves 0 free to mean that the key was not found.
        for (int r = 1; r <= browser->dgTable->rowCount(); ++r)
            if (browser->GridText(r, 0) == key)
                return r;
        return 0;
    }
    QStringList ColumnShown(int col) const {
        QStringList out;
        for (int r = 1; r <= browser->dgTable->rowCount(); ++r)
            out << browser->GridText(r, col);
        return out;
    }
    // Name, character id, weight, value and description of every stored item.
    QList<QStringList> ItemRows() const {
        QList<QStringList> out;
        // Sorted by id so that the rows come in a fixed order; a field that is NULL reads as an
        // empty text.
        for (const QSqlRecord& row :
             g_oDB->Select(QStringLiteral("SELECT IdentifiedName, CharacterID, Weight, sNewValue, "
                                          "Description FROM CharacterItems ORDER BY ItemID"))) {
            QStringList fields;
            for (int i = 0; i < 5; ++i)
                fields << row.value(i).toString().trimmed();
            out << fields;
        }
        return out;
    }

    // Answers the message boxes. The answer has to be queued before the double-click that asks,
    // and asked() keeps the title, prompt and buttons of each box.
    veld::ScopedScriptedDialogs dialogs;
    frmOnlineReference* browser = nullptr;
    // Shared by the fake windows of a case, so that one list shows what they were told and in
    // which order.
    QStringList log;
};

TEST_F(ReferenceBrowser, EveryNodeOfTheShippedIndexOpensWithoutAnError) {
    EXPECT_EQ(browser->windowTitle(), u"Veldmoran References");
    int tables = 0;
    for (QTreeWidgetItemIterator it(browser->treTables); *it; ++it) {
        QTreeWidgetItem* node = *it;
        browser->treTables_NodeClick(node);
        // Checked for folders too, before they are skipped, so that the message names the first
        // node that logs an error.
        EXPECT_EQ(TeskErrorHandler::HandledCount(), 0) << node->text(0).toStdString();
        if (veld::NodePicture(node) == 2)
            continue;
        ++tables;
        EXPECT_EQ(veld::NodePicture(node), 1) << node->text(0).toStdString();
        const clsTable* table = g_oTables->GetTableByNode(node->text(0));
        ASSERT_TRUE(table);
        EXPECT_EQ(browser->sCurrentNode, node->text(0));
        EXPECT_TRUE(browser->dgTable->isVisible());
        // The grid widget counts neither the header row nor the key column among its own, so both
        // numbers are one less than the table's.
        EXPECT_EQ(browser->dgTable->rowCount(), table->Rows() - 1);
        EXPECT_EQ(browser->dgTable->columnCount(), table->Cols() - 1);
        // Data takes the column first and counts from 1, while GridText takes the row first and
        // counts from 0. Grid cell (1, 0) is therefore table cell (1, 2), the first key.
        EXPECT_EQ(browser->GridText(0, 0), table->Data(1, 1));
        EXPECT_EQ(browser->GridText(1, 0), table->Data(1, 2));
        // Every header stands in its column whole.
        EXPECT_EQ(veldtest::ClippedTexts(browser), QStringList()) << node->text(0).toStdString();
    }
    // The number of tables in the shipped index; it has to be changed when a table is added or
    // removed.
    EXPECT_EQ(tables, 39);
}

// Each column is as wide as its header text and 100 twips, whatever its cells
// hold; a cell cut there carries its whole text as a tool tip, and a header
// click keeps the widths.
TEST_F(ReferenceBrowser, ColumnsAreSizedToTheirHeadersAndCutCellsCarryTheirText) {
    Open(QStringLiteral("Monster Manual"));
    QTableWidget& grid = *browser->dgTable;
    const QFontMetrics font = browser->fontMetrics();
    // An inch has 1440 twips, so at 96 dots per inch 100 twips come to 6.67 pixels, rounded to 7.
    const int hundredTwips = qRound(100 * grid.logicalDpiX() / 1440.0);
    int cut = 0;
    QList<int> widths;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString head = grid.horizontalHeaderItem(c)->text();
        SCOPED_TRACE(head.toStdString());
        const int least = font.horizontalAdvance(head) + hundredTwips;
        // One pixel less is allowed for rounding and twelve more for the grid's own spacing. A
        // column sized to a long cell would go well past that.
        EXPECT_GE(grid.columnWidth(c), least - 1);
        EXPECT_LE(grid.columnWidth(c), least + 12) << "sized to a cell, not to the header";
        widths << grid.columnWidth(c);
        // Only cells wider than their column must have the tool tip; shorter ones are not checked.
        for (int r = 0; r < grid.rowCount(); ++r)
            if (const QTableWidgetItem* cell = grid.item(r, c);
                cell && grid.fontMetrics().horizontalAdvance(cell->text()) > grid.columnWidth(c)) {
                ++cut;
                EXPECT_EQ(cell->toolTip(), cell->text());
            }
    }
    EXPECT_GT(cut, 0) << "no monster's entry is wider than its header";
    // Raises the header's own signal, so the click runs through the connected handler. Sorting
    // fills the grid anew and must not size the columns again.
    grid.horizontalHeader()->sectionClicked(1);
    for (int c = 0; c < grid.columnCount(); ++c)
        EXPECT_EQ(grid.columnWidth(c), widths.value(c));
}

TEST_F(ReferenceBrowser, AHeaderClickSortsNumbersAsNumbersAndTheRowFollowsTheSort) {
    Open(QStringLiteral("Weapons"));
    // Counted with the key column as 0, as GridText does. The header widget leaves the key column
    // out, so its section for this column is weight - 1.
    const int weight = 2; // Item (the key column), Cost, Weight
    ASSERT_EQ(browser->GridText(0, weight), u"Weight");
    browser->dgTable->horizontalHeader()->sectionClicked(weight - 1);
    const QStringList shown = ColumnShown(weight);
    ASSERT_FALSE(shown.isEmpty());
    // Compared as numbers, because as texts "10" would come before "4".
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i - 1].toDouble(), shown[i].toDouble()) << shown.join(u',').toStdString();
    EXPECT_EQ(browser->Label1->text(), u"Loading...");
    EXPECT_TRUE(browser->dgTable->isVisible());
    // The first row shown after the sort is the table row the double-click acts on.
    const clsTable* table = g_oTables->GetTableByNode(QStringLiteral("Weapons"));
    // TableRowShown leads from a row of the sorted grid back to the row of the table, which itself
    // keeps its order. Without that step a double-click would act on whichever row stood there
    // before the sort.
    EXPECT_EQ(table->Data(1, browser->TableRowShown(1)), browser->GridText(1, 0));
    // Table column 3 is grid column 2, the weight, since Data counts from 1.
    EXPECT_EQ(table->Data(3, browser->TableRowShown(1)), shown.first());
    // The key column's header sorts by the keys.
    browser->dgTable_Click(0, 0);
    const QStringList keys = ColumnShown(0);
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted);
}

// Yes stores the item without an owner and has the open item window refill itself, so the fake
// window must exist before the double-click.
TEST_F(ReferenceBrowser, ADoubleClickOnAWeaponRowAddsItToTheDMListing) {
    FakeItemPool pool(&log);
    Open(QStringLiteral("Weapons"));
    const int row = GridRowOf(QStringLiteral("Battle Axe"));
    ASSERT_GT(row, 0);
    dialogs->QueueMsgBox(veld::vbYes);
    browser->dgTable_DblClick(row);
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, u"Item Choice");
    EXPECT_EQ(dialogs->asked()[0].prompt,
              u"Do you wish to add this item to the DM listing?\n\r    Yes = Add Item\n\r"
              u"    No = Add Item To Current Character\n\r    Cancel = Do Not Show Anything");
    EXPECT_EQ(dialogs->asked()[0].buttons, veld::vbYesNoCancel + veld::vbInformation);
    const auto rows = ItemRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], u"Battle Axe");
    // The id -1 stands for no character: the item is in the DM listing.
    EXPECT_EQ(rows[0][1], u"-1");
    EXPECT_EQ(rows[0][2], u"7");
    EXPECT_EQ(rows[0][3], u"5 gp");
    // Columns with a field of their own, such as cost and weight, are left out here. The others
    // become one line each, as header = value.
    EXPECT_EQ(rows[0][4], u"Size = M\r\nType = S\r\nSpeed Factor = 7\r\nDamage = 1d8\r\n"
                          u"Damage (L) = 1d8\r\nProficiency = Battle Axe");
    EXPECT_EQ(log, QStringList{"pool refill"});
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// The same row is double-clicked three times: No without a character, Cancel, then No with one.
// Only the last may store anything, so one row and one log entry are expected at the end.
TEST_F(ReferenceBrowser, NoAddsTheItemToTheSheetsCharacterAndCancelAddsNothing) {
    veldtest::FakeCharacterSheet sheet(&log);
    clsCharacter character;
    character.nCharID = 7;
    Open(QStringLiteral("Armor"));
    const int row = GridRowOf(QStringLiteral("Leather Armor"));
    ASSERT_GT(row, 0);

    dialogs->QueueMsgBox(veld::vbNo); // no character on the sheet yet
    browser->dgTable_DblClick(row);
    EXPECT_TRUE(ItemRows().isEmpty());
    // No without a character on the sheet is one handled error, and the item is not stored.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);

    dialogs->QueueMsgBox(veld::vbCancel);
    browser->dgTable_DblClick(row);
    EXPECT_TRUE(ItemRows().isEmpty());

    // The sheet only points to the character, so the item must turn up in this very object as well
    // as in the database.
    sheet.shown = &character;
    dialogs->QueueMsgBox(veld::vbNo);
    browser->dgTable_DblClick(row);
    const auto rows = ItemRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1], u"7");
    ASSERT_EQ(character.m_oItems.Col().Count(), 1);
    const clsItem& item = *character.m_oItems.Col().begin()->second;
    // The table gives an armor class, the item a bonus counted down from 10: 10 - 8 = 2.
    EXPECT_EQ(item.m_nACBonus, 2); // AC 8
    EXPECT_EQ(item.m_nWeight, 15);
    // An id above 0 shows that the item in memory received one when it was stored.
    EXPECT_GT(item.m_nItemID, 0);
    EXPECT_EQ(log, QStringList{"sheet item"});
}

TEST_F(ReferenceBrowser, AMonsterBecomesAMinionOrOpensZoomWindowsThatLiveApart) {
    QStringList made;
    // Writes each call as monster, name and flag with bars between them. "Aboleth||F" therefore
    // means an empty name and a false flag.
    veld::MonsterMinionHook() = [&](const QString& monster, const QString& name, bool flag) {
        made << monster + u'|' + name + u'|' + (flag ? QStringLiteral("T") : QStringLiteral("F"));
    };
    Open(QStringLiteral("Monster Manual"));
    const int aboleth = GridRowOf(QStringLiteral("Aboleth"));
    const int ankheg = GridRowOf(QStringLiteral("Ankheg"));
    dialogs->QueueMsgBox(veld::vbYes);
    browser->dgTable_DblClick(aboleth);
    EXPECT_EQ(made, QStringList{"Aboleth||F"});
    EXPECT_EQ(dialogs->asked().back().title, u"Monster Choice");

    // No opens a zoom window for each double-click and Cancel opens none, so the three clicks from
    // here on leave two windows.
    dialogs->QueueMsgBox(veld::vbNo);
    browser->dgTable_DblClick(aboleth);
    dialogs->QueueMsgBox(veld::vbNo);
    browser->dgTable_DblClick(ankheg);
    dialogs->QueueMsgBox(veld::vbCancel);
    browser->dgTable_DblClick(ankheg);
    const auto zooms = veld::WindowRegistry::Instance().FindAll(QStringLiteral("frmTableZoom"));
    ASSERT_EQ(zooms.size(), 2);
    auto* first = qobject_cast<frmTableZoom*>(zooms[0]);
    auto* second = qobject_cast<frmTableZoom*>(zooms[1]);
    EXPECT_EQ(first->windowTitle(), u"Aboleth");
    EXPECT_EQ(second->windowTitle(), u"Ankheg");
    const clsTable* monsters = g_oTables->GetTableByNode(QStringLiteral("Monster Manual"));
    // Entry 0 is a hidden template, which makes the list one longer than the table has columns and
    // lets entry n belong to table column n.
    ASSERT_EQ(static_cast<int>(first->lblCol.size()), monsters->Cols() + 1);
    EXPECT_FALSE(first->lblCol[0]->isVisible()); // the template
    EXPECT_EQ(first->lblCol[1]->text(), u"Creature");
    EXPECT_EQ(first->txtCol[2]->toPlainText(), u"4"); // Aboleth's AC
    EXPECT_EQ(veldtest::ClippedTexts(first), QStringList());
    // 26 columns pass 8000 twips: a second column group, the window full height.
    EXPECT_GT(first->lblCol.back()->x(), first->lblCol[1]->x());
    // At 15 twips to a pixel the full height of 8850 twips is 590 pixels.
    EXPECT_EQ(first->height(), 8850 / 15);
    first->close();
    // Lets the events left over from closing run before the registry is asked which windows
    // remain.
    QCoreApplication::processEvents();
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(QStringLiteral("frmTableZoom")).size(), 1);
    EXPECT_TRUE(second->isVisible());
}

// The row clicks before a table is open must neither ask anything nor log an error, which the
// count at the end covers for the whole case.
TEST_F(ReferenceBrowser, RowClicksShowThePictureAndFoldersAndEarlyClicksChangeNothing) {
    browser->dgTable_Click(1, 1); // no table yet
    browser->dgTable_DblClick(1);
    EXPECT_TRUE(dialogs->asked().empty());
    Open(QStringLiteral("Weapons"));
    const int rows = browser->dgTable->rowCount();
    // Put in by hand, because the shipped rows would never show a picture. If it is still there
    // after the folder click, the folder cleared nothing; the row click then has to remove it.
    QPixmap shown(8, 8);
    browser->imgPicture->setPixmap(shown);
    browser->treTables_NodeClick(Node(QStringLiteral("Equipment"))); // a folder
    EXPECT_EQ(browser->sCurrentNode, u"Weapons");
    EXPECT_EQ(browser->dgTable->rowCount(), rows);
    EXPECT_FALSE(browser->imgPicture->pixmap().isNull());
    browser->dgTable_Click(1, 1); // the shipped rows name no picture: none shows
    EXPECT_TRUE(browser->imgPicture->pixmap().isNull());
    Open(QStringLiteral("Strength")); // no Picture column: the picture clears
    browser->dgTable_Click(1, 1);
    EXPECT_TRUE(browser->imgPicture->pixmap().isNull());
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(ReferenceBrowser, TheMenuShowsTheOneBrowser) {
    // Compares addresses: a second call must return the window SetUp opened, not another one like
    // it.
    EXPECT_EQ(&veld::ShowOnlineReference(), browser);
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(QStringLiteral("frmOnlineReference")).size(),
              1);
}

} // namespace
