#pragma once
// The reference browser: the tables of the reference index as a tree, the
// chosen table in a grid with its header row and key column fixed, the
// picture of the clicked row, sorting by a clicked header, and a double-click
// that turns an equipment row into an item or a monster row into a minion (or
// shows the monster whole in a table zoom window).

#include <QString>
#include <QWidget>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class clsTable;

class frmOnlineReference : public QWidget {
    Q_OBJECT

public:
    explicit frmOnlineReference(QWidget* parent = nullptr);

    QGroupBox* Frame2;
    QTreeWidget* treTables;
    QTableWidget* dgTable;
    QLabel* imgPicture;
    QLabel* Label1;
    QPushButton* cmdDone;

    // The node whose table the grid shows; empty until a table node is clicked.
    QString sCurrentNode;

    void treTables_NodeClick(QTreeWidgetItem* node);
    // Grid coordinates as the user sees them: row 0 the header row, column 0
    // the key column, data from row 1 and column 1.
    void dgTable_Click(int mouseRow, int mouseCol);
    void dgTable_DblClick(int mouseRow);
    void cmdDone_Click();

    // The table row shown in grid row mouseRow (1 ..), or 0.
    int TableRowShown(int mouseRow) const;
    // The grid's text at grid row and column (0 the header row / key column).
    QString GridText(int mouseRow, int mouseCol) const;

private:
    void Form_Load();
    void DisplayTable(const clsTable& oTable, std::vector<int> rows, bool bSetWidths);
    void FitColumns();
    void MakeItem(const clsTable& oTable, int nRow);
    void OfferMonster(const clsTable& oTable, int nRow);
    void SetBusy(const QString& caption);
    void SetDone();

    std::vector<int> m_rows; // grid row 1 .. -> table row
    QString m_cornerText;    // the key column's header
    class CornerPainter;
};
