// The derived statistics frame, the class choosers, weapon and non-weapon
// proficiencies and languages. Proficiencies and languages are saved to the
// player's database only; the record that travels does not carry them.
#include "charsheet/ui/frmcharacter.h"

#include "characters/clscharacter.h"
#include "charsheet/derivedstats.h"
#include "charsheet/namelist.h"
#include "charsheet/slotcaption.h"
#include "platform/basic.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "refdata/clsclasses.h"
#include "refdata/clstables.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

// Puts one part of a derived figure on its label, with the tip as the tooltip. LoadDerivedStats
// uses it for the four parts that make up a row's total.
void Show(QLabel* label, const charsheet::DerivedPart& part) {
    label->setText(part.text);
    label->setToolTip(part.tip);
}

// The list fill and the tick handler both look the table up by this name. They must read the same
// table, because the list items carry its row numbers as their keys.
const QString kProficienciesTable = QStringLiteral("Table37_Proficiencies.DAT");

} // namespace

// The ItemCheck handlers test m_bLoading or m_bUpdatingWeapProf themselves, so the signals stay
// connected while code fills the lists.
void frmCharacter_3_37_0::connectProficiencyHandlers() {
    // The toggled signal comes from the button going off as well as the one coming on, so only the
    // latter may switch the frames.
    connect(optProf_NonWeap, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optProf_NonWeap_Click();
    });
    connect(optProf_Weapon, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optProf_Weapon_Click();
    });
    connect(lstWeapProficiencies, &TeskListControl::Click, this,
            [this] { lstWeapProficiencies_Click(); });
    connect(lstWeapProficiencies, &TeskListControl::ItemCheck, this,
            [this](int index) { lstWeapProficiencies_ItemCheck(index); });
    connect(cmdProf_Specialize, &QPushButton::clicked, this,
            [this] { cmdProf_Specialize_Click(); });
    connect(cmdProf_DeSpecialize, &QPushButton::clicked, this,
            [this] { cmdProf_DeSpecialize_Click(); });
    connect(lstProficiencies_Types, &TeskListControl::Click, this,
            [this] { lstProficiencies_Types_Click(); });
    connect(lstProficiencies_Available, &TeskListControl::ItemCheck, this,
            [this](int index) { lstProficiencies_Available_ItemCheck(index); });
    connect(lstLanguages, &TeskListControl::ItemCheck, this,
            [this](int index) { lstLanguages_ItemCheck(index); });
}

// MakeSlotCaption derives both the wording and the colour from the same two counts, so they have
// to be passed together after any change to either.
void frmCharacter_3_37_0::ShowSlots(QLabel* label, const QString& prefix, int used, int allowed) {
    const charsheet::SlotCaption caption = charsheet::MakeSlotCaption(prefix, used, allowed);
    label->setText(caption.text);
    // The palette is copied, changed in one role and set back, which leaves the label's other
    // colours as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, veld::ColorFromNumber(caption.color));
    label->setPalette(palette);
}

// Recomputes all the derived figures from the character on show, so it must be called after each
// change that feeds them. The proficiency handlers below call it last, once the character has been
// changed and saved.
void frmCharacter_3_37_0::LoadDerivedStats() {
    veld::Trap(Trace("LoadDerivedStats"), [&] {
        const charsheet::DerivedStats s = charsheet::ComputeDerivedStats(Shown());
        // The total is plain text without a tooltip, while the other four parts each bring their
        // own text and tip.
        auto showRow = [](DerivedLabels& labels, const charsheet::DerivedRow& row) {
            labels.total->setText(row.total);
            Show(labels.base, row.base);
            Show(labels.stat, row.stat);
            Show(labels.item, row.item);
            Show(labels.mod, row.mod);
        };
        showRow(lblAC, s.ac);
        showRow(lblInit, s.init);
        for (int n = 0; n < 2; ++n) {
            showRow(lblTHACO[n], s.thaco[n]);
            showRow(lblDamage[n], s.damage[n]);
        }
        // Without a second weapon its rows' titles are greyed and the values hidden.
        for (DerivedLabels* second : {&lblTHACO[1], &lblDamage[1]}) {
            // The title label itself stays enabled. Its text colour is taken from the Active or
            // the Disabled group, and setColor without a group writes it to all groups, so the
            // title looks grey whatever state the window is in.
            QPalette palette = second->title->palette();
            palette.setColor(QPalette::WindowText,
                             palette.color(s.dualWeapon ? QPalette::Active : QPalette::Disabled,
                                           QPalette::ButtonText));
            second->title->setPalette(palette);
            for (QLabel* value :
                 {second->total, second->base, second->stat, second->item, second->mod})
                value->setVisible(s.dualWeapon);
        }
        // The weapon slot caption is refreshed here as well. ChangeWeapProfLevel does not call
        // ShowSlots and depends on this call to bring the count up to date.
        ShowSlots(lblProf_Weapon, charsheet::kWeapSlotsPrefix, Shown().GetNumUsedWeapProf(),
                  Shown().GetNumMaxWeapProf());
    });
}

// ---- class choosers ----------------------------------------------------------

void frmCharacter_3_37_0::ClassTwoFieldsStatus() {
    // A second class never chosen (-1) counts as set here, as the stored id is not 0.
    const bool second = m_oCharPtr && m_oCharPtr->nClassID2 != 0;
    // The casts give the three controls one common pointer type, which the braced list needs. With
    // no character loaded they are all disabled, as they are for an id of 0.
    for (QWidget* control :
         {static_cast<QWidget*>(txtStats[39]), static_cast<QWidget*>(txtStats[40]),
          static_cast<QWidget*>(cboStats[10])})
        EnableControl(control, second);
}

// Hands the chosen class's key to StatsChanged under the field name nClassID1. While m_bLoading is
// set the selection comes from code, so nothing is passed on.
void frmCharacter_3_37_0::cboClass1_Click() {
    if (m_bLoading)
        return;
    veld::Trap(Trace("cboClass1_Click"), [&] {
        // With nothing selected there is no key to store, so the class the character already has
        // is selected again.
        if (cboClass1->ListIndex() == -1)
            cboClass1->SelItemByKey(QString::number(Shown().nClassID1));
        else
            StatsChanged(QStringLiteral("nClassID1"), cboClass1->GetCurrentSelectedItemsKey());
    });
}

void frmCharacter_3_37_0::cboClass2_Click() {
    if (m_bLoading)
        return;
    veld::Trap(Trace("cboClass2_Click"), [&] {
        if (cboClass2->ListIndex() == -1)
            cboClass2->SelItemByKey(QString::number(Shown().nClassID2));
        else
            StatsChanged(QStringLiteral("nClassID2"), cboClass2->GetCurrentSelectedItemsKey());
        // The test reads nClassID2 from the character, so it has to come after StatsChanged has
        // been given the new key. It runs on the restoring branch too.
        ClassTwoFieldsStatus();
    });
}

// ---- weapon proficiencies ----------------------------------------------------

void frmCharacter_3_37_0::optProf_NonWeap_Click() {
    // The two frames are switched as a pair, here and in optProf_Weapon_Click, so that one of them
    // shows at a time.
    framProf_NonWeapon->setVisible(true);
    framProf_Weapon->setVisible(false);
}

void frmCharacter_3_37_0::optProf_Weapon_Click() {
    framProf_NonWeapon->setVisible(false);
    framProf_Weapon->setVisible(true);
}

void frmCharacter_3_37_0::LoadWeapProficiencies() {
    veld::Trap(Trace("LoadWeapProficiencies"), [&] {
        // Ticking an item from code can raise ItemCheck, and that handler would call
        // AddWeapProfLevel for a weapon already known and save the result. The flag holds it off
        // and gets its former value back when the scope ends, even through an exception.
        const QScopedValueRollback updating(m_bUpdatingWeapProf, true);
        const clsCharacter& c = Shown();
        for (int i = 0; i < lstWeapProficiencies->ListCount(); ++i) {
            // The item's key is the weapon type and its text is only a description, so look-ups go
            // by the key. Any level above 0 shows as a tick.
            const QString type = lstWeapProficiencies->ItemKey(i);
            lstWeapProficiencies->SetList(i, c.GetWeapProfDesc(type, false));
            lstWeapProficiencies->SetSelected(i, c.GetWeapProfLevel(type) > 0);
        }
    });
}

// Keeps the level within 0 to 4 by way of the buttons: at 0 only Specialize is enabled, at 4 only
// DeSpecialize, and from 1 to 3 both are.
void frmCharacter_3_37_0::WeapProfButtonsFor(int level) {
    cmdProf_DeSpecialize->setEnabled(level > 0);
    cmdProf_Specialize->setEnabled(level < 4);
}

void frmCharacter_3_37_0::lstWeapProficiencies_Click() {
    veld::Trap(Trace("lstWeapProficiencies_Click"), [&] {
        WeapProfButtonsFor(Shown().GetWeapProfLevel(lstWeapProficiencies->SelectedKey()));
    });
}

// A tick calls AddWeapProfLevel once, while clearing it calls CompletelyRemoveWeapProf, so one
// click drops a weapon whatever its level. Single steps down go through ChangeWeapProfLevel.
void frmCharacter_3_37_0::lstWeapProficiencies_ItemCheck(int index) {
    if (m_bUpdatingWeapProf)
        return;
    veld::Trap(Trace("lstWeapProficiencies_ItemCheck"), [&] {
        clsCharacter& c = Shown();
        const QString type = lstWeapProficiencies->ItemKey(index);
        if (lstWeapProficiencies->Selected(index))
            c.AddWeapProfLevel(type);
        else
            c.CompletelyRemoveWeapProf(type);
        {
            // The flag covers only the rewriting of the item's text, in case that raises ItemCheck
            // again for the same item.
            const QScopedValueRollback updating(m_bUpdatingWeapProf, true);
            lstWeapProficiencies->SetList(index, c.GetWeapProfDesc(type, false));
        }
        ShowSlots(lblProf_Weapon, charsheet::kWeapSlotsPrefix, c.GetNumUsedWeapProf(),
                  c.GetNumMaxWeapProf());
        SaveCharacter();
        LoadDerivedStats();
    });
}

// Shared by both buttons. It moves the selected weapon by one level, then brings the item's text,
// its tick, the buttons and the derived figures into line with the level returned.
void frmCharacter_3_37_0::ChangeWeapProfLevel(bool up) {
    veld::Trap(Trace(up ? "cmdProf_Specialize_Click" : "cmdProf_DeSpecialize_Click"), [&] {
        // SetSelected below may change the tick, and without the flag
        // lstWeapProficiencies_ItemCheck would take that as a click and change the level a second
        // time.
        const QScopedValueRollback updating(m_bUpdatingWeapProf, true);
        clsCharacter& c = Shown();
        const int index = lstWeapProficiencies->ListIndex();
        const QString type = lstWeapProficiencies->SelectedKey();
        if (index < 0)
            return;
        const int level = up ? c.AddWeapProfLevel(type) : c.SubtractWeapProfLevel(type);
        lstWeapProficiencies->SetList(index, c.GetWeapProfDesc(type, false));
        // Stepping down from level 1 to 0 clears the tick, and stepping up from 0 sets it.
        lstWeapProficiencies->SetSelected(index, level > 0);
        SaveCharacter();
        WeapProfButtonsFor(level);
        LoadDerivedStats();
    });
}

void frmCharacter_3_37_0::cmdProf_Specialize_Click() {
    ChangeWeapProfLevel(true);
}

void frmCharacter_3_37_0::cmdProf_DeSpecialize_Click() {
    ChangeWeapProfLevel(false);
}

// ---- non-weapon proficiencies ------------------------------------------------

void frmCharacter_3_37_0::LoadNonWeapProficiencies() {
    // Ticks the proficiency groups open to the character's class or classes, then fills the
    // available list from those ticks. It takes no LoadingGuard of its own, so m_bLoading has to
    // be set by the caller to keep the ticks from being handled as the player's.
    veld::Trap(Trace("LoadNonWeapProficiencies"), [&] {
        const clsCharacter& c = Shown();
        const auto class1 = g_oClasses.GetClassByID(c.nClassID1);
        if (!class1)
            veld::RaiseError(QStringLiteral("Object variable or With block variable not set"),
                             Trace("LoadNonWeapProficiencies"));
        // The second class counts only when IsDualClassed says so, whatever nClassID2 holds. A
        // null class2 is then skipped in the test below.
        const auto class2 = c.IsDualClassed() ? g_oClasses.GetClassByID(c.nClassID2) : nullptr;
        for (int i = 0; i < lstProficiencies_Types->ListCount(); ++i) {
            const QString group = lstProficiencies_Types->List(i);
            const bool selected = charsheet::HasGroup(class1->m_sProficiencies, group) ||
                                  (class2 && charsheet::HasGroup(class2->m_sProficiencies, group));
            lstProficiencies_Types->SetSelected(i, selected);
        }
        UpdateProficienciesListBasedUponTypesSelected();
    });
}

// Rebuilds the available list from the ticked groups. The old items go, so each tick is set again
// from the character's sProficiencies.
void frmCharacter_3_37_0::UpdateProficienciesListBasedUponTypesSelected() {
    const clsCharacter& c = Shown();
    QStringList groups;
    for (int i = 0; i < lstProficiencies_Types->ListCount(); ++i)
        if (lstProficiencies_Types->Selected(i))
            groups << lstProficiencies_Types->List(i);
    const clsTable& table = veld::RequireTable(g_oTables->GetTableByFile(kProficienciesTable));
    lstProficiencies_Available->Clear();
    // Data takes the column first and the row second. Row 1 is passed over, and Rows() itself is
    // still a valid row.
    for (int row = 2; row <= table.Rows(); ++row) {
        if (!groups.contains(table.Data(1, row)))
            continue;
        // The row number is the key, so a row 12 gets the key "12" and the tick handler can go
        // back to the table without taking the shown text apart.
        lstProficiencies_Available->AddItemWithKey(
            charsheet::AvailableProficiencyText(table.Data(1, row), table.Data(2, row),
                                                table.Data(3, row), table.Data(4, row)),
            QString::number(row));
        // The item just added is taken to be the last one, so this relies on the list appending
        // and not sorting.
        lstProficiencies_Available->SetSelected(
            lstProficiencies_Available->ListCount() - 1,
            charsheet::HasEntry(c.sProficiencies, table.Data(2, row).trimmed()));
    }
}

void frmCharacter_3_37_0::lstProficiencies_Types_Click() {
    if (m_bLoading)
        return;
    veld::Trap(Trace("lstProficiencies_Types_Click"), [&] {
        // The refill ticks items, and without the guard lstProficiencies_Available_ItemCheck would
        // treat each as a change and save the character.
        const LoadingGuard loading(m_bLoading);
        UpdateProficienciesListBasedUponTypesSelected();
    });
}

void frmCharacter_3_37_0::lstProficiencies_Available_ItemCheck(int index) {
    if (m_bLoading)
        return;
    veld::Trap(Trace("lstProficiencies_Available_ItemCheck"), [&] {
        clsCharacter& c = Shown();
        const clsTable& table = veld::RequireTable(g_oTables->GetTableByFile(kProficienciesTable));
        // The key gives the table row, and the name is trimmed just as in the fill, so that what
        // is stored here is found again by HasEntry.
        const int row = static_cast<int>(vb::Val(lstProficiencies_Available->ItemKey(index)));
        const QString name = table.Data(2, row).trimmed();
        c.sProficiencies = lstProficiencies_Available->Selected(index)
                               ? charsheet::AddEntry(c.sProficiencies, name)
                               : charsheet::RemoveEntry(c.sProficiencies, name);
        // The same proficiency listed under another selected group follows.
        {
            // Setting the tick on the twin items must not call this handler again for each of
            // them, as the name has already been added or removed once.
            const LoadingGuard loading(m_bLoading);
            for (int i = 0; i < lstProficiencies_Available->ListCount(); ++i) {
                const int other = static_cast<int>(vb::Val(lstProficiencies_Available->ItemKey(i)));
                if (i != index && table.Data(2, other).trimmed() == name)
                    lstProficiencies_Available->SetSelected(
                        i, lstProficiencies_Available->Selected(index));
            }
        }
        ShowSlots(lblProficiencies_Used, charsheet::kNonWeapSlotsPrefix, c.GetNumUsedNonWeapProf(),
                  c.GetNumMaxNonWeapProf());
        SaveCharacter();
        LoadDerivedStats();
    });
}

// ---- languages -----------------------------------------------------------------

void frmCharacter_3_37_0::lstLanguages_ItemCheck(int index) {
    if (m_bLoading)
        return;
    veld::Trap(Trace("lstLanguages_ItemCheck"), [&] {
        clsCharacter& c = Shown();
        // Languages have no table row behind them here, so the item's own text is the entry that
        // is stored and removed.
        const QString name = lstLanguages->List(index);
        c.sLanguages = lstLanguages->Selected(index) ? charsheet::AddEntry(c.sLanguages, name)
                                                     : charsheet::RemoveEntry(c.sLanguages, name);
        // The count is read after sLanguages has changed. The derived figures are not recomputed
        // for a language.
        ShowSlots(lblLanguages_TotalVsUsed, charsheet::kLanguageSlotsPrefix,
                  c.GetNumUsedLanguages(), c.GetNumMaxLanguages());
        SaveCharacter();
    });
}
