// Combat tracking on the combat map: the frame "Combat" with the round and the
// shared initiative list, the DM's Start Combat and Next Rnd buttons, and the
// five members the dispatcher calls on every open combat map.
#include "combatmap/ui/frmcombatmap.h"

#include "combatmap/ui/cmboxes.h"
#include "core/messagesender.h"
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "platform/colors.h"
#include "platform/trap.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/wholeentries.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmCombatMap.") + QString::fromLatin1(procedure);
}

// After combat the button offers to begin the next one; the design caption
// "Start Combat" shows only until the first combat ends.
const QString kBeginCaption = QStringLiteral("Begin Combat");

} // namespace

void frmCombatMap::BuildCombatFrame(QVBoxLayout* right) {
    using veld::TwipsToPixels;
    framCombat = new QGroupBox(QStringLiteral("Combat"), this);
    framCombat->setObjectName(QStringLiteral("framCombat"));
    framCombat->setMinimumWidth(TwipsToPixels(2655));
    framCombat->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* combat = new QVBoxLayout(framCombat);
    lblCurRound = new QLabel(framCombat);
    lblCurRound->setObjectName(QStringLiteral("lblCurRound"));
    lblCurRound->setAlignment(Qt::AlignCenter);
    lstInit = new TeskListControl(framCombat);
    lstInit->setObjectName(QStringLiteral("lstInit"));
    lstInit->SetStyle(1);
    // The entries come in the tracker's order: by initiative as a number.
    lstInit->SetSorted(false);
    m_init = std::make_unique<veld::combat::InitiativeTracker>(*lstInit);
    // The entries show whole, names as long as a long name (longer ones show
    // shortened, whole in a tip), and the list is as high as its entries, up to
    // ten: the DM's copy, with its Next Rnd button, shows as many as the others.
    veld::KeepEntriesWhole(lstInit);
    lstInit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto fitRows = [list = lstInit] {
        constexpr int kRowsShown = 10;
        const int rows = std::clamp(list->count(), 3, kRowsShown);
        const int row =
            list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 4;
        list->setMinimumHeight(rows * row + 2 * list->frameWidth());
    };
    connect(lstInit->model(), &QAbstractItemModel::rowsInserted, lstInit, fitRows);
    connect(lstInit->model(), &QAbstractItemModel::rowsRemoved, lstInit, fitRows);
    fitRows();
    cmdNextRound = new QPushButton(QStringLiteral("Next Rnd"), framCombat);
    cmdNextRound->setObjectName(QStringLiteral("cmdNextRound"));
    combat->addWidget(lblCurRound);
    combat->addWidget(lstInit);
    combat->addWidget(cmdNextRound);
    framCombat->hide();
    // The overview stands below the frame while it shows, in its place otherwise.
    right->addWidget(framCombat);
    right->addWidget(picGlobalMap);

    connect(lstInit, &TeskListControl::ItemCheck, this, [this](int i) { lstInit_ItemCheck(i); });
    connect(cmdNextRound, &QPushButton::clicked, this, [this] { cmdNextRound_Click(); });
}

void frmCombatMap::cmdCombat_Click() {
    veld::Trap(Trace("cmdCombat_Click"), [&] {
        // The round decides, not the caption.
        if (g_nCombatRound < 0)
            veld::SendGameMessage(veld::codes::kBeginCombat,
                                  {QString::number(veld::combat::RollMonstersInitiative())});
        else
            veld::SendGameMessage(veld::codes::kEndCombat, {});
    });
}

void frmCombatMap::cmdNextRound_Click() {
    veld::Trap(Trace("cmdNextRound_Click"), [&] {
        veld::SendGameMessage(veld::codes::kNextRound, {});
        veld::SendGameMessage(veld::codes::kCharInit,
                              {QString(), QString::number(veld::combat::RollMonstersInitiative())});
    });
}

void frmCombatMap::BeginCombat(int /*nInitValMonstersRolled*/) {
    veld::Trap(Trace("BeginCombat"), [&] {
        cmdCombat->setText(QStringLiteral("End Combat"));
        // The copy's rolls and the monsters' entry follow once every window
        // has begun (the dispatcher sends them).
        NextRound();
    });
}

void frmCombatMap::NextRound() {
    veld::Trap(Trace("NextRound"), [&] {
        framCombat->show();
        cmdNextRound->setVisible(g_nDMPlayerNumber == g_nMyPlayerNumber);
        lblCurRound->setText(veld::combat::RoundCaption(g_nCombatRound));
        m_init->Clear();
    });
}

void frmCombatMap::EndCombat() {
    veld::Trap(Trace("EndCombat"), [&] {
        cmdCombat->setText(kBeginCaption);
        framCombat->hide();
    });
}

void frmCombatMap::CharInit(const QString& sCharGUID, int nInit) {
    veld::Trap(Trace("CharInit"), [&] { m_init->CharInit(sCharGUID, nInit); });
}

void frmCombatMap::SelectInit(const QString& sCharGUID, bool bValue) {
    veld::Trap(Trace("SelectInit"), [&] {
        m_bIgnoreEvents = true;
        m_init->SelectInit(sCharGUID, bValue);
        m_bIgnoreEvents = false;
    });
    m_bIgnoreEvents = false;
}

void frmCombatMap::lstInit_ItemCheck(int index) {
    if (m_bIgnoreEvents)
        return;
    veld::Trap(Trace("lstInit_ItemCheck"), [&] { m_init->ItemCheck(index); });
}

void frmCombatMap::JoinRunningCombat() {
    veld::Trap(Trace("JoinRunningCombat"), [&] {
        cmdCombat->setText(QStringLiteral("End Combat"));
        NextRound();
        // The round's entries as this copy has them; the own characters roll
        // only when this copy has not rolled them in this round.
        m_init->ShowCopyOf(veld::combat::ThisRound());
        veld::combat::RollOwnInitiativesOnce();
    });
}
