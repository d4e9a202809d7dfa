/*
 * Builds the window and turns each signal of the network control fNet into changes of the global
 * player data, the main window's menus and the maps. A state change refreshes the four status
 * panels; a join or leave updates the count and then the shared player collection; a message goes
 * straight to MsgHandling. The player's own join is the pivotal step: it fixes g_nMyPlayerNumber,
 * sends out the DM minion and only then sets the DM box, whose handler needs both. Handler bodies
 * run inside veld::Trap under their own name, and MsgHandling holds a pointer to fNet from
 * construction until the destructor clears it.
 */
#include "network/ui/frmconnectstatus.h"

#include "core/globals.h"
#include "core/hiddenwindows.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/reloadedcharacters.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "mainwindow/menustates.h"
#include "network/chathooks.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/networkstate.h"
#include "network/presence.h"
#include "platform/basic.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/richtext/makertf.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSoundEffect>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// These names do three jobs: setIcon picks the picture by them, shows them as the panel's tooltip,
// and PanelIcon returns them.
const QString kHostIcon = QStringLiteral("Host");
const QString kClientIcon = QStringLiteral("Client");
const QString kConnectedIcon = QStringLiteral("Connected");
const QString kNotConnectedIcon = QStringLiteral("NotConnected");

// The DM's pseudo-character's colour: red 250, green 0, blue 250.
constexpr std::int32_t kDMColor = 250 + 65536 * 250;

// Both DM messages, kIAmTheDM and kIAmNotTheDM, carry the player number in this same two-place
// form. It reads g_nMyPlayerNumber at the time of the call, so the number must have been set by
// then.
QString PaddedOwnNumber() {
    return TeskUtility::Pad(g_nMyPlayerNumber, QStringLiteral(" "), 2, true);
}

} // namespace

// Widgets come first, then the layout, then the connections, and the window is announced to the
// rest of the program last.
frmConnectStatus::frmConnectStatus(QWidget* parent) : QWidget(parent) {
    setObjectName(veld::kFrmConnectStatus);
    setWindowTitle(QStringLiteral("Connection Status"));
    resize(veld::TwipsToPixels(4485), veld::TwipsToPixels(3630));

    // As a child of the window, fNet is deleted by Qt only after the destructor's body has run, so
    // that body can still use it.
    fNet = new TeskNetwork(this);
    txtPlayerName = new QLineEdit(QStringLiteral("Unknown"), this);
    txtPlayerName->setObjectName(QStringLiteral("txtPlayerName"));
    txtPlayerName->setReadOnly(true);
    txtPlayerName->setBackgroundRole(QPalette::Window);
    // The whole name shows, however long: the box is at least as wide as it.
    connect(txtPlayerName, &QLineEdit::textChanged, this, [this](const QString& name) {
        // The width is the text's own plus three frame widths plus 8 pixels. A name 120 pixels
        // wide with a frame of 2 gives 120 + 6 + 8 = 134. The starting text "Unknown" was set
        // before this connection, so it doesn't pass through here.
        txtPlayerName->setMinimumWidth(
            txtPlayerName->fontMetrics().horizontalAdvance(name) +
            3 * txtPlayerName->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    });
    chkIAmTheDM = new QCheckBox(QStringLiteral("I am the DM"), this);
    chkIAmTheDM->setObjectName(QStringLiteral("chkIAmTheDM"));
    rtbPlayers = new TeskRichTextBox(this);
    rtbPlayers->setObjectName(QStringLiteral("rtbPlayers"));
    rtbPlayers->SetFont(
        TeskUtility::MakeFont(QStringLiteral("Courier New"), 8.25, false, false, false, false));
    rtbPlayers->SetAutoVerbMenu(false);
    rtbPlayers->setReadOnly(true);
    cmdHide = new QPushButton(QStringLiteral("Hide Me"), this);
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // Panels count from 1, so slot 0 of m_panels stays null. Panels 1 and 2 hold text and share
    // the spare width; 3 and 4 hold icons and take no stretch.
    for (int panel = 1; panel <= 4; ++panel) {
        m_panels[panel] = new QLabel(this);
        StatusBar->addWidget(m_panels[panel], panel <= 2 ? 1 : 0);
    }
    // Why the last connection failed or ended, whole above the state it left:
    // on as many lines as the window's width needs.
    lblNetworkError = new QLabel(this);
    lblNetworkError->setObjectName(QStringLiteral("lblNetworkError"));
    lblNetworkError->setWordWrap(true);
    lblNetworkError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblNetworkError->hide();
    // Starting texts only: the first state change replaces both, and a join or leave replaces the
    // second.
    setPanel(1, QStringLiteral("Status Message... Trying Port"));
    setPanel(2, QStringLiteral("15 / 15"));

    auto* top = new QHBoxLayout;
    top->addWidget(txtPlayerName, 1);
    top->addWidget(chkIAmTheDM);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rtbPlayers, 1);
    layout->addWidget(cmdHide);
    layout->addWidget(lblNetworkError);
    layout->addWidget(StatusBar);

    // toggled also fires when code changes the box, so SetDMBoxChecked and fNet_PlayerAdded run
    // the same handler as a user's click. Setting the value the box already has emits nothing.
    connect(chkIAmTheDM, &QCheckBox::toggled, this, [this] { chkIAmTheDM_Click(); });
    connect(cmdHide, &QPushButton::clicked, this, &frmConnectStatus::cmdHide_Click);
    connect(rtbPlayers, &TeskRichTextBox::MouseUp, this,
            [this](int button, int, int x, int y) { rtbPlayers_MouseUp(button, x, y); });
    // Connected before MsgHandling learns of fNet below, so no event caused through MsgHandling
    // can come before its handler is in place.
    connect(fNet, &TeskNetwork::NetworkStateChange, this,
            &frmConnectStatus::fNet_NetworkStateChange);
    connect(fNet, &TeskNetwork::MessageReceived, this, &frmConnectStatus::fNet_MessageReceived);
    connect(fNet, &TeskNetwork::PlayerAdded, this, &frmConnectStatus::fNet_PlayerAdded);
    connect(fNet, &TeskNetwork::PlayerRemoved, this, &frmConnectStatus::fNet_PlayerRemoved);
    connect(fNet, &TeskNetwork::Error, this, &frmConnectStatus::fNet_Error);
    connect(fNet, &TeskNetwork::JoinRefused, this, &frmConnectStatus::fNet_JoinRefused);
    connect(fNet, &TeskNetwork::OtherVersion, this, &frmConnectStatus::fNet_OtherVersion);
    connect(fNet, &TeskNetwork::FileTransferRequest, this,
            &frmConnectStatus::fNet_FileTransferRequest);
    connect(fNet, &TeskNetwork::FileTransferResponse, this,
            &frmConnectStatus::fNet_FileTransferResponse);
    connect(fNet, &TeskNetwork::FileTransferProgress, this,
            &frmConnectStatus::fNet_FileTransferProgress);
    connect(fNet, &TeskNetwork::FileTransferDone, this, &frmConnectStatus::fNet_FileTransferDone);
    connect(fNet, &TeskNetwork::FileTransferCanceled, this,
            &frmConnectStatus::fNet_FileTransferCanceled);

    // Last in the constructor: from here on other code can reach the window and its control, and
    // by now all the widgets they use exist.
    veld::WindowRegistry::Instance().Add(this);
    MsgHandling::SetNetwork(fNet);
}

// Three steps in a fixed order: end the session while the handlers are still connected, withdraw
// the shared pointer, then cut the connections.
frmConnectStatus::~frmConnectStatus() {
    // The window goes with the session's control: the session ends as a
    // Disconnect ends it (players leave, the main window's commands return to
    // not connected, so Connect can start a new session).
    if (fNet->State() != TeskNetwork::StateClosed)
        fNet->Disconnect();
    // Cleared only if it still points to this window's control, so that a control set later by
    // someone else stays in place.
    if (MsgHandling::Network() == fNet)
        MsgHandling::SetNetwork(nullptr);
    // fNet outlives this class's members, since Qt deletes child objects afterwards. Without this
    // a signal from its own shutdown could reach a handler whose timers, sound and icon names are
    // gone.
    fNet->disconnect(this);
}

// A panel number outside 1 to 4 gives an empty text here and in PanelIcon. setPanel and setIcon
// make no such check; their callers pass constants from 1 to 4.
QString frmConnectStatus::PanelText(int panel) const {
    return panel >= 1 && panel <= 4 ? m_panels[panel]->text() : QString();
}

QString frmConnectStatus::PanelIcon(int panel) const {
    return panel >= 1 && panel <= 4 ? m_icons[panel] : QString();
}

void frmConnectStatus::setPanel(int panel, const QString& text) {
    m_panels[panel]->setText(text);
}

// Label and visibility change together, so an empty reason takes up no room in the layout.
void frmConnectStatus::showReason(const QString& text) {
    lblNetworkError->setText(text);
    lblNetworkError->setVisible(!text.isEmpty());
}

// The name is kept in m_icons because the label can't give it back. The cancel mark is the default
// picture, so "NotConnected" gets it, and so would a name that matches none of the branches.
void frmConnectStatus::setIcon(int panel, const QString& icon) {
    m_icons[panel] = icon;
    QStyle::StandardPixmap pixmap = QStyle::SP_DialogCancelButton;
    if (icon == kHostIcon)
        pixmap = QStyle::SP_ComputerIcon;
    else if (icon == kClientIcon)
        pixmap = QStyle::SP_DriveNetIcon;
    else if (icon == kConnectedIcon)
        pixmap = QStyle::SP_DialogApplyButton;
    // A label holds either a text or a picture, so setting the pixmap drops the text it had;
    // PanelText of an icon panel is therefore empty.
    m_panels[panel]->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
    m_panels[panel]->setToolTip(icon);
}

// ---- the network control's events ---------------------------------------

void frmConnectStatus::fNet_NetworkStateChange(int, int newState) {
    // The new state arrives as an argument, but the role comes from g_bIsHost and the DM box, so
    // both must be up to date when the control changes state.
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_NetworkStateChange"), [&] {
        const bool connected = veld::MainMenuRule::IsUp(newState);
        setPanel(1, veld::NetworkStateText(newState, g_nMyPlayerNumber));
        m_panels[1]->setToolTip({}); // a refusal's reason belongs to the refused attempt
        // The test relies on the numeric order of the state values: all states from StateListening
        // up to StateConnected clear the reason. States outside that range leave it standing, so a
        // failed attempt can still be read after the control has closed. A new state numbered
        // within the range would clear it too.
        if (newState >= TeskNetwork::StateListening && newState <= TeskNetwork::StateConnected)
            showReason({}); // trying again, or in a session
        showPlayerCount();
        setIcon(3, g_bIsHost ? kHostIcon : kClientIcon);
        setIcon(4, connected ? kConnectedIcon : kNotConnectedIcon);
        // The menus and the battle map are told only if they are loaded; neither is created for
        // this.
        if (auto* menu = veld::FindMainMenuStates())
            menu->NetworkStateChanged(newState, chkIAmTheDM->isChecked());
        if (auto* map = veld::LoadedWindow<veld::BattleMapMessages>(veld::kFrmBattleMap))
            map->SetScaleControlsVisible(chkIAmTheDM->isChecked());
    });
}

void frmConnectStatus::fNet_MessageReceived(const NetMessage& message, int) {
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_MessageReceived"),
               [&] { MsgHandling::ProcessSingleMessage(message, false); });
}

// Counted after the control changed its list: a join or a leave that changes
// no state still changes the count.
void frmConnectStatus::showPlayerCount() {
    // The number is the size of the control's own list, not of g_colPlayers, so the count can be
    // shown before the shared collection has been updated.
    setPanel(2, QString::number(fNet->Players().Items.size()));
}

void frmConnectStatus::fNet_PlayerAdded(const NetPlayer& player, bool bIsMe) {
    showPlayerCount();
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_PlayerAdded"), [&] {
        // Another player only needs an entry in the shared collection. Everything below is for
        // this copy's own join.
        if (!bIsMe) {
            GlobalFunctions::AddPlayer(player.Name, player.Number, player.Version);
            return;
        }
        // The own number comes first: the characters' owner, the DM message and the DM box's
        // handler all read it further down.
        g_nMyPlayerNumber = player.Number;
        const auto me = GlobalFunctions::GetPlayer(0);
        me->nNumber = player.Number;
        me->sVersion = player.Version;
        me->sUnique = u'#' + QString::number(player.Number);
        // Before joining, the own player is filed as "#0". With number 3 its sUnique becomes "#3",
        // the old entry goes and the same player object is added again. It has to be fetched
        // before the removal and renumbered before it is added, or the collection would keep the
        // old identity.
        g_colPlayers.Remove(QStringLiteral("#0"));
        GlobalFunctions::AddPlayerToCollection(me);
        // Characters carry their owner's number themselves, so those the player already had must
        // follow it to the new one before the reloaded characters are handed on.
        for (const auto& entry : me->m_colCharacters)
            entry.second->nOwnerNumber = g_nMyPlayerNumber;
        veld::HandOnReloadedCharacters(*me);

        // The DM minion starts with owner -1, meaning no player yet; chkIAmTheDM_Click gives it
        // the DM's number. It goes through MakeProcessSendMsg like any other minion's full data.
        clsCharacter dm;
        dm.sName = veld::kDMMinionName;
        dm.sGUID = veld::kDMMinionGUID;
        dm.nOwnerNumber = -1;
        dm.m_nFontColor = kDMColor;
        MsgHandling::MakeProcessSendMsg(veld::codes::kMinionAllStats, dm.sGUID,
                                        dm.Serialize(false));

        // Must stay after the minion's message: a change of the box runs chkIAmTheDM_Click at
        // once, which looks the minion up by its GUID and throws when it isn't there.
        chkIAmTheDM->setChecked(g_bWantDM);
    });
}

void frmConnectStatus::fNet_PlayerRemoved(const NetPlayer& player) {
    showPlayerCount();
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_PlayerRemoved"),
               [&] { GlobalFunctions::RemovePlayer(player.Number); });
}

void frmConnectStatus::fNet_Error(int number, const QString& description, const QString& source) {
    // Shown before the throw and outside the Trap, so the reason is on the window whatever the
    // Trap does with the error.
    showReason(description);
    // Thrown here only to be caught by the surrounding Trap, which gives a network error the same
    // handling as an exception from any other handler.
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_Error"),
               [&] { throw veld::VeldError(number, description, source); });
}

// The host would not let this copy join (its name): the status says so, and a
// box says why, since the user must log in under another name to join.
void frmConnectStatus::fNet_JoinRefused(const QString& text) {
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_JoinRefused"), [&] {
        // The next state change overwrites this panel and its tooltip, while the reason label
        // stays until a new attempt starts. The box comes last, so the window already shows the
        // refusal behind it.
        setPanel(1, QStringLiteral("Refused By The Host"));
        m_panels[1]->setToolTip(text);
        showReason(text);
        veld::Dialogs().MsgBox(text, veld::vbOKOnly + veld::vbExclamation,
                               QStringLiteral("Connection Refused"));
    });
}

// A copy of another protocol version met this one: neither can play with the
// other (nor send it files), which both users are told before anything else.
void frmConnectStatus::fNet_OtherVersion(const QString& text) {
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_OtherVersion"), [&] {
        showReason(text);
        veld::Dialogs().MsgBox(text, veld::vbOKOnly + veld::vbExclamation,
                               QStringLiteral("Other Version"));
    });
}

// ---- the DM box ----------------------------------------------------------------

void frmConnectStatus::chkIAmTheDM_Click() {
    // Runs on every change of the box, by user or by code. It sends the message, then updates the
    // menus, the battle map and the combat maps, and finally passes the DM minion to the current
    // DM.
    veld::Trap(QStringLiteral("frmConnectStatus.chkIAmTheDM_Click"), [&] {
        const bool checked = chkIAmTheDM->isChecked();
        if (checked) {
            // Set on both sides of the message: its processing here already sees this player as
            // the DM, and afterwards the number is this player's whatever that processing did to
            // it.
            g_nDMPlayerNumber = g_nMyPlayerNumber;
            MsgHandling::MakeProcessSendMsg(veld::codes::kIAmTheDM, PaddedOwnNumber());
            g_nDMPlayerNumber = g_nMyPlayerNumber;
        } else {
            // This branch leaves g_nDMPlayerNumber alone, so the minion's owner below is whatever
            // number stands after the message. The DM control window is closed if it is open.
            MsgHandling::MakeProcessSendMsg(veld::codes::kIAmNotTheDM, PaddedOwnNumber());
            if (auto* dm = qobject_cast<QWidget*>(
                    veld::WindowRegistry::Instance().Find(veld::kFrmDMControl)))
                veld::UnloadForm(dm);
        }
        if (auto* menu = veld::FindMainMenuStates())
            menu->DMBoxChanged(checked);
        if (auto* map = veld::LoadedWindow<veld::BattleMapMessages>(veld::kFrmBattleMap)) {
            // Every placed token redrawn where it is, for the new role.
            auto* tokens = dynamic_cast<veld::BattleMapWindow*>(map);
            // A token is redrawn by moving it to the position and direction it already has;
            // "<NoChange>" stands in for the two texts that are to stay. Tokens without a
            // character are skipped, and so are all of them if the map doesn't offer the
            // BattleMapWindow interface.
            for (const QString& guid : map->TokensInUse())
                if (const auto c = GlobalFunctions::GetCharacter(guid); c && tokens)
                    tokens->MoveBMPeice(c->sGUID, c->nX, c->nY, c->nDirection,
                                        QStringLiteral("<NoChange>"), QStringLiteral("<NoChange>"),
                                        true);
            map->SetScaleControlsVisible(checked);
        }
        // Unlike the battle map, several combat maps can be open at once, so each is told.
        for (auto* map : veld::OpenWindows<veld::CombatMapMessages>(veld::kFrmCombatMap))
            map->UpdateDMStatus();
        const auto minion = GlobalFunctions::GetMinion(veld::kDMMinionGUID);
        // The minion exists once fNet_PlayerAdded has sent it. If it is missing, the error comes
        // after the message and the map updates above have already taken effect.
        if (!minion)
            throw veld::VeldError(-1, QStringLiteral("The DM Minion Was Not Found"),
                                  QStringLiteral("frmConnectStatus.chkIAmTheDM_Click"));
        // The owner is changed before the minion is taken out and added again, so AddMinion sees
        // the new number. The local variable keeps hold of the minion between the two calls.
        minion->nOwnerNumber = g_nDMPlayerNumber;
        GlobalFunctions::RemoveMinion(minion->sGUID);
        GlobalFunctions::AddMinion(minion, false);
    });
}

bool frmConnectStatus::DMBoxChecked() const {
    return chkIAmTheDM->isChecked();
}

// More than a display change: a new value runs chkIAmTheDM_Click, which sends the DM message to
// the session.
void frmConnectStatus::SetDMBoxChecked(bool checked) {
    chkIAmTheDM->setChecked(checked);
}

// Only the user is locked out; SetDMBoxChecked still works on a disabled box.
void frmConnectStatus::EnableDMBox(bool enabled) {
    chkIAmTheDM->setEnabled(enabled);
}

// ---- the player list -----------------------------------------------------------

void frmConnectStatus::MarkPlayerLine(const QString& text, long color, bool bold) {
    rtbPlayers->SetProperties(text, color, bold);
}

void frmConnectStatus::StopTypeTimer(std::int32_t nID) {
    veld::Trap(QStringLiteral("Veldmoran.frmConnectStatus.StopTypeTimer"),
               [&] { m_typing.TypeTimer(nID).stop(); });
}

void frmConnectStatus::AddPlayerLine(const QString& text) {
    rtbPlayers->AddTextMessage(text, 0);
}

void frmConnectStatus::RemovePlayerLine(const QString& text) {
    rtbPlayers->RemoveMessage(text, true);
}

// The clicked line is cut down to its first two characters, which are read as the player number: "
// 3" gives 3. Lines in the list must therefore begin with the number in two places.
void frmConnectStatus::rtbPlayers_MouseUp(int button, int, int) {
    veld::Trap(QStringLiteral("frmConnectStatus.rtbPlayers_MouseUp"), [&] {
        rtbPlayers->SelectAtCursor(QStringLiteral("\n"), false, true);
        rtbPlayers->SetSelLength(2);
        const QString number = rtbPlayers->SelText();
        // The number has been read, so the selection is dropped and the focus leaves the list,
        // which shows no trace of the click even if nothing follows.
        rtbPlayers->SetSelStart(0);
        rtbPlayers->SetSelLength(0);
        cmdHide->setFocus();
        // A line that doesn't begin with a number is ignored for the left button. The right button
        // needs no number, as its window isn't about one player.
        if (button == 1 && vb::IsNumeric(number)) {
            const std::int32_t nID = vb::CLng(vb::Val(number));
            // A client's click opens a message to that player, with an empty text because nothing
            // was received. The hook may be unset, and then the click does nothing. Only the host
            // goes on to the kick below.
            if (!g_bIsHost) {
                if (const auto& open = veld::Chat().ReceivedMessageForPlayer)
                    open(nID, QString());
                return;
            }
            const auto player = GlobalFunctions::GetPlayer(nID);
            const int answer = veld::Dialogs().MsgBox(
                QStringLiteral("Are you sure you wish to kick player ") + player->sName + u'?',
                veld::vbYesNo + veld::vbCritical, QStringLiteral("Kicking Player"));
            if (answer != veld::vbYes)
                return;
            // The notice goes out before KickPlayer, while the player is still in the session.
            const QString notice =
                TeskUtility::MakeRTF(QStringLiteral("<Player ") + player->sName +
                                         QStringLiteral(" Has Been Kicked By The Host>"),
                                     g_nSystemFontColor, g_oSystemFont, true);
            MsgHandling::MakeProcessSendMsg(veld::codes::kSendChatMsg, QString(), QString(),
                                            notice);
            // Looked up afresh in the control's own list, because the player may have left while
            // the question was open; then there is nobody to kick.
            if (const auto target = fNet->GetPlayer(nID))
                fNet->KickPlayer(*target);
        } else if (button == 2) {
            if (QObject* chart = veld::WindowRegistry::Instance().FindOrCreate(
                    QStringLiteral("frmPlayerToCharMap")))
                veld::SetFormVisible(chart, true);
        }
    });
}

void frmConnectStatus::cmdHide_Click() {
    veld::Trap(QStringLiteral("frmConnectStatus.cmdHide_Click"),
               [&] { GlobalFunctions::HideMe(this, QStringLiteral("Connection Status")); });
}

// ---- sounds -------------------------------------------------------------------

void frmConnectStatus::PlayWavFile(const QString& sSound) {
    veld::Trap(QStringLiteral("frmConnectStatus.PlayWavFile"), [&] {
        if (!g_bSound)
            return;
        // The loaded effect is kept while the same name is asked for, so repeated sounds don't
        // read the file again. A name whose file wasn't found is remembered as well, and isn't
        // looked for again until another sound has been asked for in between.
        if (sSound != m_sLastSound || !m_sound) {
            if (m_sound)
                m_sound->stop();
            m_sound = std::make_unique<QSoundEffect>();
            // No file (the sound settings start empty) or no device: silence.
            const QString path = QFileInfo(sSound).isAbsolute() ? sSound : g_sSoundsPath + sSound;
            // A relative name is joined to g_sSoundsPath with nothing in between, so that path has
            // to end in a separator: "sounds/" and "ding.wav" give "sounds/ding.wav". An absolute
            // name is used as it is.
            if (!sSound.isEmpty() && veld::PathExists(path))
                m_sound->setSource(QUrl::fromLocalFile(veld::ResolvePath(path)));
            m_sLastSound = sSound;
        }
        // The sound plays on by itself. No pending events are run here: this
        // is called while windows unload (a player leaving as the session
        // ends), and running events there could destroy a window twice.
        m_sound->stop();
        // After the stop above, a sound that is still playing starts again from its beginning.
        m_sound->play();
    });
}

// ---- closing ------------------------------------------------------------------

void frmConnectStatus::closeEvent(QCloseEvent* event) {
    // Unloading the main window runs its stop sequence, which unloads this
    // window in turn: that unload is left to this close.
    const veld::ClosingScope closing(this);
    veld::Trap(QStringLiteral("frmConnectStatus.Form_QueryUnload"), [&] {
        // The main window asks whether to exit; this window closes either way.
        if (auto* main = qobject_cast<QWidget*>(
                veld::WindowRegistry::Instance().Find(QStringLiteral("frmMain"))))
            veld::UnloadForm(main);
    });
    // Outside the Trap, so the window closes even when unloading the main window raises an error.
    event->accept();
}

namespace veld {

// The constructor registers the new window, so the next call finds it instead of making a second
// one. Closing deletes it, so the reference shouldn't be kept beyond the current use.
frmConnectStatus& ConnectStatusWindow() {
    if (auto* open =
            qobject_cast<frmConnectStatus*>(WindowRegistry::Instance().Find(kFrmConnectStatus)))
        return *open;
    auto* made = new frmConnectStatus; // owns itself: deleted when closed
    made->setAttribute(Qt::WA_DeleteOnClose);
    return *made;
}

} // namespace veld
