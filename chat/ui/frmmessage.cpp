/*
 * Runs a private conversation window between a character chosen in the From list and one chosen in
 * the To list, and routes incoming private lines to the right window. The two list selections
 * drive everything: their click handlers keep the speaking character, the portraits and the last
 * receiver's name and key, which sending and re-choosing a returned partner rely on. A typed line
 * goes from the input box through Send to the network and then into the window's own text; an
 * incoming one goes through ReceivedIM, which picks or opens the window and adds the line with the
 * same AddMessage. Windows are found through the window registry, so each one enters itself there
 * while it is built.
 */
#include "chat/ui/frmmessage.h"

#include "chat/chatline.h"
#include "chat/ui/blinkicon.h"
#include "chat/ui/viewcharacter.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/pickers.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "emotes_macros/clsemotes.h"
#include "network/connectionwindow.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/richtext/makertf.h"
#include "platform/richtext/openparagraph.h"
#include "platform/trap.h"
#include "platform/widgets/followend.h"
#include "platform/widgets/minimumsize.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmMessage_3_2_0.") + QLatin1StringView(procedure);
}

// Without a loaded emote collection the text passes through unchanged, so lines can be shown and
// sent without emotes.
QString Converted(const QString& text) {
    return g_oEmotes ? g_oEmotes->ConvertEmotes(text) : text;
}

// How often message windows were loaded: each one's name counts on from it.
int g_nIMLoads = 0;

// The picture and the list come back through the reference parameters, so one function fills the
// window's From and To members alike. Both widgets are children of the frame and are deleted with
// it.
QGroupBox* SideFrame(const QString& caption, QLabel*& picture, TeskComboBox*& list,
                     const QString& listName, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(frame);
    picture = new QLabel(frame);
    picture->setFrameShape(QFrame::Box);
    // A portrait of any size is stretched to the fixed label, without keeping its proportions, so
    // a new picture never shifts the layout.
    picture->setScaledContents(true);
    picture->setFixedSize(veld::TwipsToPixels(1455), veld::TwipsToPixels(1305));
    list = new TeskComboBox(frame);
    list->setObjectName(listName);
    veld::KeepEntriesWhole(list); // long character names show whole
    layout->addWidget(picture);
    layout->addWidget(list);
    return frame;
}

} // namespace

frmMessage_3_2_0::frmMessage_3_2_0(QWidget* parent) : QWidget(parent, Qt::Window) {
    // ReceivedIM asks the window registry for message windows by this same constant.
    setObjectName(veld::kFrmMessage);
    // The window deletes itself when closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Message Window"));
    IsInFront = [this] { return isActiveWindow(); };
    // The controls and their connections must exist before Form_Load, which fills the lists and
    // makes the first selections.
    buildControls();
    // The designed sizes, or more where both portraits, their lists and the roll
    // buttons need it: at its smallest the window covers none of them.
    veld::KeepMinimumSize(this, {veld::TwipsToPixels(4545), veld::TwipsToPixels(1515)});
    // Takes the larger of the designed and the minimum size, width and height separately, so it
    // has to come after the minimum is set.
    resize(QSize(veld::TwipsToPixels(10185), veld::TwipsToPixels(4065)).expandedTo(minimumSize()));
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmMessage_3_2_0::~frmMessage_3_2_0() = default;

void frmMessage_3_2_0::buildControls() {
    Frame1 = SideFrame(QStringLiteral("From"), imgFrom, cboMyCharList, QStringLiteral("cboMyChars"),
                       this);
    Frame2 = SideFrame(QStringLiteral("To"), imgTo, cboTheirCharList,
                       QStringLiteral("cboTheirCharacters"), this);
    rtbMsg = new TeskRichTextBox(this);
    rtbMsg->setObjectName(QStringLiteral("rtbMsg"));
    rtbMsg->setReadOnly(true);
    new veld::EndFollower(*rtbMsg); // the newest line stays in sight while the reader is there
    txtSendString = new QPlainTextEdit(this);
    txtSendString->setObjectName(QStringLiteral("txtSendString"));
    txtSendString->setFixedHeight(veld::TwipsToPixels(495));
    // The filter sees the input box's keys before the box does, which is how Enter can send
    // instead of breaking the line.
    txtSendString->installEventFilter(this);
    cmdSend = new QPushButton(QStringLiteral("&Send"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setDefault(true);
    cmdViewChar = new QPushButton(QStringLiteral("Char"), this);
    cmdViewChar->setObjectName(QStringLiteral("cmdViewChar"));
    // The lambda reads IsInFront at each call instead of copying it, so a function put there later
    // is used too. An empty one counts as not in front.
    m_blink = new veld::WindowBlink(*this, QStringLiteral("frmMessage_3_2_0"),
                                    [this] { return IsInFront && IsInFront(); });
    tmrTaskBar = m_blink->Timer();

    auto* layout = new QGridLayout(this);
    layout->addWidget(Frame1, 0, 0);
    layout->addWidget(Frame2, 1, 0, 2, 1);
    layout->addWidget(rtbMsg, 0, 1, 2, 2);
    layout->addWidget(txtSendString, 2, 1);
    layout->addWidget(cmdSend, 2, 2);
    layout->addWidget(cmdViewChar, 0, 3, Qt::AlignTop);
    layout->addWidget(buildRollButtons(), 1, 3, 2, 1, Qt::AlignTop);
    // Spare width goes to column 1 and spare height to row 1, so the conversation text grows with
    // the window while the input line keeps its fixed height.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    connect(cboMyCharList, &TeskComboBox::Click, this, &frmMessage_3_2_0::cboMyChars_Click);
    connect(cboTheirCharList, &TeskComboBox::Click, this,
            &frmMessage_3_2_0::cboTheirCharacters_Click);
    // The receiver who left (and so lost his entry) is chosen again when his
    // entry comes back: the same character, after his copy connected again.
    // (Queued: the list has finished adding the entry.)
    connect(
        cboTheirCharList->model(), &QAbstractItemModel::rowsInserted, this,
        [this] {
            // Acts only while no receiver is selected, so an entry added for someone else never
            // takes the window away from a present partner.
            if (cboTheirCharList->ListIndex() < 0 && !m_sToKey.isEmpty())
                cboTheirCharList->SelItemByKey(m_sToKey);
        },
        Qt::QueuedConnection);
    connect(cmdSend, &QPushButton::clicked, this, &frmMessage_3_2_0::cmdSend_Click);
    connect(txtSendString, &QPlainTextEdit::textChanged, this,
            &frmMessage_3_2_0::txtSendString_Change);
    connect(cmdViewChar, &QPushButton::clicked, this, &frmMessage_3_2_0::cmdViewChar_Click);
}

void frmMessage_3_2_0::Form_Load() {
    veld::Trap(Trace("Form_Load"), [&] {
        // The counter rises before it is used and is not lowered when a window closes: the first
        // window's name ends in 1 and the next in 2, even if the first is gone.
        SetIMName(GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->sName +
                  QString::number(++g_nIMLoads));
        GlobalFunctions::LoadWithAllChars_OLD(*cboMyCharList, true, true);
        GlobalFunctions::LoadWithAllChars_OLD(*cboTheirCharList, false, true);
        // An empty list is left without a selection. With no own character chosen, Send has no
        // speaker and raises an error.
        if (cboTheirCharList->ListCount() > 0)
            cboTheirCharList->SetListIndex(0);
        if (cboMyCharList->ListCount() > 0)
            cboMyCharList->SetListIndex(0);
    });
}

void frmMessage_3_2_0::SetIMName(const QString& sNewName) {
    m_sIMName = sNewName;
    // The log path comes from the logs folder and the date at the time of this call; the window's
    // name plays no part in it.
    if (g_bSave)
        rtbMsg->SetLogFile(veld::chat::DailyLogPath(g_sLogsPath, QDate::currentDate()));
}

void frmMessage_3_2_0::cboMyChars_Click() {
    veld::Trap(Trace("cboMyChars_Click"), [&] {
        // The shared pointer keeps the speaking character alive for as long as this window speaks
        // as him, whatever happens to the list.
        m_oCharTalkingPtr =
            GlobalFunctions::GetCharacter(cboMyCharList->GetCurrentSelectedItemsKey());
        if (m_oCharTalkingPtr)
            SetImgFrom(
                GlobalFunctions::LoadAPicture(g_sPortraitsPath, m_oCharTalkingPtr->sPicture, true));
    });
}

void frmMessage_3_2_0::cboTheirCharacters_Click() {
    veld::Trap(Trace("cboTheirCharacters_Click"), [&] {
        if (const auto them =
                GlobalFunctions::GetCharacter(cboTheirCharList->GetCurrentSelectedItemsKey()))
            SetImgTo(GlobalFunctions::LoadAPicture(g_sPortraitsPath, them->sPicture, true));
        setWindowTitle(cboTheirCharList->Text() + QStringLiteral(" - MsgW"));
        // Name and key are kept apart from the list because the selection is lost when the
        // receiver's entry goes. Send names him in its notice, and the key finds him again when he
        // returns.
        m_sToName = cboTheirCharList->Text();
        m_sToKey = cboTheirCharList->GetCurrentSelectedItemsKey();
    });
}

void frmMessage_3_2_0::cmdSend_Click() {
    veld::Trap(Trace("cmdSend_Click"), [&] { Send(m_oCharTalkingPtr); });
}

// Checks the receiver first and the speaker second, then formats, sends, shows the line and clears
// the input. Each early end comes before the clearing, so the typed text is still there to send
// again.
void frmMessage_3_2_0::Send(const std::shared_ptr<clsCharacter>& oChar) {
    veld::Trap(Trace("Send"), [&] {
        const QString input = txtSendString->toPlainText();
        // No receiver chosen or nothing typed: nothing is sent and the input stays.
        const bool chosen = cboTheirCharList->ListIndex() >= 0;
        // An empty selection alone does not end it here: if a receiver was chosen earlier, his
        // remembered name leads on to the notice below.
        if (input.isEmpty() || (!chosen && m_sToName.isEmpty()))
            return;
        const QString to = cboTheirCharList->GetCurrentSelectedItemsKey();
        if (!chosen || !GlobalFunctions::GetCharacter(to)) {
            // The receiver left the game (or is a player, not a character): the
            // line would reach no one, so it is not shown as sent.
            rtbMsg->AddTextMessage(QStringLiteral("<Not sent: there is no character ") +
                                       (chosen ? cboTheirCharList->Text() : m_sToName) +
                                       QStringLiteral(" in the game>"),
                                   g_nSystemFontColor, g_oSystemFont);
            return;
        }
        if (!oChar)
            veld::RaiseError(QStringLiteral("No character speaks in this window"), Trace("Send"));
        // The input becomes rich text in the speaker's own colour and font before emotes are
        // converted. The same result goes to the network and into this window.
        const QString text =
            Converted(TeskUtility::MakeRTF(input, oChar->m_nFontColor, oChar->m_oFont, false));
        const QString from = cboMyCharList->GetCurrentSelectedItemsKey();
        // Sending comes before showing, so an error raised here leaves no line in the window that
        // looks sent.
        MsgHandling::MakeProcessSendMsg(veld::codes::kSendMsg, from, to, text);
        AddMessage(oChar->sName, text);
        txtSendString->setFocus();
        txtSendString->clear();
        // Has to follow the clearing: emptying the box raises textChanged, whose handler may
        // report typing again, and this call then ends that.
        if (auto* typing = veld::FindTypingIndicators())
            typing->HasJustStoppedTyping();
        // The connection window may be absent; the line then goes out without a sound.
        if (auto* status = veld::FindConnectionStatus())
            status->PlayWavFile(g_sSendSound);
    });
}

// Serves both directions, sent lines from Send and incoming ones from ReceivedIM. The name takes
// the common name colour and font, while the message keeps the formatting in its own rich text.
void frmMessage_3_2_0::AddMessage(const QString& sWhoFrom, const QString& sMsg) {
    veld::Trap(Trace("AddMessage"), [&] {
        rtbMsg->AddTextMessage(Converted(sWhoFrom + QStringLiteral(": ")), g_nNameFontColor,
                               g_oNameFont, false);
        rtbMsg->AppendRTF(Converted(sMsg));
        veld::rtf::EndOpenParagraph(*rtbMsg->document());
        Blinky();
    });
}

// Runs on every change of the text, also those made by code, such as the line break from
// Ctrl+Enter or the clearing after a send.
void frmMessage_3_2_0::txtSendString_Change() {
    veld::Trap(Trace("txtSendString_Change"), [&] {
        if (g_bBroadcastTyping)
            if (auto* typing = veld::FindTypingIndicators())
                typing->HasJustTyped(QStringLiteral("MessageWindow"));
    });
}

// Returning true keeps a key from the input box. Other keys go on to it, including the function
// keys handled here on release.
bool frmMessage_3_2_0::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSendString && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter sends; Ctrl+Enter starts a new input line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            // Goes through the button, so Enter and a mouse click take the same path. Only Ctrl is
            // tested above, so Shift+Enter sends as well.
            cmdSend->click();
            return true;
        }
        // Only Ctrl+Enter gets this far. The line break is inserted here and the key is kept from
        // the box.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            txtSendString->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    if (watched == txtSendString && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Turns Qt's key values into the codes 112 to 123 that txtSendString_KeyUp expects: F3 is
        // two after F1 and becomes 114.
        if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
            txtSendString_KeyUp(112 + key - Qt::Key_F1);
    }
    return QWidget::eventFilter(watched, event);
}

void frmMessage_3_2_0::txtSendString_KeyUp(int keyCode) {
    veld::Trap(Trace("txtSendString_KeyUp"), [&] {
        // F1 picks the first own character, F2 the second, and so on. Code 114 needs at least 114
        // - 111 = 3 entries and selects index 114 - 112 = 2; with fewer entries the key does
        // nothing.
        if (keyCode >= 112 && keyCode <= 123 && cboMyCharList->ListCount() >= keyCode - 111)
            cboMyCharList->SetListIndex(keyCode - 112);
    });
}

void frmMessage_3_2_0::Blinky() {
    m_blink->Blinky();
}

void frmMessage_3_2_0::UnBlinky() {
    m_blink->UnBlinky();
}

bool frmMessage_3_2_0::Blinking() const {
    return m_blink->Blinking();
}

void frmMessage_3_2_0::cmdViewChar_Click() {
    veld::Trap(Trace("cmdViewChar_Click"), [&] {
        const QString key = cboMyCharList->GetCurrentSelectedItemsKey();
        if (!key.isEmpty())
            veld::ShowCharacterWindow(key, false);
    });
}

void frmMessage_3_2_0::TakeReloadedCharacters(const veld::ReloadedCharacters& reloaded) {
    veld::Trap(Trace("TakeReloadedCharacters"),
               [&] { veld::RekeyEntries(*cboMyCharList, reloaded); });
}

void frmMessage_3_2_0::TakeReturningCharacters(const veld::ReloadedCharacters& returning) {
    veld::Trap(Trace("TakeReturningCharacters"), [&] {
        // The map is searched by the key the partner had before he left. If he is not in it, or
        // has no character there, the window stays as it was.
        const auto found = returning.find(m_sToKey);
        if (found == returning.end() || !found->second)
            return;
        // The new key is stored even if his entry is not in the list yet: the handler for inserted
        // rows then selects him by it when the entry arrives.
        m_sToKey = found->second->sGUID;
        if (cboTheirCharList->ListIndex() < 0)
            cboTheirCharList->SelItemByKey(m_sToKey);
    });
}

veld::KeyedComboList& frmMessage_3_2_0::cboMyChars() {
    return *cboMyCharList;
}

veld::KeyedComboList& frmMessage_3_2_0::cboTheirCharacters() {
    return *cboTheirCharList;
}

void frmMessage_3_2_0::SetImgTo(const QImage& picture) {
    imgTo->setPixmap(QPixmap::fromImage(picture));
}

void frmMessage_3_2_0::SetImgFrom(const QImage& picture) {
    imgFrom->setPixmap(QPixmap::fromImage(picture));
}

namespace veld {

frmMessage_3_2_0* OpenMessageWindow() {
    // Made without a parent, so it is a window of its own that lives until it is closed; the
    // caller does not own it.
    auto* window = new frmMessage_3_2_0;
    window->show();
    return window;
}

} // namespace veld

namespace GlobalFunctions {

// The ends swap on arrival: the message's receiver is this window's From character and its sender
// the To character. A line from B to A therefore belongs in the window with A under From and B
// under To.
void ReceivedIM(const QString& sToGUID, const QString& sFromGUID, const QString& sMsg) {
    veld::Trap(QStringLiteral("GlobalFunctions.ReceivedIM"), [&] {
        WriteDebugLine(2, QStringLiteral("Search For A Viable IM Window Already Open To(") +
                              sToGUID + QStringLiteral(") From(") + sFromGUID + u')');
        frmMessage_3_2_0* found = nullptr;
        for (auto* window :
             veld::WindowRegistry::Instance().AllNamed<frmMessage_3_2_0>(veld::kFrmMessage)) {
            const QString theirs = window->cboTheirCharacters().GetCurrentSelectedItemsKey();
            const QString mine = window->cboMyChars().GetCurrentSelectedItemsKey();
            WriteDebugLine(3, QStringLiteral("Found To(") + theirs + QStringLiteral(") From(") +
                                  mine + u')');
            // Only the window of this very pair: a window without a receiver
            // would otherwise take other pairs' private lines.
            if (mine == sToGUID && theirs == sFromGUID) {
                WriteDebugLine(4, QStringLiteral("Yea!!  Found it"));
                found = window;
                break;
            }
        }
        if (!found) {
            WriteDebugLine(2, QStringLiteral("Welp, didn't find it, create a new one"));
            found = veld::OpenMessageWindow();
            // A new window starts with the first entry of each list selected, so both selections
            // are set to the pair before the line is added.
            found->cboMyChars().SelItemByKey(sToGUID);
            found->cboTheirCharacters().SelItemByKey(sFromGUID);
        }
        const auto sender = GetCharacter(sFromGUID);
        // An empty message ends here, after the window was found or opened but before the sender
        // is required. This is how a click on a participant opens a conversation without adding a
        // line.
        if (sMsg.trimmed().isEmpty())
            return;
        if (!sender)
            veld::RaiseError(QStringLiteral("No character has the GUID ") + sFromGUID,
                             QStringLiteral("GlobalFunctions.ReceivedIM"));
        found->AddMessage(sender->sName, sMsg);
        found->Blinky();
    });
}

void ReceivedMessageForPlayer(std::int32_t nPlayerNumber, const QString& sMsg) {
    veld::Trap(QStringLiteral("GlobalFunctions.ReceivedMessageForPlayer"), [&] {
        const auto player = GetPlayer(nPlayerNumber);
        const auto mine = GetPlayer(g_nMyPlayerNumber)->LastCharToTalk();
        const auto theirs = player->LastCharToTalk();
        // Both sides need a character, since the window is found by the pair of their GUIDs. The
        // error is raised before any window is opened.
        if (!mine || !theirs)
            veld::RaiseError(QStringLiteral("No character to talk with"),
                             QStringLiteral("GlobalFunctions.ReceivedMessageForPlayer"));
        // Own character first, the other player's second: the message counts as coming from that
        // player.
        ReceivedIM(mine->sGUID, theirs->sGUID, sMsg);
    });
}

} // namespace GlobalFunctions
