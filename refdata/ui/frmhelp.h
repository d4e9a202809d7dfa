#pragma once
// The help viewer: the topics of the help index as a tree, and the rich text
// file of the clicked topic beside it.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TeskRichTextBox;

class frmHelp : public QWidget {
    Q_OBJECT

public:
    explicit frmHelp(QWidget* parent = nullptr);

    QGroupBox* Frame2;
    QTreeWidget* treTables;
    TeskRichTextBox* rtbFile;
    QLabel* Label1;
    QPushButton* cmdDone;

    // (Name, file name) per index record in file order, then one empty pair;
    // the file name is empty for a folder and for a topic whose file is missing.
    QList<QPair<QString, QString>> sHelpIndex;

    void treTables_NodeClick(QTreeWidgetItem* node);
    void cmdDone_Click();

private:
    void Form_Load();
};
