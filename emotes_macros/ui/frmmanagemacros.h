#pragma once
// frmManageMacros_3_33_0, "Manage Macros": the player's global macros (name,
// event, code) with add, edit, save, cancel and delete, and for each of his
// characters the check marks of the macros that character has in the chat
// rooms. New macros and deletions are stored at once, as is a mark cleared;
// edits and new marks when the window closes, which also rebuilds the macro
// buttons of every open chat room.

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TeskComboBox;
class TeskListControl;
class TeskRichTextBox;
class clsMacro;

class frmManageMacros_3_33_0 : public QWidget {
    Q_OBJECT

public:
    explicit frmManageMacros_3_33_0(QWidget* parent = nullptr);
    ~frmManageMacros_3_33_0() override;

    TeskListControl* lstMacros = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QLineEdit* txtMacroName = nullptr;
    TeskComboBox* cboEvent = nullptr;
    TeskRichTextBox* rtbQuery = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    TeskListControl* lstCharacters = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmdDone = nullptr;

    // Refills lstMacros from the global list, keeping the current entry.
    void UpdateMacros();
    // The macro being edited; none while browsing.
    const std::shared_ptr<clsMacro>& EditedMacro() const { return m_oMacro; }

    void cmdAddNew_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void cmdDone_Click();
    void lstMacros_Click();
    void lstMacros_ItemCheck(int index);
    void lstCharacters_Click();
    void SSTab1_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    void EventWarning();
    void AssignRecordValues(const clsMacro& oMacro);
    void Mode(bool bEditing);
    void SaveRecordValues();

    bool m_bLoading = false;
    int m_nWarnedIndex = -1; // the event entry the override warning last ran for
    std::shared_ptr<clsMacro> m_oMacro;
};

namespace veld {
// The main menu's "Manage Macros...": shows the window when none is open.
void ShowManageMacros();
} // namespace veld
