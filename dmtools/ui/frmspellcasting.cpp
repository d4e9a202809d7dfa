/*
 * Lists spells by filter and casts the selected ones into a chat room. DisplayMe has to run first:
 * it attaches the room, restores the remembered filter settings and fills the list. Selecting rows
 * updates the Cast button, the spell-point labels and the target controls; casting hands each
 * spell to dm::Cast and writes the new memorised count into its row. The filter settings live in
 * globals, written back when the window closes, so they carry over to the next window.
 * OpenSpellCasting keeps to one window for each room name.
 */
#include "dmtools/ui/frmspellcasting.h"

#include "characters/clscharacter.h"
#include "chat/scriptroom.h"
#include "core/pickers.h"
#include "core/registry.h"
#include "core/settings.h"
#include "dmtools/spellcasting.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/unloadform.h"
#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace veld;

namespace {

const QString kWindow = QStringLiteral("frmSpellCasting");

QString Trace(const char* procedure) {
    return kWindow + u'.' + QString::fromLatin1(procedure);
}

// Red (255) for a number below zero, otherwise the desktop's own text colour
// (black on a light theme), which a dark theme's background shows.
void ShowPoints(QLabel* label, const QString& text, bool red) {
    label->setText(text);
    // The label's own palette is changed on each call, so a label that was red returns to the
    // normal colour once its number is no longer below zero.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     red ? QColor(Qt::red) : QApplication::palette(label).color(QPalette::WindowText));
    label->setPalette(palette);
}

} // namespace

frmSpellCasting::frmSpellCasting(QWidget* parent) : QWidget(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Spell Casting"));
    setAttribute(Qt::WA_DeleteOnClose);
    // 8445 x 6495 twips at 15 twips per pixel.
    resize(563, 433);

    Frame1 = new QGroupBox(QStringLiteral("Step 1.)  Select Spell"), this);
    cboFilters = new TeskComboBox(Frame1);
    // Typing is allowed because cmdSearch_Click passes the typed text to the filter along with the
    // chosen entry.
    cboFilters->SetPreventTyping(false);
    for (const char* entry : {"<All Spells>", "Spells Memorized", "Spells In Book"})
        cboFilters->AddItem(QString::fromLatin1(entry));
    cboSpellLevel = new TeskComboBox(Frame1);
    chkMage = new QCheckBox(QStringLiteral("Mage"), Frame1);
    chkMage->setChecked(true);
    chkPriest = new QCheckBox(QStringLiteral("Priest"), Frame1);
    chkPriest->setChecked(true);
    cmdSearch = new QPushButton(QStringLiteral("Apply\nFilters"), Frame1);
    cmdSearch->setMinimumSize(57, 57); // the square 855-twip button
    lvwSpells = new QTreeWidget(Frame1);
    lvwSpells->setRootIsDecorated(false);
    lvwSpells->setUniformRowHeights(true);
    lvwSpells->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwSpells->setHeaderLabels({QStringLiteral("Lvl"), QStringLiteral("Typ"), QStringLiteral("#"),
                                QStringLiteral("Name"), QStringLiteral("Macro")});
    lvwSpells->header()->setSectionsClickable(true);
    // Sorting itself is not switched on in the tree. Rows are added at the end and fall into order
    // when SetSortKey runs.
    lvwSpells->header()->setSortIndicatorShown(true);
    lvwSpells->header()->setStretchLastSection(false);
    lvwSpells->setMinimumSize(305, 281);
    const int twips[] = {401, 450, 401, 2301, 671};
    int columnsWidth = 0;
    for (int column = 0; column < 5; ++column) {
        // The old width is only a lower limit: 401 / 15 gives 26 pixels, and a header that needs
        // more gets more.
        lvwSpells->setColumnWidth(
            column, std::max(twips[column] / 15, lvwSpells->header()->sectionSizeHint(column)));
        // Read back from the tree after setting, so the sum holds the widths really in use.
        columnsWidth += lvwSpells->columnWidth(column);
    }
    // All five columns show without scrolling sideways.
    lvwSpells->setMinimumWidth(
        std::max(lvwSpells->minimumWidth(),
                 columnsWidth + 2 * lvwSpells->frameWidth() +
                     lvwSpells->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    auto* filters = new QGridLayout(Frame1);
    filters->addWidget(new QLabel(QStringLiteral("Filter:"), Frame1), 0, 0);
    filters->addWidget(cboFilters, 0, 1, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("Level"), Frame1), 1, 0);
    filters->addWidget(cboSpellLevel, 1, 1);
    auto* types = new QVBoxLayout;
    types->addWidget(chkMage);
    types->addWidget(chkPriest);
    filters->addLayout(types, 1, 2);
    filters->addWidget(cmdSearch, 0, 3, 2, 1);
    filters->addWidget(lvwSpells, 2, 0, 1, 4);
    filters->setColumnStretch(1, 1);
    filters->setRowStretch(2, 1);

    Frame2 = new QGroupBox(QStringLiteral("Step 2.)  Select Target    (Optional)"), this);
    lstTargetList = new TeskListControl(Frame2);
    lstTargetList->setObjectName(QStringLiteral("lstTarget"));
    lstTargetList->SetMultiSelect(2);
    lstTargetList->setMinimumSize(153, 120);
    veld::KeepEntriesWhole(lstTargetList); // long character names show whole
    txtTarget = new QLineEdit(Frame2);
    auto* targets = new QVBoxLayout(Frame2);
    targets->addWidget(new QLabel(QStringLiteral("Character"), Frame2));
    targets->addWidget(lstTargetList, 1);
    targets->addWidget(new QLabel(QStringLiteral("Other:"), Frame2));
    targets->addWidget(txtTarget);

    Frame3 = new QGroupBox(QStringLiteral("Step 3.)  Cast Spell"), this);
    chkRemoveFromMemory = new QCheckBox(QStringLiteral("Remove Spell From Memory"), Frame3);
    chkAutoSend = new QCheckBox(QStringLiteral("Automatically Send When Cast"), Frame3);
    cmdCast = new QPushButton(QStringLiteral("Cast Spell"), Frame3);
    cmdCast->setEnabled(false);
    auto* cast = new QVBoxLayout(Frame3);
    cast->addWidget(chkRemoveFromMemory);
    cast->addWidget(chkAutoSend);
    cast->addWidget(cmdCast);

    lblCurrentSpellPoints = new QLabel(this);
    lblAfterCastingSpellPoints = new QLabel(this);
    cmdDone = new QPushButton(QStringLiteral("Done"), this);

    auto* right = new QVBoxLayout;
    right->addWidget(Frame2, 1);
    right->addWidget(Frame3);
    auto* top = new QHBoxLayout;
    top->addWidget(Frame1, 5);
    top->addLayout(right, 3);
    auto* points = new QVBoxLayout;
    points->addWidget(lblCurrentSpellPoints);
    points->addWidget(lblAfterCastingSpellPoints);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(points);
    bottom->addStretch();
    bottom->addWidget(cmdDone, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(cmdSearch, &QPushButton::clicked, this, &frmSpellCasting::cmdSearch_Click);
    connect(lvwSpells, &QTreeWidget::itemSelectionChanged, this, &frmSpellCasting::lvwSpells_Click);
    // Qt counts header sections from 0 and lvwSpells_ColumnClick counts from 1. A click on "Name"
    // arrives as 3, is passed as 4 and becomes 3 again there.
    connect(lvwSpells->header(), &QHeaderView::sectionClicked, this,
            [this](int index) { lvwSpells_ColumnClick(index + 1); });
    connect(cmdCast, &QPushButton::clicked, this, &frmSpellCasting::cmdCast_Click);
    connect(cmdDone, &QPushButton::clicked, this, &QWidget::close);

    WindowRegistry::Instance().Add(this);
}

frmSpellCasting::~frmSpellCasting() = default;

// m_room may outlive the room it points to, so other methods should ask here instead of using it
// directly, and must expect null.
chat::ScriptRoom* frmSpellCasting::m_oChatRoom() const {
    return m_roomAlive ? m_room : nullptr;
}

// An empty optional means no room is attached, which stays distinct from a room whose name is
// empty.
std::optional<QString> frmSpellCasting::ChatRoomNameBound() const {
    if (const chat::ScriptRoom* room = m_oChatRoom())
        return room->RoomName();
    return std::nullopt;
}

KeyedList& frmSpellCasting::lstTarget() {
    return *lstTargetList;
}

// Attaches the window to a room and brings it to its remembered state. The order matters: the
// choices are filled before the saved ones are selected, and the filters and sort column are set
// before the search that uses them.
void frmSpellCasting::DisplayMe(chat::ScriptRoom& oChatRoom) {
    Trap(Trace("DisplayMe"), [&] {
        m_room = &oChatRoom;
        // Taken from the same object as m_room. A room that is not a QObject gives null here and
        // counts as absent in m_oChatRoom.
        m_roomAlive = dynamic_cast<QObject*>(&oChatRoom);
        cboSpellLevel->Clear();
        cboSpellLevel->AddItemWithKey(QStringLiteral("All Levels"), QStringLiteral("All"));
        for (int level = 1; level <= 9; ++level)
            cboSpellLevel->AddItemWithKey(QStringLiteral("Level %1 Spells").arg(level),
                                          QString::number(level));
        lstTargetList->Clear();
        GlobalFunctions::LoadWithAllChars_OLD(*lstTargetList, true, true);
        GlobalFunctions::LoadWithAllChars_OLD(*lstTargetList, false, true);
        // Done after both loading passes, so the DM's pseudo-character is gone whichever of them
        // added it.
        lstTargetList->RemoveItemByKeyIfFound(kDMMinionGUID);
        // The three filters are entries 0 to 2; -1, no entry chosen, is also accepted because the
        // box can hold typed text.
        if (g_nCast_Filter < -1 || g_nCast_Filter > 2)
            throw VeldError(380, QStringLiteral("Invalid property value"), Trace("DisplayMe"));
        cboFilters->SetListIndex(g_nCast_Filter);
        cboSpellLevel->SelItemByKey(g_sCast_Level);
        chkMage->setChecked(g_bCast_Mage);
        chkPriest->setChecked(g_bCast_Priest);
        chkAutoSend->setChecked(g_bCast_AutoSend);
        chkRemoveFromMemory->setChecked(g_bCast_MarkOff);
        // The tree has five columns, 0 to 4. A saved number outside them is refused before it
        // reaches the sort.
        if (g_nCast_SortColumn < 0 || g_nCast_SortColumn > 4)
            throw VeldError(380, QStringLiteral("Invalid property value"), Trace("DisplayMe"));
        SetSortKey(g_nCast_SortColumn);
        cmdSearch_Click();
        // Needs its own call, because the search above blocks the tree's signals and no selection
        // change arrives to refresh the labels.
        UpdateSpellPoints();
        show();
    });
}

// Remembers the column, sorts the rows now present and moves the header's arrow. Rows added later
// are not sorted until this runs again, so each search ends with it.
void frmSpellCasting::SetSortKey(int column) {
    m_nSortKey = column;
    lvwSpells->sortItems(column, Qt::AscendingOrder);
    lvwSpells->header()->setSortIndicator(column, Qt::AscendingOrder);
}

void frmSpellCasting::AddEntry(const QStringList& columns, const QString& key) {
    // Keys must be unique because EntryByKey returns the first match. A duplicate ends the search
    // through its catch block, which keeps the rows listed so far.
    if (EntryByKey(key))
        throw VeldError(35602, QStringLiteral("Key is not unique in collection"),
                        Trace("cmdSearch_Click"));
    auto* entry = new QTreeWidgetItem(lvwSpells, columns);
    // The key is kept as hidden data in the level column; EntryByKey and SelectedKeys read it from
    // the same place.
    entry->setData(kLevel, Qt::UserRole, key);
}

QTreeWidgetItem* frmSpellCasting::EntryByKey(const QString& key) const {
    for (int i = 0; i < lvwSpells->topLevelItemCount(); ++i)
        if (lvwSpells->topLevelItem(i)->data(kLevel, Qt::UserRole).toString() == key)
            return lvwSpells->topLevelItem(i);
    return nullptr;
}

void frmSpellCasting::cmdSearch_Click() {
    // Filling changes neither the Cast button nor the spell-point labels.
    const QSignalBlocker quiet(lvwSpells);
    Trap(Trace("cmdSearch_Click"), [&] {
        lvwSpells->clear();
        dm::SpellFilter filter;
        // Index and text are both passed, since a typed filter need not match an entry of the
        // list.
        filter.filterIndex = cboFilters->ListIndex();
        filter.typedText = cboFilters->Text();
        filter.levelKey = cboSpellLevel->GetCurrentSelectedItemsKey();
        filter.mage = chkMage->isChecked();
        filter.priest = chkPriest->isChecked();
        chat::ScriptRoom* room = m_oChatRoom();
        // Null without a room. The shared pointer keeps the character alive while FillSpellList
        // works with the raw one.
        const std::shared_ptr<clsCharacter> caster = room ? room->TalkingChar() : nullptr;
        try {
            dm::FillSpellList(filter, caster.get(), [&](const dm::SpellListEntry& e) {
                AddEntry({e.level, e.type, e.memorised, e.name, e.macro}, e.key);
            });
        } catch (...) {
            SetSortKey(m_nSortKey); // what was listed stays, in order
            // Passed on after sorting, so the failure still reaches Trap.
            throw;
        }
        SetSortKey(m_nSortKey);
    });
}

// Walks the rows from top to bottom, so the keys come in displayed order, not in the order they
// were clicked. That is also the order in which the spells are cast.
QStringList frmSpellCasting::SelectedKeys() const {
    QStringList keys;
    for (int i = 0; i < lvwSpells->topLevelItemCount(); ++i)
        if (lvwSpells->topLevelItem(i)->isSelected())
            keys << lvwSpells->topLevelItem(i)->data(kLevel, Qt::UserRole).toString();
    return keys;
}

int frmSpellCasting::SpellSelCount() const {
    return static_cast<int>(SelectedKeys().size());
}

void frmSpellCasting::lvwSpells_Click() {
    Trap(Trace("lvwSpells_Click"), [&] {
        const QStringList keys = SelectedKeys();
        // Runs on each selection change, so the button turns grey again when the last row is
        // deselected.
        cmdCast->setEnabled(!keys.isEmpty());
        UpdateSpellPoints();
        // One selected spell marked "Tar" is enough to enable the target controls for the whole
        // selection; a key with no spell row is passed over.
        bool usesTarget = false;
        for (const QString& key : keys)
            if (const auto row = dm::FindSpellRow(key))
                usesTarget = usesTarget || dm::MacroMark(row->Cell(QStringLiteral("Macro"))) ==
                                               QStringLiteral("Tar");
        // Both keep what they hold; casting reads them either way.
        lstTargetList->setEnabled(usesTarget);
        txtTarget->setEnabled(usesTarget);
    });
}

void frmSpellCasting::lvwSpells_ColumnClick(int column) {
    Trap(Trace("lvwSpells_ColumnClick"), [&] {
        SetSortKey(column - 1);
        // The sort column is remembered at once, while the other settings are collected in
        // Form_Unload, which saves them all.
        g_nCast_SortColumn = column - 1;
    });
}

void frmSpellCasting::UpdateSpellPoints() {
    Trap(Trace("UpdateSpellPoints"), [&] {
        chat::ScriptRoom* room = m_oChatRoom();
        const std::shared_ptr<clsCharacter> caster = room ? room->TalkingChar() : nullptr;
        // Without a caster the labels keep what they last showed.
        if (!caster)
            return;
        // The cost covers all selected spells together, so the second label shows the points left
        // after casting the whole selection.
        const dm::SpellPointLabels labels =
            dm::SpellPointsOf(*caster, dm::SpellPointCost(SelectedKeys()));
        ShowPoints(lblCurrentSpellPoints, labels.current, labels.currentRed);
        ShowPoints(lblAfterCastingSpellPoints, labels.after, labels.afterRed);
    });
}

QString frmSpellCasting::TargetTextNow() const {
    QStringList chosen;
    // Takes the displayed names of the highlighted characters, not their keys, and TargetText
    // combines them with the typed target.
    for (int i = 0; i < lstTargetList->ListCount(); ++i)
        if (lstTargetList->Selected(i))
            chosen << lstTargetList->List(i);
    return dm::TargetText(txtTarget->text(), chosen);
}

void frmSpellCasting::cmdCast_Click() {
    Trap(Trace("cmdCast_Click"), [&] {
        // Five spells go through. With six, none is cast, and the selection stays so that it can
        // be reduced.
        if (SpellSelCount() > 5) {
            Dialogs().MsgBox(
                QStringLiteral("I'm sorry but only five spells may be cast at one time."),
                vbInformation | vbOKOnly, QStringLiteral("Error"));
            return;
        }
        chat::ScriptRoom* room = m_oChatRoom();
        // The room is dereferenced below, so this has to end the method when none is attached.
        if (!room)
            RaiseError(QStringLiteral("Spell casting form found with no attached chat room."),
                       Trace("cmdCast_Click"));
        // Targets and options are read once before the loop, so every spell of this click gets the
        // same ones.
        const QString targets = TargetTextNow();
        const dm::CastOptions options{chkAutoSend->isChecked(), chkRemoveFromMemory->isChecked()};
        // A spell that fails ends its own cast only; the others are cast.
        for (const QString& key : SelectedKeys())
            Trap(Trace("Cast"), [&] {
                // Only a returned change touches the list, and only the count in the row with that
                // key. The list isn't searched again, so the selection stays as it was.
                const auto change = dm::Cast(key, targets, options, *room);
                if (QTreeWidgetItem* entry = change ? EntryByKey(change->key) : nullptr)
                    entry->setText(kMemorised, QString::number(change->memorised));
            });
        // Casting may have changed the caster's points without any change of selection, so the
        // labels are refreshed here.
        UpdateSpellPoints();
    });
}

void frmSpellCasting::closeEvent(QCloseEvent* event) {
    // Saves while the controls still exist; the window is deleted once the close is accepted.
    Form_Unload();
    event->accept();
}

void frmSpellCasting::Form_Unload() {
    Trap(Trace("Form_Unload"), [&] {
        // Only the index of the filter is kept, so text typed in its place is not restored in the
        // next window.
        g_nCast_Filter = cboFilters->ListIndex();
        g_sCast_Level = cboSpellLevel->GetCurrentSelectedItemsKey();
        g_bCast_Mage = chkMage->isChecked();
        g_bCast_Priest = chkPriest->isChecked();
        g_bCast_AutoSend = chkAutoSend->isChecked();
        g_bCast_MarkOff = chkRemoveFromMemory->isChecked();
        // Must come last, after the globals hold the new values.
        GlobalFunctions::SaveOptions();
    });
}

namespace veld {

void OpenSpellCasting(chat::ScriptRoom& room) {
    for (QObject* window : WindowRegistry::Instance().FindAll(kFrmSpellCasting)) {
        auto* casting = qobject_cast<frmSpellCasting*>(window);
        if (!casting)
            continue;
        // A window whose room has gone is unloaded, and the call then ends with an error instead
        // of opening a new window.
        if (!casting->m_oChatRoom()) {
            UnloadForm(casting);
            throw VeldError(-1,
                            QStringLiteral("Spell casting form found with no attached chat room."),
                            QStringLiteral("frmChatRoom_3_0_0.cmdCast_Click"));
        }
        // Rooms are matched by name. The window found is only brought to the front, without
        // DisplayMe, so its filters, targets and selection stay as the user left them.
        if (casting->m_oChatRoom()->RoomName() == room.RoomName()) {
            casting->show();
            casting->raise();
            casting->activateWindow();
            casting->setFocus();
            return;
        }
    }
    // Has no parent, and closing deletes it, so nothing here needs to keep the pointer.
    auto* casting = new frmSpellCasting;
    casting->show();
    casting->DisplayMe(room);
}

} // namespace veld
