/*
 * Edits the emote file in a window of its own: Form_Load reads the records into the slots of
 * m_aEntries and lists them, and Save writes the slots back and reloads the table. A row's key is
 * its slot number, and the handlers go from row to key to slot, since row numbers shift when a row
 * is removed. Typing goes straight into the selected slot through SaveNewEmote, which m_bLoading
 * silences while a click fills the boxes. Nothing reaches the file before cmdSave_Click, and
 * records beyond the slots wait in m_overflow.
 */
#include "emotes_macros/ui/frmeditemotes.h"

#include "core/dialogutils.h"
#include "core/globals.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"
#include "platform/writefailure.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using veld::emotes::EmoteEntry;
using veld::emotes::FormatForDisp;
using veld::emotes::kEmoteSlots;

const QString kFormName = QStringLiteral("frmEditEmotes");

QString Trace(const char* procedure) {
    return kFormName + u'.' + QLatin1StringView(procedure);
}

QString IniPath() {
    return veld::ResolvePath(g_sAppPath + QStringLiteral("Emotes.ini"));
}

} // namespace

// The order counts: buildControls makes the list that Form_Load fills. With WA_DeleteOnClose the
// window deletes itself once closed, so a pointer to it must not be kept beyond that; hide() does
// not delete it.
frmEditEmotes::frmEditEmotes(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kFormName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Emote Editing"));
    buildControls();
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmEditEmotes::~frmEditEmotes() = default;

void frmEditEmotes::closeEvent(QCloseEvent* event) {
    // A closed editor is gone at once: the next "Manage Emotes..." reads the
    // file anew even before this window is destroyed.
    veld::WindowRegistry::Instance().Remove(this);
    QWidget::closeEvent(event);
}

void frmEditEmotes::buildControls() {
    lstEmotes = new TeskListControl(this);
    lstEmotes->setObjectName(QStringLiteral("lstEmotes"));
    // Fixed pitch, so the three texts of each line stand in columns.
    lstEmotes->setFont(
        TeskUtility::MakeFont(QStringLiteral("Courier New"), 8.25, false, false, false, false));
    // Wide enough for the three columns and the scroll bar.
    lstEmotes->setMinimumWidth(
        QFontMetrics(lstEmotes->font())
            .horizontalAdvance(QString(3 * veld::emotes::kListColumn + 2, u'M')) +
        lstEmotes->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    veld::KeepEntriesWhole(lstEmotes); // and for the longest line
    Label4 = new QLabel(QStringLiteral("Loading...."), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(
        TeskUtility::MakeFont(QStringLiteral("MS Sans Serif"), 12, true, false, false, false));
    Label4->setAlignment(Qt::AlignCenter);
    // The label holds the list's place until the entries are in.
    lstEmotes->setVisible(false);
    auto* listPlace = new QVBoxLayout;
    listPlace->addWidget(Label4);
    listPlace->addWidget(lstEmotes, 1);

    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtComment = new QLineEdit(Frame1);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    txtSearch = new QLineEdit(Frame1);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtReplace = new QLineEdit(Frame1);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    cmdOpen = new QPushButton(QStringLiteral("..."), Frame1);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setFixedWidth(cmdOpen->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    auto* boxes = new QGridLayout(Frame1);
    boxes->addWidget(new QLabel(QStringLiteral("Comment:"), Frame1), 0, 0);
    boxes->addWidget(txtComment, 0, 1, 1, 2);
    boxes->addWidget(new QLabel(QStringLiteral("Search:"), Frame1), 1, 0);
    boxes->addWidget(txtSearch, 1, 1, 1, 2);
    boxes->addWidget(new QLabel(QStringLiteral("Replace:"), Frame1), 2, 0);
    boxes->addWidget(txtReplace, 2, 1);
    boxes->addWidget(cmdOpen, 2, 2);
    boxes->setColumnStretch(1, 1);

    const auto button = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    cmdSave = button(QStringLiteral("Save"), QStringLiteral("cmdSave"));
    cmdDelete = button(QStringLiteral("Delete"), QStringLiteral("cmdDelete"));
    cmdAdd = button(QStringLiteral("Add"), QStringLiteral("cmdAdd"));
    cmdCancel = button(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdDelete, cmdAdd, cmdCancel})
        buttons->addWidget(b);

    auto* layout = new QGridLayout(this);
    layout->addLayout(listPlace, 0, 0, 1, 2);
    layout->addWidget(Frame1, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);

    connect(lstEmotes, &TeskListControl::Click, this, &frmEditEmotes::lstEmotes_Click);
    // textChanged also fires when code sets the text, not just on typing. So the file name from
    // cmdOpen_Click reaches the selected entry with no further step, and lstEmotes_Click has to
    // set m_bLoading.
    for (QLineEdit* box : {txtComment, txtSearch, txtReplace})
        connect(box, &QLineEdit::textChanged, this, &frmEditEmotes::SaveNewEmote);
    connect(cmdOpen, &QPushButton::clicked, this, &frmEditEmotes::cmdOpen_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmEditEmotes::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmEditEmotes::cmdDelete_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmEditEmotes::cmdAdd_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditEmotes::cmdCancel_Click);
    veld::CancelOnEscape(this, cmdCancel); // asks before unsaved changes go
}

// A missing file gives an empty list and no message. A return or an error inside the Trap ends
// just the lambda; the lines after it still swap the label for the list.
void frmEditEmotes::Form_Load() {
    veld::Trap(Trace("Form_Load"), [&] {
        m_nEntryCount = 0;
        lstEmotes->Clear();
        if (veld::PathExists(IniPath())) {
            bool ok = false;
            const QString text = veld::ReadTextFile(IniPath(), &ok);
            if (!ok)
                veld::RaiseError(QStringLiteral("Unable to read Emotes.ini"), Trace("Form_Load"));
            // A file that is no emote table is not read, and not saved over:
            // what it holds is the user's to mend.
            if (const auto at = veld::FirstNonTextCharacter(text)) {
                cmdSave->setEnabled(false);
                veld::Dialogs().MsgBox(
                    IniPath() + QStringLiteral(" is not an emote table: ") +
                        veld::NonTextCharacterDescription(text, *at) +
                        QStringLiteral(".  It cannot be edited here until it is mended or "
                                       "removed, and it is not saved over."),
                    veld::vbExclamation, QStringLiteral("Emote Editing"));
                return;
            }
            std::vector<EmoteEntry> records = veld::emotes::ReadEmoteEntries(text);
            for (EmoteEntry& record : records) {
                // Example: of 130 records, 0 to 100 fill the slots and 101 to 129 go to m_overflow
                // in file order, 29 in all. The message below still counts 130, as moving a record
                // out leaves its place in the vector.
                if (m_nEntryCount == kEmoteSlots) {
                    m_overflow.push_back(std::move(record));
                    continue;
                }
                m_aEntries[m_nEntryCount] = std::move(record);
                const EmoteEntry& e = m_aEntries[m_nEntryCount];
                // The key is the slot the record went into, taken before the count moves on; later
                // lookups of the entry rest on it.
                lstEmotes->AddItemWithKey(FormatForDisp(e.sSearch, e.sReplace, e.sComment),
                                          QString::number(m_nEntryCount));
                ++m_nEntryCount;
            }
            if (!m_overflow.empty())
                veld::Dialogs().MsgBox(
                    QStringLiteral("Emotes.ini holds %1 emotes; only the first %2 can be edited "
                                   "here. The others are kept as they are when you save.")
                        .arg(records.size())
                        .arg(kEmoteSlots),
                    veld::vbInformation, QStringLiteral("Emote Editing"));
        }
    });
    Label4->setVisible(false);
    lstEmotes->setVisible(true);
    // The list opens at its top, or at the chosen emote.
    if (QListWidgetItem* chosen = lstEmotes->currentItem(); chosen && chosen->isSelected())
        lstEmotes->scrollToItem(chosen, QAbstractItemView::PositionAtTop);
    else
        lstEmotes->scrollToTop();
}

void frmEditEmotes::lstEmotes_Click() {
    const int index = lstEmotes->ListIndex();
    if (index < 0)
        return;
    veld::Trap(Trace("lstEmotes_Click"), [&] {
        // Without the flag the first setText could run SaveNewEmote, which copies all three boxes
        // into the clicked entry. Example: the boxes still show the replacement "hello" and the
        // clicked emote holds "bye"; setting txtSearch would store "hello" over "bye" before the
        // next line reads e.sReplace, as e refers to the slot itself.
        m_bLoading = true;
        const EmoteEntry& e = m_aEntries.at(lstEmotes->ItemKey(index).toInt());
        txtSearch->setText(e.sSearch);
        txtReplace->setText(e.sReplace);
        txtComment->setText(e.sComment);
    });
    // Cleared outside the Trap, so an error in the lookup cannot leave the flag set and typing
    // ignored from then on.
    m_bLoading = false;
}

// Runs at each change of a box and stores all three texts. With no row selected the text stays in
// the boxes and belongs to no entry.
void frmEditEmotes::SaveNewEmote() {
    if (m_bLoading)
        return;
    const int index = lstEmotes->ListIndex();
    if (index < 0)
        return;
    veld::Trap(Trace("SaveNewEmote"), [&] {
        EmoteEntry& e = m_aEntries.at(lstEmotes->ItemKey(index).toInt());
        e.sSearch = txtSearch->text();
        e.sReplace = txtReplace->text();
        e.sComment = txtComment->text();
        lstEmotes->SetList(index, FormatForDisp(e.sSearch, e.sReplace, e.sComment));
    });
}

void frmEditEmotes::cmdAdd_Click() {
    veld::Trap(Trace("cmdAdd_Click"), [&] {
        if (m_nEntryCount >= kEmoteSlots) {
            // Deleted entries keep their slots until the window is opened again.
            veld::Dialogs().MsgBox(
                QStringLiteral("All %1 emote slots are in use (deleted emotes keep theirs until "
                               "the editor is opened again). Save, then reopen the editor to add "
                               "more.")
                    .arg(kEmoteSlots),
                veld::vbExclamation, QStringLiteral("Emote Editing"));
            return;
        }
        // The entry itself starts empty; NewItem is just the row's text. If nothing is typed, Save
        // writes three empty fields, which ReadEmoteEntries skips at the next load.
        m_aEntries[m_nEntryCount] = EmoteEntry{};
        lstEmotes->AddItemWithKey(FormatForDisp(QString(), QString(), QStringLiteral("NewItem")),
                                  QString::number(m_nEntryCount));
        // The new row is selected before the boxes are cleared: a clear that changes a box runs
        // SaveNewEmote, which writes to the selected row and would otherwise blank the emote
        // selected before.
        lstEmotes->SetListIndex(lstEmotes->ListCount() - 1);
        txtSearch->clear();
        txtComment->clear();
        txtReplace->clear();
        txtComment->setFocus();
        ++m_nEntryCount;
    });
}

void frmEditEmotes::cmdDelete_Click() {
    veld::Trap(Trace("cmdDelete_Click"), [&] {
        const int index = lstEmotes->ListIndex();
        if (index < 0)
            veld::RaiseError(QStringLiteral("No emote is selected"), Trace("cmdDelete_Click"));
        // The slot is blanked but not given back, so the keys of the other rows stay right: with
        // slot 3 deleted, key "4" still means slot 4. This comes before RemoveItem, after which
        // index no longer stands for this row.
        m_aEntries.at(lstEmotes->ItemKey(index).toInt()) = EmoteEntry{};
        lstEmotes->RemoveItem(index);
        // With no row selected, text left in the boxes can be changed without being stored over a
        // neighbouring emote.
        lstEmotes->SetListIndex(-1);
    });
}

void frmEditEmotes::cmdOpen_Click() {
    veld::Trap(Trace("cmdOpen_Click"), [&] {
        const QString name = GlobalFunctions::GetFile(
            g_sEmotesPath, false,
            QStringLiteral("Graphical Emotes (*.RTF)|*.RTF|Text Emotes (*.TXT)|*.TXT"), true);
        if (name.trimmed().isEmpty())
            return;
        // Compared in upper case, so "smile.Rtf" passes and "smile.png" gets the warning.
        const QString kind = name.trimmed().toUpper();
        if (!kind.endsWith(QStringLiteral(".RTF")) && !kind.endsWith(QStringLiteral(".TXT"))) {
            veld::Dialogs().MsgBox(QStringLiteral("Warning!!  Emotes will only be loaded from "
                                                  "files if they end in an RTF or TXT extension."),
                                   veld::vbInformation, QStringLiteral("Warning"));
            return;
        }
        txtReplace->setText(name);
    });
}

void frmEditEmotes::cmdSave_Click() {
    veld::Trap(Trace("cmdSave_Click"), [&] {
        // An emote without a search text would match everywhere (or nowhere);
        // it is refused before anything is written.
        for (int slot = 0; slot < m_nEntryCount; ++slot) {
            // Deleted slots and new ones left untouched are empty and pass. Records in m_overflow
            // are not looked at, since they cannot be edited here.
            const EmoteEntry& e = m_aEntries[slot];
            if (!e.IsEmpty() && e.sSearch.trimmed().isEmpty()) {
                veld::Dialogs().MsgBox(
                    QStringLiteral("The emote \"%1\" has no search text. Type the text it "
                                   "replaces, or delete it, before saving.")
                        .arg(e.sComment.trimmed().isEmpty() ? e.sReplace.trimmed()
                                                            : e.sComment.trimmed()),
                    veld::vbExclamation, QStringLiteral("Emote Editing"));
                // Row and slot differ once a row has been deleted, so the row is looked up by its
                // key.
                const int line = lstEmotes->IndexOfKey(QString::number(slot));
                if (line >= 0)
                    lstEmotes->SetListIndex(line);
                txtSearch->setFocus();
                return;
            }
        }
        hide();
        // Takes the used slots, blank ones too, and puts the overflow behind them, which keeps the
        // file's order: with all 101 slots used and 29 records over, 130 are written. Slots from
        // m_nEntryCount on were never filled and are left out.
        std::vector<EmoteEntry> records(m_aEntries.begin(), m_aEntries.begin() + m_nEntryCount);
        records.insert(records.end(), m_overflow.begin(), m_overflow.end());
        // Written whole or not at all; after a failure (told in a box) the
        // table is not reloaded and the window keeps the edits, hidden until
        // it is opened again.
        if (!veld::SaveFileWhole(IniPath(), veld::emotes::WriteEmoteEntries(records).toUtf8(),
                                 veld::WriteKind::Save))
            return;
        // Comes after the write because the table is read from the file just saved.
        GlobalFunctions::ReloadEmotes();
        close();
    });
}

// Reached from the button and, through CancelOnEscape, from the Escape key. It asks even when
// nothing was changed.
void frmEditEmotes::cmdCancel_Click() {
    veld::Trap(Trace("cmdCancel_Click"), [&] {
        if (veld::Dialogs().MsgBox(QStringLiteral("Are you sure you wish to exit without saving?"),
                                   veld::vbYesNo + veld::vbQuestion,
                                   QStringLiteral("Exiting")) == veld::vbYes)
            close();
    });
}

namespace veld {

// Looks for an editor already open, or one hidden by a failed save with its edits, before making a
// new one; show() brings the hidden one back. A new editor has no parent and frees itself on
// closing, so the caller must not delete it.
frmEditEmotes* OpenEmoteEditor() {
    auto* editor = qobject_cast<frmEditEmotes*>(WindowRegistry::Instance().Find(kFormName));
    if (!editor)
        editor = new frmEditEmotes;
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

} // namespace veld
