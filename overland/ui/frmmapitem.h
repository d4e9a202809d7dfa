#pragma once
// "Map Item": one place of the shown overland map, its name, description,
// history and picture; editable exactly while the maps window is editing.

#include <QWidget>

class clsMapItem;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

class frmMapItem : public QWidget {
    Q_OBJECT
public:
    explicit frmMapItem(QWidget* parent = nullptr);

    // Saves the place shown so far, then shows this one.
    void DisplayMe(clsMapItem* oMapItem);
    // Writes the edited fields into the place (only while editable) and stores
    // its row when the place is stored already; a new place is stored with its map.
    void Save();
    // The maps window lets go of a place (or of all, with nullptr) it no longer has.
    void Forget(const clsMapItem* oMapItem);
    void SetEditable(bool editable);
    clsMapItem* m_oMapItem = nullptr;

    QLineEdit* txtName;
    QTabWidget* SSTab1;
    QTextEdit* rtbDesc;
    QTextEdit* rtbHistory;
    QLabel* picItem;
    QLineEdit* txtPicture;
    QPushButton* cmdFindPic;
    QPushButton* cmdDone;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void txtName_Change();
    void cmdFindPic_Click();
    void ShowPicture(const QString& name);
};

// The open map item window, made and shown when it is not open yet.
frmMapItem& MapItemWindow();
