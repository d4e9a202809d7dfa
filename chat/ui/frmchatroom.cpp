/*
 * Runs a chat room window: it builds the controls, shows the conversation and turns typed text
 * into messages. Text leaves through Send, under the GUID of a character, and lines come in
 * through AddRTFMessage, which converts emotes, trims old lines, feeds the replay and starts the
 * blink. The combo box decides m_oCharTalkingPtr, on which sending, the stats boxes and the text
 * colour depend. The flags m_bLoading, m_bSyncingFormat and m_bShowingReceived keep changes made
 * by code from being handled as the user's. The controls must exist before Form_Load fills them.
 */
#include "chat/ui/frmchatroom.h"
#include "chat/ui/blinkicon.h"
#include "chat/ui/frmmessage.h"
#include "chat/ui/teskcontrolarray.h"
#include "chat/ui/viewcharacter.h"

#include "chat/chatline.h"
#include "chat/replaywriter.h"
#include "core/globals.h"
#include "core/pickers.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/ui/fontreset.h"
#include "emotes_macros/clsemotes.h"
#include "network/connectionwindow.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/roomdoors.h"
#include "platform/basic.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/richtext/openparagraph.h"
#include "platform/teskerrorhandler.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/typednumber.h"
#include "platform/widgets/followend.h"
#include "platform/widgets/tabmoveson.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"
#include "platform/widgets/wholeentries.h"
#include "platform/widgets/windowplacement.h"
#include "platform/windowregistry.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kForm = QStringLiteral("frmChatRoom_3_0_0.");

// Windows virtual-key codes the input box reacts to.
constexpr int kKeyEnter = 13;
// The function keys have consecutive codes, so a key's number is its code less 111: F1 is 1 and
// F12 is 12.
constexpr int kKeyF1 = 112;
constexpr int kKeyF12 = 123;
// A bit of the shift mask, tested with &, so Ctrl also counts while another modifier is held.
constexpr int kShiftCtrl = 2;

QString Trace(const char* procedure) {
    return kForm + QLatin1StringView(procedure);
}

// Without an emote table the text passes unchanged, so callers need no check of their own.
QString Converted(const QString& text) {
    return g_oEmotes ? g_oEmotes->ConvertEmotes(text) : text;
}

QString ReplayPath() {
    return g_sAppPath + QStringLiteral("Replay.DAT");
}

// Runs a procedure whose error report names the step it failed at (Form_Load,
// AddRTFMessage): the error log gets logLine(step, error), the error handler the
// name handlerName(step). False when the body raised.
template <typename Body, typename LogLine, typename HandlerName>
bool TrapWithStep(const QString& traceName, int& step, Body body, LogLine logLine,
                  HandlerName handlerName, const std::function<void(int)>& before = {}) {
    // step is a reference to the variable the body counts up, so after an error it still names the
    // step that was running. An error of any type ends here; before runs ahead of the log entry,
    // and the closing trace line is written only on success.
    GlobalFunctions::WriteProcStart(traceName);
    try {
        body();
    } catch (...) {
        const veld::VeldError error = veld::CurrentError(std::current_exception());
        if (before)
            before(step);
        GlobalFunctions::WriteErrorOut(logLine(step, error));
        TeskErrorHandler::HandleError(error, handlerName(step));
        TeskErrorHandler::Finish();
        return false;
    }
    GlobalFunctions::WriteProcStop(traceName);
    return true;
}

// Whoever supplies the button's function enables it, as buildControls does for cmdViewChar and
// Form_Load for cmdCast.
QPushButton* LaterButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setEnabled(false); // its part of the room comes later
    return button;
}

QPushButton* StyleBox(const QString& caption, const QString& name, QWidget* parent) {
    auto* box = new QPushButton(caption, parent);
    box->setObjectName(name);
    box->setCheckable(true);
    QFont font =
        TeskUtility::MakeFont(QStringLiteral("Times New Roman"), 8.25, false, false, false, false);
    // Each button shows its style.
    font.setBold(name == u"chkBold");
    font.setItalic(name == u"chkItalic");
    font.setUnderline(name == u"chkUnderline");
    font.setStrikeOut(name == u"chkStrike");
    box->setFont(font);
    const int side = box->sizeHint().height();
    // At least as wide as the button is high, which makes it square; a wider caption gets its own
    // width plus 12 pixels.
    box->setFixedWidth(std::max(side, QFontMetrics(font).horizontalAdvance(caption) + 12));
    return box;
}

// A tab of the side panel whose page scrolls when the window is lower than the
// page's controls, so that a small screen still shows the input line and Send.
void AddScrollingTab(QTabWidget* tabs, QWidget* page, const QString& caption) {
    // A plain scroll area caps its size hint, so a tall page would not count in full. This one
    // reports the page's whole size, which reaches the constructor through the layout and decides
    // how high the window opens.
    class PageScroll : public QScrollArea {
    public:
        QSize sizeHint() const override {
            const QSize page = widget() ? widget()->sizeHint() : QSize();
            return page.grownBy(contentsMargins()).expandedTo(QScrollArea::minimumSizeHint());
        }
    };
    auto* scroll = new PageScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With no horizontal bar, a page wider than the panel would be cut off, so buildControls makes
    // the column wide enough for the widest page.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    tabs->addTab(scroll, caption);
}

} // namespace

// The window deletes itself when it closes, so a caller must neither delete it nor rely on the
// pointer afterwards. Form_Load comes last because it fills controls made by both build methods.
frmChatRoom_3_0_0::frmChatRoom_3_0_0(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(veld::kFrmChatRoom);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Chat Room"));
    resize(veld::TwipsToPixels(8790), veld::TwipsToPixels(6555));
    // Held as a replaceable function. The blink asks through it at each use, so a later
    // replacement takes effect at once.
    IsInFront = [this] { return isActiveWindow(); };
    buildControls();
    buildScriptControls();
    // As high as the side panel's pages need, where the screen has room.
    const int screenHeight = veld::ProgramScreenArea().height() - veld::TwipsToPixels(600);
    // The height becomes what the layout asks for, but no more than the screen less 600 twips. A
    // wish of 900 pixels gives 900 where 1000 are free and 800 where 800 are. A screen that leaves
    // no more than the present height changes nothing.
    if (layout() && screenHeight > height())
        resize(width(), std::min(layout()->sizeHint().height(), screenHeight));
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmChatRoom_3_0_0::~frmChatRoom_3_0_0() = default;

// Makes and connects the controls; filling them is left to Form_Load. The Init tab must come
// before the Stats tab, whose buildRollButtons also connects the Init tab's buttons. Most signals
// are connected at the end, so setting first values such as the font size does not run the
// handlers.
void frmChatRoom_3_0_0::buildControls() {
    framFrame1 = new QGroupBox(QStringLiteral("Incoming"), this);
    framFrame1->setObjectName(QStringLiteral("framFrame1"));
    rtbChat = new TeskRichTextBox(framFrame1);
    rtbChat->setObjectName(QStringLiteral("rtbChat"));
    rtbChat->setReadOnly(true);
    // Nothing to undo in what others said; the history would keep every line.
    rtbChat->document()->setUndoRedoEnabled(false);
    // Every line shown, talk or notice, stays in sight while the reader is at the end.
    m_followEnd = new veld::EndFollower(*rtbChat);
    auto* chatLayout = new QVBoxLayout(framFrame1);
    chatLayout->addWidget(rtbChat);

    framParticipants = new QGroupBox(QStringLiteral("Participants"), this);
    framParticipants->setObjectName(QStringLiteral("framParticipants"));
    rtbPlayers = new TeskRichTextBox(framParticipants);
    rtbPlayers->setObjectName(QStringLiteral("rtbPlayers"));
    rtbPlayers->setReadOnly(true);
    rtbPlayers->SetAutoVerbMenu(false);
    auto* playersLayout = new QVBoxLayout(framParticipants);
    playersLayout->addWidget(rtbPlayers);

    // The input line: speaker, hint and format bar above the input box and Send.
    framMessage = new QFrame(this);
    framMessage->setObjectName(QStringLiteral("framMessage"));
    cboCharacterList = new TeskComboBox(framMessage);
    cboCharacterList->setObjectName(QStringLiteral("cboCharacters"));
    // Typing stays possible because a name that is not in the list becomes a new minion in
    // AddNewDMName.
    cboCharacterList->SetPreventTyping(false);
    cboCharacterList->setMinimumContentsLength(12);
    veld::KeepEntriesWhole(cboCharacterList); // long character names show whole
    cboCharacterList->setToolTip(
        QStringLiteral("Who speaks: one of your characters or minions, or a new name"));
    Label2 = new QLabel(QStringLiteral("(Hot Selected: F1-F10)"), framMessage);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setForegroundRole(QPalette::PlaceholderText); // a hint, readable on any theme
    Label2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    cmdFontColor = new QPushButton(QStringLiteral("Color"), framMessage);
    cmdFontColor->setObjectName(QStringLiteral("cmdFontColor"));
    chkItalic = StyleBox(QStringLiteral("I"), QStringLiteral("chkItalic"), framMessage);
    chkBold = StyleBox(QStringLiteral("B"), QStringLiteral("chkBold"), framMessage);
    chkUnderline = StyleBox(QStringLiteral("U"), QStringLiteral("chkUnderline"), framMessage);
    chkStrike = StyleBox(QStringLiteral(" S"), QStringLiteral("chkStrike"), framMessage);
    cboFontSize = new QComboBox(framMessage);
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize->setEditable(true);
    // A typed size is used without becoming an entry of the list.
    cboFontSize->setInsertPolicy(QComboBox::NoInsert);
    // A completer could turn a typed 1 into 10 or 12 and run the change handler with a size nobody
    // typed.
    cboFontSize->setCompleter(nullptr);
    cboFontSize->addItems({"6", "7", "8", "9", "10", "12", "14", "18", "24"});
    // No size is shown until rtbSendString_SelChange copies the input box's own.
    cboFontSize->setCurrentIndex(-1);
    cboFontSize->setMinimumContentsLength(3);
    rtbSendString = new TeskRichTextBox(framMessage);
    rtbSendString->setObjectName(QStringLiteral("rtbSendString"));
    new veld::TabMovesOn(rtbSendString);
    rtbSendString->SetFont(
        TeskUtility::MakeFont(QStringLiteral("MS Sans Serif"), 8.25, false, false, false, false));
    rtbSendString->setMinimumHeight(veld::TwipsToPixels(700));
    rtbSendString->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rtbSendString->setFixedHeight(veld::TwipsToPixels(900));
    cmdSend = new QPushButton(QStringLiteral("&Send"), framMessage);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setDefault(true);
    cmdSend->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* formatBar = new QHBoxLayout;
    formatBar->addWidget(cboCharacterList);
    formatBar->addWidget(Label2);
    formatBar->addStretch(1);
    formatBar->addWidget(cmdFontColor);
    for (QPushButton* box : {chkItalic, chkBold, chkUnderline, chkStrike})
        formatBar->addWidget(box);
    formatBar->addWidget(cboFontSize);
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(rtbSendString, 1);
    inputRow->addWidget(cmdSend);
    auto* messageLayout = new QVBoxLayout(framMessage);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->addLayout(formatBar);
    messageLayout->addLayout(inputRow);

    // The side panel; the tabs whose parts come later stay disabled.
    sstDisplay = new QTabWidget(this);
    sstDisplay->setObjectName(QStringLiteral("sstDisplay"));
    auto* emotes = new QWidget;
    auto* emotesLayout = new QVBoxLayout(emotes);
    // The list fills right after the room opens; the label holds its place.
    rtbEmotes = new TeskRichTextBox(emotes);
    rtbEmotes->setObjectName(QStringLiteral("rtbEmotes"));
    rtbEmotes->setReadOnly(true);
    rtbEmotes->SetAutoVerbMenu(false);
    rtbEmotes->SetClickHighlightsEntireLine(true);
    rtbEmotes->viewport()->setCursor(Qt::ArrowCursor);
    rtbEmotes->setVisible(false);
    lblEmotesLoading = new QLabel(QStringLiteral("Loading...."), emotes);
    lblEmotesLoading->setObjectName(QStringLiteral("Label4"));
    lblEmotesLoading->setFont(
        TeskUtility::MakeFont(QStringLiteral("MS Sans Serif"), 12, true, false, false, false));
    emotesLayout->addWidget(rtbEmotes, 1);
    emotesLayout->addWidget(lblEmotesLoading);
    emotesLayout->addStretch(0);
    AddScrollingTab(sstDisplay, emotes, QStringLiteral("Emotes"));

    auto* init = new QWidget;
    buildInitTab(init);
    AddScrollingTab(sstDisplay, init, QStringLiteral("Init"));

    auto* stats = new QWidget;
    auto* statsLayout = new QGridLayout(stats);
    txtHP = new QLineEdit(stats);
    txtHP->setObjectName(QStringLiteral("txtHP"));
    txtSP = new QLineEdit(stats);
    txtSP->setObjectName(QStringLiteral("txtSP"));
    lblMaxHP = new QLabel(stats);
    lblMaxHP->setObjectName(QStringLiteral("lblMaxHP"));
    lblMaxSP = new QLabel(stats);
    lblMaxSP->setObjectName(QStringLiteral("lblMaxSP"));
    for (QLineEdit* box : {txtHP, txtSP})
        box->setMaximumWidth(veld::TwipsToPixels(900));
    statsLayout->addWidget(new QLabel(QStringLiteral("HP"), stats), 0, 0);
    statsLayout->addWidget(txtHP, 0, 1);
    statsLayout->addWidget(new QLabel(QStringLiteral("/"), stats), 0, 2);
    statsLayout->addWidget(lblMaxHP, 0, 3);
    statsLayout->addWidget(new QLabel(QStringLiteral("SP"), stats), 1, 0);
    statsLayout->addWidget(txtSP, 1, 1);
    statsLayout->addWidget(new QLabel(QStringLiteral("/"), stats), 1, 2);
    statsLayout->addWidget(lblMaxSP, 1, 3);
    // Rows 0 and 1 hold HP and SP. buildRollButtons moves row past its own buttons, and the loop
    // below goes on from there.
    int row = 2;
    buildRollButtons(stats, statsLayout, row);
    const std::pair<const char*, const char*> laterStats[] = {
        {"Char", "cmdViewChar"}, {"Rest", "cmdRest"}, {"Cast", "cmdCast"}};
    for (const auto& [caption, name] : laterStats) {
        QPushButton* button =
            LaterButton(QString::fromLatin1(caption), QString::fromLatin1(name), stats);
        if (button->objectName() == u"cmdViewChar") {
            cmdViewChar = button;
            cmdViewChar->setEnabled(true);
        }
        statsLayout->addWidget(button, row, 0, 1, 4);
        ++row;
    }
    statsLayout->setRowStretch(row, 1);
    statsLayout->setColumnStretch(3, 1);
    AddScrollingTab(sstDisplay, stats, QStringLiteral("Stats"));

    auto* invite = new QWidget;
    auto* inviteLayout = new QVBoxLayout(invite);
    lstInviteList = new TeskListControl(invite);
    lstInviteList->setObjectName(QStringLiteral("lstInvites"));
    chkAutoInviteIn = new QCheckBox(QStringLiteral("Auto-Invite New Players"), invite);
    chkAutoInviteIn->setObjectName(QStringLiteral("chkAutoInviteIn"));
    // Hidden, but AutoInviteNewPlayers still reads it, so it counts as unticked until something
    // checks it.
    chkAutoInviteIn->setVisible(false);
    // Several players may be picked; the picks stay after an invitation.
    lstInviteList->setSelectionMode(QAbstractItemView::MultiSelection);
    cmdInvite = new QPushButton(QStringLiteral("&Invite"), invite);
    cmdInvite->setObjectName(QStringLiteral("cmdInvite"));
    connect(cmdInvite, &QPushButton::clicked, this, [this] { cmdInvite_Click(); });
    inviteLayout->addWidget(lstInviteList, 1);
    inviteLayout->addWidget(chkAutoInviteIn);
    inviteLayout->addWidget(cmdInvite);
    AddScrollingTab(sstDisplay, invite, QStringLiteral("Invite"));

    // The right-hand column keeps its width and follows the right edge; the
    // conversation and the input line take the rest.
    // (wide enough for the widest tab page beside a scroll bar)
    int sideWidth = veld::TwipsToPixels(3400);
    // Each page asks for its minimum width plus a vertical scroll bar, two frame widths and 4
    // pixels; the widest wins, with 3400 twips as the least. A page of 240 pixels with a bar of 16
    // and a frame of 2 asks for 264.
    for (int tab = 0; tab < sstDisplay->count(); ++tab)
        if (auto* scroll = qobject_cast<QScrollArea*>(sstDisplay->widget(tab)))
            sideWidth =
                std::max(sideWidth, scroll->widget()->minimumSizeHint().width() +
                                        style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                        2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
    framParticipants->setFixedWidth(sideWidth);
    sstDisplay->setFixedWidth(sideWidth);
    auto* layout = new QGridLayout(this);
    layout->addWidget(framFrame1, 0, 0, 2, 1);
    layout->addWidget(framParticipants, 0, 1);
    layout->addWidget(sstDisplay, 1, 1);
    layout->addWidget(framMessage, 2, 0, 1, 2);
    // The participants keep their size at the top; the side panel's pages show
    // whole below them where there is room, and the macro buttons take the rest.
    framParticipants->setFixedHeight(veld::TwipsToPixels(1800));
    // Only row 1 and column 0 stretch. Extra height goes to the side panel and the conversation
    // beside it, extra width to the conversation and the input line.
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(0, 1);
    // The layout's own minimum lies above the smallest room (4500 x 2000 twips).

    tmrEnterHitFix = new QTimer(this);
    tmrEnterHitFix->setInterval(5);
    // The lambda looks at IsInFront on each call and treats an unset function as not in front, so
    // the blink still works without one.
    m_blink = new veld::WindowBlink(*this, QStringLiteral("frmChatRoom_3_0_0"),
                                    [this] { return IsInFront && IsInFront(); });
    tmrTaskBar = m_blink->Timer();
    connect(m_blink, &veld::WindowBlink::IconChanged, this, &frmChatRoom_3_0_0::BlinkIconChanged);
    tmrEmoteLoad = new QTimer(this);
    tmrEmoteLoad->setSingleShot(true);
    // The emote list loads from the event loop instead of in the constructor, so opening the
    // window does not wait for it.
    tmrEmoteLoad->setInterval(1);
    tmrSaveReplay = new QTimer(this);
    tmrSaveReplay->setSingleShot(true);
    tmrSaveReplay->setTimerType(Qt::PreciseTimer); // a coarse one may end 5% late
    tmrSaveReplay->setInterval(veld::chat::kReplaySaveDelayMs);

    connect(cmdSend, &QPushButton::clicked, this, &frmChatRoom_3_0_0::cmdSend_Click);
    // Picking an entry and typing a name both end in cboCharacters_Click, which ignores text that
    // selects no entry.
    connect(cboCharacterList, &TeskComboBox::Click, this, &frmChatRoom_3_0_0::cboCharacters_Click);
    connect(cboCharacterList, &TeskComboBox::Change, this, &frmChatRoom_3_0_0::cboCharacters_Click);
    // HP and SP share one handler; the member pointer tells it which field of the character the
    // box edits.
    connect(txtHP, &QLineEdit::textChanged, this,
            [this] { txtPoints_Change(txtHP, &clsCharacter::nHP, "txtHP_Change"); });
    connect(txtSP, &QLineEdit::textChanged, this,
            [this] { txtPoints_Change(txtSP, &clsCharacter::nSP, "txtSP_Change"); });
    connect(rtbSendString, &TeskRichTextBox::Change, this,
            &frmChatRoom_3_0_0::rtbSendString_Change);
    connect(rtbSendString, &TeskRichTextBox::KeyUp, this, &frmChatRoom_3_0_0::rtbSendString_KeyUp);
    connect(rtbSendString, &TeskRichTextBox::SelChange, this,
            &frmChatRoom_3_0_0::rtbSendString_SelChange);
    for (QPushButton* box : {chkBold, chkItalic, chkUnderline, chkStrike})
        connect(box, &QPushButton::toggled, this, [this, box] { chkStyle_Click(box); });
    connect(cboFontSize, &QComboBox::currentTextChanged, this,
            &frmChatRoom_3_0_0::cboFontSize_Change);
    connect(cmdFontColor, &QPushButton::clicked, this, &frmChatRoom_3_0_0::cmdFontColor_Click);
    connect(tmrEnterHitFix, &QTimer::timeout, this, &frmChatRoom_3_0_0::tmrEnterHitFix_Timer);
    connect(tmrEmoteLoad, &QTimer::timeout, this, &frmChatRoom_3_0_0::tmrEmoteLoad_Timer);
    connect(tmrSaveReplay, &QTimer::timeout, this, [this] { SaveReplay(); });
    connect(rtbEmotes, &TeskRichTextBox::Click, this, &frmChatRoom_3_0_0::rtbEmotes_Click);
    connect(rtbPlayers, &TeskRichTextBox::MouseUp, this,
            [this](int button, int, int, int) { rtbPlayers_MouseUp(button); });
    connect(lstInviteList, &TeskListControl::DblClick, this,
            &frmChatRoom_3_0_0::lstInvites_DblClick);
    connect(cmdViewChar, &QPushButton::clicked, this, &frmChatRoom_3_0_0::cmdViewChar_Click);
    // Started only when every handler is connected.
    tmrEnterHitFix->start();
    tmrEmoteLoad->start();
}

// ---- loading, naming, closing -------------------------------------------------

void frmChatRoom_3_0_0::Form_Load() {
    // While this is set txtPoints_Change returns at once, so filling the HP and SP boxes does not
    // send the character out as changed.
    m_bLoading = true;
    createInterpreter();
    // The numbers serve only the error report: a failure in loadReplay is reported as Form_Load
    // (8).
    int step = 3;
    TrapWithStep(
        Trace("Form_Load"), step,
        [&] {
            // Index 2 is the Stats tab, in the order in which buildControls adds the pages.
            sstDisplay->setCurrentIndex(2);
            step = 4;
            GlobalFunctions::LoadWithAllPlayers(*lstInviteList);
            step = 5;
            GlobalFunctions::LoadWithAllChars_OLD(*cboCharacterList, true, true);
            step = 6;
            // Selecting the first entry runs cboCharacters_Click, which makes it the talking
            // character. An empty list leaves the room without a speaker, and RefreshStats then
            // does nothing.
            if (cboCharacterList->ListCount() > 0)
                cboCharacterList->SetListIndex(0);
            step = 7;
            RefreshStats();
            step = 8;
            loadReplay();
            step = 30;
            cmdStartCombat->setEnabled(g_nMyPlayerNumber == g_nDMPlayerNumber);
            step = 32;
            cmdOpenDice->setEnabled(static_cast<bool>(veld::chat::Services().ShowDiceCalculator));
            cmdCast->setEnabled(static_cast<bool>(veld::chat::Services().OpenSpellCasting));
            startInterpreterTimer();
            step = 33;
            rtbSendString_SelChange(); // the format bar shows the input box's format
            // What the user types into a new room goes to its input box.
            rtbSendString->setFocus();
            m_bLoading = false;
            // Checked last, so a missing interpreter is reported after everything else in the room
            // is ready.
            if (!m_oInter)
                veld::RaiseError(QStringLiteral("Unable to load TeskInterpreter."),
                                 QStringLiteral("Veldmoran.frmChatRoom_3_0_0.Form_Load"));
        },
        [](int, const veld::VeldError& e) { return Trace("Form_Load.") + e.description(); },
        [](int n) { return Trace("Form_Load") + QStringLiteral(" (%1)").arg(n); });
    // Repeated outside the trap: after a failed step the flag would stay set, and numbers typed
    // into the HP and SP boxes would be ignored for as long as the room is open.
    m_bLoading = false;
}

void frmChatRoom_3_0_0::loadReplay() {
    veld::chat::ReplayWriter::Instance().Wait(); // another room's save may be on its way
    try {
        m_replay.Load(ReplayPath());
    } catch (const veld::VeldError& error) {
        // Lines of a damaged file are not shown; the user hears why the room
        // starts without its earlier lines, not only the error log.
        veld::Dialogs().MsgBox(QStringLiteral("The file ") + ReplayPath() +
                                   QStringLiteral(" is damaged, so this room does not show "
                                                  "the earlier lines: ") +
                                   error.description(),
                               veld::vbOKOnly | veld::vbExclamation, QStringLiteral("Chat Replay"));
        // Passed on to the trap of Form_Load, which logs it under the step that called this
        // method.
        throw;
    }
    // The false keeps these lines from being added to the replay again, which would double them
    // each time a room opens.
    for (const veld::chat::ReplayLine& line :
         m_replay.LastLines(veld::chat::ClampReplayXLines(g_nReplayXLines)))
        AddRTFMessage(veld::chat::UnescapeReplayField(line.sName),
                      veld::chat::UnescapeReplayField(line.sMsg), false);
}

// OpenChatRoom calls this after the constructor has shown the replayed lines, so those are not
// written to the day's log a second time.
void frmChatRoom_3_0_0::SetChatRoomName(const QString& sNewName) {
    m_sChatRoomName = sNewName;
    if (g_bSave)
        rtbChat->SetLogFile(veld::chat::DailyLogPath(g_sLogsPath, QDate::currentDate()));
}

// All farewell work happens here, while the window and its controls still exist; WA_DeleteOnClose
// destroys them afterwards.
void frmChatRoom_3_0_0::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept(); // closing is never refused
}

// Spell casting windows go first, while the room they cast through is still whole. The others then
// hear that the player left, and the replay is saved last.
void frmChatRoom_3_0_0::Form_Unload() {
    veld::Trap(Trace("Form_Unload"), [&] {
        // The spell casting windows of this room cast as its talking character.
        for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmSpellCasting)) {
            // Only windows bound to this room's name are closed; those of other rooms stay open.
            auto* casting = dynamic_cast<veld::SpellCastingWindow*>(window);
            if (casting && casting->ChatRoomNameBound() == ChatRoomName())
                veld::UnloadForm(qobject_cast<QWidget*>(window));
        }
        tmrTaskBar->stop();
        MsgHandling::MakeProcessSendMsg(veld::codes::kQuitChat, ChatRoomName(),
                                        static_cast<int>(g_nMyPlayerNumber));
        // The pending save is dropped because the next line saves anyway. That call waits, so the
        // file is written before the room is gone.
        tmrSaveReplay->stop();
        SaveReplay(true);
    });
}

void frmChatRoom_3_0_0::SaveReplay(bool bWait) {
    veld::Trap(Trace("SaveReplay"), [&] {
        // The writer's thread writes the file and has a failed write said to
        // the user, once until a write works again (at once when waiting).
        auto& writer = veld::chat::ReplayWriter::Instance();
        // The lambda runs on the writer's thread and may outlive the room. It therefore captures
        // the records and its own copy of the lines, taken now on the window's thread, and not the
        // room itself.
        writer.Write(ReplayPath(),
                     [records = m_replayRecords,
                      lines = m_replay.LastLines(veld::chat::ClampReplayXLines(g_nReplayXLines))] {
                         return records->FileBytes(lines);
                     });
        if (bWait)
            writer.Wait();
    });
}

// ---- the conversation ----------------------------------------------------------

void frmChatRoom_3_0_0::AddRTFMessage(const QString& sName, const QString& sMsg,
                                      bool bAddToReplay) {
    // A name that is empty or only spaces adds no prefix, which is how notices are shown. The step
    // numbers tell the error report how far the line got.
    int step = 1;
    static const QString traceName = Trace("AddRTFMessage"); // every line goes through here
    TrapWithStep(
        traceName, step,
        [&] {
            // A guarded pointer turns null if the widget is destroyed meanwhile, so the focus is
            // given back further down only to one that still exists.
            const QPointer<QWidget> focus = QApplication::focusWidget();
            // The prefix and the line enter the conversation as one edit: laid
            // out and reported once.
            QTextCursor edit(rtbChat->document());
            edit.beginEditBlock();
            // If a step raises, this still closes the edit block; left open, it would hold back
            // the layout of later lines as well.
            auto endEdit = qScopeGuard([&] { edit.endEditBlock(); });
            step = 2;
            QString name = sName;
            if (!sName.trimmed().isEmpty()) {
                name = Converted(sName);
                step = 3;
                rtbChat->AddTextMessage(name, g_nNameFontColor, g_oNameFont, false);
            }
            step = 5;
            const QString message = Converted(sMsg);
            step = 6;
            CheckIfWeHaveThisFont(message);
            step = 7;
            rtbChat->AppendRTF(message);
            veld::rtf::EndOpenParagraph(*rtbChat->document());
            // The edit is ended by hand because keepShownLinesBounded measures the laid-out text.
            // Dismissing the guard first keeps the block from being ended twice.
            endEdit.dismiss();
            edit.endEditBlock();
            keepShownLinesBounded();
            step = 8;
            // Adding text can move the focus; it goes back to where the user was, so typing is not
            // interrupted.
            if (focus && QApplication::focusWidget() != focus)
                focus->setFocus();
            step = 9;
            // Otherwise the view follows the newest line only while the reader is
            // at the end (m_followEnd); the caret does not move.
            if (g_bChatRoom_ForceScroll) {
                rtbChat->moveCursor(QTextCursor::End);
                m_followEnd->JumpToEnd();
            }
            // The isActive test keeps a running timer from being restarted, which in a busy room
            // would put the save off again with each line. A line that AddLineToReplay turns down
            // starts no save.
            step = 13;
            // The file follows within a second however few lines come, and a
            // burst of lines is written in one save.
            if (bAddToReplay && m_replay.AddLineToReplay(name, message, false) &&
                !tmrSaveReplay->isActive())
                tmrSaveReplay->start();
            step = 16;
            Blinky();
        },
        [](int n, const veld::VeldError& e) {
            return Trace("AddRTFMessage") + QStringLiteral(".Esser(%1) ").arg(n) + e.description();
        },
        [](int) { return Trace("AddRTFMessage"); },
        [](int n) {
            // The user sees the number of the failed step before the error is logged, for example
            // "Error: 6" when appending the prepared line had not begun.
            veld::Dialogs().MsgBox(QStringLiteral("Error: %1").arg(n), veld::vbOKOnly, QString());
        });
}

void frmChatRoom_3_0_0::CheckIfWeHaveThisFont(const QString& sMsg) {
    // Kept as the font check's box would hold it; nothing depends on it.
    m_sFontCheck = sMsg;
}

// For plain lines: no emotes, no replay and no blink, but old lines are trimmed as in
// AddRTFMessage.
void frmChatRoom_3_0_0::AddChatLine(const QString& text, long color, const QFont& font) {
    rtbChat->AddTextMessage(text, color, font);
    keepShownLinesBounded();
}

// Trims in batches, so that the costly removal does not run for every line. If kShownLines were
// 1000 and kDroppedLines 100, nothing would go up to 1100 paragraphs; the 1101st would remove the
// oldest 101 and leave 1000.
void frmChatRoom_3_0_0::keepShownLinesBounded() {
    QTextDocument* conversation = rtbChat->document();
    if (conversation->blockCount() <= kShownLines + kDroppedLines)
        return;
    const int dropped = conversation->blockCount() - kShownLines;
    // A reader scrolled back keeps his place: the view moves up with the lines.
    QScrollBar* bar = rtbChat->verticalScrollBar();
    // The top of the first paragraph that stays equals the height of all that goes. It has to be
    // measured before the removal.
    const int height = qRound(conversation->documentLayout()
                                  ->blockBoundingRect(conversation->findBlockByNumber(dropped))
                                  .top());
    // Read before the removal too, since the bar's range shrinks with the text and would spoil
    // both the place and the test for the end.
    const int place = bar->value();
    const bool atEnd = place >= bar->maximum();
    QTextCursor oldest(conversation);
    // A new cursor stands at the start of the document, so moving it on by that many paragraphs
    // selects exactly the oldest ones.
    oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, dropped);
    oldest.removeSelectedText();
    if (!atEnd) // at the end, the view follows the newest line
        bar->setValue(std::max(0, place - height));
}

// The text of the line is what identifies a participant, so removing and marking need the same
// text that AddParticipant was given.
void frmChatRoom_3_0_0::RemoveParticipant(const QString& playerLine) {
    rtbPlayers->RemoveMessage(playerLine);
}

void frmChatRoom_3_0_0::AddParticipant(const QString& playerLine) {
    rtbPlayers->AddTextMessage(playerLine, 0);
}

void frmChatRoom_3_0_0::MarkParticipant(const QString& playerLine, long color, bool bold) {
    rtbPlayers->SetProperties(playerLine, color, bold);
}

// Sends one invitation for each picked entry. The entry's key is the player's number as text.
void frmChatRoom_3_0_0::cmdInvite_Click() {
    veld::Trap(Trace("cmdInvite_Click"), [&] {
        for (int i = 0; i < lstInviteList->ListCount(); ++i)
            if (lstInviteList->Selected(i))
                MsgHandling::MakeProcessSendMsg(veld::codes::kInviteToChat,
                                                lstInviteList->ItemKey(i).toInt(), ChatRoomName());
    });
}

void frmChatRoom_3_0_0::TakeReloadedCharacters(const veld::ReloadedCharacters& reloaded) {
    veld::Trap(Trace("TakeReloadedCharacters"), [&] {
        // The room speaks as the reloaded characters. The others let this
        // player back in once one of them invites him again (a room's
        // automatic invitation does it at once): the invitation then finds
        // this room open and the join is sent from there.
        veld::RekeyEntries(*cboCharacterList, reloaded);
        // A character back during combat keeps its place in the round.
        m_init->TakeReloadedCharacters(reloaded);
    });
}

bool frmChatRoom_3_0_0::AutoInviteNewPlayers() const {
    return chkAutoInviteIn->isChecked();
}

veld::KeyedComboList& frmChatRoom_3_0_0::cboCharacters() {
    return *cboCharacterList;
}

veld::KeyedList& frmChatRoom_3_0_0::lstInvites() {
    return *lstInviteList;
}

// ---- sending ---------------------------------------------------------------------

void frmChatRoom_3_0_0::cmdSend_Click() {
    veld::Trap(Trace("cmdSend_Click"), [&] { Send(m_oCharTalkingPtr); });
}

// The send button, Enter, the function keys and the roll buttons all end here. oCharFrom is a
// reference for a reason: cmdSend_Click passes m_oCharTalkingPtr itself, so when AddNewDMName
// switches the speaker the line goes out as the new one. A copy would still name the former
// speaker.
void frmChatRoom_3_0_0::Send(std::shared_ptr<clsCharacter>& oCharFrom) {
    // AddNewDMName can run the event loop, where a second click on Send would otherwise start
    // another send inside this one.
    cmdSend->setEnabled(false);
    veld::Trap(Trace("Send"), [&] {
        AddNewDMName();
        if (!rtbSendString->Text().isEmpty()) {
            // One break at the very start is dropped, so a line does not open with an empty row.
            if (rtbSendString->Text().startsWith(QStringLiteral("\r\n"))) {
                rtbSendString->SetSelStart(0);
                rtbSendString->SetSelLength(2);
                rtbSendString->SetSelText(QString());
            }
            // Must be read before the next line empties the box.
            const QString rtf = veld::chat::AsChatLine(rtbSendString->TextRTF());
            rtbSendString->SetText(QString());
            if (!oCharFrom)
                veld::RaiseError(QStringLiteral("No character speaks in this room"),
                                 QStringLiteral("Veldmoran.frmChatRoom_3_0_0.Send"));
            // The emptied box gets the sender's font again, so that the next text starts in it.
            GlobalFunctions::ResetFontToCharacterDefault(*rtbSendString, *oCharFrom);
            // Send adds nothing to rtbChat itself; the line only leaves as a message. Emotes are
            // converted before it goes.
            MsgHandling::MakeProcessSendMsg(veld::codes::kSendChatMsg, oCharFrom->sGUID,
                                            ChatRoomName(), Converted(rtf));
            rtbSendString->setFocus();
        }
    });
    // A trap of its own, so the typing indicator is cleared even when the box was empty or the
    // sending failed.
    veld::Trap(Trace("Send"), veld::kNoTrace, [&] {
        if (auto* typing = veld::FindTypingIndicators())
            typing->HasJustStoppedTyping();
    });
    // Outside both traps, so a failed send does not leave the button disabled.
    cmdSend->setEnabled(true);
}

// Makes sure the name in the combo box is an entry before a line is sent. A known name is simply
// selected; an unknown one becomes a minion of this player, which is announced and then looked for
// in the list again.
void frmChatRoom_3_0_0::AddNewDMName() {
    veld::Trap(Trace("AddNewDMName"), [&] {
        // The name as typed: adding the new entry may clear the list's text.
        const QString typed = cboCharacterList->Text();
        // Takes the first entry whose text equals the typed name, letter case included, and tells
        // whether there was one.
        const auto selectTyped = [&] {
            for (int i = 0; i < cboCharacterList->ListCount(); ++i) {
                if (cboCharacterList->List(i) != typed)
                    continue;
                // Selecting the current entry again would rerun cboCharacters_Click and set the
                // input box's font anew just before its text is sent.
                if (cboCharacterList->ListIndex() != i)
                    cboCharacterList->SetListIndex(i);
                return true;
            }
            return false;
        };
        if (selectTyped())
            return;
        // Only supplies the GUID and the record for the message; this object itself ends with the
        // method.
        clsCharacter minion;
        minion.nOwnerNumber = g_nMyPlayerNumber;
        minion.sName = typed;
        MsgHandling::MakeProcessSendMsg(veld::codes::kMinionAllStats, minion.sGUID,
                                        minion.Serialize(false));
        // Lets waiting events run, so that the new minion's entry can reach the list before the
        // second search.
        QCoreApplication::processEvents();
        if (selectTyped())
            return;
        // Still no such entry: the former speaker stays, and the box takes that character's font.
        if (m_oCharTalkingPtr)
            GlobalFunctions::ResetFontToCharacterDefault(*rtbSendString, *m_oCharTalkingPtr);
    });
}

// ---- the talking character and the input box -----------------------------------

void frmChatRoom_3_0_0::cboCharacters_Click() {
    // Nothing is selected while a new name is being typed; the former speaker stays until Send
    // deals with the name.
    if (cboCharacterList->ListIndex() < 0)
        return;
    veld::Trap(Trace("cboCharacters_Click"), [&] {
        const QString key = cboCharacterList->GetCurrentSelectedItemsKey();
        // The player's own characters are searched before the minions. A key found in neither
        // leaves the room without a speaker, which the code that follows and Send both check for.
        auto chosen = GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->GetCharacter(key);
        if (!chosen)
            chosen = GlobalFunctions::GetMinion(key);
        m_oCharTalkingPtr = chosen;
        UpdateMacros();
        UpdateItemMacros();
        if (m_oCharTalkingPtr)
            GlobalFunctions::ResetFontToCharacterDefault(*rtbSendString, *m_oCharTalkingPtr);
        RefreshStats();
    });
}

// The flag needs no guard, because RefreshStats traps its own errors and returns here in any case.
void frmChatRoom_3_0_0::ShowReceivedStats() {
    m_bShowingReceived = true;
    RefreshStats();
    m_bShowingReceived = false;
}

void frmChatRoom_3_0_0::RefreshStats() {
    veld::Trap(Trace("RefreshStats"), [&] {
        // Without a speaker the boxes keep what they last showed.
        if (!m_oCharTalkingPtr)
            return;
        // A box whose text changes runs its change handler, which announces the
        // character, unless the points shown are a record just received: that
        // record is everyone's already and is not sent back out.
        const auto show = [this](QLineEdit* box, std::int32_t value) {
            const QString text = QString::number(value);
            // A box that already shows the value is left alone, so the caret of someone typing in
            // it does not jump.
            if (box->text() != text) {
                // A blocker given a null pointer blocks nothing, so this one line covers both
                // cases: silent for a received record, announced otherwise.
                const QSignalBlocker quiet(m_bShowingReceived ? box : nullptr);
                box->setText(text);
            }
        };
        lblMaxHP->setText(QString::number(m_oCharTalkingPtr->nMaxHP));
        show(txtHP, m_oCharTalkingPtr->nHP);
        lblMaxSP->setText(QString::number(m_oCharTalkingPtr->nMaxSP));
        show(txtSP, m_oCharTalkingPtr->nSP);
    });
}

// Runs on every change of the text, not when the user has finished: typing 25 sets and sends 2
// first and then 25.
void frmChatRoom_3_0_0::txtPoints_Change(QLineEdit* box, std::int32_t clsCharacter::*points,
                                         const char* name) {
    if (m_bLoading)
        return;
    veld::Trap(Trace(name), [&] {
        const QString text = box->text().trimmed();
        // A box being retyped (emptied, or a minus sign so far) waits for its number.
        if (text.isEmpty() || text == u'-')
            return;
        const std::optional<std::int32_t> typed = veld::ReadTypedWholeNumber(text);
        if (!typed) {
            // Not a number: the box shows the points again; nothing is set or sent.
            const QSignalBlocker quiet(box);
            // The blocker above keeps this from calling the handler again. A speaker with 12
            // points whose box reads 12x shows 12 again.
            box->setText(m_oCharTalkingPtr ? QString::number((*m_oCharTalkingPtr).*points)
                                           : QString());
            return;
        }
        if (!m_oCharTalkingPtr)
            return;
        clsCharacter& speaker = *m_oCharTalkingPtr;
        // Set before the record is serialized, so that the message carries the new value.
        speaker.*points = *typed;
        if (speaker.IsMinion())
            // A minion's record travels as a minion's; other copies refuse it as a
            // player character's.
            MsgHandling::MakeProcessSendMsg(veld::codes::kMinionAllStats, speaker.sGUID,
                                            speaker.Serialize(false));
        else
            MsgHandling::MakeProcessSendMsg(veld::codes::kPlayerAllStats,
                                            static_cast<int>(g_nMyPlayerNumber), speaker.sGUID,
                                            speaker.Serialize(false), true);
    });
}

void frmChatRoom_3_0_0::rtbSendString_Change() {
    veld::Trap(Trace("rtbSendString_Change"), [&] {
        if (g_bBroadcastTyping)
            if (auto* typing = veld::FindTypingIndicators())
                typing->HasJustTyped(ChatRoomName());
        const int caret = rtbSendString->SelStart();
        // Selects the one character before the caret, colours it and puts the caret back: with the
        // caret at 5, that is position 4. The selection must end empty, or the next key would
        // overwrite the character.
        if (caret > 0 && m_oCharTalkingPtr) {
            // The character just typed takes the speaker's colour.
            rtbSendString->SetSelStart(caret - 1);
            rtbSendString->SetSelLength(1);
            rtbSendString->SetSelColor(m_oCharTalkingPtr->m_nFontColor);
            rtbSendString->SetSelStart(caret);
            rtbSendString->SetSelLength(0);
        }
    });
}

// Handles function keys, Enter and Ctrl with a letter, in that order. It runs when a key is
// released, by which time the box has already inserted the break that Enter types; that is why the
// Enter part removes breaks before sending.
void frmChatRoom_3_0_0::rtbSendString_KeyUp(int keyCode, int shift) {
    veld::Trap(Trace("rtbSendString_KeyUp"), [&] {
        if (keyCode >= kKeyF1 && keyCode <= kKeyF12) {
            // F3 has code 114 and gives 3, which is entry 2 of the list counted from 0. A number
            // beyond the end of the list does nothing.
            const int n = keyCode - (kKeyF1 - 1);
            if (cboCharacterList->ListCount() >= n) {
                // Selecting changes the speaker, so it has to come before the send; the text in
                // the box then goes out as that character.
                cboCharacterList->SetListIndex(n - 1);
                cmdSend_Click();
            }
            return;
        }
        if (keyCode == kKeyEnter && !rtbSendString->Text().isEmpty()) {
            const auto removeFrom = [&](int start, int length) {
                rtbSendString->SetSelStart(start);
                rtbSendString->SetSelLength(length);
                rtbSendString->SetSelText(QString());
            };
            const int caret = rtbSendString->SelStart();
            // A break right behind the caret is taken out here. With the caret at 0 it would be
            // the leading break, which Send removes.
            if (caret > 0) {
                rtbSendString->SetSelLength(2);
                if (rtbSendString->SelText() == QStringLiteral("\r\n"))
                    removeFrom(caret, 2);
            }
            // The break Enter left at the end goes; the rest keeps its formats.
            QString text = rtbSendString->Text();
            // The text is read again after each removal, because the old copy would give wrong
            // positions.
            if (text.endsWith(QStringLiteral("\r\n"))) {
                removeFrom(static_cast<int>(text.size()) - 2, 2);
                text = rtbSendString->Text();
            }
            // Catches a single \r or \n that is left over, which the test for the pair does not
            // match.
            if (text.endsWith(u'\r') || text.endsWith(u'\n'))
                removeFrom(static_cast<int>(text.size()) - 1, 1);
            cmdSend_Click();
            return;
        }
        // The mask is the one at the release, so Ctrl must still be down when the letter goes up.
        if (!(shift & kShiftCtrl))
            return;
        QPushButton* box = nullptr;
        switch (keyCode) {
        case 'B':
            box = chkBold;
            break;
        case 'T':
            // Italic answers to T, not I.
            box = chkItalic;
            break;
        case 'U':
            box = chkUnderline;
            break;
        case 'S':
            box = chkStrike;
            break;
        default:
            return;
        }
        // Toggling the button is enough: its signal runs chkStyle_Click, which changes the text.
        box->setChecked(!box->isChecked());
    });
}

void frmChatRoom_3_0_0::tmrEnterHitFix_Timer() {
    // A box holding nothing but one line break is emptied. No trace lines: it
    // runs every 5 ms.
    veld::Trap(Trace("tmrEnterHitFix_Timer"), veld::kNoTrace, [&] {
        // The count includes the document's closing separator, so an empty box has 1 and a single
        // break gives 2. This quick test spares building the whole text on each tick.
        if (rtbSendString->document()->characterCount() == 2 &&
            rtbSendString->Text() == QStringLiteral("\r\n"))
            rtbSendString->SetText(QString());
    });
}

// Shows the format at the caret or selection in the format bar. m_bSyncingFormat stops the
// handlers from writing it back, which could give a mixed selection one single format. Where the
// box reports no value a button shows off and the size is blank. The last argument of the trap
// clears the flag after an error.
void frmChatRoom_3_0_0::rtbSendString_SelChange() {
    veld::Trap(
        Trace("rtbSendString_SelChange"),
        [&] {
            m_bSyncingFormat = true;
            chkBold->setChecked(rtbSendString->SelBold().value_or(false));
            chkUnderline->setChecked(rtbSendString->SelUnderline().value_or(false));
            chkStrike->setChecked(rtbSendString->SelStrikeThru().value_or(false));
            chkItalic->setChecked(rtbSendString->SelItalic().value_or(false));
            const auto size = rtbSendString->SelFontSize();
            cboFontSize->setEditText(size ? QString::number(*size) : QString());
            m_bSyncingFormat = false;
        },
        [&] { m_bSyncingFormat = false; });
}

void frmChatRoom_3_0_0::chkStyle_Click(QPushButton* box) {
    if (m_bSyncingFormat)
        return;
    // One handler serves four buttons, so the trace name is built from the button's own, such as
    // chkBold_Click.
    veld::Trap(kForm + box->objectName() + QStringLiteral("_Click"), [&] {
        const bool on = box->isChecked();
        // Whatever is not one of the first three counts as strikeout, so a fifth style button
        // would need a branch of its own.
        if (box == chkBold)
            rtbSendString->SetSelBold(on);
        else if (box == chkItalic)
            rtbSendString->SetSelItalic(on);
        else if (box == chkUnderline)
            rtbSendString->SetSelUnderline(on);
        else
            rtbSendString->SetSelStrikeThru(on);
    });
}

void frmChatRoom_3_0_0::cboFontSize_Change() {
    if (m_bSyncingFormat)
        return;
    veld::Trap(Trace("cboFontSize_Change"), [&] {
        const QString text = cboFontSize->currentText();
        if (const std::optional<double> typed = veld::ReadTypedNumber(text)) {
            const double size = *typed;
            // Sizes above 4 up to and including 45 are taken: 45 passes, while 4 and 46 do not.
            if (size > 4 && size <= 45) {
                rtbSendString->SetSelFontSize(size);
                return;
            }
        }
        // A refused entry gives way to the size of the selection. When the selection reports none,
        // the text stays as it is.
        if (const auto size = rtbSendString->SelFontSize())
            cboFontSize->setEditText(QString::number(*size));
    });
}

void frmChatRoom_3_0_0::cmdFontColor_Click() {
    veld::Trap(Trace("cmdFontColor_Click"), [&] {
        // The dialog opens with the selection's colour, or 0 when the selection reports none. If
        // it returns no colour, the initial one is set.
        const long initial = rtbSendString->SelColor().value_or(0);
        rtbSendString->SetSelColor(veld::Dialogs().ColorDialog(initial).value_or(initial));
    });
}

// ---- blinking ----------------------------------------------------------------------

void frmChatRoom_3_0_0::Blinky() {
    // Called for every line AddRTFMessage shows, and it relies on WindowBlink to do nothing when
    // the window is in front or already blinks.
    m_blink->Blinky();
}

// Puts the program icon back at once instead of waiting for the next tick to find the window in
// front.
void frmChatRoom_3_0_0::UnBlinky() {
    m_blink->UnBlinky();
}

QString frmChatRoom_3_0_0::BlinkIconName() const {
    return m_blink->IconName();
}

namespace veld {

frmChatRoom_3_0_0* OpenChatRoom(const QString& sName) {
    // Counts the room windows now open. With a limit of 10, the tenth room opens while nine are
    // there and the eleventh is refused. Callers must be ready for the nullptr a refusal returns.
    if (WindowRegistry::Instance().FindAll(kFrmChatRoom).size() >=
        net::RoomDoors::kMaxRoomsPerPlayer) {
        Dialogs().MsgBox(QStringLiteral("You are in %1 chat rooms, the most the other players' "
                                        "copies let anyone be in. Leave one of them before "
                                        "opening another.")
                             .arg(net::RoomDoors::kMaxRoomsPerPlayer),
                         vbExclamation, QStringLiteral("Chat Room Not Opened"));
        return nullptr;
    }
    auto* room = new frmChatRoom_3_0_0;
    room->show();
    // The name arrives only after construction, so nothing that the constructor or Form_Load does
    // can depend on it.
    room->SetChatRoomName(sName);
    return room;
}

} // namespace veld
