/*
 * Edits the program's global settings in place: most controls write their global as soon as they
 * change, the replay count when its box loses focus. The constructor builds the tabs, connects the
 * handlers and then loads the current values, so loading already runs the handlers. Closing the
 * window saves the options, and there is no way back to the earlier values. If the macro button
 * size option differs from its value at load, the open chat rooms are told to update their macros.
 */
#include "mainwindow/ui/frmoptions.h"

#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/openwindows.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "mainwindow/optionnumbers.h"
#include "mainwindow/ui/singlewindow.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

namespace {

const QString kName = QStringLiteral("frmOptions");

QString Trace(const char* procedure) {
    return kName + u'.' + QLatin1StringView(procedure);
}

// The four sound settings in the order of the event list.
std::array<QString*, 4> SoundSettings() {
    // Pointers let one handler read a setting and another write it. The index is the list row, so
    // row 2, Enter, reaches g_sEnterSound. A further event needs an entry here and in the list,
    // and a higher bound in both handlers that index this array.
    return {&g_sSendSound, &g_sReceiveSound, &g_sEnterSound, &g_sExitSound};
}

QCheckBox* CheckBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1StringView(name));
    return box;
}

QLineEdit* TextBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1StringView(name));
    // A twip is 1/1440 of an inch, so 1200 twips are 80 pixels at 96 dots per inch.
    box->setMaximumWidth(veld::TwipsToPixels(1200));
    return box;
}

QLabel* Note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A frame headed by a check box in place of its caption.
QGroupBox* HeadedFrame(QCheckBox* head, QVBoxLayout* page) {
    // The frame takes the check box's parent, so the box must already have one. It is returned
    // without a layout, which the caller has to give it.
    auto* frame = new QGroupBox(head->parentWidget());
    page->addWidget(head);
    page->addWidget(frame);
    return frame;
}

// A label, a text box and (when given) a unit after it, on one row.
QHBoxLayout* NumberRow(const QString& label, QLineEdit* box, const QString& unit, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent));
    row->addWidget(box);
    // Callers with nothing to put after the box pass an empty unit, which adds no label.
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit, parent));
    row->addStretch();
    return row;
}

void SetChecked(QCheckBox* box, bool value) {
    box->setChecked(value); // BoolToCheckValue: checked exactly for True
}

// A check box writes its Boolean whenever its value changes, from code too.
void Bind(QCheckBox* box, bool* setting, const char* trace) {
    // The lambda keeps only the two pointers: the setting must outlive the box, as a global does,
    // and the trace name must be a string literal. With the box as context, the connection ends
    // when the box is destroyed.
    QObject::connect(box, &QCheckBox::toggled, box, [setting, trace](bool checked) {
        veld::Trap(Trace(trace), [&] { *setting = checked; });
    });
}

} // namespace

frmOptions::frmOptions(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Options"));
    buildControls();
    // No Cancel: Escape closes as OK does, keeping every change.
    veld::MakeDialog(this, nullptr, cmdOK);
    // The handlers are connected before the values are loaded, so filling a control can run its
    // handler and write the value just read back to its global. The controls must exist by now,
    // since the connections use their pointers.
    connectHandlers();
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
    // The layout is fixed: the window takes the size its controls need.
    setFixedSize(sizeHint());
}

frmOptions::~frmOptions() {
    // The text box is a child and is destroyed by the base class after this destructor has run.
    // Without the removal, an event during that teardown could still be sent to a filter whose
    // frmOptions part is gone.
    txtSaving_ReplayLines->removeEventFilter(this);
}

frmOptions* frmOptions::DisplayMe() {
    return veld::ShowSingleWindow<frmOptions>(kName);
}

void frmOptions::buildControls() {
    auto* layout = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Each tab function also sets the member pointers of its controls, so all five must run before
    // connectHandlers and Form_Load.
    SSTab1->addTab(networkTab(), QStringLiteral("Network"));
    SSTab1->addTab(soundTab(), QStringLiteral("Sound"));
    SSTab1->addTab(savingTab(), QStringLiteral("Saving"));
    SSTab1->addTab(chatRoomTab(), QStringLiteral("Chat Room"));
    SSTab1->addTab(adndTab(), QStringLiteral("ADND"));
    SSTab1->setCurrentIndex(0);
    layout->addWidget(SSTab1);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
}

QWidget* frmOptions::networkTab() {
    auto* tab = new QWidget(this);
    auto* page = new QVBoxLayout(tab);
    chkIAmTyping = CheckBox("chkIAmTyping", QStringLiteral("Broadcast that you are typing"), tab);
    // The frame is a plain group box below the check box, not a checkable one. Clearing the box
    // stores its setting but leaves the two delay boxes open to editing.
    QGroupBox* frame = HeadedFrame(chkIAmTyping, page);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(Note(
        QStringLiteral("Type and Listen delay corisponds to Network traffic and send speeds in "
                       "Mili-Seconds.  They should not be altered without a complete "
                       "understanding of Veldmoran's functionality."),
        frame));
    txtYouTypeDelay = TextBox("txtYouTypeDelay", frame);
    txtTheyListenDelay = TextBox("txtTheyListenDelay", frame);
    inner->addLayout(NumberRow(QStringLiteral("You type delay"), txtYouTypeDelay,
                               QStringLiteral("in Mili-seconds"), frame));
    inner->addLayout(NumberRow(QStringLiteral("They Listen delay"), txtTheyListenDelay,
                               QStringLiteral("in Mili-seconds"), frame));
    page->addStretch();
    return tab;
}

QWidget* frmOptions::soundTab() {
    auto* tab = new QWidget(this);
    auto* page = new QVBoxLayout(tab);
    chkSound = CheckBox("chkSound", QStringLiteral("Play Sounds"), tab);
    QGroupBox* frame = HeadedFrame(chkSound, page);
    auto* inner = new QGridLayout(frame);
    lstSoundEvents = new QListWidget(frame);
    lstSoundEvents->setObjectName(QStringLiteral("lstSoundEvents"));
    // The order of these rows is the order of SoundSettings, because the row number is used as the
    // index there.
    lstSoundEvents->addItems({QStringLiteral("Send"), QStringLiteral("Receive"),
                              QStringLiteral("Enter"), QStringLiteral("Exit")});
    lstSoundEvents->setMaximumHeight(veld::TwipsToPixels(1300));
    // The list spans three grid rows beside the caption and the file box. The stretch on the third
    // row takes up spare height and keeps those two at the top.
    inner->addWidget(lstSoundEvents, 0, 0, 3, 1);
    inner->addWidget(new QLabel(QStringLiteral("Sound File"), frame), 0, 1, 1, 2);
    txtSoundName = new QLineEdit(frame);
    txtSoundName->setObjectName(QStringLiteral("txtSoundName"));
    txtSoundName->setMinimumWidth(veld::TwipsToPixels(3000));
    inner->addWidget(txtSoundName, 1, 1);
    cmdSoundSearch = new QPushButton(QStringLiteral("..."), frame);
    cmdSoundSearch->setObjectName(QStringLiteral("cmdSoundSearch"));
    inner->addWidget(cmdSoundSearch, 1, 2);
    inner->setRowStretch(2, 1);
    page->addStretch();
    return tab;
}

QWidget* frmOptions::savingTab() {
    auto* tab = new QWidget(this);
    auto* page = new QVBoxLayout(tab);
    chkSave = CheckBox("chkSave", QStringLiteral("Save Conversation"), tab);
    QGroupBox* frame = HeadedFrame(chkSave, page);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(Note(
        QStringLiteral("When you save a conversation all public messages or IM messages to you "
                       "are saved into the file.  E-motes are also saved.  These saved files can "
                       "then be viewed in the Log Viewer.  (File->View Log)"),
        frame));
    auto* replay = new QGroupBox(QStringLiteral("Replay Conversation"), tab);
    auto* replayLayout = new QVBoxLayout(replay);
    replayLayout->addWidget(
        Note(QStringLiteral("This is the number of lines from the last chat conversation that "
                            "will be pulled forward into this chat session."),
             replay));
    // This box is checked when it loses focus, not at each keystroke, so a half-typed number
    // raises no message.
    txtSaving_ReplayLines = TextBox("txtSaving_ReplayLines", replay);
    replayLayout->addLayout(
        NumberRow(QStringLiteral("# of Lines To Replay"), txtSaving_ReplayLines, {}, replay));
    page->addWidget(replay);
    chkSaving_BackupDB =
        CheckBox("chkSaving_BackupDB", QStringLiteral("Backup DB When Exiting Veldmoran"), tab);
    page->addWidget(chkSaving_BackupDB);
    page->addStretch();
    return tab;
}

QWidget* frmOptions::chatRoomTab() {
    auto* tab = new QWidget(this);
    auto* page = new QVBoxLayout(tab);
    auto* maxLines = new QGroupBox(QStringLiteral("Max Lines"), tab);
    auto* inner = new QVBoxLayout(maxLines);
    inner->addWidget(
        Note(QStringLiteral("This is the maximum number of lines that can be in a chat room at "
                            "any one time.  If the number of lines exceeds this amount, lines "
                            "will be removed, oldest first."),
             maxLines));
    txtchatLines = TextBox("txtchatLines", maxLines);
    inner->addLayout(
        NumberRow(QStringLiteral("# of Lines in ChatBox"), txtchatLines, {}, maxLines));
    page->addWidget(maxLines);
    chkForceScroll = CheckBox(
        "chkForceScroll",
        QStringLiteral("Force Chat To Scroll When A Msg Is Received (Not Recogmend)"), tab);
    chkChatRoom_FontCheck =
        CheckBox("chkChatRoom_FontCheck",
                 QStringLiteral("Check for and automatically install new fonts when needed"), tab);
    chkChatRoom_UseMinimumMacroSize =
        CheckBox("chkChatRoom_UseMinimumMacroSize",
                 QStringLiteral("Use the minimum size for macro buttons"), tab);
    page->addWidget(chkForceScroll);
    page->addWidget(chkChatRoom_FontCheck);
    page->addWidget(chkChatRoom_UseMinimumMacroSize);
    page->addStretch();
    return tab;
}

QWidget* frmOptions::adndTab() {
    auto* tab = new QWidget(this);
    auto* page = new QVBoxLayout(tab);
    auto* frame = new QGroupBox(QStringLiteral("Minion Auto-Attack Response"), tab);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(Note(QStringLiteral("When a Minion automatically attacks and hits this "
                                         "determines how your character reacts to the attack."),
                          frame));
    // The two boxes are bound to separate settings, so either, both or neither may be ticked.
    chkIMOnAutoAttack =
        CheckBox("chkIMOnAutoAttack",
                 QStringLiteral("Receive IM From Character With AC Hit And Damage Done"), frame);
    chkAutoMarkOff = CheckBox(
        "chkAutoMarkOff", QStringLiteral("Automatically Mark Off Damage Done By Attack"), frame);
    inner->addWidget(chkIMOnAutoAttack);
    inner->addWidget(chkAutoMarkOff);
    page->addWidget(frame);
    page->addStretch();
    return tab;
}

void frmOptions::connectHandlers() {
    Bind(chkIAmTyping, &g_bBroadcastTyping, "chkIAmTyping_Click");
    Bind(chkSaving_BackupDB, &g_bBackupDB, "chkSaving_BackupDB_Click");
    Bind(chkForceScroll, &g_bChatRoom_ForceScroll, "chkForceScroll_Click");
    Bind(chkChatRoom_FontCheck, &g_bChatRoom_InstallNewFonts, "chkChatRoom_FontCheck_Click");
    Bind(chkChatRoom_UseMinimumMacroSize, &g_bChatRoom_MinimumMacroButtonSize,
         "chkChatRoom_UseMinimumMacroSize_Click");
    Bind(chkIMOnAutoAttack, &g_bAutoAttackIM, "chkIMOnAutoAttack_Click");
    Bind(chkAutoMarkOff, &g_bAutoAttackAutoDamage, "chkAutoMarkOff_Click");
    // This box does not use Bind because it must ignore changes made while Form_Load fills the
    // controls; only later changes reach g_bSave.
    connect(chkSave, &QCheckBox::toggled, this, [this](bool checked) {
        veld::Trap(Trace("chkSave_Click"), [&] {
            if (!m_bLoading)
                g_bSave = checked;
        });
    });
    // Delays: a number is stored, anything else changes nothing; a number
    // beyond 16 bits fails in the trap and the setting keeps its value.
    const auto delay = [](QLineEdit* box, std::int32_t* setting, const char* trace) {
        // textChanged fires at each keystroke, so numbers passed through on the way to the final
        // one are stored too if the parser accepts them. Rejected text stays in the box while the
        // setting keeps its last accepted value.
        connect(box, &QLineEdit::textChanged, box, [setting, trace](const QString& text) {
            veld::Trap(Trace(trace), [&] {
                if (const auto value = veld::OptionNumbers::Delay(text))
                    *setting = *value;
            });
        });
    };
    delay(txtYouTypeDelay, &g_nYouTypeDelay, "txtYouTypeDelay_Change");
    delay(txtTheyListenDelay, &g_nTheyListenDelay, "txtTheyListenDelay_Change");
    connect(chkSound, &QCheckBox::toggled, this, &frmOptions::chkSound_Click);
    // This signal follows the keyboard as well as the mouse, and it also fires when Form_Load
    // picks the first row.
    connect(lstSoundEvents, &QListWidget::currentRowChanged, this,
            &frmOptions::lstSoundEvents_Click);
    connect(txtSoundName, &QLineEdit::textChanged, this, &frmOptions::txtSoundName_Change);
    connect(cmdSoundSearch, &QPushButton::clicked, this, &frmOptions::cmdSoundSearch_Click);
    // An event filter is used because the handler depends on why the focus was lost, which the
    // editingFinished signal does not tell.
    txtSaving_ReplayLines->installEventFilter(this);
    connect(txtchatLines, &QLineEdit::textChanged, this, &frmOptions::txtchatLines_Change);
    // OK only closes the window; the saving is done in closeEvent, so the other ways of closing
    // save as well.
    connect(cmdOK, &QPushButton::clicked, this,
            [this] { veld::Trap(Trace("cmdOK_Click"), [&] { close(); }); });
}

void frmOptions::Form_Load() {
    veld::Trap(Trace("Form_Load"), [&] {
        // Raised before the first control is filled; the chkSave handler is the one that tests it.
        m_bLoading = true;
        SetChecked(chkIAmTyping, g_bBroadcastTyping);
        txtYouTypeDelay->setText(QString::number(g_nYouTypeDelay));
        txtTheyListenDelay->setText(QString::number(g_nTheyListenDelay));
        SetChecked(chkSound, g_bSound);
        // The row is chosen before the text is set, because txtSoundName_Change stores into the
        // setting of the current row. Row 0 has to be current when the Send sound goes in.
        lstSoundEvents->setCurrentRow(0);
        txtSoundName->setText(g_sSendSound);
        // Called directly because toggled fires only on a change: with g_bSound false the new box
        // is already unchecked, chkSound_Click does not run, and the sound controls would stay
        // enabled.
        enableSoundControls();
        SetChecked(chkSave, g_bSave);
        txtSaving_ReplayLines->setText(QString::number(g_nReplayXLines));
        SetChecked(chkSaving_BackupDB, g_bBackupDB);
        txtchatLines->setText(QString::number(g_nMyLinesInChat));
        SetChecked(chkForceScroll, g_bChatRoom_ForceScroll);
        SetChecked(chkChatRoom_FontCheck, g_bChatRoom_InstallNewFonts);
        SetChecked(chkChatRoom_UseMinimumMacroSize, g_bChatRoom_MinimumMacroButtonSize);
        // Keeps the value from load time for Form_QueryUnload to compare with.
        m_bOldMinimumMacroButtonSize = g_bChatRoom_MinimumMacroButtonSize;
        SetChecked(chkAutoMarkOff, g_bAutoAttackAutoDamage);
        SetChecked(chkIMOnAutoAttack, g_bAutoAttackIM);
    });
    // Lowered outside the trapped block, so a load that stops partway does not leave chkSave
    // ignoring the user.
    m_bLoading = false;
}

void frmOptions::enableSoundControls() {
    lstSoundEvents->setEnabled(g_bSound);
    txtSoundName->setEnabled(g_bSound);
    cmdSoundSearch->setEnabled(g_bSound);
}

void frmOptions::chkSound_Click() {
    veld::Trap(Trace("chkSound_Click"), [&] {
        // Switching sounds off only disables the controls; the four file names keep their values.
        g_bSound = chkSound->isChecked();
        enableSoundControls();
    });
}

void frmOptions::lstSoundEvents_Click() {
    veld::Trap(Trace("lstSoundEvents_Click"), [&] {
        const int row = lstSoundEvents->currentRow();
        // currentRow is -1 when no row is current, and the text then stays as it is. Otherwise
        // setText triggers txtSoundName_Change, which writes the same name back to the same row's
        // setting, so moving through the list changes nothing.
        if (row >= 0 && row < 4)
            txtSoundName->setText(*SoundSettings()[static_cast<size_t>(row)]);
    });
}

void frmOptions::txtSoundName_Change() {
    veld::Trap(Trace("txtSoundName_Change"), [&] {
        const int row = lstSoundEvents->currentRow();
        // The text goes to the setting of the current event as it is typed, with no check here
        // that the file exists. With no current row it is not stored.
        if (row >= 0 && row < 4)
            *SoundSettings()[static_cast<size_t>(row)] = txtSoundName->text();
    });
}

void frmOptions::cmdSoundSearch_Click() {
    veld::Trap(Trace("cmdSoundSearch_Click"), [&] {
        const QString chosen = GlobalFunctions::GetFile(
            g_sSoundsPath, false, QStringLiteral("Wave (*.WAV)|*.WAV|All Files (*.*)|*.*"), false);
        // Setting the text is enough to store the choice, since txtSoundName_Change does the
        // writing. A blank result keeps the present file.
        if (!chosen.trimmed().isEmpty())
            txtSoundName->setText(chosen);
    });
}

void frmOptions::txtSaving_ReplayLines_LostFocus() {
    veld::Trap(Trace("txtSaving_ReplayLines_LostFocus"), [&] {
        // An accepted number is stored without a message; anything else falls through to the steps
        // below, which restore the old one.
        if (const auto lines = veld::OptionNumbers::ReplayLines(txtSaving_ReplayLines->text())) {
            g_nReplayXLines = *lines;
            return;
        }
        // The stored number goes back before the message appears, so another loss of focus meets
        // that number and not the rejected text.
        txtSaving_ReplayLines->setText(QString::number(g_nReplayXLines));
        veld::Dialogs().MsgBox(veld::OptionNumbers::ReplayLinesMessage(), veld::vbInformation,
                               QStringLiteral("Error"));
        // Focus was on its way to another control, so it is returned after the message is closed
        // and the user can type again.
        txtSaving_ReplayLines->setFocus();
    });
}

void frmOptions::txtchatLines_Change() {
    veld::Trap(Trace("txtchatLines_Change"), [&] {
        // Checked at each keystroke. Text that is not accepted turns red and leaves
        // g_nMyLinesInChat at the last accepted number; no message is shown, so the colour is the
        // only sign.
        const auto lines = veld::OptionNumbers::WholeNumber(txtchatLines->text());
        // A copy of the box's own palette is changed and set back, which keeps its other colours.
        QPalette palette = txtchatLines->palette();
        palette.setColor(QPalette::Text, lines ? QColor(0, 0, 0) : QColor(255, 0, 0));
        txtchatLines->setPalette(palette);
        if (lines)
            g_nMyLinesInChat = *lines;
    });
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    // Focus moving to another control of this window; switching to another
    // window, or the window closing, is no lost focus.
    if (watched == txtSaving_ReplayLines && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup such as the box's context menu takes the focus only for a while, so editing is
        // not over. The visibility test covers the focus change that comes when the window is
        // being hidden.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            txtSaving_ReplayLines_LostFocus();
    }
    // The event is passed on and not swallowed, so the text box still does its own focus handling.
    return QWidget::eventFilter(watched, event);
}

void frmOptions::closeEvent(QCloseEvent* event) {
    // Runs while the window and its saved old value still exist; the deletion that
    // WA_DeleteOnClose asks for comes after the close is accepted.
    Form_QueryUnload();
    event->accept(); // the close is never refused
}

void frmOptions::Form_QueryUnload() {
    veld::Trap(Trace("Form_QueryUnload"), [&] {
        // Saved before the comparison below, whose early return would otherwise skip it whenever
        // the macro size is unchanged.
        GlobalFunctions::SaveOptions();
        // The comparison is with the value at load, not with each click: ticking the box and
        // clearing it again counts as no change, and the chat rooms are left alone.
        if (g_bChatRoom_MinimumMacroButtonSize == m_bOldMinimumMacroButtonSize)
            return;
        // Only chat rooms that are open at this moment are told; with none open the loop does
        // nothing.
        for (auto* room : veld::OpenWindows<veld::MacroButtonsWindow>(veld::kFrmChatRoom))
            room->UpdateMacros();
    });
}
