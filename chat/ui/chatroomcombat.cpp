// The chat room's side of combat: the tab "Init" with its initiative list, the
// DM's Start Combat and Next Round buttons, and the five members the dispatcher
// calls on every open room while combat runs.
#include "chat/ui/frmchatroom.h"

#include "core/sessionglobals.h"
#include "core/settings.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/richtext/makertf.h"
#include "platform/trap.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmChatRoom_3_0_0.") + QLatin1StringView(procedure);
}

QString SystemRtf(const QString& text) {
    return TeskUtility::MakeRTF(text, g_nSystemFontColor, g_oSystemFont, false);
}

// Read at the moment of use, so NextRound decides anew on every round who may press the button.
bool IAmTheDM() {
    return g_nMyPlayerNumber == g_nDMPlayerNumber;
}

} // namespace

void frmChatRoom_3_0_0::buildInitTab(QWidget* tab) {
    auto* layout = new QGridLayout(tab);
    lstInit = new TeskListControl(tab);
    lstInit->setObjectName(QStringLiteral("lstInit"));
    lstInit->SetStyle(1);
    // The entries come in the tracker's order: by initiative as a number.
    lstInit->SetSorted(false);
    // The tracker is built on lstInit, so the list has to exist first; the combat methods below
    // change the list through the tracker.
    m_init = std::make_unique<veld::combat::InitiativeTracker>(*lstInit);
    layout->addWidget(lstInit, 0, 0, 1, 2);
    // Index 1 is this tab's pair of roll buttons. buildRollButtons makes index 0 and then names
    // and connects both pairs, so this tab must be built before it.
    cmdRollInit[1] = new QPushButton(QStringLiteral("Roll Init"), tab);
    cmdRollInit[1]->setObjectName(QStringLiteral("cmdRollInit"));
    cmdRollAttack[1] = new QPushButton(QStringLiteral("Roll Attack"), tab);
    cmdRollAttack[1]->setObjectName(QStringLiteral("cmdRollAttack"));
    layout->addWidget(cmdRollInit[1], 1, 0);
    layout->addWidget(cmdRollAttack[1], 1, 1);
    cmdStartCombat = new QPushButton(QStringLiteral("Start Combat"), tab);
    cmdStartCombat->setObjectName(QStringLiteral("cmdStartCombat"));
    // Form_Load enables this button for the DM; cmdNextRound stays disabled until NextRound runs.
    cmdStartCombat->setEnabled(false);
    cmdNextRound = new QPushButton(QStringLiteral("Next Round"), tab);
    cmdNextRound->setObjectName(QStringLiteral("cmdNextRound"));
    cmdNextRound->setEnabled(false);
    layout->addWidget(cmdStartCombat, 2, 0);
    layout->addWidget(cmdNextRound, 2, 1);
    layout->setRowStretch(0, 1);

    connect(lstInit, &TeskListControl::ItemCheck, this, &frmChatRoom_3_0_0::lstInit_ItemCheck);
    connect(cmdStartCombat, &QPushButton::clicked, this, &frmChatRoom_3_0_0::cmdStartCombat_Click);
    connect(cmdNextRound, &QPushButton::clicked, this, &frmChatRoom_3_0_0::cmdNextRound_Click);
}

// Sends a message and changes nothing in the room itself: caption, title and list change in
// BeginCombat and EndCombat. A round below 0 means that no combat is running.
void frmChatRoom_3_0_0::cmdStartCombat_Click() {
    veld::Trap(Trace("cmdStartCombat_Click"), [&] {
        // The round decides, not the caption: a room opened during combat
        // still reads "Start Combat".
        if (g_nCombatRound < 0)
            MsgHandling::MakeProcessSendMsg(veld::codes::kBeginCombat,
                                            veld::combat::RollMonstersInitiative());
        else
            MsgHandling::MakeProcessSendMsg(veld::codes::kEndCombat);
    });
}

void frmChatRoom_3_0_0::cmdNextRound_Click() {
    veld::Trap(Trace("cmdNextRound_Click"), [&] {
        // The round is announced before the monsters' new roll, which goes out with an empty GUID
        // in place of a character's.
        MsgHandling::MakeProcessSendMsg(veld::codes::kNextRound);
        MsgHandling::MakeProcessSendMsg(veld::codes::kCharInit, QString(),
                                        veld::combat::RollMonstersInitiative());
    });
}

// g_nCombatRound must already hold the new round, because the title and NextRound read it. Both
// notices pass true and so are kept for replay.
void frmChatRoom_3_0_0::BeginCombat(int nInitValMonstersRolled) {
    veld::Trap(Trace("BeginCombat"), [&] {
        AddRTFMessage(QString(), SystemRtf(QStringLiteral("<Combat Has Begun, Round 1>")), true);
        AddRTFMessage(QString(),
                      SystemRtf(QStringLiteral("<Opponents Rolled An Initative Of ") +
                                QString::number(nInitValMonstersRolled) +
                                QStringLiteral(", You May Go If You Beat This>")),
                      true);
        FireAnEvent(QStringLiteral("Event_CombatBegins()"), nullptr);
        setWindowTitle(veld::combat::ChatRoomCaption(g_nCombatRound));
        // Entries of an earlier fight go before those of the new one arrive through CharInit.
        m_init->Clear();
        cmdStartCombat->setText(QStringLiteral("End Combat"));
        // The round notice; the copy's rolls and the monsters' entry follow
        // once every window has begun (the dispatcher sends them).
        NextRound();
    });
}

// Also the last step of BeginCombat, so scripts get Event_CombatBegins first and then
// Event_NextCombatRound with the starting round. Writing straight to rtbChat skips the trimming of
// old lines; the next line through AddRTFMessage makes up for it.
void frmChatRoom_3_0_0::NextRound() {
    veld::Trap(Trace("NextRound"), [&] {
        const QString round = QString::number(g_nCombatRound);
        // Not kept for replay, and no blink.
        rtbChat->AddTextMessage(QStringLiteral("<Next Round Of Combat, Round ") + round + u'>',
                                g_nSystemFontColor, g_oSystemFont);
        FireAnEvent(QStringLiteral("Event_NextCombatRound(") + round + u')', nullptr);
        setWindowTitle(veld::combat::ChatRoomCaption(g_nCombatRound));
        // The button wakes up here for the DM and stays grey for the other players.
        cmdNextRound->setEnabled(IAmTheDM());
    });
}

void frmChatRoom_3_0_0::EndCombat() {
    veld::Trap(Trace("EndCombat"), [&] {
        AddRTFMessage(QString(), SystemRtf(QStringLiteral("<Combat Has Ended>")), true);
        FireAnEvent(QStringLiteral("Event_CombatEnds()"), nullptr);
        // The fixed -1 makes the title independent of whether the global round has been reset yet.
        setWindowTitle(veld::combat::ChatRoomCaption(-1));
        m_init->Clear();
        cmdStartCombat->setText(QStringLiteral("Start Combat"));
        cmdNextRound->setEnabled(false);
    });
}

void frmChatRoom_3_0_0::CharInit(const QString& sCharGUID, int nInit) {
    veld::Trap(Trace("CharInit"), [&] { m_init->CharInit(sCharGUID, nInit); });
}

// Checking an entry from code can raise ItemCheck just as a click does. m_bLoading makes
// lstInit_ItemCheck ignore it, so the change is not handled as the user's own.
void frmChatRoom_3_0_0::SelectInit(const QString& sCharGUID, bool bValue) {
    veld::Trap(Trace("SelectInit"), [&] {
        m_bLoading = true;
        m_init->SelectInit(sCharGUID, bValue);
        m_bLoading = false;
    });
    // Repeated outside the trap: had SelectInit raised, the reset inside would be skipped and
    // later clicks in the list would be ignored.
    m_bLoading = false;
}

// Form_Load holds the same flag, so checks made while the room loads are ignored too.
void frmChatRoom_3_0_0::lstInit_ItemCheck(int index) {
    if (m_bLoading)
        return;
    veld::Trap(Trace("lstInit_ItemCheck"), [&] { m_init->ItemCheck(index); });
}
