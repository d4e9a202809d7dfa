#pragma once
// The name generator: a page of 176 random person names; a click copies one to
// the clipboard and says so for ten seconds. It reads, writes and sends nothing.

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

class frmNames : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRows = 22;
    static constexpr int kCols = 8;
    static constexpr int kMessageMs = 10000;

    explicit frmNames(QWidget* parent = nullptr);
    ~frmNames() override;

    // Shows the one name generator, made and filled when none is open.
    static frmNames* DisplayMe();

    void cmdMore_Click();
    void cmdDone_Click();
    // A click on the cell at that row and column.
    void dgNames_Click(int row, int col);
    void tmrMsg_Timer();

    QTableWidget* dgNames = nullptr;
    QPushButton* cmdMore = nullptr;
    QPushButton* cmdDone = nullptr;
    QLabel* lblMessage = nullptr;
    QTimer* tmrMsg = nullptr;

private:
    void buildControls();
    void FillGrid();
};
