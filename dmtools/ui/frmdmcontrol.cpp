/*
 * Builds the three tabs of the DM's control window and turns clicks into game messages, minion
 * turns and character look-ups. The constructor creates the widgets, registers the window, then
 * lets Form_Load() fill the character list and set the combat buttons. Button states follow
 * g_nCombatRound and the presence of the battle map through UpdateCombatTracking(). Replies to an
 * acknowledgement request gather in dm::Replies(), and the reply box shows their tally and who is
 * still outstanding.
 */
#include "dmtools/ui/frmdmcontrol.h"

#include "characters/ui/characterform.h"
#include "core/messagesender.h"
#include "core/pickers.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/dmcontrol.h"
#include "network/messagecodes.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace veld;

namespace {

const QString kWindow = QStringLiteral("frmDMControl");

QString Trace(const char* procedure) {
    return kWindow + u'.' + QString::fromLatin1(procedure);
}

// A disabled box of the stats frame, bound to a character field by its Tag.
template <typename Box> Box* StatBox(QWidget* parent, const QString& tag) {
    // The parent matters beyond ownership: lstCharacters_Click() hands the stats frame to
    // CharacterForm::SetToForm(), so the box has to sit inside that frame.
    auto* box = new Box(parent);
    box->setProperty("Tag", tag);
    box->setEnabled(false);
    box->setBackgroundRole(QPalette::Button);
    return box;
}

// An editable combo can show a text that is not among its entries. Adding entries to an empty
// combo selects the first one, so the text is blanked afterwards; otherwise a class box would read
// "Worrior" before a character was chosen.
QComboBox* StatCombo(QWidget* parent, const QString& tag, const QStringList& list) {
    auto* box = StatBox<QComboBox>(parent, tag);
    box->setEditable(true);
    box->addItems(list);
    box->setCurrentText(QString());
    return box;
}

} // namespace

// The combo is made editable first because lineEdit() is null until then. The read-only line edit
// blocks typing, yet lets SetTally() show a text that matches no entry.
ReplyBox::ReplyBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void ReplyBox::SetTally(const QString& text) {
    setEditText(text);
}

QString ReplyBox::Tally() const {
    return currentText();
}

// The signal goes out before the base class opens the list, so the directly connected
// cboReplys_DropDown() has finished its refill by the time the entries are shown.
void ReplyBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

frmDMControl::frmDMControl(QWidget* parent) : QWidget(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("DM Control"));
    // Closing destroys the window, and cmdOK simply closes it, so pointers to the window or its
    // boxes must not be kept past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    // 6675 x 6750 twips at 15 twips per pixel.
    resize(445, 450);

    SSTab1 = new QTabWidget(this);
    SSTab1->addTab(buildCombatTab(), QStringLiteral("Combat"));
    SSTab1->addTab(buildStatsTab(), QStringLiteral("Player Stats"));
    SSTab1->addTab(buildBroadcastTab(), QStringLiteral("Broadcasting"));
    cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    layout->addLayout(bottom);

    // Registration and loading come last: Form_Load() uses the character list and the combat
    // buttons, which are null until the build methods have run.
    WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmDMControl::~frmDMControl() = default;

QWidget* frmDMControl::buildCombatTab() {
    auto* tab = new QWidget;
    auto* combat = new QGroupBox(QStringLiteral("Combat Control"), tab);
    cmdBeginCombat = new QPushButton(QStringLiteral("Begin Combat"), combat);
    cmdEndRound = new QPushButton(QStringLiteral("End Round"), combat);
    auto* combatLayout = new QVBoxLayout(combat);
    combatLayout->addWidget(cmdBeginCombat);
    combatLayout->addWidget(cmdEndRound);

    auto* ai = new QGroupBox(QStringLiteral("AI Controls"), tab);
    cmdMonstGo = new QPushButton(QStringLiteral("Monsters Go"), ai);
    cmdMonstGo->setEnabled(false);
    cmdEndRoundThenMonstGo = new QPushButton(QStringLiteral("End Round Then Monsters Go"), ai);
    auto* note = new QLabel(QStringLiteral("(The Battle-Map Must Be Open For Access To These "
                                           "Functions)"),
                            ai);
    note->setWordWrap(true);
    auto* aiLayout = new QVBoxLayout(ai);
    aiLayout->addWidget(cmdMonstGo);
    aiLayout->addWidget(cmdEndRoundThenMonstGo);
    aiLayout->addWidget(note);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(combat);
    layout->addWidget(ai);
    layout->addStretch();

    connect(cmdBeginCombat, &QPushButton::clicked, this, &frmDMControl::cmdBeginCombat_Click);
    connect(cmdEndRound, &QPushButton::clicked, this, &frmDMControl::cmdEndRound_Click);
    connect(cmdMonstGo, &QPushButton::clicked, this, &frmDMControl::cmdMonstGo_Click);
    connect(cmdEndRoundThenMonstGo, &QPushButton::clicked, this,
            &frmDMControl::cmdEndRoundThenMonstGo_Click);
    return tab;
}

QWidget* frmDMControl::buildStatsTab() {
    auto* tab = new QWidget;
    lstCharacterList = new TeskListControl(tab);
    veld::KeepEntriesWhole(lstCharacterList); // long character names show whole
    connect(lstCharacterList, &TeskListControl::Click, this, &frmDMControl::lstCharacters_Click);

    fraStats = new QGroupBox(QStringLiteral("Player Stats"), tab);
    auto* grid = new QGridLayout(fraStats);
    // The next free grid row, shared by the loop and the pair lambda. The name takes row 0, nStr
    // row 1 and the exceptional strength combo row 2, so nDex lands on 3 and nSpell on 14. The SP
    // and HP pairs follow on 15 and 16, the classes on 17.
    int row = 0;
    grid->addWidget(StatBox<QLineEdit>(fraStats, QStringLiteral("sName")), row++, 0, 1, 4);
    const struct {
        const char* tag;
        const char* caption;
    } abilities[] = {{"nStr", "(Str)ength"},
                     {"nDex", "(Dex)terity"},
                     {"nCon", "(Con)stitution"},
                     {"nInt", "(Int)elligence"},
                     {"nWis", "(Wis)dom"},
                     {"nChr", "(Chr)isma"},
                     {"nCom", "(Com)liness"},
                     {"nPer", "(Per)ception"},
                     {"nDeath", "Para/Pois/Death"},
                     {"nRod", "Rod/Staff/Wand"},
                     {"nPoly", "Petrification/Polymorph"},
                     {"nBreath", "Breath Weapon"},
                     {"nSpell", "Spell"}};
    for (const auto& a : abilities) {
        grid->addWidget(StatBox<QLineEdit>(fraStats, QString::fromLatin1(a.tag)), row, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(a.caption), fraStats), row, 1, 1, 3);
        ++row;
        // Compared as QString, because comparing the char pointers would test addresses and not
        // text.
        if (QString::fromLatin1(a.tag) == QStringLiteral("nStr")) {
            grid->addWidget(
                StatCombo(fraStats, QStringLiteral("sExceptionalStr"),
                          {QStringLiteral("01-50"), QStringLiteral("51-75"),
                           QStringLiteral("76-90"), QStringLiteral("91-99"), QStringLiteral("00")}),
                row++, 0);
        }
    }
    const auto pair = [&](const char* caption, const char* first, const char* second) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), fraStats), row, 0);
        grid->addWidget(StatBox<QLineEdit>(fraStats, QString::fromLatin1(first)), row, 1);
        grid->addWidget(new QLabel(QStringLiteral("/"), fraStats), row, 2);
        grid->addWidget(StatBox<QLineEdit>(fraStats, QString::fromLatin1(second)), row, 3);
        ++row;
    };
    pair("Max SP = ", "nSP", "nMaxSP");
    pair("Max HP = ", "nHP", "nMaxHP");
    QStringList levels;
    for (int i = 1; i <= 19; ++i)
        levels << QString::number(i);
    levels << QStringLiteral("20+");
    const QStringList classes = {QStringLiteral("Worrior"), QStringLiteral("Fighter"),
                                 QStringLiteral("Paladin"), QStringLiteral("Mage"),
                                 QStringLiteral("Priest"),  QStringLiteral("Druid"),
                                 QStringLiteral("Theif")};
    grid->addWidget(StatCombo(fraStats, QStringLiteral("sClass1"), classes), row, 0);
    grid->addWidget(StatCombo(fraStats, QStringLiteral("nLevel1"), levels), row, 1);
    grid->addWidget(StatCombo(fraStats, QStringLiteral("sClass2"), classes), row, 2);
    grid->addWidget(StatCombo(fraStats, QStringLiteral("nLevel2"), levels), row, 3);

    auto* names = new QVBoxLayout;
    names->addWidget(new QLabel(QStringLiteral("Name"), tab));
    names->addWidget(lstCharacterList, 1);
    auto* layout = new QHBoxLayout(tab);
    layout->addLayout(names, 1);
    layout->addWidget(fraStats, 2);
    return tab;
}

QWidget* frmDMControl::buildBroadcastTab() {
    auto* tab = new QWidget;
    auto* ack = new QGroupBox(QStringLiteral("Request Acknloadgement"), tab);
    cboMessage = new QComboBox(ack);
    cboMessage->setEditable(true);
    cboMessage->setInsertPolicy(QComboBox::NoInsert);
    cboMessage->addItems({QStringLiteral("Beginning of Round "),
                          QStringLiteral("Are you still here?"), QStringLiteral("Wakup Test"),
                          QStringLiteral("Time to begin Play")});
    cboMessage->setEditText(QStringLiteral("Beginning of Round "));
    cboRnd = new QComboBox(ack);
    cboRnd->setEditable(true);
    cboRnd->setInsertPolicy(QComboBox::NoInsert);
    cboRnd->addItem(QStringLiteral("None"));
    for (int i = 1; i <= 15; ++i)
        cboRnd->addItem(QString::number(i));
    // Changes the shown text while the current index stays on "None". cmdRndAcknoladge_Click()
    // reads currentText(), which for an editable combo is the text in the box, so 1 is what
    // counts.
    cboRnd->setEditText(QStringLiteral("1"));
    cmdRndAcknoladge = new QPushButton(QStringLiteral("Request Acknoladge"), ack);
    cboReplys = new ReplyBox(ack);
    auto* ackGrid = new QGridLayout(ack);
    ackGrid->addWidget(new QLabel(QStringLiteral("Message To Send"), ack), 0, 0);
    ackGrid->addWidget(cboMessage, 1, 0);
    ackGrid->addWidget(new QLabel(QStringLiteral("Auto Num"), ack), 0, 1);
    ackGrid->addWidget(cboRnd, 1, 1);
    auto* note = new QLabel(QStringLiteral("(Set Auto Number = None for Non Rnd messages)"), ack);
    note->setWordWrap(true);
    ackGrid->addWidget(note, 2, 0, 1, 2);
    ackGrid->addWidget(cmdRndAcknoladge, 3, 0);
    ackGrid->addWidget(new QLabel(QStringLiteral("Who Has Replied"), ack), 4, 0);
    ackGrid->addWidget(cboReplys, 5, 0, 1, 2);

    auto* broadcast = new QGroupBox(QStringLiteral("Broadcast To All Chat Rooms"), tab);
    txtMessage = new QPlainTextEdit(broadcast);
    cmdFMBroadcast = new QPushButton(QStringLiteral("DM Broadcast"), broadcast);
    auto* broadcastLayout = new QVBoxLayout(broadcast);
    broadcastLayout->addWidget(txtMessage, 1);
    broadcastLayout->addWidget(cmdFMBroadcast, 0, Qt::AlignRight);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(ack);
    layout->addWidget(broadcast, 1);

    connect(cmdFMBroadcast, &QPushButton::clicked, this, &frmDMControl::cmdFMBroadcast_Click);
    connect(cmdRndAcknoladge, &QPushButton::clicked, this, &frmDMControl::cmdRndAcknoladge_Click);
    connect(cboReplys, &ReplyBox::DropDown, this, &frmDMControl::cboReplys_DropDown);
    return tab;
}

// Both loading calls work on a list cleared once beforehand. When g_colPlayers is empty the list
// stays empty, but the combat buttons are still brought up to date.
void frmDMControl::Form_Load() {
    Trap(Trace("Form_Load"), [&] {
        lstCharacterList->Clear();
        if (g_colPlayers.Count() > 0) {
            GlobalFunctions::LoadWithAllChars_OLD(*lstCharacterList, true, false);
            GlobalFunctions::LoadWithAllChars_OLD(*lstCharacterList, false, false);
        }
        UpdateCombatTracking();
    });
}

KeyedList& frmDMControl::lstCharacters() {
    return *lstCharacterList;
}

// Works out the button states afresh from the round number and from whether the battle map is
// loaded, so repeated calls do no harm. It has to be called after either of them changes, since
// nothing here watches them.
void frmDMControl::UpdateCombatTracking() {
    Trap(Trace("UpdateCombatTracking"), [&] {
        const dm::CombatButtons buttons =
            dm::TrackingFor(g_nCombatRound, TeskUtility::IsFormLoaded(kFrmBattleMap));
        cmdBeginCombat->setText(buttons.beginCaption);
        cmdEndRound->setEnabled(buttons.endRoundEnabled);
        cmdEndRoundThenMonstGo->setEnabled(buttons.minionButtonsEnabled);
        cmdMonstGo->setEnabled(buttons.minionButtonsEnabled);
    });
}

// The general update has to come first: it sets cmdMonstGo from minionButtonsEnabled and could
// undo the unconditional enabling below if the two steps were swapped.
void frmDMControl::BattleMapOpened() {
    Trap(Trace("BattleMapOpened"), [&] {
        UpdateCombatTracking();
        // The minions' turn needs only the map's scale: offered in and out of combat.
        cmdMonstGo->setEnabled(true);
    });
}

// One button serves both directions, and the sign of g_nCombatRound decides: -1 sends kBeginCombat
// with the rolled monster initiative as text, while 0 or 3 sends kEndCombat without arguments. The
// round number is not changed here.
void frmDMControl::cmdBeginCombat_Click() {
    Trap(Trace("cmdBeginCombat_Click"), [&] {
        if (g_nCombatRound < 0)
            SendGameMessage(codes::kBeginCombat, {QString::number(dm::RollMonstersInitiative())});
        else
            SendGameMessage(codes::kEndCombat, {});
    });
}

void frmDMControl::cmdEndRound_Click() {
    Trap(Trace("cmdEndRound_Click"), [&] { SendGameMessage(codes::kNextRound, {}); });
}

void frmDMControl::cmdEndRoundThenMonstGo_Click() {
    Trap(Trace("cmdEndRoundThenMonstGo_Click"), [&] {
        // The local echo advances the round before the minions act.
        SendGameMessage(codes::kNextRound, {});
        // Shares one Trap with the sending, so an exception from SendGameMessage() skips the
        // minions' turn.
        GlobalFunctions::MinionsTakeTurn();
    });
}

void frmDMControl::cmdMonstGo_Click() {
    Trap(Trace("cmdMonstGo_Click"), [&] { GlobalFunctions::MinionsTakeTurn(); });
}

// The text goes out behind a fixed prefix: "Rest here" becomes "DM:  Rest here", and an empty box
// still sends the prefix. The box is not cleared, so the text can be edited and sent again.
void frmDMControl::cmdFMBroadcast_Click() {
    Trap(Trace("cmdFMBroadcast_Click"), [&] {
        SendGameMessage(codes::kBroadcast, {QStringLiteral("DM:  ") + txtMessage->toPlainText()});
    });
}

void frmDMControl::cmdRndAcknoladge_Click() {
    Trap(Trace("cmdRndAcknoladge_Click"), [&] {
        const QString question = dm::AckQuestion(cboMessage->currentText(), cboRnd->currentText());
        // The old replies and tally are dropped before the request is sent. Done afterwards, the
        // clearing could wipe out an answer to the new question.
        dm::Replies().Clear();
        cboReplys->SetTally(QStringLiteral("None Have"));
        SendGameMessage(codes::kAckRequest, {question});
    });
}

// Marks the sender before counting, so the new tally includes this reply. The text is worked out
// again from the registered players each time, so it also follows changes among them.
void frmDMControl::AckReplyReceived(std::int16_t nWho) {
    Trap(Trace("AckReplyReceived"), [&] {
        dm::Replies().Mark(nWho);
        cboReplys->SetTally(dm::Replies().Tally(dm::RegisteredPlayers(), g_nMyPlayerNumber));
    });
}

// Clearing an editable combo also empties its text, and the first entry added to an empty combo
// becomes the current one. Without putting the tally back last, the box would show a player's name
// or nothing.
void frmDMControl::cboReplys_DropDown() {
    Trap(Trace("cboReplys_DropDown"), [&] {
        // The tally text stays while the list is refilled.
        const QString tally = cboReplys->Tally();
        cboReplys->clear();
        cboReplys->addItems(dm::Replies().Outstanding(dm::RegisteredPlayers(), g_nMyPlayerNumber));
        cboReplys->SetTally(tally);
    });
}

// GetCharacter() may find nothing for the key, so the result is checked before use. In that case
// the error is thrown before SetToForm(), and the stats frame keeps what it showed.
void frmDMControl::lstCharacters_Click() {
    Trap(Trace("lstCharacters_Click"), [&] {
        const auto character =
            GlobalFunctions::GetCharacter(lstCharacterList->GetCurrentSelectedItemsKey());
        if (!character)
            throw VeldError(91, QStringLiteral("Object variable or With block variable not set"));
        CharacterForm::SetToForm(*character, *fraStats);
    });
}

// Goes through the click handler, so the character is looked up again and its current values are
// shown. The guard keeps the case without a selection away from that handler, which treats a
// missing character as an error.
void frmDMControl::RefreshPlayerStats() {
    if (lstCharacterList->ListIndex() >= 0)
        lstCharacters_Click();
}
