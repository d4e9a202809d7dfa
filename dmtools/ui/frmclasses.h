#pragma once
// "Veldmoran Classes": the character classes of the player's own database,
// listed on the left and edited through the add/edit controller; new, renamed
// and deleted classes reach the program-wide class list and the character
// sheet's two class choosers at once.

#include "core/windowinterfaces.h"

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TeskComboBox;
class TeskFormManager;
class clsClass;

class frmClasses_3_20_1 : public QWidget {
    Q_OBJECT
public:
    explicit frmClasses_3_20_1(QWidget* parent = nullptr);
    ~frmClasses_3_20_1() override;

    QListWidget* lstItems;
    QLineEdit* txtName;
    TeskComboBox* cboTHACO;
    TeskComboBox* cboSaves;
    TeskComboBox* cboLevels;
    QCheckBox* chkCanCastMageSpells;
    QCheckBox* chkCanCastPriestSpells;
    QListWidget* lstProficiencies;
    QLineEdit* txtCritOn;
    QGroupBox* framEditor;
    QPushButton* cmdAddNew;
    QPushButton* cmdEdit;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdDelete;
    QPushButton* cmdDone;
    TeskFormManager* m_oFormManager;

private:
    void Form_Load();
    void m_oFormManager_SetState(bool bNewStateOfItem);
    void m_oFormManager_UpdateItem();
    void m_oFormManager_SaveNewItemEx(bool& bSaveWasSuccessfull);
    void m_oFormManager_SaveExistingItemEx(bool& bSaveWasSuccessfull);
    void m_oFormManager_DeleteItem();
    bool Validate();
    void ScreenToObject(clsClass& oClass) const;
    std::int32_t SelectedClassID() const;
    void ShowChart(TeskComboBox* chooser, const QString& key, const QString& start,
                   const QString& table);
};

namespace dmtools {
// Lets the registry make the window, so the main menu can show it by name.
void InstallClassEditor();
} // namespace dmtools
