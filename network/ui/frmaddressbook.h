#pragma once
// The address book: named addresses kept in Address.BOK; choosing one fills
// the connect dialog's address, address name and host or client choice.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmAddressBook : public QWidget {
    Q_OBJECT

public:
    explicit frmAddressBook(QWidget* parent = nullptr);

    QListWidget* lstName = nullptr;
    QLineEdit* txtAddName = nullptr;
    QLineEdit* txtIP[4] = {};
    QCheckBox* chkHost = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOk = nullptr;

    void cmdAddNew_Click();
    void cmdDelete_Click();
    void cmdOk_Click();
    void lstName_DblClick();
    void cmdCancel_Click();

private:
    void Form_Load();
};
