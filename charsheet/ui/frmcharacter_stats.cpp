// Editing the shown character's statistics: one commit path (store, save,
// send, refresh), the boxes that commit on Enter or on leaving, renaming, the
// portrait, the auto-leveler, the notes and the chat font and colour.
#include "charsheet/ui/frmcharacter.h"

#include "characters/classrules.h"
#include "characters/clscharacter.h"
#include "characters/playbounds.h"
#include "core/characterfanout.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/typednumber.h"
#include "platform/widgets/teskcombobox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QString TagOf(const QObject* control) {
    return control->property("Tag").toString();
}

// The level lists end with "20+", which stands for 20.
QString ComboValue(const QString& text) {
    if (text.endsWith(u'+') && vb::IsNumeric(text.chopped(1)))
        return text.chopped(1);
    return text;
}

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void frmCharacter_3_37_0::connectHandlers() {
    connect(cboCharacterBox, &TeskComboBox::Click, this, [this] { cboCharacter_Click(); });
    connect(cmdHideMe, &QPushButton::clicked, this, [this] { cmdHideMe_Click(); });
    for (int index : {1, 2, 4, 10})
        connect(cboStats[static_cast<size_t>(index)], &QComboBox::activated, this,
                [this, index] { cboStats_Click(index); });
    connect(cboExceptStr, &TeskComboBox::Click, this, [this] { cboExceptStr_Click(); });
    // Strength commits on leaving, but the chooser follows the typed value at
    // once, so Tab from a typed 18 goes on into the exceptional strength.
    connect(txtStats[0], &QLineEdit::textEdited, this, [this](const QString& text) {
        bool number = false;
        const int typed = text.trimmed().toInt(&number);
        if (!m_bLoading && m_oCharPtr)
            EnableControl(cboExceptStr, number && typed == 18);
    });
    connect(ChkWeapon2, &QCheckBox::toggled, this, [this] { ChkWeapon2_click(); });
    connect(cmdChangeName, &QPushButton::clicked, this, [this] { cmdChangeName_Click(); });
    connect(cmdFindPic, &QPushButton::clicked, this, [this] { cmdFindPic_Click(); });
    connect(cmdLevel, &QPushButton::clicked, this, [this] { cmdLevel_Click(); });
    connect(cmdCharFont, &QPushButton::clicked, this, [this] { cmdCharFont_Click(); });
    connect(cmdColor, &QPushButton::clicked, this, [this] { cmdColor_Click(); });
    connect(cboClass1, &TeskComboBox::Click, this, [this] { cboClass1_Click(); });
    connect(cboClass2, &TeskComboBox::Click, this, [this] { cboClass2_Click(); });
    connectProficiencyHandlers();
    connectSpellHandlers();
    connectItemHandlers();
}

// Boxes commit when they are left or Enter is pressed in them, so a value
// typed digit by digit is stored, saved and sent once.
bool frmCharacter_3_37_0::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        commitField(watched);
    else if (IsEnter(event) && qobject_cast<QLineEdit*>(watched))
        commitField(watched);
    if (treSpells && watched == treSpells->viewport())
        spellTreeMouseEvent(event);
    return QWidget::eventFilter(watched, event);
}

// Commits what was typed into one of the sheet's fields; other widgets are left alone.
void frmCharacter_3_37_0::commitField(const QObject* field) {
    for (size_t i = 0; i < txtStats.size(); ++i)
        if (txtStats[i] && txtStats[i] == field)
            txtStats_LostFocus(static_cast<int>(i));
    for (size_t i = 0; i < cboStats.size(); ++i)
        if (cboStats[i] && (cboStats[i] == field || cboStats[i]->lineEdit() == field))
            cboStats_Commit(static_cast<int>(i));
    if (rtbItems && field == rtbItems)
        rtbItems_LostFocus();
}

// Hiding or closing the sheet keeps what is typed in the field that has the focus.
void frmCharacter_3_37_0::commitFocusedField() {
    if (QWidget* focused = focusWidget())
        commitField(focused);
}

void frmCharacter_3_37_0::SaveCharacter() {
    m_oCharPtr->Save(g_oDB);
}

clsCharacter& frmCharacter_3_37_0::Shown() const {
    if (!m_oCharPtr)
        veld::RaiseError(QStringLiteral("Object variable or With block variable not set"),
                         Trace("m_oChar"));
    return *m_oCharPtr;
}

void frmCharacter_3_37_0::StatsChanged(const QString& sTag, const QString& sVal) {
    if (m_bLoading)
        return;
    veld::Trap(Trace("StatsChanged"), [&] {
        clsCharacter& c = Shown();
        if (!sTag.trimmed().isEmpty())
            c.Item(sTag, sVal);
        rules::ClearExceptionalStrUnless18(c);
        // A record the database refused is not sent either, so the other
        // copies never hold what this player's file does not.
        if (c.Save(g_oDB))
            MsgHandling::MakeProcessSendMsg(veld::codes::kPlayerAllStats, g_nMyPlayerNumber,
                                            c.sGUID, c.Serialize(false), QStringLiteral("False"));
        LoadDerivedStats();
        if (sTag == QStringLiteral("sPicture"))
            GlobalFunctions::ChangeCharacterPicture(c);
        else if (sTag == QStringLiteral("sName"))
            GlobalFunctions::ChangeCharacterName(c);
        ExceptStrStatus();
    });
}

// Editable or not; a control that is not shows greyed, so the user sees it.
void frmCharacter_3_37_0::EnableControl(QWidget* control, bool editable) {
    control->setEnabled(editable);
}

// The chooser is editable at a strength of 18, and shows none once the
// character has none (at any other strength it has none).
void frmCharacter_3_37_0::ExceptStrStatus() {
    if (!m_oCharPtr)
        return;
    EnableControl(cboExceptStr, rules::ChoosesExceptionalStr(*m_oCharPtr));
    if (m_oCharPtr->sExceptionalStr.isEmpty())
        cboExceptStr->SetText(QString());
}

void frmCharacter_3_37_0::txtStats_LostFocus(int index) {
    if (m_bLoading)
        return;
    veld::Trap(Trace("txtStats_LostFocus"), [&] {
        QLineEdit* box = txtStats.at(static_cast<size_t>(index));
        if (!box || !m_oCharPtr)
            return;
        const QString tag = TagOf(box);
        const QString stored = vb::CStr(m_oCharPtr->Item(tag, kNothing));
        if (!tag.startsWith(u'n')) {
            if (box->text() != stored)
                StatsChanged(tag, box->text());
            return;
        }
        if (box->text() == stored)
            return;
        // A number as the user writes it ("1.000" in German); stored and sent plain.
        const std::optional<QString> typed = veld::TypedNumberAsStored(box->text());
        if (!typed) {
            const QString unreadable = box->text();
            box->setText(stored); // back to the stored value, and the user is told
            veld::SayNotANumber(unreadable, QStringLiteral("Character Sheet"));
            return;
        }
        if (OutsidePlay(tag, *typed)) {
            box->setText(stored);
            return;
        }
        StatsChanged(tag, *typed);
    });
}

// Every peer refuses a record whose weapons go beyond the game, and would then
// miss every later record of the character; the player is told at once and
// the field keeps its stored value.
bool frmCharacter_3_37_0::OutsidePlay(const QString& tag, const QString& text) {
    if (!rules::IsBoundedField(tag))
        return false;
    const auto number = rules::WholeNumber(text.trimmed());
    std::optional<QString> why =
        number ? rules::FieldBeyondPlay(*m_oCharPtr, tag, *number)
               : std::optional<QString>(QStringLiteral("the weapon's numbers are whole numbers"));
    if (!why)
        return false;
    veld::Dialogs().MsgBox(QStringLiteral("The other players' copies take no ") + *why +
                               QStringLiteral(". The character keeps its stored value."),
                           veld::vbExclamation, QStringLiteral("Value Not Saved"));
    return true;
}

// A pick from a level, alignment or sex list commits it, the same value too.
void frmCharacter_3_37_0::cboStats_Click(int index) {
    if (m_bLoading)
        return;
    veld::Trap(Trace("cboStats_Click"), [&] {
        QComboBox* combo = cboStats.at(static_cast<size_t>(index));
        StatsChanged(TagOf(combo), ComboValue(combo->currentText()));
    });
}

// Typed text commits on Enter or on leaving, when it differs from the stored value.
void frmCharacter_3_37_0::cboStats_Commit(int index) {
    if (m_bLoading)
        return;
    veld::Trap(Trace("cboStats_Change"), [&] {
        QComboBox* combo = cboStats.at(static_cast<size_t>(index));
        if (!m_oCharPtr)
            return;
        const QString tag = TagOf(combo);
        QString value = ComboValue(combo->currentText());
        const QString stored = vb::CStr(m_oCharPtr->Item(tag, kNothing));
        if (tag.startsWith(u'n')) { // a level, typed as the user writes numbers
            const std::optional<QString> typed = veld::TypedNumberAsStored(value);
            if (!typed) {
                combo->setCurrentText(stored);
                veld::SayNotANumber(value, QStringLiteral("Character Sheet"));
                return;
            }
            value = *typed;
        }
        if (value != stored)
            StatsChanged(tag, value);
    });
}

void frmCharacter_3_37_0::cboExceptStr_Click() {
    if (m_bLoading)
        return;
    StatsChanged(QStringLiteral("sExceptionalStr"), cboExceptStr->Text());
}

void frmCharacter_3_37_0::ChkWeapon2_click() {
    if (m_bLoading)
        return;
    veld::Trap(Trace("ChkWeapon2_click"), [&] {
        txtStats[45]->setText(ChkWeapon2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        StatsChanged(TagOf(txtStats[45]), txtStats[45]->text());
        SetWeaponStatus(2);
        LoadDerivedStats();
    });
}

void frmCharacter_3_37_0::rtbItems_LostFocus() {
    if (m_bLoading)
        return;
    veld::Trap(Trace("rtbItems_LostFocus"), [&] {
        clsCharacter& c = Shown();
        c.Item(QStringLiteral("sNotes"), rtbItems->toPlainText());
        SaveCharacter();
    });
}

void frmCharacter_3_37_0::cmdChangeName_Click() {
    veld::Trap(Trace("cmdChangeName_Click"), [&] {
        clsCharacter& c = Shown();
        const QString answer =
            veld::Dialogs()
                .InputBox(QStringLiteral("Please enter a new name for your character:"),
                          QStringLiteral("New Name"), c.sName)
                .value_or(QString());
        StatsChanged(QStringLiteral("sName"), answer.trimmed().isEmpty() ? c.sName : answer);
    });
}

void frmCharacter_3_37_0::cmdFindPic_Click() {
    veld::Trap(Trace("cmdFindPic_Click"), [&] {
        clsCharacter& c = Shown();
        const QString name = GlobalFunctions::GetFile(
            g_sPortraitsPath + txtStats[38]->text(), false,
            QStringLiteral("BitMaps (*.BMP)|*.BMP|All Files (*.*)|*.*"), true);
        if (name.trimmed().isEmpty())
            return;
        txtStats[38]->setText(name);
        StatsChanged(QStringLiteral("sPicture"), name);
        ShowPortrait();
        if (c.sPicture.right(4).toUpper() != QStringLiteral(".BMP"))
            veld::Dialogs().MsgBox(
                QStringLiteral("Warning!  Only BitMaps (BMP) will correctly display on the "
                               "BattleMap.  Please reselect a new picture of BitMap type to have "
                               "your picture correctly display on the BattleMap."),
                veld::vbInformation, QStringLiteral("Picture Type"));
    });
}

void frmCharacter_3_37_0::cmdLevel_Click() {
    veld::Trap(Trace("cmdLevel_Click"), [&] {
        clsCharacter& c = Shown();
        const QString report = c.Level();
        veld::Dialogs().MsgBox(report, veld::vbInformation, QStringLiteral("Auto-Leveler"));
        if (c.Save(g_oDB))
            MsgHandling::MakeProcessSendMsg(veld::codes::kPlayerAllStats, g_nMyPlayerNumber,
                                            c.sGUID, c.Serialize(false), QStringLiteral("True"));
    });
}

void frmCharacter_3_37_0::cmdCharFont_Click() {
    veld::Trap(Trace("cmdCharFont_Click"), [&] {
        clsCharacter& c = Shown();
        GlobalFunctions::ComDlgForNewFont(c.m_oFont);
        SaveCharacter();
    });
}

void frmCharacter_3_37_0::cmdColor_Click() {
    veld::Trap(Trace("cmdColor_Click"), [&] {
        clsCharacter& c = Shown();
        if (const auto color = veld::Dialogs().ColorDialog(c.m_nFontColor))
            c.m_nFontColor = static_cast<std::int32_t>(*color);
        SaveCharacter();
    });
}
