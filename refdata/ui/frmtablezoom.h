#pragma once
// One row of a reference table shown whole: each column's header as a label
// with the row's cell in a text box below it, the row's first cell as the
// caption. Every use makes a new window; several may be open at once.

#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class clsTable;

class frmTableZoom : public QWidget {
    Q_OBJECT

public:
    explicit frmTableZoom(QWidget* parent = nullptr);

    // Lays out row nRow (2 or more) of oTable and shows the window modeless.
    // A failed layout is logged and reported, and the window closes.
    void LoadRecord(const clsTable* oTable, int nRow);

    // Element 0 of each is the hidden template; elements 1 .. columns show the row.
    QList<QLabel*> lblCol;
    QList<QPlainTextEdit*> txtCol;
};
