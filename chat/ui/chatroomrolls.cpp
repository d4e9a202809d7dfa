// The chat room's roll buttons: an attack, an initiative, or a save or ability
// check for the talking character, or for all my characters (Ctrl) or all my
// minions (Alt). The roll text goes into the input box, or to the talking
// character's roll macro when it has one.
#include "chat/ui/frmchatroom.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "chat/rolls.h"
#include "chat/ui/statbuttons.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/richtext/makertf.h"
#include "platform/trap.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmChatRoom_3_0_0.") + QLatin1StringView(procedure);
}

void RequireCharacter(const std::shared_ptr<clsCharacter>& oChar, const char* procedure) {
    if (!oChar)
        veld::RaiseError(QStringLiteral("No character is chosen to roll"),
                         QStringLiteral("Veldmoran.frmChatRoom_3_0_0.") +
                             QLatin1StringView(procedure));
}

// The roll takes the colour and font of the character that rolls, not of the speaker, so a group
// roll shows each character in its own style.
QString RollRtf(const clsCharacter& oChar, const QString& text) {
    return TeskUtility::MakeRTF(text, oChar.m_nFontColor, oChar.m_oFont, false);
}

} // namespace

// row comes in as the first free grid row and leaves as the next free one. From row 2, thirteen
// buttons take rows 2 to 8, attack and initiative take row 9, and row ends as 10.
void frmChatRoom_3_0_0::buildRollButtons(QWidget* tab, QGridLayout* layout, int& row) {
    // Saves and checks two to a row; attack and initiative below them.
    cmdRollStat = veld::rolls::MakeStatButtons(
        tab, veld::rolls::StatCaptions::Room,
        [this](int index, Qt::KeyboardModifiers keys) { cmdRollStat_Click(index, keys); });
    // Even indexes go to column 0 and odd ones to column 2, each two columns wide. Button 5 lands
    // two rows below the start, on the right.
    for (size_t i = 0; i < cmdRollStat.size(); ++i)
        layout->addWidget(cmdRollStat[i], row + static_cast<int>(i) / 2,
                          static_cast<int>(i % 2) * 2, 1, 2);
    // Rounded up: thirteen buttons need seven rows, the last of them half filled.
    row += (static_cast<int>(cmdRollStat.size()) + 1) / 2;
    cmdRollAttack[0] = new QPushButton(QStringLiteral("Roll Attack"), tab);
    cmdRollInit[0] = new QPushButton(QStringLiteral("Roll Init"), tab);
    layout->addWidget(cmdRollAttack[0], row, 0, 1, 2);
    layout->addWidget(cmdRollInit[0], row, 2, 1, 2);
    ++row;
    // Both loops cover index 1 as well, the pair made by buildInitTab. The clicked signal carries
    // no modifier keys, so they are read when it arrives.
    for (QPushButton* button : cmdRollAttack) {
        button->setObjectName(QStringLiteral("cmdRollAttack"));
        connect(button, &QPushButton::clicked, this,
                [this] { cmdRollAttack_Click(QGuiApplication::keyboardModifiers()); });
    }
    for (QPushButton* button : cmdRollInit) {
        button->setObjectName(QStringLiteral("cmdRollInit"));
        connect(button, &QPushButton::clicked, this,
                [this] { cmdRollInit_Click(QGuiApplication::keyboardModifiers()); });
    }
    // Never shown: PlainText uses this box to turn a roll's RTF into the plain text a macro gets.
    rtbInterpreter = new TeskRichTextBox(this);
    rtbInterpreter->setObjectName(QStringLiteral("rtbInterpreter"));
    rtbInterpreter->hide();
}

// ---- who rolls -------------------------------------------------------------------------

void frmChatRoom_3_0_0::RollFor(Qt::KeyboardModifiers keys, bool skipTheFallen,
                                const std::function<void(std::shared_ptr<clsCharacter>&)>& roll) {
    // With Ctrl and Alt both down, the player's characters roll first and the minions after them.
    // Each roll is sent before the next is made, since InsertRoll would otherwise add them all to
    // one message.
    const bool ctrl = keys.testFlag(Qt::ControlModifier);
    const bool alt = keys.testFlag(Qt::AltModifier);
    const auto me = GlobalFunctions::GetPlayer(g_nMyPlayerNumber);
    // Works on its own list of shared pointers. Send can run the event loop through AddNewDMName,
    // and a character added or removed meanwhile would upset a loop over the live collection.
    const auto rollAndSend = [&](std::vector<std::shared_ptr<clsCharacter>> rolling) {
        for (std::shared_ptr<clsCharacter>& character : rolling) {
            // Saves and checks pass over characters with 0 HP or less; attacks and initiatives are
            // rolled for them too. The speaker's single roll further down does not look at this
            // flag.
            if (skipTheFallen && character->nHP <= 0)
                continue;
            roll(character);
            // Sent as the character that rolled. When a macro took the roll the box may be empty,
            // and Send then sends no line.
            Send(character);
        }
    };
    if (ctrl) {
        std::vector<std::shared_ptr<clsCharacter>> mine;
        for (const auto& entry : me->m_colCharacters)
            mine.push_back(entry.second);
        rollAndSend(std::move(mine));
    }
    if (alt) {
        std::vector<std::shared_ptr<clsCharacter>> minions;
        for (const auto& entry : g_colMinions)
            if (entry.second->nOwnerNumber == me->nNumber)
                minions.push_back(entry.second);
        rollAndSend(std::move(minions));
    }
    if (ctrl || alt)
        return;
    // Without a group key only the speaker rolls, and the text waits in the box for editing or
    // more rolls. Shift sends it at once.
    roll(m_oCharTalkingPtr);
    if (keys.testFlag(Qt::ShiftModifier))
        Send(m_oCharTalkingPtr);
}

void frmChatRoom_3_0_0::cmdRollAttack_Click(Qt::KeyboardModifiers keys) {
    veld::Trap(Trace("cmdRollAttack_Click"), [&] {
        RollFor(keys, false, [this](std::shared_ptr<clsCharacter>& c) { CharacterAttack(c); });
    });
}

void frmChatRoom_3_0_0::cmdRollInit_Click(Qt::KeyboardModifiers keys) {
    veld::Trap(Trace("cmdRollInit_Click"), [&] {
        RollFor(keys, false, [this](std::shared_ptr<clsCharacter>& c) { RollInit(c); });
    });
}

void frmChatRoom_3_0_0::cmdRollStat_Click(int index, Qt::KeyboardModifiers keys) {
    veld::Trap(Trace("cmdRollStat_Click"), [&] {
        // The index picks an element of cmdRollStat, so one outside the array is dropped before it
        // is used.
        if (index < 0 || index >= static_cast<int>(cmdRollStat.size()))
            return;
        const QString tag = cmdRollStat[static_cast<size_t>(index)]->property("Tag").toString();
        const QString caption = cmdRollStat[static_cast<size_t>(index)]->text();
        RollFor(keys, true, [&](std::shared_ptr<clsCharacter>& c) { RollStat(c, tag, caption); });
    });
}

// ---- the rolls -----------------------------------------------------------------------

bool frmChatRoom_3_0_0::RollGoesToMacro(const QString& eventName) const {
    // The talking character's macro of that event takes the roll.
    return m_oInter && m_oInter->FindFunction(eventName);
}

// Loading replaces what the hidden box held, so nothing of an earlier roll gets into the result.
QString frmChatRoom_3_0_0::PlainText(const QString& rtf) {
    rtbInterpreter->SetTextRTF(rtf);
    return rtbInterpreter->Text();
}

// The macro looked for is the speaker's, even when another character rolls: a speaker with nCharID
// 12 needs a function Event_RollAttack12. Without one the text goes into the input box.
void frmChatRoom_3_0_0::CharacterAttack(std::shared_ptr<clsCharacter>& oChar) {
    veld::Trap(Trace("CharacterAttack"), [&] {
        RequireCharacter(oChar, "CharacterAttack");
        // The tracker hears of the attack before it is rolled, whether the text then goes to a
        // macro or to the box.
        m_init->MarkAttacker(oChar->sGUID);
        const bool toMacro =
            m_oCharTalkingPtr && RollGoesToMacro(QStringLiteral("Event_RollAttack") +
                                                 QString::number(m_oCharTalkingPtr->nCharID));
        const QString rtf = RollRtf(
            *oChar, oChar->CharacterAttack(veld::rolls::ChooseAttackRound(*oChar, g_nCombatRound)));
        if (toMacro)
            FireAnEvent(veld::rolls::RollAttackEvent(PlainText(rtf)), m_oCharTalkingPtr.get());
        else
            InsertRoll(rtf,
                       {QStringLiteral("Critically Fails"), QStringLiteral("Critically Hits")});
    });
}

void frmChatRoom_3_0_0::RollInit(std::shared_ptr<clsCharacter>& oChar) {
    veld::Trap(Trace("RollInit"), [&] {
        RequireCharacter(oChar, "RollInit");
        InitParts parts;
        // Rolled once and reused: the text, the macro event and the message to the others must
        // carry the same number.
        const std::int32_t n = oChar->GetInit(parts);
        const QString rtf = RollRtf(*oChar, veld::rolls::InitiativeText(n));
        if (m_oCharTalkingPtr && RollGoesToMacro(QStringLiteral("Event_RollInit") +
                                                 QString::number(m_oCharTalkingPtr->nCharID)))
            FireAnEvent(veld::rolls::RollInitEvent(PlainText(rtf), n), m_oCharTalkingPtr.get());
        else
            InsertRoll(rtf, {});
        // Every copy's rooms and combat maps show the new initiative.
        MsgHandling::MakeProcessSendMsg(veld::codes::kCharInit, oChar->sGUID, static_cast<int>(n));
    });
}

// RollStat of the character gives plain text, so a macro gets it without the detour through
// PlainText; only the input box needs it as RTF. With a macro the method returns early and leaves
// the box untouched.
void frmChatRoom_3_0_0::RollStat(std::shared_ptr<clsCharacter>& oChar, const QString& sStat,
                                 const QString& sStatName) {
    veld::Trap(Trace("RollStat"), [&] {
        RequireCharacter(oChar, "RollStat");
        const QString text = oChar->RollStat(sStat, sStatName);
        if (m_oCharTalkingPtr && RollGoesToMacro(QStringLiteral("Event_RollStat") +
                                                 QString::number(m_oCharTalkingPtr->nCharID))) {
            const QVariant score = m_oCharTalkingPtr->Item(sStat, QStringLiteral("<Nothing>"));
            // A score is a number; anything else still forms one literal.
            const QString scoreText = vb::IsNumeric(score)
                                          ? score.toString()
                                          : TeskInterpreter::QuoteText(score.toString());
            FireAnEvent(veld::rolls::RollStatEvent(sStatName, scoreText, text),
                        m_oCharTalkingPtr.get());
            return;
        }
        InsertRoll(RollRtf(*oChar, text),
                   {QStringLiteral("Critically Fails"), QStringLiteral("Critically Makes")});
    });
}

// Adds the roll below whatever the box already holds, so several rolls and typed words can go out
// as one message. An empty box gets no break first, which would put a blank line at the top.
void frmChatRoom_3_0_0::InsertRoll(const QString& rtf, const QStringList& marked) {
    if (!rtbSendString->Text().isEmpty())
        rtbSendString->SetText(rtbSendString->Text() + QStringLiteral("\r\n"));
    rtbSendString->AppendRTF(rtf, false);
    // The rich text ends its paragraph; the roll ends the box instead, so that
    // the next roll or a sent line carries no empty line.
    const int length = static_cast<int>(rtbSendString->Text().size());
    // Positions count a break as two characters, \r and \n. At length 30 the selection starts at
    // 28, and the empty text replaces both.
    if (rtbSendString->Text().endsWith(QStringLiteral("\r\n"))) {
        rtbSendString->SetSelStart(length - 2);
        rtbSendString->SetSelLength(2);
        rtbSendString->SetSelText(QString());
    }
    // Comes after the append, because the words must be in the box before they can be marked.
    for (const QString& word : marked)
        rtbSendString->SetProperties(word, std::nullopt, std::nullopt, true);
    rtbSendString->setFocus();
    // The caret ends up behind the roll, so typing goes on after it.
    rtbSendString->SetSelStart(static_cast<int>(rtbSendString->Text().size()));
}
