/*
 * Edits the character classes with a list, a group of fields and a form manager whose signals
 * drive the work. The manager asks for the fields to be enabled, filled from the selected class,
 * saved or cleared away with a deleted class, and the handlers here answer. Each list entry
 * carries its class ID as user data, which is the link from the selection to g_oClasses. A change
 * has to reach four places that must agree: the database, g_oClasses, this list and the character
 * sheet's class choosers.
 */
#include "dmtools/ui/frmclasses.h"

#include "dmtools/classeditorrules.h"
#include "dmtools/ui/sheetclasschoosers.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskformmanager.h"
#include "platform/windowregistry.h"
#include "refdata/clsclasses.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

namespace {

QPushButton* Button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Returns the widget it was given, so that a member can be created and named in one step of the
// constructor's initializer list.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void ShowError(const QString& text, int icon, const QString& title) {
    veld::Dialogs().MsgBox(text, icon, title);
}

} // namespace

// The widgets are created without a parent; they get one when the finished layouts are attached to
// the window or its group boxes. The form manager is in no layout, so it is given the window as
// its parent directly.
frmClasses_3_20_1::frmClasses_3_20_1(QWidget* parent)
    : QWidget(parent, Qt::Window), lstItems(Named(new QListWidget, "lstItems")),
      txtName(Named(new QLineEdit, "txtName")), cboTHACO(Named(new TeskComboBox, "cboTHACO")),
      cboSaves(Named(new TeskComboBox, "cboSaves")),
      cboLevels(Named(new TeskComboBox, "cboLevels")),
      chkCanCastMageSpells(
          Named(new QCheckBox(QStringLiteral("Can Cast Mage Spells")), "chkCanCastMageSpells")),
      chkCanCastPriestSpells(
          Named(new QCheckBox(QStringLiteral("Can Cast Priest Spells")), "chkCanCastPriestSpells")),
      lstProficiencies(Named(new QListWidget, "lstProficiencies")),
      txtCritOn(Named(new QLineEdit, "txtCritOn")), framEditor(new QGroupBox),
      cmdAddNew(Button("cmdAddNew", QStringLiteral("Add New"))),
      cmdEdit(Button("cmdEdit", QStringLiteral("Edit"))),
      cmdSave(Button("cmdSave", QStringLiteral("Save"))),
      cmdCancel(Button("cmdCancel", QStringLiteral("Cancel"))),
      cmdDelete(Button("cmdDelete", QStringLiteral("Delete"))),
      cmdDone(Button("cmdDone", QStringLiteral("Done"))),
      m_oFormManager(new TeskFormManager(this)) {
    setObjectName(veld::kFrmClasses);
    setWindowTitle(QStringLiteral("Veldmoran Classes"));
    // Closing destroys the window, so it must be created with new, and no pointer to it may be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    for (TeskComboBox* chooser : {cboTHACO, cboSaves, cboLevels})
        chooser->SetPreventTyping(true);
    cmdEdit->setEnabled(false);
    cmdSave->setEnabled(false);
    cmdCancel->setEnabled(false);
    for (const QString& group : dmtools::ClassProficiencyGroups()) {
        auto* entry = new QListWidgetItem(group, lstProficiencies);
        // The flag lets the user change the box, but Qt draws one only once a check state has been
        // set, so both lines are needed.
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    // Every group shows whole, without scrolling.
    const int frame = 2 * lstProficiencies->frameWidth();
    // Measured after the loop above, because an empty list has no row to take a size from. With
    // rows 16 high, ten groups and a frame width of 1, the height is 160 + 2 + 2 = 164. The first
    // row's height stands for all rows.
    lstProficiencies->setMinimumSize(
        lstProficiencies->sizeHintForColumn(0) + frame + 4,
        lstProficiencies->sizeHintForRow(0) * lstProficiencies->count() + frame + 2);

    auto* spells = new QVBoxLayout;
    spells->addWidget(new QLabel(QStringLiteral("Spell Casting Ability:")));
    spells->addWidget(chkCanCastMageSpells);
    spells->addWidget(chkCanCastPriestSpells);
    auto* form = new QFormLayout(framEditor);
    form->addRow(QStringLiteral("Name:"), txtName);
    form->addRow(QStringLiteral("THACO Progression:"), cboTHACO);
    form->addRow(QStringLiteral("Saves Throw Chart:"), cboSaves);
    form->addRow(QStringLiteral("Level Progression:"), cboLevels);
    form->addRow(spells);
    form->addRow(new QLabel(QStringLiteral("Available Proficiencies")));
    form->addRow(lstProficiencies);
    form->addRow(QStringLiteral("Critical Hit On:"), txtCritOn);

    auto* buttons = new QGroupBox;
    auto* buttonColumn = new QVBoxLayout(buttons);
    for (QPushButton* b : {cmdAddNew, cmdEdit, cmdSave, cmdCancel, cmdDelete})
        buttonColumn->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addWidget(buttons);
    right->addStretch(1);
    right->addWidget(cmdDone);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(lstItems);
    outer->addWidget(framEditor, 1);
    outer->addLayout(right);
    // The divisions are exact and give 597 by 327 pixels.
    resize(8955 / 15, 4905 / 15);

    connect(cmdDone, &QPushButton::clicked, this, &QWidget::close);
    // Connected before Form_Load runs, so that signals the manager sends from its Init onwards
    // already reach these handlers.
    connect(m_oFormManager, &TeskFormManager::SetState, this,
            &frmClasses_3_20_1::m_oFormManager_SetState);
    connect(m_oFormManager, &TeskFormManager::UpdateItem, this,
            &frmClasses_3_20_1::m_oFormManager_UpdateItem);
    connect(m_oFormManager, &TeskFormManager::SaveNewItemEx, this,
            &frmClasses_3_20_1::m_oFormManager_SaveNewItemEx);
    connect(m_oFormManager, &TeskFormManager::SaveExistingItemEx, this,
            &frmClasses_3_20_1::m_oFormManager_SaveExistingItemEx);
    connect(m_oFormManager, &TeskFormManager::DeleteItem, this,
            &frmClasses_3_20_1::m_oFormManager_DeleteItem);
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmClasses_3_20_1::~frmClasses_3_20_1() = default;

void frmClasses_3_20_1::Form_Load() {
    veld::Trap(QStringLiteral("frmClasses_3_20_1.Form_Load"), [&] {
        m_oFormManager->Init(this, 0, true);
        // The collection gets two callbacks, one to empty the list and one to add an entry. The
        // key arrives as text and is stored as a number, the form SelectedClassID reads back.
        g_oClasses.PopulateWithList({[this] { lstItems->clear(); },
                                     [this](const QString& text, const QString& key) {
                                         auto* entry = new QListWidgetItem(text, lstItems);
                                         entry->setData(Qt::UserRole, key.toInt());
                                     }});
        const dmtools::ClassReferenceChoices choices = dmtools::LoadClassReferenceChoices();
        // Level and save charts show the node but are keyed by file, while a THACO group is its
        // own key. These keys, not the shown texts, are what a class stores.
        for (const auto& [node, file] : choices.levels)
            cboLevels->AddItemWithKey(node, file);
        for (const auto& [node, file] : choices.saves)
            cboSaves->AddItemWithKey(node, file);
        for (const QString& group : choices.thacoGroups)
            cboTHACO->AddItemWithKey(group, group);
        // The window opens with no class selected, and the manager then brings its buttons in line
        // with that.
        lstItems->setCurrentRow(-1);
        m_oFormManager->RefreshButtons();
    });
}

std::int32_t frmClasses_3_20_1::SelectedClassID() const {
    const QListWidgetItem* selected = lstItems->currentItem();
    // 0 stands for no selection. The handlers pass it on to the lookup and stop when no class
    // comes back.
    return selected && lstItems->currentRow() >= 0 ? selected->data(Qt::UserRole).toInt() : 0;
}

void frmClasses_3_20_1::ShowChart(TeskComboBox* chooser, const QString& key, const QString& start,
                                  const QString& table) {
    // Selecting an unknown key raises no error here, so the key is read back: a difference means
    // the chart is not in the chooser. The message names the text the chooser shows instead. The
    // start text ends with an open "<", which is closed here after the key.
    chooser->SelItemByKey(key);
    if (chooser->GetCurrentSelectedItemsKey() != key)
        ShowError(start + key + QStringLiteral("> in the ") + table +
                      QStringLiteral(" online reference table.  Defaulting to <") +
                      chooser->Text() + QStringLiteral(">."),
                  veld::vbInformation, QStringLiteral("Error"));
}

void frmClasses_3_20_1::m_oFormManager_UpdateItem() {
    veld::Trap(QStringLiteral("frmClasses_3_20_1.m_oFormManager_UpdateItem"), [&] {
        const std::shared_ptr<clsClass> oClass = g_oClasses.GetClassByID(SelectedClassID());
        // With no matching class the fields keep what they showed before.
        if (!oClass)
            return;
        chkCanCastMageSpells->setChecked(oClass->m_bMageSpells);
        chkCanCastPriestSpells->setChecked(oClass->m_bPriestSpells);
        txtName->setText(oClass->m_sClassName);
        ShowChart(cboLevels, oClass->m_sLevels, QStringLiteral("Unable to find Levels for <"),
                  QStringLiteral("Levels"));
        ShowChart(cboSaves, oClass->m_sSaves, QStringLiteral("Unable to find saves for <"),
                  QStringLiteral("saves"));
        ShowChart(cboTHACO, oClass->m_sTHACO, QStringLiteral("Unable to find THACO for <"),
                  QStringLiteral("THACO"));
        txtCritOn->setText(QString::number(oClass->m_nCritOn));
        // Every group is set either way, so that no tick from the class shown before is left
        // behind.
        for (int i = 0; i < lstProficiencies->count(); ++i) {
            QListWidgetItem* entry = lstProficiencies->item(i);
            entry->setCheckState(
                dmtools::HasProficiencyGroup(oClass->m_sProficiencies, entry->text())
                    ? Qt::Checked
                    : Qt::Unchecked);
        }
        lstProficiencies->setCurrentRow(-1);
    });
}

void frmClasses_3_20_1::m_oFormManager_SetState(bool bNewStateOfItem) {
    // The element type is spelled out because the fields are of different widget classes and a
    // plain braced list would have no common type. The class list and the buttons are not part of
    // this state.
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtName, chkCanCastMageSpells, chkCanCastPriestSpells, cboLevels, cboSaves, cboTHACO,
             lstProficiencies, txtCritOn})
        control->setEnabled(bNewStateOfItem);
}

bool frmClasses_3_20_1::Validate() {
    // An empty message means the input is valid. A chooser counts as filled when its index is 0 or
    // more; the critical hit value is passed as typed text and becomes a number only in
    // ScreenToObject.
    const QString message = dmtools::ClassValidationMessage(
        {txtName->text(), cboLevels->ListIndex() >= 0, cboSaves->ListIndex() >= 0,
         cboTHACO->ListIndex() >= 0, txtCritOn->text()});
    if (message.isEmpty())
        return true;
    ShowError(message, veld::vbCritical, QStringLiteral("Error"));
    return false;
}

// Run this only after Validate has accepted the fields, since it takes the chooser keys and the
// critical hit text without checking them. The class ID is left alone, so an existing class keeps
// its identity.
void frmClasses_3_20_1::ScreenToObject(clsClass& oClass) const {
    oClass.m_sClassName = txtName->text();
    oClass.m_sTHACO = cboTHACO->GetCurrentSelectedItemsKey();
    oClass.m_sSaves = cboSaves->GetCurrentSelectedItemsKey();
    oClass.m_sLevels = cboLevels->GetCurrentSelectedItemsKey();
    oClass.m_bMageSpells = chkCanCastMageSpells->isChecked();
    oClass.m_bPriestSpells = chkCanCastPriestSpells->isChecked();
    // The names are gathered in list order and turned into the stored form by one helper;
    // UpdateItem tests that stored form group by group to set the ticks again.
    QStringList checked;
    for (int i = 0; i < lstProficiencies->count(); ++i)
        if (lstProficiencies->item(i)->checkState() == Qt::Checked)
            checked << lstProficiencies->item(i)->text();
    oClass.m_sProficiencies = dmtools::StoredProficiencies(checked);
    oClass.m_nCritOn = dmtools::StoredCritOn(txtCritOn->text());
}

void frmClasses_3_20_1::m_oFormManager_SaveNewItemEx(bool& bSaveWasSuccessfull) {
    veld::Trap(QStringLiteral("frmClasses_3_20_1.m_oFormManager_SaveNewItemEx"), [&] {
        // The result goes back to the manager through the reference parameter. On false the method
        // ends before any class is created.
        bSaveWasSuccessfull = Validate();
        if (!bSaveWasSuccessfull)
            return;
        auto oClass = std::make_shared<clsClass>();
        ScreenToObject(*oClass);
        // Storing comes first: if it raises an error, neither the collection, the list nor the
        // sheet gets a class that is not in the database. The ID is read only after this call.
        oClass->Save(g_oDB);
        g_oClasses.AddClass(oClass);
        auto* entry = new QListWidgetItem(oClass->m_sClassName, lstItems);
        entry->setData(Qt::UserRole, oClass->m_nClassID);
        dmtools::SheetClassAdded(oClass->m_nClassID, oClass->m_sClassName);
    });
}

void frmClasses_3_20_1::m_oFormManager_SaveExistingItemEx(bool& bSaveWasSuccessfull) {
    veld::Trap(QStringLiteral("frmClasses_3_20_1.m_oFormManager_SaveExistingItemEx"), [&] {
        bSaveWasSuccessfull = Validate();
        if (!bSaveWasSuccessfull)
            return;
        const std::shared_ptr<clsClass> oClass = g_oClasses.GetClassByID(SelectedClassID());
        if (!oClass) {
            // Validation had already set this to true, so it must be taken back when the selection
            // leads to no class.
            bSaveWasSuccessfull = false;
            return;
        }
        // The object obtained from g_oClasses is changed in place, so unlike a new class it is not
        // added again; only the list text and the sheet need the new name.
        ScreenToObject(*oClass);
        oClass->Save(g_oDB);
        lstItems->currentItem()->setText(oClass->m_sClassName);
        // The sheet offers the class under its new name too.
        dmtools::SheetClassRenamed(oClass->m_nClassID, oClass->m_sClassName);
    });
}

void frmClasses_3_20_1::m_oFormManager_DeleteItem() {
    veld::Trap(QStringLiteral("frmClasses_3_20_1.m_oFormManager_DeleteItem"), [&] {
        const std::int32_t id = SelectedClassID();
        // Checked before anything is removed, so a refused deletion leaves the row, the collection
        // and the list as they were.
        if (dmtools::ClassInUse(g_oDB, id)) {
            ShowError(QStringLiteral("Unable to delete this class because it is currently being "
                                     "used by a character"),
                      veld::vbCritical, QStringLiteral("Delete Failed"));
            return;
        }
        // The database row goes first; an error here skips the later steps, and the class stays on
        // offer.
        dmtools::DeleteClassRow(g_oDB, id);
        // A deleted class is offered nowhere any more.
        g_oClasses.RemoveClass(id);
        dmtools::SheetClassRemoved(id);
        // Taking out the current entry makes Qt move the selection to a neighbour. The list's
        // signals are held back until the end of this block, so that this passing selection is not
        // announced.
        const QSignalBlocker quiet(lstItems);
        // takeItem hands ownership to the caller, so the entry must be deleted here. With no
        // current row it returns null, which delete accepts.
        delete lstItems->takeItem(lstItems->currentRow());
        lstItems->setCurrentRow(-1);
        // Called directly because the blocked list did not announce that its selection was
        // cleared.
        m_oFormManager->RefreshButtons();
    });
}

namespace dmtools {

// Registers only how to make the window; none is created until the registry is asked for that
// name.
void InstallClassEditor() {
    veld::WindowRegistry::Instance().SetCreator(veld::kFrmClasses,
                                                [] { return new frmClasses_3_20_1; });
}

} // namespace dmtools
