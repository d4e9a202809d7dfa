#pragma once
// The minions window: the user's own shown minions, an editor bound to the
// current one's fields by the controls' tags, and the buttons that add, copy,
// kill, save and load minions. Creating, copying and killing only send their
// message; the list follows the registry when the receipt registers or
// removes a minion. An edit is sent once it is committed (Enter, leaving the
// box, a click), not for every keystroke.

#include "core/windowinterfaces.h"

#include <QWidget>
#include <map>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TeskListControl;
class clsCharacter;

class frmMinions_3_27_0 : public QWidget, public veld::MinionsWindow {
    Q_OBJECT
public:
    explicit frmMinions_3_27_0(QWidget* parent = nullptr);
    ~frmMinions_3_27_0() override;

    TeskListControl* lstMinions = nullptr;
    QGroupBox* fraEditor = nullptr;
    QGroupBox* fraPoints = nullptr;
    QGroupBox* fraMisc = nullptr;
    QGroupBox* fraAI = nullptr;
    QTabWidget* tabWeapons = nullptr;
    std::map<int, QLineEdit*> txtStats;
    QCheckBox* chkStats[3] = {};
    QRadioButton* optWhoAttack[4] = {};
    QPlainTextEdit* rtbNotes = nullptr;
    QLabel* lblPicture = nullptr;
    QPushButton* cmdFindPic = nullptr;
    QPushButton* cmdCharFont = nullptr;
    QPushButton* cmdColor = nullptr;
    QPushButton* cmdKillMinion = nullptr;
    QPushButton* cmdCopyMinion = nullptr;
    QPushButton* cmdAddMinion = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdSaveMinions = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdHideMe = nullptr;

    // veld::MinionsWindow
    void UpdateMinions() override;
    void SelectMinion(const QString& sGUID) override;
    // Writes the value into the current minion's field and sends the minion.
    void StatsChanged(const QString& sTag, const QString& sVal);

    void cmdAddMinion_Click();
    void cmdCopyMinion_Click();
    void cmdKillMinion_Click();
    void cmdLoad_Click();
    void cmdSaveMinions_Click();
    void cmdFindPic_Click();
    void cmdCharFont_Click();
    void cmdColor_Click();
    void cmdHideMe_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box(int index, const QString& tag, QWidget* parent);
    QWidget* buildWeaponTab(int weapon, const int (&indexes)[7]);
    void buildEditor();
    // The current minion, looked up afresh; none without a current entry.
    std::shared_ptr<clsCharacter> current() const;
    void showCurrent();
    void applyEditorState();
    void txtStats_Commit(int index);
    void chkStats_Click(int index);
    void rtbNotes_Commit();

    bool m_bLoading = false;
};
