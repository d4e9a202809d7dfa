/*
 * Shows one minion at a time in an editor and turns each committed change into a field name and a
 * text value. A selection in the list runs showCurrent, which fills the controls, and
 * applyEditorState, which decides what may be used. Edits travel the other way, from a control's
 * handler through StatsChanged to dm::StatsChanged, with the field name taken from the control's
 * Tag or a matching constant. The minion is fetched by the selected entry's key for each action.
 * While code fills the list or the editor, m_bLoading is set and the handlers ignore what they
 * receive.
 */
#include "dmtools/ui/frmminions.h"

#include "characters/clscharacter.h"
#include "characters/ui/characterform.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/hiddenwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/minionedits.h"
#include "dmtools/minionfile.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace veld;

namespace {

QString Trace(const char* procedure) {
    return kFrmMinions + u'.' + QString::fromLatin1(procedure);
}

// A number as the editor takes one: an optional sign and digits with at most
// one decimal point, blanks around allowed.
bool ReadsAsNumber(const QString& text) {
    // "12", " -3. " and ".5" pass; an empty text, ".", "1.2.3", "- 3" and "1e3" don't. The
    // expression is static, so it is built once.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

// The position here is the check box's index in chkStats: buildEditor sets the tags from this
// table and chkStats_Click reads the field name from it, so the two orders must stay the same.
const char* const kCheckTags[3] = {"bCombatAIOn", "bRangedCombat", "bWillAttackParty"};

} // namespace

frmMinions_3_27_0::frmMinions_3_27_0(QWidget* parent) : QWidget(parent) {
    setObjectName(kFrmMinions);
    setWindowTitle(QStringLiteral("Minions"));
    // Closing deletes the window, which is why Done needs no more than close().
    setAttribute(Qt::WA_DeleteOnClose);
    resize(660, 488); // 9900 x 7320 twips

    lstMinions = new TeskListControl(this);
    lstMinions->setMinimumWidth(153);
    connect(lstMinions, &TeskListControl::Click, this, [this] { showCurrent(); });
    // Has to run before the layout below, which places fraEditor, and before applyEditorState,
    // which uses the editor's controls.
    buildEditor();

    cmdKillMinion = new QPushButton(QStringLiteral("Kill Minion"), this);
    cmdCopyMinion = new QPushButton(QStringLiteral("Copy Minion"), this);
    cmdAddMinion = new QPushButton(QStringLiteral("Add Minion"), this);
    cmdLoad = new QPushButton(QStringLiteral("Load Minions"), this);
    cmdSaveMinions = new QPushButton(QStringLiteral("Save Minions"), this);
    cmdDone = new QPushButton(QStringLiteral("Done"), this);
    cmdHideMe = new QPushButton(QStringLiteral("Hide Me"), this);
    connect(cmdKillMinion, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdKillMinion_Click);
    connect(cmdCopyMinion, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdCopyMinion_Click);
    connect(cmdAddMinion, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdAddMinion_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdLoad_Click);
    connect(cmdSaveMinions, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdSaveMinions_Click);
    connect(cmdDone, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdHideMe, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdHideMe_Click);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdKillMinion);
    buttons->addWidget(cmdCopyMinion);
    buttons->addWidget(cmdAddMinion);
    buttons->addSpacing(24);
    buttons->addWidget(cmdLoad);
    buttons->addWidget(cmdSaveMinions);
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    buttons->addWidget(cmdHideMe);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lstMinions);
    layout->addWidget(fraEditor, 1);
    layout->addLayout(buttons);

    WindowRegistry::Instance().Add(this);
    Trap(Trace("Form_Load"), [&] {
        // Puts the editor in its disabled state before the list is filled, so it can't be used if
        // filling fails.
        applyEditorState();
        cmdAddMinion->setEnabled(true);
        cmdHideMe->setEnabled(true);
        UpdateMinions();
    });
}

frmMinions_3_27_0::~frmMinions_3_27_0() = default;

// Makes one edit box, files it in txtStats under its index and ties it to a field by its Tag.
// Commits find the box again through the index, so each index may be used once only: a second box
// under the same number would replace the first, and the first one's commits would then read the
// wrong box.
QLineEdit* frmMinions_3_27_0::box(int index, const QString& tag, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setProperty("Tag", tag);
    txtStats[index] = edit;
    // Qt emits this on Enter and on loss of focus, so one edit can arrive twice; txtStats_Commit
    // sorts that out with the box's modified flag.
    connect(edit, &QLineEdit::editingFinished, this, [this, index] { txtStats_Commit(index); });
    // textEdited reports only the user's typing, not setText, so filling the box from a minion
    // doesn't rewrite the list entry.
    if (tag == QStringLiteral("sName"))
        // The entry follows the name as it is typed; the name is sent once committed.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (!m_bLoading && lstMinions->ListIndex() >= 0)
                lstMinions->SetList(lstMinions->ListIndex(), text);
        });
    return edit;
}

// The seven indexes stand, in order, for number of dice, die, damage bonus, THACO bonus, attacks,
// rounds and attack text. The weapon number completes each tag: for weapon 2, i[1] is 6, so
// txtStats[6] edits "nCombatDice2". A shorter list would still compile, with index 0 filled in for
// the places left out, and would clash with the box that owns 0.
QWidget* frmMinions_3_27_0::buildWeaponTab(int weapon, const int (&i)[7]) {
    const QString n = QString::number(weapon);
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    grid->addWidget(new QLabel(QStringLiteral("Damage ="), tab), 0, 0);
    grid->addWidget(box(i[0], QStringLiteral("nCombatNumDice") + n, tab), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("D"), tab), 0, 2);
    grid->addWidget(box(i[1], QStringLiteral("nCombatDice") + n, tab), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("+"), tab), 0, 4);
    grid->addWidget(box(i[2], QStringLiteral("nCombatDamagePlus") + n, tab), 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("THACO =   20   - "), tab), 1, 0);
    grid->addWidget(box(i[3], QStringLiteral("nCombatTHACOBonus") + n, tab), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("# Attacks ="), tab), 2, 0);
    grid->addWidget(box(i[4], QStringLiteral("nCombatNumOfAttacks") + n, tab), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("every "), tab), 2, 2);
    grid->addWidget(box(i[5], QStringLiteral("nCombatNumOfAttacksEvery") + n, tab), 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("round(s)"), tab), 2, 4, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral(" Attack Text  (Claws, Swings At, Bites...)"), tab),
                    3, 0, 1, 6);
    grid->addWidget(box(i[6], QStringLiteral("sAttackText") + n, tab), 4, 0, 1, 6);
    return tab;
}

// Creates and tags the controls first, then sets the starting values, and arranges the frames
// last. The box numbers follow no visual order; other methods rely on 13 being the name and 11 the
// picture.
void frmMinions_3_27_0::buildEditor() {
    fraEditor = new QGroupBox(this);
    auto* name = box(13, QStringLiteral("sName"), fraEditor);

    fraPoints = new QGroupBox(QStringLiteral("Points"), fraEditor);
    auto* points = new QGridLayout(fraPoints);
    points->addWidget(new QLabel(QStringLiteral("SP = "), fraPoints), 0, 0);
    points->addWidget(box(14, QStringLiteral("nSP"), fraPoints), 0, 1);
    points->addWidget(new QLabel(QStringLiteral("/"), fraPoints), 0, 2);
    points->addWidget(box(1, QStringLiteral("nMaxSP"), fraPoints), 0, 3);
    points->addWidget(new QLabel(QStringLiteral("HP = "), fraPoints), 1, 0);
    points->addWidget(box(16, QStringLiteral("nHP"), fraPoints), 1, 1);
    points->addWidget(new QLabel(QStringLiteral("/"), fraPoints), 1, 2);
    points->addWidget(box(2, QStringLiteral("nMaxHP"), fraPoints), 1, 3);
    points->addWidget(new QLabel(QStringLiteral("Level"), fraPoints), 2, 0);
    points->addWidget(box(3, QStringLiteral("nLevel1"), fraPoints), 2, 1);

    tabWeapons = new QTabWidget(fraEditor);
    tabWeapons->addTab(buildWeaponTab(1, {18, 17, 19, 20, 22, 15, 0}), QStringLiteral("Weap1"));
    tabWeapons->addTab(buildWeaponTab(2, {5, 6, 7, 8, 9, 10, 4}), QStringLiteral("Weap2"));

    fraMisc = new QGroupBox(QStringLiteral("Misc. Combat Options"), fraEditor);
    auto* misc = new QGridLayout(fraMisc);
    // The three check boxes are made in two different frames, and all must exist before the loop
    // further down tags and connects them.
    chkStats[1] = new QCheckBox(QStringLiteral("Ranged Combatant"), fraMisc);
    misc->addWidget(chkStats[1], 0, 0, 1, 2);
    misc->addWidget(new QLabel(QStringLiteral("AC = 10 -           ( Armor + )"), fraMisc), 1, 0);
    misc->addWidget(box(21, QStringLiteral("nCombatACBonus"), fraMisc), 1, 1);
    misc->addWidget(new QLabel(QStringLiteral("Initative Modifiers ="), fraMisc), 2, 0);
    misc->addWidget(box(12, QStringLiteral("nCombatInitModifier"), fraMisc), 2, 1);

    // The AI frame is titled by its check box.
    fraAI = new QGroupBox(fraEditor);
    auto* ai = new QVBoxLayout(fraAI);
    chkStats[0] = new QCheckBox(QStringLiteral("Combat AI"), fraAI);
    chkStats[2] = new QCheckBox(QStringLiteral("Will Attack Party"), fraAI);
    ai->addWidget(chkStats[0]);
    ai->addWidget(chkStats[2]);
    const char* choices[4] = {"Closest", "Weakest (HP)", "Strongest (HP)", "Spell Casters"};
    for (int i = 0; i < 4; ++i) {
        // Radio buttons with the same parent exclude each other, so all four must stay children of
        // fraAI to act as one choice.
        optWhoAttack[i] = new QRadioButton(QString::fromLatin1(choices[i]), fraAI);
        ai->addWidget(optWhoAttack[i]);
        // The buttons edit the target choice the minion AI reads (0 to 3).
        connect(optWhoAttack[i], &QRadioButton::clicked, this, [this, i] {
            if (!m_bLoading)
                StatsChanged(QStringLiteral("nTargetChoice"), QString::number(i));
        });
    }
    // clicked is emitted for the user's clicks and not for setChecked, so showing a minion's
    // values sends nothing back.
    for (int i = 0; i < 3; ++i) {
        chkStats[i]->setProperty("Tag", QString::fromLatin1(kCheckTags[i]));
        connect(chkStats[i], &QCheckBox::clicked, this, [this, i] { chkStats_Click(i); });
    }

    lblPicture = new QLabel(QStringLiteral("Picture"), fraEditor);
    auto* picture = box(11, QStringLiteral("sPicture"), fraEditor);
    cmdFindPic = new QPushButton(QStringLiteral("..."), fraEditor);
    cmdCharFont = new QPushButton(QStringLiteral("Font"), fraEditor);
    cmdColor = new QPushButton(QStringLiteral("Font Color"), fraEditor);
    connect(cmdFindPic, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdFindPic_Click);
    connect(cmdCharFont, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdCharFont_Click);
    connect(cmdColor, &QPushButton::clicked, this, &frmMinions_3_27_0::cmdColor_Click);

    rtbNotes = new QPlainTextEdit(fraEditor);
    rtbNotes->setProperty("Tag", QStringLiteral("sNotes"));
    // A plain text edit has no editingFinished signal, so eventFilter watches for the loss of
    // focus instead.
    rtbNotes->installEventFilter(this);

    // Before any minion is shown.
    const std::pair<int, const char*> defaults[] = {
        {18, "1"},      {17, "6"},      {19, "0"}, {20, "1"}, {22, "1"}, {15, "1"},
        {0, "Attacks"}, {5, "1"},       {6, "6"},  {7, "0"},  {8, "1"},  {9, "1"},
        {10, "1"},      {4, "Attacks"}, {21, "0"}, {12, "0"}};
    // Each index in the table must already have been made by box(): operator[] on the map would
    // otherwise insert a null pointer and the call would go through it. setText leaves the
    // modified flag clear, so these values aren't taken for edits.
    for (const auto& [index, text] : defaults)
        txtStats[index]->setText(QString::fromLatin1(text));
    chkStats[2]->setChecked(true);
    optWhoAttack[0]->setChecked(true);

    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(lblPicture);
    pictureRow->addWidget(picture, 1);
    pictureRow->addWidget(cmdFindPic);
    pictureRow->addWidget(cmdCharFont);
    pictureRow->addWidget(cmdColor);
    auto* grid = new QGridLayout(fraEditor);
    grid->addWidget(name, 0, 0, 1, 2);
    grid->addWidget(fraPoints, 1, 0);
    grid->addWidget(fraAI, 1, 1, 2, 1);
    grid->addWidget(tabWeapons, 2, 0);
    grid->addWidget(fraMisc, 3, 0, 1, 2);
    grid->addLayout(pictureRow, 4, 0, 1, 2);
    grid->addWidget(rtbNotes, 5, 0, 1, 2);
    grid->setRowStretch(5, 1);
}

// The shared pointer keeps the minion alive for as long as the caller holds it, even if the
// registry drops it meanwhile. Callers must test for null, since an entry can outlast its minion.
std::shared_ptr<clsCharacter> frmMinions_3_27_0::current() const {
    const QString key = lstMinions->GetCurrentSelectedItemsKey();
    return key.isEmpty() ? nullptr : GlobalFunctions::GetMinion(key);
}

// Rebuilds the list from the registry and goes back to the entry that was current, recognised by
// its key because positions may have shifted.
void frmMinions_3_27_0::UpdateMinions() {
    Trap(Trace("UpdateMinions"), [&] {
        const QString remembered = lstMinions->GetCurrentSelectedItemsKey();
        // Clearing and adding may report clicks; with the flag set, showCurrent ignores them and
        // the editor isn't refilled from a half-built list.
        m_bLoading = true;
        lstMinions->Clear();
        for (const auto& entry : g_colMinions) {
            const clsCharacter& minion = *entry.second;
            // Only minions owned by this player and marked as shown are listed.
            if (minion.nOwnerNumber != g_nMyPlayerNumber || !minion.bShowToUsers)
                continue;
            // The placeholder is only the entry's text; the minion's own name stays empty. The
            // GUID is the key by which current() and SelectMinion find the minion.
            lstMinions->AddItemWithKey(
                minion.sName.isEmpty() ? QStringLiteral("[No Name]") : minion.sName, minion.sGUID);
        }
        // Must be cleared before an entry is made current below, or showCurrent would return at
        // once and the editor would keep its old values.
        m_bLoading = false;
        if (lstMinions->ListCount() > 0) {
            // If the remembered minion is gone, say the third of five was killed, no index is
            // found and the first entry becomes current.
            const int index = lstMinions->IndexOfKey(remembered);
            // Making the entry current shows it, as a click does.
            lstMinions->SetListIndex(index >= 0 ? index : 0);
        } else {
            // With an empty list there is no entry to make current, so the editor has to be
            // disabled from here.
            applyEditorState();
        }
    });
}

// A GUID that isn't in the list, such as that of a minion owned by someone else, leaves the
// selection as it is.
void frmMinions_3_27_0::SelectMinion(const QString& sGUID) {
    Trap(Trace("SelectMinion"), [&] {
        const int index = lstMinions->IndexOfKey(sGUID);
        if (index >= 0)
            lstMinions->SetListIndex(index);
    });
}

void frmMinions_3_27_0::showCurrent() {
    if (m_bLoading)
        return;
    // The second lambda clears m_bLoading because a fill that throws would leave it set, and every
    // later click and edit would then be ignored.
    Trap(
        Trace("lstMinions_Click"),
        [&] {
            if (const auto minion = current()) {
                m_bLoading = true;
                CharacterForm::SetToForm(*minion, *fraEditor);
                const int choice = minion->nTargetChoice;
                // The target choice is a plain number, so it is checked before it is used as an
                // index. Values 0 to 3 pick their own button; -1 or 7 would show the last one, and
                // the stored number stays unchanged until a button is clicked.
                optWhoAttack[choice >= 0 && choice <= 3 ? choice : 3]->setChecked(true);
                // What was just loaded is not an edit: with the flags clear, leaving a box
                // untouched sends nothing.
                for (auto& [index, edit] : txtStats)
                    edit->setModified(false);
                m_bLoading = false;
            }
            // Runs without a minion too, which then disables the editor.
            applyEditorState();
        },
        [&] { m_bLoading = false; });
}

// Derives what may be used from the current entry alone, so it can be called at any time and in
// any state. The general rule comes first and the narrower one for the DM's entry after it, so the
// order of the lines matters.
void frmMinions_3_27_0::applyEditorState() {
    const auto minion = current();
    // Both tests are needed: the list may have no current entry, or the entry's minion may have
    // left the registry.
    const bool any = lstMinions->ListIndex() >= 0 && minion != nullptr;
    const bool dm = any && minion->sGUID == kDMMinionGUID;
    // A disabled frame disables everything inside it, so without a minion the inner frames are out
    // of use even though the lines below enable them.
    fraEditor->setEnabled(any);
    for (QPushButton* button :
         {cmdFindPic, cmdCharFont, cmdColor, cmdSaveMinions, cmdCopyMinion, cmdKillMinion})
        button->setEnabled(any);
    lstMinions->setEnabled(lstMinions->ListCount() > 0);
    // The DM's pseudo-character keeps its name, picture, AI, points and weapons.
    cmdKillMinion->setEnabled(any && !dm);
    // Read-only rather than disabled, so the DM's name can still be selected and copied.
    txtStats[13]->setReadOnly(dm);
    txtStats[11]->setReadOnly(dm);
    cmdFindPic->setEnabled(any && !dm);
    lblPicture->setEnabled(!dm);
    fraAI->setEnabled(!dm);
    fraPoints->setEnabled(!dm);
    tabWeapons->setEnabled(!dm);
    for (QPushButton* always : {cmdAddMinion, cmdLoad, cmdHideMe, cmdDone})
        always->setEnabled(true);
}

void frmMinions_3_27_0::txtStats_Commit(int index) {
    QLineEdit* edit = txtStats[index];
    // Enter commits the box and the later loss of focus reports it again; the second call finds
    // the flag clear and sends nothing.
    if (m_bLoading || !edit->isModified())
        return;
    // Cleared before the send, so that a loss of focus during it, for instance to a message box,
    // doesn't send the value twice.
    edit->setModified(false);
    Trap(
        Trace("txtStats_Change"),
        [&] {
            const auto minion = current();
            if (!minion)
                return;
            const QString tag = edit->property("Tag").toString();
            // The tag's first letter tells the kind of field. "abc" or an empty text in "nHP" is
            // refused here, while "sName" takes any text.
            if (tag.startsWith(u'n') && !ReadsAsNumber(edit->text())) {
                // Not stored: the stored value comes back, and nothing changed to send.
                m_bLoading = true;
                edit->setText(minion->Item(tag, QStringLiteral("<Nothing>")).toString());
                m_bLoading = false;
                return;
            }
            StatsChanged(tag, edit->text());
            if (tag == QStringLiteral("sName"))
                lstMinions->SetList(lstMinions->ListIndex(), edit->text());
        },
        [&] { m_bLoading = false; });
}

// Sends the state as text, "1" or "0", because StatsChanged takes each value as a string.
void frmMinions_3_27_0::chkStats_Click(int index) {
    if (m_bLoading)
        return;
    Trap(Trace("chkStats_Click"), [&] {
        StatsChanged(QString::fromLatin1(kCheckTags[index]),
                     chkStats[index]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// Works as txtStats_Commit does, with the document's modified flag in place of the line edit's, so
// leaving unchanged notes sends nothing.
void frmMinions_3_27_0::rtbNotes_Commit() {
    if (m_bLoading || !rtbNotes->document()->isModified())
        return;
    rtbNotes->document()->setModified(false);
    Trap(Trace("rtbNotes_Change"),
         [&] { StatsChanged(QStringLiteral("sNotes"), rtbNotes->toPlainText()); });
}

bool frmMinions_3_27_0::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rtbNotes && event->type() == QEvent::FocusOut)
        rtbNotes_Commit();
    // The event is passed on, so the notes box still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void frmMinions_3_27_0::StatsChanged(const QString& sTag, const QString& sVal) {
    Trap(Trace("StatsChanged"), [&] {
        const auto minion = current();
        // The commit of an edit box returns earlier when there is no minion, but check boxes,
        // target buttons, notes and outside callers reach this point without such a test.
        if (!minion)
            throw VeldError(91, QStringLiteral("Object variable or With block variable not set"));
        dm::StatsChanged(*minion, sTag, sVal);
    });
}

void frmMinions_3_27_0::cmdAddMinion_Click() {
    Trap(Trace("cmdAddMinion_Click"), [&] { dm::AddNewMinion(); });
}

void frmMinions_3_27_0::cmdCopyMinion_Click() {
    Trap(Trace("cmdCopyMinion_Click"), [&] {
        if (const auto minion = current())
            dm::CopyMinion(*minion);
    });
}

void frmMinions_3_27_0::cmdKillMinion_Click() {
    Trap(Trace("cmdKillMinion_Click"), [&] {
        const QString key = lstMinions->GetCurrentSelectedItemsKey();
        // The button is already disabled for the DM's entry, but this method is public and can be
        // called without the button.
        if (!key.isEmpty() && key != kDMMinionGUID)
            dm::KillMinion(key);
    });
}

void frmMinions_3_27_0::cmdSaveMinions_Click() {
    Trap(Trace("cmdSaveMinions_Click"), [&] {
        const QString path = GlobalFunctions::GetFile(g_sAppPath + QStringLiteral("Minions.MNS"),
                                                      true, dm::kMinionFileFilter, false);
        // A blank path ends the command before anything is written.
        if (path.trimmed().isEmpty())
            return;
        dm::SaveMinionFile(path); // a failure is told in a box
    });
}

void frmMinions_3_27_0::cmdLoad_Click() {
    Trap(Trace("cmdLoad_Click"), [&] {
        const QString path = GlobalFunctions::GetFile(g_sAppPath + QStringLiteral("*.MNS"), false,
                                                      dm::kMinionFileFilter, false);
        if (path.trimmed().isEmpty())
            return;
        // Unlike the editor's commands, loading needs no current minion, so it works with an empty
        // list too.
        dm::LoadMinionFile(path);
    });
}

void frmMinions_3_27_0::cmdFindPic_Click() {
    Trap(Trace("cmdFindPic_Click"), [&] {
        QLineEdit* picture = txtStats[11];
        const QString chosen = GlobalFunctions::GetFile(
            g_sPortraitsPath + picture->text(), false,
            QStringLiteral("BitMaps (*.BMP)|*.BMP|All Files (*.*)|*.*"), true);
        if (chosen.trimmed().isEmpty())
            return;
        picture->setText(chosen);
        // setText clears the modified flag and txtStats_Commit ignores an unmodified box, so the
        // flag must be set by hand, after the text and before the commit.
        picture->setModified(true);
        txtStats_Commit(11);
        // The comparison ignores case: "orc.bmp" passes and "orc.png" gets the warning. The
        // picture has been committed by then, so the warning informs and undoes nothing.
        if (!chosen.toUpper().endsWith(QStringLiteral(".BMP")))
            Dialogs().MsgBox(
                QStringLiteral("Warning!  Only BitMaps (BMP) will correctly display on the "
                               "BattleMap.  Please reselect a new picture of BitMap type to have "
                               "your picture correctly display on the BattleMap."),
                vbOKOnly | vbInformation, QStringLiteral("Picture Type"));
    });
}

void frmMinions_3_27_0::cmdCharFont_Click() {
    Trap(Trace("cmdCharFont_Click"), [&] {
        const auto minion = current();
        if (!minion)
            return;
        // The font has no tagged control, so it bypasses StatsChanged: it is changed on the minion
        // itself, which is then sent.
        GlobalFunctions::ComDlgForNewFont(minion->m_oFont);
        dm::SendMinion(*minion);
    });
}

void frmMinions_3_27_0::cmdColor_Click() {
    Trap(Trace("cmdColor_Click"), [&] {
        const auto minion = current();
        if (!minion)
            return;
        // The dialog returns no value when no colour was chosen, and the minion then keeps its
        // colour.
        if (const auto color = Dialogs().ColorDialog(minion->m_nFontColor))
            minion->m_nFontColor = static_cast<std::int32_t>(*color);
        dm::SendMinion(*minion);
    });
}

void frmMinions_3_27_0::cmdHideMe_Click() {
    Trap(Trace("cmdHideMe_Click"),
         [&] { GlobalFunctions::HideMe(this, QStringLiteral("Minion Management")); });
}
