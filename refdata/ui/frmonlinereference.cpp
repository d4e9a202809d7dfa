/*
 * Shows reference tables in a grid beside a tree of their names, and lets the user view a row's
 * picture or make an item or minion from it. A click on a table node stores its name in
 * sCurrentNode, and later clicks fetch the table again by that name. DisplayTable() fills the grid
 * and records in m_rows which table row each grid row shows, so sorting reorders the display and
 * not the table. The grid's handlers count rows and columns from 1, with 0 for the headers; table
 * column 1 is the grid's row header.
 */
#include "refdata/ui/frmonlinereference.h"

#include "characters/clscharacter.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/windowinterfaces.h"
#include "platform/colors.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"
#include "refdata/clstables.h"
#include "refdata/itemfromrow.h"
#include "refdata/monsterminionhook.h"
#include "refdata/ui/frmtablezoom.h"
#include "refdata/ui/referencetreeview.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <numeric>

namespace {

const QString kFrmOnlineReference = QStringLiteral("frmOnlineReference");
const QString kLoading = QStringLiteral("Loading...");
const QString kLineEnd = QStringLiteral("\n\r");

int Px(int twips) {
    return veld::TwipsToPixels(twips);
}

// Events of the window's own controls wait while a table fills, so a click
// never lands in a half-filled grid; the rest of the program goes on.
void LetWindowEventsRun() {
    // Clicks and keys held back here are not lost: Qt delivers them when events are next processed
    // without this flag. Paint and timer events do run, so other code may run between two rows.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The Yes/No/Cancel question of a double-click: the question, then what each
// answer does, one per line.
int AskChoice(const QString& title, const QString& question, const QString& yes,
              const QString& no) {
    const QString indent = QStringLiteral("    ");
    return veld::Dialogs().MsgBox(question + kLineEnd + indent + QStringLiteral("Yes = ") + yes +
                                      kLineEnd + indent + QStringLiteral("No = ") + no + kLineEnd +
                                      indent + QStringLiteral("Cancel = Do Not Show Anything"),
                                  veld::vbYesNoCancel + veld::vbInformation, title);
}

// Error 91 is what Basic raises when an object variable that is not set gets used. MakeItem()
// raises it when there is no open character to take the item.
[[noreturn]] void RaiseObjectNotSet() {
    throw veld::VeldError(91, QStringLiteral("Object variable or With block variable not set"));
}

} // namespace

// The grid's top-left cell is its corner button: it shows the key column's
// header, as the other headers show theirs.
class frmOnlineReference::CornerPainter : public QObject {
public:
    // The window is both the Qt parent and the source of the text, so the filter is deleted with
    // it and m_window needs no null check.
    explicit CornerPainter(frmOnlineReference* window) : QObject(window), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Only paint events are taken over. Mouse events pass on, so the button still sends the
        // click that sorts by the key column.
        if (!button || event->type() != QEvent::Paint)
            return false;
        QStyleOptionHeader option;
        option.initFrom(button);
        option.rect = button->rect();
        option.text = m_window->m_cornerText;
        option.position = QStyleOptionHeader::OnlyOneSection;
        QPainter painter(button);
        button->style()->drawControl(QStyle::CE_Header, &option, &painter, button);
        return true;
    }

private:
    frmOnlineReference* m_window;
};

frmOnlineReference::frmOnlineReference(QWidget* parent)
    : QWidget(parent, Qt::Window), Frame2(new QGroupBox(QStringLiteral("Tables"))),
      treTables(new QTreeWidget), dgTable(new QTableWidget), imgPicture(new QLabel),
      Label1(new QLabel(QStringLiteral("Loading...."))),
      cmdDone(new QPushButton(QStringLiteral("Done"))) {
    dgTable->setObjectName(QStringLiteral("dgTable"));
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    QGridLayout* right = veld::LayOutReferenceWindow(this, kFrmOnlineReference,
                                                     QStringLiteral("Veldmoran References"), Frame2,
                                                     treTables, 2775, Label1, dgTable);

    dgTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgTable->setSelectionMode(QAbstractItemView::SingleSelection);
    dgTable->setWordWrap(false);
    // Rows keep one line's height: measuring every row's cells again after
    // each row added would make filling a long table slow.
    dgTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    veld::KeepRowsOneLine(dgTable);
    dgTable->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dgTable->horizontalHeader()->setSectionsClickable(true);
    // Qt has no accessor for the corner button, so it is found as a child of the grid by its type.
    if (auto* corner = dgTable->findChild<QAbstractButton*>())
        corner->installEventFilter(new CornerPainter(this));

    imgPicture->setFrameShape(QFrame::Box);
    imgPicture->setScaledContents(true);
    imgPicture->setFixedSize(Px(855), Px(825));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(imgPicture);
    bottom->addStretch(1);
    bottom->addWidget(cmdDone, 0, Qt::AlignBottom);
    right->addLayout(bottom, 1, 0);

    connect(treTables, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { treTables_NodeClick(node); });
    // Qt counts cells from 0, the handlers from 1: cell (0, 0) arrives as (1, 1). The connections
    // below pass 0 for the header that was clicked, so a row header gives column 0, a column
    // header row 0, and the corner (0, 0).
    connect(dgTable, &QTableWidget::cellClicked, this,
            [this](int row, int col) { dgTable_Click(row + 1, col + 1); });
    connect(dgTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { dgTable_DblClick(row + 1); });
    connect(dgTable->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int row) { dgTable_Click(row + 1, 0); });
    connect(dgTable->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int row) { dgTable_DblClick(row + 1); });
    connect(dgTable->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int col) { dgTable_Click(0, col + 1); });
    if (auto* corner = dgTable->findChild<QAbstractButton*>())
        connect(corner, &QAbstractButton::clicked, this, [this] { dgTable_Click(0, 0); });
    connect(cmdDone, &QPushButton::clicked, this, &frmOnlineReference::cmdDone_Click);

    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

// Stores isTable on each tree item under Qt::UserRole + 2. treTables_NodeClick() reads the same
// role to tell a table from a folder, so the two must change together.
void frmOnlineReference::Form_Load() {
    veld::FillReferenceTree(treTables, g_sDataPath + QStringLiteral("OnlineR.DAT"), g_sDataPath,
                            QStringLiteral("frmOnlineReference.Form_Load"),
                            [](const veld::ReferenceTreeNode& node, QTreeWidgetItem* item) {
                                item->setData(0, Qt::UserRole + 2, node.isTable); // the tag
                            });
}

void frmOnlineReference::SetBusy(const QString& caption) {
    dgTable->hide();
    Label1->setText(caption);
}

void frmOnlineReference::SetDone() {
    dgTable->show();
}

void frmOnlineReference::treTables_NodeClick(QTreeWidgetItem* node) {
    veld::Trap(QStringLiteral("frmOnlineReference.treTables_NodeClick"), [&] {
        if (!node || !node->data(0, Qt::UserRole + 2).toBool())
            return; // a folder
        SetBusy(kLoading);
        sCurrentNode = node->text(0);
        const clsTable& table = veld::RequireTable(g_oTables->GetTableByNode(sCurrentNode));
        // Lists the data rows in table order without header row 1: a table of 5 rows gives 2, 3,
        // 4, 5. The max() keeps a table without rows from turning -1 into a huge size.
        std::vector<int> rows(static_cast<size_t>(std::max(table.Rows() - 1, 0)));
        std::iota(rows.begin(), rows.end(), 2);
        DisplayTable(table, std::move(rows), true);
        imgPicture->setPixmap(QPixmap());
        SetDone();
    });
}

// Fills the grid with the given table rows in the given order. Only a newly chosen table gets its
// widths fitted; a sort passes false and leaves the column widths as they are.
void frmOnlineReference::DisplayTable(const clsTable& oTable, std::vector<int> rows,
                                      bool bSetWidths) {
    veld::Trap(QStringLiteral("frmOnlineReference.DisplayTable"), [&] {
        const int cols = oTable.Cols();
        // Emptied before the first row and extended after each row's cells are set, so
        // TableRowShown() answers 0 for grid rows that are not filled yet.
        m_rows.clear();
        dgTable->clearContents();
        // Column 1 goes to the row headers, so a table of 5 columns needs 4 grid columns, and
        // table column c lands in grid column c - 2 as Qt counts.
        dgTable->setColumnCount(std::max(cols - 1, 0));
        dgTable->setRowCount(static_cast<int>(rows.size()));
        m_cornerText = oTable.Data(1, 1);
        QStringList headers;
        for (int c = 2; c <= cols; ++c)
            headers << oTable.Data(c, 1);
        dgTable->setHorizontalHeaderLabels(headers);
        for (size_t r = 0; r < rows.size(); ++r) {
            const int row = rows[r];
            const int gridRow = static_cast<int>(r);
            dgTable->setVerticalHeaderItem(gridRow, new QTableWidgetItem(oTable.Data(1, row)));
            for (int c = 2; c <= cols; ++c)
                dgTable->setItem(gridRow, c - 2, new QTableWidgetItem(oTable.Data(c, row)));
            m_rows.push_back(row);
            LetWindowEventsRun();
        }
        if (bSetWidths)
            FitColumns();
        // CornerPainter draws m_cornerText itself, so the button has to be told to repaint when
        // that text changes.
        if (auto* corner = dgTable->findChild<QAbstractButton*>())
            corner->update();
    });
}

void frmOnlineReference::FitColumns() {
    // Each column as wide as its header text and 100 twips (or what the header
    // needs to show its text whole); a cell wider than its column shows its
    // whole text as a tool tip.
    const QHeaderView* header = dgTable->horizontalHeader();
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargin =
        2 * (dgTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, dgTable) + 2);
    const QFontMetrics cells = dgTable->fontMetrics();
    for (int c = 0; c < dgTable->columnCount(); ++c) {
        const QTableWidgetItem* head = dgTable->horizontalHeaderItem(c);
        const int text = head ? fontMetrics().horizontalAdvance(head->text()) : 0;
        const int width = std::max(text + Px(100), text + 2 * headerMargin + 2);
        dgTable->setColumnWidth(c, width);
        // The cell's margin counts too: at a column width of 90 and a cell margin of 8, a text of
        // 84 pixels gets the tip, because 92 is more than 90.
        for (int r = 0; r < dgTable->rowCount(); ++r)
            if (QTableWidgetItem* cell = dgTable->item(r, c);
                cell && cells.horizontalAdvance(cell->text()) + cellMargin > width)
                cell->setToolTip(cell->text());
    }
}

void frmOnlineReference::dgTable_Click(int mouseRow, int mouseCol) {
    veld::Trap(QStringLiteral("frmOnlineReference.dgTable_Click"), [&] {
        if (sCurrentNode.trimmed().isEmpty())
            return;
        const clsTable& table = veld::RequireTable(g_oTables->GetTableByNode(sCurrentNode));
        if (mouseRow != 0) {
            // FindColumn() counts table columns from 1, while GridText() takes 0 for the row
            // header, so a Picture header in table column 4 is read from grid column 3.
            const int pictureCol = table.FindColumn(QStringLiteral("Picture"), 1);
            const QImage picture =
                pictureCol == -1 ? GlobalFunctions::LoadAPicture(QString(), QString(), true)
                                 : GlobalFunctions::LoadAPicture(
                                       g_sOnlineRefPath, GridText(mouseRow, pictureCol - 1), true);
            imgPicture->setPixmap(QPixmap::fromImage(picture));
            return;
        }
        // From here on a header was clicked. Grid column 0 is table column 1, hence the + 1 in the
        // sort: a click on the corner sorts by the key column.
        SetBusy(QStringLiteral("Sorting..."));
        // Numbers sort as numbers, so a weight of 9 comes before one of 10.
        std::vector<int> rows = table.SortedRows(mouseCol + 1, true);
        Label1->setText(kLoading);
        DisplayTable(table, std::move(rows), false);
        SetDone();
    });
}

void frmOnlineReference::dgTable_DblClick(int mouseRow) {
    veld::Trap(QStringLiteral("frmOnlineReference.dgTable_DblClick"), [&] {
        // After a sort the grid row is not the table row: with m_rows holding 5, 2, 3, a
        // double-click on the first grid row gives table row 5.
        const int row = TableRowShown(mouseRow);
        if (row == 0 || sCurrentNode.trimmed().isEmpty())
            return; // the header row, or no table yet
        const clsTable& table = veld::RequireTable(g_oTables->GetTableByNode(sCurrentNode));
        if (GlobalFunctions::GetFileNameForNodeName(sCurrentNode).left(5) == u"Equip")
            MakeItem(table, row);
        else if (sCurrentNode == u"Monster Manual")
            OfferMonster(table, row);
    });
}

void frmOnlineReference::MakeItem(const clsTable& oTable, int nRow) {
    const int answer =
        AskChoice(QStringLiteral("Item Choice"),
                  QStringLiteral("Do you wish to add this item to the DM listing?"),
                  QStringLiteral("Add Item"), QStringLiteral("Add Item To Current Character"));
    if (answer != veld::vbYes && answer != veld::vbNo)
        return;
    const std::shared_ptr<clsItem> item = veld::ItemFromTableRow(oTable, nRow);
    if (answer == veld::vbYes) {
        // Set before Save(), so that the saved item carries its owner; the character branch below
        // keeps the same order.
        item->m_nCharID = -1; // the DM's unassigned items
        item->Save(g_oDB);
        // Each open DM items window is told to fill its list again. With none open the loop does
        // nothing, and the item has been saved all the same.
        for (auto* pool :
             veld::WindowRegistry::Instance().AllNamed<veld::DMItemsWindow>(veld::kFrmDMItems))
            pool->PopulateWithAllUnclaimedItems();
        return;
    }
    // The cast gives null when no window is found or when it is of another kind. That case and a
    // sheet without a character both end in error 91 before the item is saved.
    auto* sheet = dynamic_cast<veld::CharacterSheetWindow*>(
        veld::WindowRegistry::Instance().Find(veld::kFrmCharacter));
    clsCharacter* character = sheet ? sheet->m_oChar() : nullptr;
    if (!character)
        RaiseObjectNotSet();
    item->m_nCharID = character->nCharID;
    character->m_oItems.Add(item);
    item->Save(g_oDB);
    sheet->AddItemToList(*item);
}

void frmOnlineReference::OfferMonster(const clsTable& oTable, int nRow) {
    const int answer =
        AskChoice(QStringLiteral("Monster Choice"),
                  QStringLiteral("Do you wish to add this monster as a minion?"),
                  QStringLiteral("Add Minion"), QStringLiteral("View Monster Stats"));
    if (answer == veld::vbYes) {
        // Tested at each use, since calling an empty std::function throws and the maker may be
        // installed after this window was opened.
        const veld::MonsterMinionMaker& make = veld::MonsterMinionHook();
        if (make)
            make(oTable.Data(1, nRow), QString(), false);
        else
            veld::ReportProblem(QStringLiteral("frmOnlineReference.dgTable_DblClick"),
                                QStringLiteral("Minions are made by the dungeon master's tools, "
                                               "which this copy does not have yet."));
    } else if (answer == veld::vbNo) {
        auto* zoom = new frmTableZoom;
        zoom->LoadRecord(&oTable, nRow);
    }
}

void frmOnlineReference::cmdDone_Click() {
    veld::Trap(QStringLiteral("frmOnlineReference.cmdDone_Click"), [&] { close(); });
}

// 0 stands for the header row and for a row outside m_rows. Table rows count from 1, so it cannot
// be mistaken for one.
int frmOnlineReference::TableRowShown(int mouseRow) const {
    if (mouseRow < 1 || mouseRow > static_cast<int>(m_rows.size()))
        return 0;
    return m_rows[static_cast<size_t>(mouseRow - 1)];
}

// Reads what the grid shows, so the answer follows the current sort order. A header or cell
// without an item gives an empty text.
QString frmOnlineReference::GridText(int mouseRow, int mouseCol) const {
    if (mouseRow == 0)
        return mouseCol == 0 ? m_cornerText
               : dgTable->horizontalHeaderItem(mouseCol - 1)
                   ? dgTable->horizontalHeaderItem(mouseCol - 1)->text()
                   : QString();
    const QTableWidgetItem* item = mouseCol == 0 ? dgTable->verticalHeaderItem(mouseRow - 1)
                                                 : dgTable->item(mouseRow - 1, mouseCol - 1);
    return item ? item->text() : QString();
}
