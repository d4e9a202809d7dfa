/*
 * Edits the global macros in g_oMacros and each character's own macros through one list,
 * lstMacros, which both tabs share. The window is either browsing or editing: Mode switches the
 * controls, and m_oMacro holds the macro under edit from Add New or Edit until Save, Cancel or
 * closing drops it. SaveRecordValues carries the controls into that macro, and UpdateMacros
 * refills the list afterwards. On the Characters tab, marking a row adds the macro to the selected
 * character or removes it. m_bLoading keeps the window's own refills from being taken for the
 * user's input. Closing runs Form_Unload, which writes what is still pending.
 */
#include "emotes_macros/ui/frmmanagemacros.h"

#include "characters/clscharacter.h"
#include "core/openwindows.h"
#include "core/pickers.h"
#include "core/registry.h"
#include "core/windowinterfaces.h"
#include "emotes_macros/clsmacros.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/widgets/wholeentries.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One constant serves as the object name, as the name ShowManageMacros looks for and as the front
// of the trace names, so these cannot drift apart.
const QString kForm = QStringLiteral("frmManageMacros_3_33_0");

// Names a procedure for the traps: "Form_Load" becomes "frmManageMacros_3_33_0.Form_Load".
QString Trace(const char* procedure) {
    return kForm + u'.' + QLatin1StringView(procedure);
}

// The event keys a macro may have, and what the event box shows for each.
struct EventEntry {
    const char16_t* key;
    const char16_t* text;
};
// The key is what a macro keeps in m_sMacroEvent, parameters included. If a key is altered here,
// macros holding the old text no longer match an entry, and EventWarning, which repeats three of
// the keys, must be altered too.
const EventEntry kEvents[] = {
    {u"", u"<None>"},
    {u"<FUNCTION>", u"<Define Function>"},
    {u"Event_CombatBegins()", u"Combat Begins"},
    {u"Event_NextCombatRound(nRound)", u"Combat Next Round (nRound)"},
    {u"Event_CombatEnds()", u"Combat Ends"},
    {u"Event_PlayerJoinsChat(sPlayersName)", u"Player Joins (sPlayersName)"},
    {u"Event_ReceivedIM(sCharFrom)", u"Received IM (sCharFrom)"},
    {u"Event_RollAttack(sAttackText)", u"Pressed Roll Attack Button (sAttackText)"},
    {u"Event_RollInit(sInitText,nInitRolled)", u"Pressed Roll Init Button (sInitText,nInitRolled)"},
    {u"Event_RollStat(sStatName,nStatScore,sStatRollText)",
     u"Pressed Roll Stat Button (sStatName,nStatScore,sStatRollText)"},
};

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// buildControls must come before Form_Load, which fills the controls it creates. With
// WA_DeleteOnClose the window frees itself on closing, so a pointer to it must not be used after
// that.
frmManageMacros_3_33_0::frmManageMacros_3_33_0(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kForm);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Manage Macros"));
    buildControls();
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmManageMacros_3_33_0::~frmManageMacros_3_33_0() = default;

void frmManageMacros_3_33_0::buildControls() {
    // A child of the window and not of a tab page, so it stays in view beside both tabs: the
    // Macros tab picks a row from it, the Characters tab marks its rows.
    lstMacros = new TeskListControl(this);
    lstMacros->setObjectName(QStringLiteral("lstMacros"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Made without a parent; addTab below hands the page to the tab widget, which owns it from
    // then on.
    auto* macrosTab = new QWidget;
    auto* frame = new QGroupBox(macrosTab);
    txtMacroName = new QLineEdit(frame);
    txtMacroName->setObjectName(QStringLiteral("txtMacroName"));
    cboEvent = new TeskComboBox(frame);
    cboEvent->setObjectName(QStringLiteral("cboEvent"));
    cboEvent->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rtbQuery = new TeskRichTextBox(frame);
    rtbQuery->setObjectName(QStringLiteral("rtbQuery"));
    // Pasted formatting is dropped, and with wrapping off each line on screen is one line of the
    // macro's code.
    rtbQuery->setAcceptRichText(false);
    rtbQuery->setLineWrapMode(QTextEdit::NoWrap);
    auto* frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(new QLabel(QStringLiteral("Name:"), frame), 0, 0);
    frameLayout->addWidget(txtMacroName, 0, 1);
    frameLayout->addWidget(new QLabel(QStringLiteral("Event:"), frame), 1, 0);
    frameLayout->addWidget(cboEvent, 1, 1);
    frameLayout->addWidget(new QLabel(QStringLiteral("Query:"), frame), 2, 0, Qt::AlignTop);
    frameLayout->addWidget(rtbQuery, 2, 1);
    frameLayout->setRowStretch(2, 1);
    cmdAddNew = Button(QStringLiteral("Add New"), QStringLiteral("cmdAddNew"), macrosTab);
    cmdDelete = Button(QStringLiteral("Delete"), QStringLiteral("cmdDelete"), macrosTab);
    cmdEdit = Button(QStringLiteral("Edit"), QStringLiteral("cmdEdit"), macrosTab);
    cmdSave = Button(QStringLiteral("Save"), QStringLiteral("cmdSave"), macrosTab);
    cmdCancel = Button(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), macrosTab);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAddNew, cmdDelete, cmdEdit, cmdSave, cmdCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* macrosLayout = new QHBoxLayout(macrosTab);
    macrosLayout->addWidget(frame, 1);
    macrosLayout->addLayout(buttons);
    SSTab1->addTab(macrosTab, QStringLiteral("Macros"));

    auto* charactersTab = new QWidget;
    lstCharacters = new TeskListControl(charactersTab);
    lstCharacters->setObjectName(QStringLiteral("lstCharacters"));
    veld::ElideLongEntries(lstCharacters); // long names show shortened, whole in a tip
    Label4 = new QLabel(QStringLiteral("Select the character you wish to assign macros for.  Then "
                                       "check all of the macros on the left that you wish to have "
                                       "displayed in the chat room for the selected chracter.  "),
                        charactersTab);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    auto* charactersLayout = new QVBoxLayout(charactersTab);
    charactersLayout->addWidget(new QLabel(QStringLiteral("Characters:"), charactersTab));
    charactersLayout->addWidget(lstCharacters, 1);
    charactersLayout->addWidget(Label4);
    SSTab1->addTab(charactersTab, QStringLiteral("Characters"));

    cmdDone = Button(QStringLiteral("Apply Changes"), QStringLiteral("cmdDone"), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(lstMacros, 0, 0);
    layout->addWidget(SSTab1, 0, 1);
    layout->addWidget(cmdDone, 1, 1, Qt::AlignRight);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 2);
    resize(820, 440);
    // The editor starts as browsing shows it: showing a macro never warns.
    Mode(false);

    connect(cmdAddNew, &QPushButton::clicked, this, &frmManageMacros_3_33_0::cmdAddNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmManageMacros_3_33_0::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmManageMacros_3_33_0::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmManageMacros_3_33_0::cmdCancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmManageMacros_3_33_0::cmdDelete_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmManageMacros_3_33_0::cmdDone_Click);
    connect(lstMacros, &TeskListControl::Click, this, &frmManageMacros_3_33_0::lstMacros_Click);
    connect(lstMacros, &TeskListControl::ItemCheck, this,
            &frmManageMacros_3_33_0::lstMacros_ItemCheck);
    connect(lstCharacters, &TeskListControl::Click, this,
            &frmManageMacros_3_33_0::lstCharacters_Click);
    connect(cboEvent, &TeskComboBox::Click, this, &frmManageMacros_3_33_0::EventWarning);
    connect(cboEvent, &TeskComboBox::Change, this, &frmManageMacros_3_33_0::EventWarning);
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmManageMacros_3_33_0::SSTab1_Click);
}

void frmManageMacros_3_33_0::Form_Load() {
    veld::Trap(Trace("Form_Load"), [&] {
        // The signals are already connected, so filling the box may reach EventWarning. It returns
        // at once because Mode(false) in buildControls has left the box disabled.
        cboEvent->SetPreventTyping(true);
        for (const EventEntry& e : kEvents)
            cboEvent->AddItemWithKey(QString::fromUtf16(e.text), QString::fromUtf16(e.key));
        cboEvent->setMinimumWidth(cboEvent->sizeHint().width()); // every event's text fits
        UpdateMacros();
        // Repeated after the fill because Mode sets Edit and Delete by the list's current row, and
        // the list had no rows when buildControls called it.
        Mode(false);
        GlobalFunctions::LoadWithAllChars_OLD(*lstCharacters, true, false);
    });
}

void frmManageMacros_3_33_0::UpdateMacros() {
    veld::Trap(Trace("UpdateMacros"), [&] {
        m_bLoading = true;
        // Remembered by key and before Clear, since the refill can move the entry to another row.
        // With ids 3, 5 and 9 and 5 current, 5 is selected again wherever it lands; if 5 is gone,
        // row 0 (id 3) is selected and shown.
        const QString current =
            lstMacros->ListIndex() >= 0 ? lstMacros->GetCurrentSelectedItemsKey() : QString();
        veld::Trap(Trace("UpdateMacros"), veld::kNoTrace, [&] {
            lstMacros->Clear();
            for (const auto& [key, macro] : g_oMacros.Col())
                lstMacros->AddItemWithKey(macro->m_sMacroName, QString::number(macro->m_nMacroID));
        });
        // Lowered before a row is selected: AssignRecordValues returns while the flag is up, so
        // lstMacros_Click below would leave the editor unchanged.
        m_bLoading = false;
        if (const int index = current.isEmpty() ? -1 : lstMacros->IndexOfKey(current); index >= 0) {
            lstMacros->SetListIndex(index);
            cmdEdit->setEnabled(true);
            cmdDelete->setEnabled(true);
        } else if (lstMacros->ListCount() == 0) {
            cmdEdit->setEnabled(false);
            cmdDelete->setEnabled(false);
        } else {
            lstMacros->SetListIndex(0);
            cmdEdit->setEnabled(true);
            cmdDelete->setEnabled(true);
            lstMacros_Click();
        }
    });
}

// Shows the current macro in the editor. A row's key is the macro's id as text, as UpdateMacros
// wrote it, hence the toInt. With no current row, or an id no longer in g_oMacros, the fields stay
// as they are.
void frmManageMacros_3_33_0::lstMacros_Click() {
    veld::Trap(Trace("lstMacros_Click"), [&] {
        if (lstMacros->ListIndex() < 0)
            return;
        if (const auto macro =
                g_oMacros.GetMacroByID(lstMacros->GetCurrentSelectedItemsKey().toInt()))
            AssignRecordValues(*macro);
        cmdEdit->setEnabled(true);
    });
}

// Fills the controls from a macro and changes nothing in it; the way back is SaveRecordValues.
void frmManageMacros_3_33_0::AssignRecordValues(const clsMacro& oMacro) {
    if (m_bLoading)
        return;
    txtMacroName->setText(oMacro.m_sMacroName);
    rtbQuery->setPlainText(oMacro.m_sMacroCode);
    cboEvent->SelItemByKey(oMacro.m_sMacroEvent);
}

// Switches between browsing and editing. Edit and Delete need a current row as well as browsing.
// The code box turns read-only instead of disabled, so its text can still be scrolled and
// selected.
void frmManageMacros_3_33_0::Mode(bool bEditing) {
    // Taken before the event box is enabled: the event shown when editing starts counts as already
    // warned about, so only a different choice brings up the message.
    m_nWarnedIndex = bEditing ? cboEvent->ListIndex() : -1;
    txtMacroName->setEnabled(bEditing);
    cboEvent->setEnabled(bEditing);
    rtbQuery->setReadOnly(!bEditing);
    lstMacros->setEnabled(!bEditing);
    const bool current = lstMacros->ListIndex() >= 0;
    cmdEdit->setEnabled(!bEditing && current);
    cmdDelete->setEnabled(!bEditing && current);
    cmdSave->setEnabled(bEditing);
    cmdCancel->setEnabled(bEditing);
    cmdAddNew->setEnabled(!bEditing);
    cmdDone->setEnabled(!bEditing);
}

// The fresh macro is held by m_oMacro alone until SaveRecordValues adds it to g_oMacros, so Cancel
// discards it just by letting go.
void frmManageMacros_3_33_0::cmdAddNew_Click() {
    veld::Trap(Trace("cmdAddNew_Click"), [&] {
        // The editor keeps the values shown: they start the new macro.
        m_oMacro = std::make_shared<clsMacro>();
        Mode(true);
    });
}

void frmManageMacros_3_33_0::cmdEdit_Click() {
    veld::Trap(Trace("cmdEdit_Click"), [&] {
        if (lstMacros->ListIndex() < 0 || lstMacros->GetCurrentSelectedItemsKey().isEmpty())
            return;
        m_oMacro = g_oMacros.GetMacroByID(lstMacros->GetCurrentSelectedItemsKey().toInt());
        // Without a macro for the id the window stays in browsing, so the fields never open with
        // nothing to save into.
        if (m_oMacro)
            Mode(true);
    });
}

// Carries the controls into m_oMacro. With no macro under edit it does nothing, which lets
// Form_Unload call it on every close.
void frmManageMacros_3_33_0::SaveRecordValues() {
    if (!m_oMacro)
        return;
    m_oMacro->m_sMacroName = txtMacroName->text();
    // The code as plain text, its line breaks as CR LF.
    m_oMacro->m_sMacroCode = rtbQuery->Text();
    m_oMacro->m_sMacroEvent =
        cboEvent->ListIndex() >= 0 ? cboEvent->GetCurrentSelectedItemsKey() : QString();
    // New or known is told by GUID, because a new macro has no id before it is stored. Storing
    // comes before adding so that UpdateMacros finds the id it uses as the row's key.
    if (!g_oMacros.GetMacroByGUID(m_oMacro->m_sGUID)) {
        // A new macro is stored at once, which gives it its id.
        m_oMacro->SaveMacro(g_oDB);
        g_oMacros.Add(m_oMacro);
    }
}

void frmManageMacros_3_33_0::cmdSave_Click() {
    veld::Trap(Trace("cmdSave_Click"), [&] {
        SaveRecordValues();
        m_oMacro.reset();
        Mode(false);
        // Last, so the list shows a changed name or a new macro.
        UpdateMacros();
    });
}

void frmManageMacros_3_33_0::cmdCancel_Click() {
    veld::Trap(Trace("cmdCancel_Click"), [&] {
        // Browsing must be back before the row is shown again: putting the old event into a box
        // still enabled could bring up the override warning. The typed values were only in the
        // controls, so reloading them undoes the edit.
        Mode(false);
        m_oMacro.reset();
        lstMacros_Click();
    });
}

void frmManageMacros_3_33_0::cmdDelete_Click() {
    veld::Trap(Trace("cmdDelete_Click"), [&] {
        if (lstMacros->ListIndex() < 0)
            return;
        const int answer = veld::Dialogs().MsgBox(
            QStringLiteral("Are you sure you wish to delete this macro?"),
            veld::vbYesNo | veld::vbInformation, QStringLiteral("Delete Confirmation"));
        if (answer != veld::vbYes)
            return;
        // The deleted row is still listed when UpdateMacros reads its key. The key is then missing
        // from the refilled list, so the first row is shown, or Edit and Delete go off when no
        // macro is left.
        g_oMacros.RemoveByID(lstMacros->GetCurrentSelectedItemsKey().toInt());
        UpdateMacros();
    });
}

void frmManageMacros_3_33_0::EventWarning() {
    veld::Trap(Trace("EventWarning"), [&] {
        if (!cboEvent->isEnabled() || cboEvent->ListIndex() < 0)
            return;
        // One choice raises both Click and Change: it warns once.
        if (cboEvent->ListIndex() == m_nWarnedIndex)
            return;
        // Recorded before the message opens, so the second signal finds it set. Going from index 0
        // to 7 warns on the first signal, and on the second 7 equals 7. Going on to 8 and back to
        // 7 warns again, as only the last index is kept.
        m_nWarnedIndex = cboEvent->ListIndex();
        const QString key = cboEvent->GetCurrentSelectedItemsKey();
        if (key == QStringLiteral("Event_RollStat(sStatName,nStatScore,sStatRollText)") ||
            key == QStringLiteral("Event_RollInit(sInitText,nInitRolled)") ||
            key == QStringLiteral("Event_RollAttack(sAttackText)"))
            veld::Dialogs().MsgBox(QStringLiteral("Warning!  This event overides the basic "
                                                  "Veldmoran functionality.  Only the actions of "
                                                  "your macro will occur."),
                                   veld::vbOKOnly | veld::vbExclamation,
                                   QStringLiteral("Warning!  Basic Function Override"));
    });
}

void frmManageMacros_3_33_0::SSTab1_Click() {
    veld::Trap(Trace("SSTab1_Click"), [&] {
        if (SSTab1->currentIndex() == 1) {
            // A mark needs a character to belong to, so the list stays off until one is selected;
            // lstCharacters_Click then turns it on.
            lstMacros->setEnabled(lstCharacters->SelCount() > 0);
            lstMacros->SetStyle(1);
        } else {
            lstMacros->setEnabled(true);
            lstMacros->SetStyle(0);
        }
    });
}

void frmManageMacros_3_33_0::lstCharacters_Click() {
    // Setting the marks below must not count as the user's own: lstMacros_ItemCheck returns while
    // the flag is up, so showing a character does not change his macros.
    m_bLoading = true;
    veld::Trap(Trace("lstCharacters_Click"), [&] {
        lstMacros->setEnabled(true);
        lstMacros->SetStyle(1);
        const auto who = GlobalFunctions::GetCharacter(lstCharacters->GetCurrentSelectedItemsKey());
        if (!who)
            veld::RaiseError(QStringLiteral("Unable to find character for macro selection"),
                             Trace("lstCharacters_Click"));
        // A row is marked when the character's own list holds the same id: with global ids 4, 7
        // and 9 and a character holding 7, only the second row is marked.
        for (int i = 0; i < lstMacros->ListCount(); ++i)
            lstMacros->SetSelected(
                i, static_cast<bool>(who->m_oMacros.GetMacroByID(lstMacros->ItemKey(i).toInt())));
    });
    m_bLoading = false;
}

void frmManageMacros_3_33_0::lstMacros_ItemCheck(int index) {
    if (m_bLoading)
        return;
    veld::Trap(Trace("lstMacros_ItemCheck"), [&] {
        const auto who = GlobalFunctions::GetCharacter(lstCharacters->GetCurrentSelectedItemsKey());
        if (!who)
            veld::RaiseError(QStringLiteral("Unable to find character for macro selection"),
                             Trace("lstMacros_ItemCheck"));
        const auto macro = g_oMacros.GetMacroByID(lstMacros->ItemKey(index).toInt());
        if (!macro)
            return;
        // Selected is taken as the state after the change. The character gets a copy, so his list
        // does not share the object in g_oMacros.
        if (lstMacros->Selected(index))
            who->m_oMacros.Add(macro->Copy()); // its row is inserted on closing
        else
            who->m_oMacros.RemoveByID(macro->m_nMacroID); // its stored row goes at once
    });
}

// Only closes: the storing is done by Form_Unload, which closeEvent also runs when the window is
// closed by its title bar.
void frmManageMacros_3_33_0::cmdDone_Click() {
    close();
}

void frmManageMacros_3_33_0::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmManageMacros_3_33_0::Form_Unload() {
    veld::Trap(Trace("Form_Unload"), [&] {
        // Closing in the middle of an edit keeps it: m_oMacro is still set, so the values shown
        // are taken over as Save would.
        SaveRecordValues();
        m_oMacro.reset();
        g_oMacros.Save(g_oDB);
        for (int i = 0; i < lstCharacters->ListCount(); ++i) {
            const auto who = GlobalFunctions::GetCharacter(lstCharacters->ItemKey(i));
            if (!who)
                continue; // no longer registered
            // Saving must come before loading: newly marked macros have no row yet, so reading the
            // list first could not bring them back.
            who->Save(g_oDB);
            who->m_oMacros.Load(g_oDB, who->nCharID);
        }
        // The rooms come last, when the global macros are written and the characters' lists read
        // again.
        for (veld::MacroButtonsWindow* room :
             veld::OpenWindows<veld::MacroButtonsWindow>(veld::kFrmChatRoom))
            room->UpdateMacros();
    });
}

namespace veld {

// An open window is left as it is. The pointer is not kept, since the window deletes itself on
// closing.
void ShowManageMacros() {
    if (WindowRegistry::Instance().Find(kForm))
        return;
    auto* window = new frmManageMacros_3_33_0;
    window->show();
}

} // namespace veld
