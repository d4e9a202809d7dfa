/*
 * Runs the sheet's window from creation to hiding and loads characters into it. DisplayMe takes
 * the player and fills the lists that don't depend on a character, then selects the first one;
 * cboCharacter_Click turns the chooser's key into m_oCharPtr and refreshes the controls from it.
 * While a character loads, LoadingGuard keeps m_bLoading set, so that filling controls can be told
 * from user edits. SelectCharacter, StatChangedOnDifferentForm and RefillFrom let other windows
 * steer or update the sheet.
 */
#include "charsheet/ui/frmcharacter.h"
#include "charsheet/ui/frmplayertocharmap.h"

#include "characters/classrules.h"
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "characters/ui/characterform.h"
#include "charsheet/namelist.h"
#include "charsheet/slotcaption.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/hiddenwindows.h"
#include "core/settings.h"
#include "emotes_macros/clsmacros.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"
#include "refdata/clsclasses.h"
#include "refdata/clstables.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString kSheetCaption = QStringLiteral("Char Sheet");

// Column 1 of a reference table from row 2 on.
QStringList FirstColumn(const QString& file) {
    const clsTable& table = veld::RequireTable(g_oTables->GetTableByFile(file));
    QStringList out;
    // Rows count from 1 and row 1 is skipped, so a table with a single row gives an empty list.
    for (int row = 2; row <= table.Rows(); ++row)
        out << table.Data(1, row);
    return out;
}

} // namespace

QString frmCharacter_3_37_0::Trace(const char* procedure) {
    return QStringLiteral("frmCharacter_3_37_0.") + QString::fromUtf8(procedure);
}

frmCharacter_3_37_0::frmCharacter_3_37_0(QWidget* parent) : QWidget(parent) {
    setObjectName(veld::kFrmCharacter);
    setWindowTitle(QStringLiteral("Character Sheet"));
    // No close box: "Hide Me" is the way out; the stop sequence unloads it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // The control pointers start as null, so the layout has to be built before handlers can be
    // connected to the controls.
    buildLayout();
    connectHandlers();
    veld::WindowRegistry::Instance().Add(this);
}

frmCharacter_3_37_0::~frmCharacter_3_37_0() {
    // Takes the window out of the registry, so that no pointer to a destroyed sheet stays there.
    veld::WindowRegistry::Instance().Remove(this);
}

veld::KeyedComboList& frmCharacter_3_37_0::cboCharacter() {
    return *cboCharacterBox;
}

void frmCharacter_3_37_0::SetPicCharPicture(const QImage& picture) {
    picCharPicture->setPixmap(QPixmap::fromImage(picture));
}

void frmCharacter_3_37_0::ShowPortrait() {
    SetPicCharPicture(GlobalFunctions::LoadAPicture(g_sPortraitsPath, m_oCharPtr->sPicture, true));
}

void frmCharacter_3_37_0::DisplayMe(const std::shared_ptr<clsPlayer>& oPlayer) {
    veld::Trap(Trace("DisplayMe"), [&] {
        m_oPlayer = oPlayer;
        // A later connection in the same run starts from empty lists, so no
        // entry is listed twice.
        {
            // The flag covers only the clearing; the braces end the guard before the lists are
            // filled again.
            LoadingGuard loading(m_bLoading);
            cboExceptStr->Clear();
            cboItem_WeapProf->Clear();
            lstWeapProficiencies->Clear();
            cboClass1->Clear();
            cboClass2->Clear();
            cboCharacterBox->Clear();
            lstProficiencies_Types->Clear();
            lstLanguages->Clear();
        }
        for (const char* entry : {"01-50", "51-75", "76-90", "91-99", "0"})
            cboExceptStr->AddItem(QString::fromUtf8(entry));
        for (const QString& type : FirstColumn(QStringLiteral("Table37_WeaponProficiencies.DAT"))) {
            // This entry is left out of the item editor's chooser but stays in the character's own
            // proficiency list below.
            if (type != QStringLiteral("Single Weapon Proficiency"))
                cboItem_WeapProf->AddItemWithKey(type, type);
            lstWeapProficiencies->AddItemWithKey(type, type);
        }
        g_oMacros.Load(g_oDB, -1);
        g_oClasses.Init(g_oDB);
        // Both class choosers get the same classes under the same keys, since cboCharacter_Click
        // selects by class ID in each.
        for (TeskComboBox* chooser : {cboClass1, cboClass2})
            g_oClasses.PopulateWithList({{}, [chooser](const QString& text, const QString& key) {
                                             chooser->AddItemWithKey(text, key);
                                         }});
        // Key "0" is what cboCharacter_Click looks for when nClassID2 is 0, so a character without
        // a second class shows "<None>". Only the second chooser offers it.
        cboClass2->AddItemWithKey(QStringLiteral("<None>"), QStringLiteral("0"));
        // The GUID is the key because names may repeat; cboCharacter_Click and SelectCharacter
        // both find the character by it.
        for (const auto& entry : m_oPlayer->m_colCharacters)
            cboCharacterBox->AddItemWithKey(entry.second->sName, entry.second->sGUID);
        for (const char* group : {"General", "Priest", "Rogue", "Warrior", "Wizard"})
            lstProficiencies_Types->AddItemWithKey(QString::fromUtf8(group),
                                                   QString::fromUtf8(group));
        for (const QString& language : FirstColumn(QStringLiteral("Languages.DAT")))
            lstLanguages->AddItem(language);
        m_displayed = true;
        // cmdHideMe_Click sets and saves this option, so a sheet the user hid is still filled here
        // but not shown.
        if (!g_bStartWithHiddenCharSheet)
            show();
        // Selecting comes last, when the class, proficiency and language lists that a character's
        // values are matched against are already filled.
        cboCharacterBox->SetListIndex(0);
    });
}

void frmCharacter_3_37_0::cboCharacter_Click() {
    veld::Trap(Trace("cboCharacter_Click"), [&] {
        // The chooser can report a click before DisplayMe has supplied a player; there is nothing
        // to load then.
        if (!m_oPlayer)
            return;
        // The result stays in a local until it is checked, so an unknown key leaves the character
        // shown before in place.
        auto chosen = m_oPlayer->GetCharacter(cboCharacterBox->GetCurrentSelectedItemsKey());
        if (!chosen)
            veld::RaiseError(QStringLiteral("The chosen character is not one of the player's."),
                             Trace("cboCharacter_Click"));
        m_oCharPtr = std::move(chosen);
        clsCharacter& c = *m_oCharPtr;
        // The guard lasts to the end of the lambda and so covers every load step below; its
        // destructor puts the flag back even when one of them fails.
        const LoadingGuard loading(m_bLoading);
        // This must precede SetToForm and the SetText below, as both read the character; otherwise
        // the controls could show a value the rules have just cleared.
        rules::ClearExceptionalStrUnless18(c);
        CharacterForm::SetToForm(c, *this);
        // The chooser shows the stored exceptional strength; it is editable at 18 only.
        cboExceptStr->SetText(c.sExceptionalStr);
        ExceptStrStatus();
        ShowPortrait();
        ChkWeapon2->setChecked(c.IsDualWeaponUser());
        SetWeaponStatus(1);
        SetWeaponStatus(2);
        cboClass1->SelItemByKey(QString::number(c.nClassID1));
        cboClass2->SelItemByKey(QString::number(c.nClassID2));
        ClassTwoFieldsStatus();
        LoadItemsForCharacter();
        LoadSpellTree();
        LoadDerivedStats();
        LoadNonWeapProficiencies();
        LoadWeapProficiencies();
        ShowSlots(lblProf_Weapon, charsheet::kWeapSlotsPrefix, c.GetNumUsedWeapProf(),
                  c.GetNumMaxWeapProf());
        ShowSlots(lblProficiencies_Used, charsheet::kNonWeapSlotsPrefix, c.GetNumUsedNonWeapProf(),
                  c.GetNumMaxNonWeapProf());
        // Each row is set either way, so languages ticked for the previous character are cleared.
        // HasEntry compares whole entries, so a language whose name is part of another isn't
        // ticked by mistake.
        for (int i = 0; i < lstLanguages->ListCount(); ++i)
            lstLanguages->SetSelected(i, charsheet::HasEntry(c.sLanguages, lstLanguages->List(i)));
        ShowSlots(lblLanguages_TotalVsUsed, charsheet::kLanguageSlotsPrefix,
                  c.GetNumUsedLanguages(), c.GetNumMaxLanguages());
    });
}

void frmCharacter_3_37_0::SelectCharacter(const QString& sGUID) {
    veld::Trap(Trace("SelectCharacter"), [&] {
        const int index = cboCharacterBox->IndexOfKey(sGUID);
        if (index >= 0) // a GUID the chooser does not hold loads nothing
            cboCharacterBox->SetListIndex(index);
    });
}

void frmCharacter_3_37_0::cmdHideMe_Click() {
    veld::Trap(Trace("cmdHideMe_Click"), [&] {
        GlobalFunctions::HideMe(this, kSheetCaption);
        // Saving comes after the flag is set, so that the next start finds the sheet hidden.
        g_bStartWithHiddenCharSheet = true;
        GlobalFunctions::SaveOptions();
    });
}

void frmCharacter_3_37_0::StatChangedOnDifferentForm(const clsCharacter& oCharChanged,
                                                     const QString& sTag, const QString& sVal) {
    veld::Trap(Trace("StatChangedOnDifferentForm"), [&] {
        // Compares GUIDs, not pointers, because the change may come from another copy of the same
        // character. Only the text boxes are updated here; the sheet's own character object isn't
        // written.
        if (!m_oCharPtr || m_oCharPtr->sGUID != oCharChanged.sGUID)
            return;
        if (sTag == QStringLiteral("nSP"))
            txtStats[14]->setText(sVal);
        else if (sTag == QStringLiteral("nHP"))
            txtStats[16]->setText(sVal);
    });
}

void frmCharacter_3_37_0::RefillFrom(clsCharacter& oChar) {
    veld::Trap(Trace("RefillFrom"), [&] {
        CharacterForm::SetToForm(oChar, *this);
        // Compares addresses: another copy of the same character still fills the fields, but the
        // derived rows are reloaded only when the shown object itself was passed.
        if (m_oCharPtr && &oChar == m_oCharPtr.get())
            LoadDerivedStats();
        // The binding also writes the character's picture into the item
        // editor's picture box; the shown item keeps its own.
        if (const auto item =
                m_oCharPtr ? m_oCharPtr->m_oItems.FindItem(SelectedItemKey()) : nullptr) {
            // This sets the item editor's own flag, not m_bLoading, so that putting the picture
            // text back can be told from a user's edit. It ends with this block.
            const LoadingGuard showing(m_bLoadingItem);
            txtItemPicture->setText(item->m_sPicture);
        }
    });
}

// The sheet has no close box; a close asked for by the window manager hides it
// into the hidden-windows menu instead. The stop sequence's unload closes it.
void frmCharacter_3_37_0::closeEvent(QCloseEvent* event) {
    // Runs before either way out, so a field that still has the focus is dealt with whether the
    // sheet is hidden or really closed.
    commitFocusedField();
    // A spontaneous event comes from the window system; a close() called by the program is not
    // spontaneous and goes on to the base class. Ignoring the event keeps the window alive for
    // HideMe.
    if (event->spontaneous()) {
        event->ignore();
        GlobalFunctions::HideMe(this, kSheetCaption);
        return;
    }
    QWidget::closeEvent(event);
}

void frmCharacter_3_37_0::hideEvent(QHideEvent* event) {
    // The window system also sends hide events, for instance when the window is minimised; those
    // skip the commit, and only a hide made by the program triggers it.
    if (!event->spontaneous())
        commitFocusedField();
    QWidget::hideEvent(event);
}

namespace veld {

void InstallCharacterSheetCreator() {
    InstallPlayerToCharMapCreator();
    // Only the creator is stored here; the sheet itself is built when the registry calls it. The
    // constructor then adds the window to the registry itself.
    WindowRegistry::Instance().SetCreator(kFrmCharacter, [] {
        // The registry owns it from here: the stop sequence's unload ends it.
        return static_cast<QObject*>(new frmCharacter_3_37_0);
    });
}

} // namespace veld
