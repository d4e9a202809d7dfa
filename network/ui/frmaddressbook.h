#pragma once
// The address book: named addresses kept in Address.BOK; choosing one fills
// the connect dialog's address, address name and host or client choice.

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QPushButton;

class frmAddressBook : public QWidget {
    Q_OBJECT

public:
    explicit frmAddressBook(QWidget* parent = nullptr);

    // The entries, one row each in columns name, host flag, address.
    QTreeWidget* lstName = nullptr;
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

    // The rows' list lines, the fixed-width texts the file is rewritten from.
    QStringList ListLines() const;

private:
    void Form_Load();
    void AddListLine(const QString& line);
};
