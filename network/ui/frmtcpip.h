#pragma once
// The connect dialog: registers the local player with the characters of his
// database, lets him choose which to bring, host or client, the address and
// the DM wish, then starts the connection through the connection status
// window's network control. It remembers address, host and DM choice per user.

#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class clsPlayer;

class frmTCPIP_3_23_0 : public QWidget {
    Q_OBJECT

public:
    explicit frmTCPIP_3_23_0(QWidget* parent = nullptr);
    ~frmTCPIP_3_23_0() override;

    QLineEdit* txtHost = nullptr;
    QPushButton* cmdMyIP = nullptr;
    QPushButton* cmdPing = nullptr;
    QLineEdit* txtAddressName = nullptr;
    QRadioButton* HostClient[2] = {}; // "Host", "Client"
    QPushButton* cmdAddressBook = nullptr;
    QCheckBox* chkDM = nullptr;
    QGroupBox* framCharacters = nullptr;
    // One entry per character: its name, its GUID as key (Qt::UserRole), a check mark.
    QListWidget* lstCharacters = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* Connect = nullptr;

    void cmdMyIP_Click();
    void cmdPing_Click();
    void cmdAddressBook_Click();
    void Connect_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void lstCharacters_ItemCheck(QListWidgetItem* item);
    int CheckedCount() const;
    static void SayOneMustBeLoaded();

    std::shared_ptr<clsPlayer> m_oPlayer;
    bool m_bLoading = false;
};

namespace veld {
// Shows the connect dialog without waiting (the one open, or a new one).
void ShowConnectDialog();
} // namespace veld
