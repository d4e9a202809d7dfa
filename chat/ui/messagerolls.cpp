// The instant message window's roll buttons: the chat room's rolls in a plain
// form, for the talking character only, without macros, and an initiative that
// no other copy sees.
#include "chat/ui/frmmessage.h"

#include "characters/clscharacter.h"
#include "chat/rolls.h"
#include "chat/ui/statbuttons.h"
#include "core/sessionglobals.h"
#include "platform/errors.h"
#include "platform/trap.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmMessage_3_2_0.") + QLatin1StringView(procedure);
}

} // namespace

// Builds the group box with the roll buttons and returns it; the window is its Qt parent and so
// deletes it, while framStats keeps a pointer for later use. The Click handlers it connects call
// the Roll methods, and these hand their text to InsertRoll.
QGroupBox* frmMessage_3_2_0::buildRollButtons() {
    framStats = new QGroupBox(this);
    framStats->setObjectName(QStringLiteral("framStats"));
    auto* grid = new QGridLayout(framStats);
    grid->setSpacing(2);
    cmdRollStat = veld::rolls::MakeStatButtons(
        framStats, veld::rolls::StatCaptions::MessageWindow,
        [this](int index, Qt::KeyboardModifiers keys) { cmdRollStat_Click(index, keys); });
    // Two buttons to a row: index 5 lands in row 2, column 1, and the thirteenth, index 12, in row
    // 6, column 0. Row 7 is therefore free for the attack and initiative buttons below.
    for (size_t i = 0; i < cmdRollStat.size(); ++i)
        grid->addWidget(cmdRollStat[i], static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    cmdRollAttack = new QPushButton(QStringLiteral("Atck"), framStats);
    cmdRollAttack->setObjectName(QStringLiteral("cmdRollAttack"));
    cmdRollInit = new QPushButton(QStringLiteral("Init"), framStats);
    cmdRollInit->setObjectName(QStringLiteral("cmdRollInit"));
    grid->addWidget(cmdRollAttack, 7, 0);
    grid->addWidget(cmdRollInit, 7, 1);
    connect(cmdRollAttack, &QPushButton::clicked, this,
            [this] { cmdRollAttack_Click(QGuiApplication::keyboardModifiers()); });
    connect(cmdRollInit, &QPushButton::clicked, this,
            [this] { cmdRollInit_Click(QGuiApplication::keyboardModifiers()); });
    return framStats;
}

void frmMessage_3_2_0::cmdRollStat_Click(int index, Qt::KeyboardModifiers keys) {
    veld::Trap(Trace("cmdRollStat_Click"), [&] {
        // Tested before the cast to size_t, which would turn a negative index into a huge one.
        if (index < 0 || index >= static_cast<int>(cmdRollStat.size()))
            return;
        // The Tag property names the character field to roll; the button's caption serves as the
        // name of the roll.
        const QPushButton* button = cmdRollStat[static_cast<size_t>(index)];
        RollStat(button->property("Tag").toString(), button->text());
        // Shift sends the box's text at once in the talking character's name. Without it the roll
        // stays in the box, where the user can still edit it.
        if (keys.testFlag(Qt::ShiftModifier))
            Send(m_oCharTalkingPtr);
    });
}

void frmMessage_3_2_0::cmdRollAttack_Click(Qt::KeyboardModifiers keys) {
    veld::Trap(Trace("cmdRollAttack_Click"), [&] {
        RollAttack();
        if (keys.testFlag(Qt::ShiftModifier))
            Send(m_oCharTalkingPtr);
    });
}

void frmMessage_3_2_0::cmdRollInit_Click(Qt::KeyboardModifiers keys) {
    veld::Trap(Trace("cmdRollInit_Click"), [&] {
        RollInit();
        if (keys.testFlag(Qt::ShiftModifier))
            Send(m_oCharTalkingPtr);
    });
}

void frmMessage_3_2_0::RollStat(const QString& sStat, const QString& sStatName) {
    veld::Trap(Trace("RollStat"), [&] {
        // Raised inside the trap and before the pointer is used, since the window may have no
        // talking character.
        if (!m_oCharTalkingPtr)
            veld::RaiseError(QStringLiteral("No character is chosen to roll"), Trace("RollStat"));
        InsertRoll(m_oCharTalkingPtr->RollStat(sStat, sStatName));
    });
}

void frmMessage_3_2_0::RollAttack() {
    veld::Trap(Trace("RollAttack"), [&] {
        if (!m_oCharTalkingPtr)
            veld::RaiseError(QStringLiteral("No character is chosen to roll"), Trace("RollAttack"));
        clsCharacter& character = *m_oCharTalkingPtr;
        // ChooseAttackRound picks the round from the character and the current combat round, and
        // CharacterAttack makes the text for that round.
        InsertRoll(
            character.CharacterAttack(veld::rolls::ChooseAttackRound(character, g_nCombatRound)));
    });
}

void frmMessage_3_2_0::RollInit() {
    veld::Trap(Trace("RollInit"), [&] {
        if (!m_oCharTalkingPtr)
            veld::RaiseError(QStringLiteral("No character is chosen to roll"), Trace("RollInit"));
        InsertRoll(veld::rolls::InitiativeText(veld::rolls::PlainInitiative(*m_oCharTalkingPtr)));
    });
}

// Appends a roll on a line of its own, keeping what the user has typed: "A" in the box and a roll
// "B" give "A", a line break and "B", while an empty box gets just "B".
void frmMessage_3_2_0::InsertRoll(const QString& text) {
    // insertPlainText writes at the cursor and replaces a selection, so the cursor first goes to
    // the end, which also drops the selection.
    txtSendString->moveCursor(QTextCursor::End);
    if (!txtSendString->toPlainText().isEmpty())
        txtSendString->insertPlainText(QStringLiteral("\n"));
    txtSendString->insertPlainText(text);
    txtSendString->setFocus();
    txtSendString->moveCursor(QTextCursor::End);
}
