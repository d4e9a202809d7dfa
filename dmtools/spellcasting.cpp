/*
 * Turns a filter into list entries, and a spell key into a cast. Listing reads either the caster's
 * book or the reference tables and hands each match to a callback, so the code needs no window.
 * Casting starts from the key: it finds the table row, the row gives cost and macro, and the key's
 * parts later find the copy in the book. The order is check, speak or run the macro, pay, send,
 * store; a missing row or an unreadable cost therefore stops a cast before the character changes.
 * Nothing is kept here between calls, since the character record holds the state.
 */
#include "dmtools/spellcasting.h"

#include "characters/clscharacter.h"
#include "chat/chatline.h"
#include "chat/scriptroom.h"
#include "core/messagesender.h"
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/interpreter/teskscriptline.h"
#include "platform/trap.h"
#include "refdata/clsspell.h"
#include "refdata/clstables.h"
#include "refdata/findspell.h"

#include <algorithm>
#include <array>

namespace veld::dm {
namespace {

// MacroMark looks for this text and PrepareSpellMacro replaces it, so both must use the same
// spelling. The match is case-sensitive.
const QString kSpellTarget = QStringLiteral("[SPELLTARGET]");
const QString kAll = QStringLiteral("All");

// The macro mark of a book spell: its table row's, "?" when the tables lack it.
QString BookMacroMark(const QString& key) {
    // An empty mark differs from "?": it means the row was found but its macro cell is empty.
    const std::optional<SpellRow> row = FindSpellRow(key);
    return row ? MacroMark(row->Cell(QStringLiteral("Macro"))) : QStringLiteral("?");
}

// nSpellQuantity is one more than the number of memorised copies, because the book entry itself
// counts as one. A quantity of 1 is a known spell with no copy ready, and 3 is shown as 2. Filter
// index 1 therefore needs a quantity above 1, while index 2 lists every quantity.
void FillFromBook(const SpellFilter& filter, const clsCharacter& caster,
                  const std::function<void(const SpellListEntry&)>& add) {
    for (const auto& entry : caster.m_oSpells.Col()) {
        const clsSpell& spell = *entry.second;
        const bool memory = filter.filterIndex == 2 || spell.nSpellQuantity > 1;
        const bool type = (spell.IsPriest() && filter.priest) || (spell.IsMage() && filter.mage);
        // Levels are compared as numbers here. The IsNumeric test comes first so that CDbl is not
        // given other text; a level key that is neither "All" nor a number matches no spell.
        const bool level =
            filter.levelKey == kAll ||
            (vb::IsNumeric(filter.levelKey) && vb::CDbl(filter.levelKey) == spell.nSpellLevel);
        if (!memory || !type || !level)
            continue;
        const QString key = spell.GetKey();
        add({key, QString::number(spell.nSpellLevel), vb::Trim(spell.sSpellType).left(1),
             QString::number(spell.nSpellQuantity - 1), spell.sSpellName, BookMacroMark(key)});
    }
}

void FillFromTable(const SpellFilter& filter, const clsCharacter* caster, const QString& file,
                   const QString& type, const std::function<void(const SpellListEntry&)>& add) {
    const clsTable& table = RequireTable(g_oTables->GetTableByFile(file));
    // Columns count from 1, so a result below 1 means the column was not found. Data takes the
    // column before the row, and the spells start at row 2.
    const int levelColumn = table.FindColumn(QStringLiteral("Level"), 1);
    const int nameColumn = table.FindColumn(QStringLiteral("Spell"), 1);
    const int macroColumn = table.FindColumn(QStringLiteral("Macro"), 1);
    if (levelColumn < 1 || nameColumn < 1 || macroColumn < 1)
        RaiseError(file + QStringLiteral(" has no Level, Spell or Macro column."),
                   QStringLiteral("Veldmoran.frmSpellCasting.cmdSearch_Click"));
    const QString prefix = filter.typedText.toUpper();
    for (int row = 2; row <= table.Rows(); ++row) {
        const QString level = table.Data(levelColumn, row);
        const QString name = table.Data(nameColumn, row);
        if (filter.levelKey != kAll && filter.levelKey != level)
            continue;
        // Index 0 ignores the typed text. Otherwise the name must start with it, whatever the
        // case; an empty text is a prefix of every name and so drops nothing.
        if (filter.filterIndex != 0 && !name.toUpper().startsWith(prefix))
            continue;
        QString memorised;
        // Blank and "0" differ: blank means there is no caster or the book lacks the spell, "0"
        // means the spell is in the book with no copy memorised.
        if (caster)
            if (const auto spell = caster->m_oSpells.FindSpell(name, type))
                memorised = QString::number(spell->nSpellQuantity - 1);
        // The key is level, type and name joined by semicolons, such as 3;Mage;Fireball. Cast
        // splits a key into these same parts to search the book.
        add({level + u';' + type + u';' + name, level, type.left(1), memorised, name,
             MacroMark(table.Data(macroColumn, row))});
    }
}

// The spell's cost as the whole number casting spends; Type mismatch when the
// cell holds no number.
std::int32_t CostOf(const SpellRow& row) {
    return vb::CLng(row.Cell(QStringLiteral("Spl Pts")));
}

} // namespace

QString MacroMark(const QString& macro) {
    // This test must come before the empty check, as a macro with the target mark would otherwise
    // get the plain "Yes".
    if (macro.contains(kSpellTarget))
        return QStringLiteral("Tar");
    return macro.isEmpty() ? QString() : QStringLiteral("Yes");
}

void FillSpellList(const SpellFilter& filter, const clsCharacter* caster,
                   const std::function<void(const SpellListEntry&)>& add) {
    if (filter.filterIndex == 1 || filter.filterIndex == 2) {
        // Without a caster the two book filters list nothing; they do not fall back to the tables.
        if (caster)
            FillFromBook(filter, *caster, add);
        return;
    }
    if (filter.priest)
        FillFromTable(filter, caster, QStringLiteral("PriestSpells.DAT"), QStringLiteral("Priest"),
                      add);
    if (filter.mage)
        FillFromTable(filter, caster, QStringLiteral("MageSpells.DAT"), QStringLiteral("Mage"),
                      add);
}

QString SpellRow::Cell(const QString& column) const {
    // A null table takes the same path as a missing column: both give a number below 1 and so an
    // empty text.
    const int col = table ? table->FindColumn(column, 1) : -1;
    return col < 1 ? QString() : table->Data(col, row);
}

std::optional<SpellRow> FindSpellRow(const QString& key) {
    SpellRow found;
    if (!GlobalFunctions::FindSpell(key, found.table, found.row))
        return std::nullopt;
    return found;
}

std::int32_t SpellPointCost(const QStringList& keys) {
    std::int32_t sum = 0;
    for (const QString& key : keys) {
        const std::optional<SpellRow> row = FindSpellRow(key);
        if (!row)
            throw VeldError(-1, QStringLiteral("Unable to find spell <") + key + u'>',
                            QStringLiteral("frmSpellCasting.UpdateSpellPoints"));
        // The sum is formed as a double because two 32-bit values can add up to more than 32 bits
        // hold; CLng then narrows it. A key listed twice is paid for twice.
        sum = vb::CLng(static_cast<double>(sum) + CostOf(*row));
    }
    return sum;
}

SpellPointLabels SpellPointsOf(const clsCharacter& caster, std::int32_t cost) {
    // Widened to 64 bits so that the subtraction cannot overflow. With 5 of 9 points and a cost of
    // 7 this gives -2, shown as "-2 / 9" and flagged red.
    const std::int64_t after = static_cast<std::int64_t>(caster.nSP) - cost;
    const QString max = QStringLiteral(" / ") + QString::number(caster.nMaxSP);
    return {QStringLiteral("Current Spell Points: ") + QString::number(caster.nSP) + max,
            caster.nSP < 0,
            QStringLiteral("Spell Points After Casting: ") + QString::number(after) + max,
            after < 0};
}

QString TargetText(const QString& typed, const QStringList& chosen) {
    QStringList parts;
    if (!typed.isEmpty())
        parts << typed;
    parts << chosen;
    return parts.join(QStringLiteral(", "));
}

QString ChantLine(const QString& spellName, const QString& targets) {
    QString line = QStringLiteral("[Begins to chant and casts ") + spellName;
    if (!targets.isEmpty())
        line += QStringLiteral(" on ") + targets;
    return line + u']';
}

QString PrepareSpellMacro(const QString& lineForm, const QString& targets, bool autoSend) {
    QString script = tesk::FromScriptLineForm(lineForm);
    // The calls are rewritten before the targets go in, so that a target's own
    // text is never rewritten; the targets then stand as one text literal, so a
    // name holding quotes or script cannot end it.
    script.replace(QStringLiteral("PrepareToSend("), QStringLiteral("Send("));
    // "PrepareToSend(" itself contains "Send(". Had the calls not first been reduced to plain
    // "Send(", this replacement would turn one into "PrepareToPrepareToSend(".
    if (!autoSend)
        script.replace(QStringLiteral("Send("), QStringLiteral("PrepareToSend("));
    return script.replace(kSpellTarget, TeskInterpreter::QuoteText(targets));
}

QString NumberToSpellPronoun(std::int32_t level) {
    static const std::array<const char*, 9> words = {
        "First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth", "Ninth"};
    if (level < 1 || level > 9)
        return QStringLiteral("Error");
    return QString::fromLatin1(words[static_cast<size_t>(level - 1)]);
}

// An empty result can mean that the cost was unreadable, that removal was not asked for, or that
// neither the spell nor a free slot was in the book. It does not by itself tell whether the spell
// was cast.
std::optional<BookChange> Cast(const QString& key, const QString& targets,
                               const CastOptions& options, chat::ScriptRoom& room) {
    const QString source = QStringLiteral("frmSpellCasting.Cast");
    const std::optional<SpellRow> row = FindSpellRow(key);
    if (!row)
        throw VeldError(1, QStringLiteral("Spell ") + key + QStringLiteral(" was not found"),
                        source);
    const std::shared_ptr<clsCharacter> caster = room.TalkingChar();
    if (!caster)
        RaiseError(QStringLiteral("The room has no talking character."), source);
    // Everything that can fail is checked before the spell is cast, so a failed
    // cast spends nothing and a cast spell is always paid for.
    std::int32_t newSP = caster->nSP;
    if (options.removeFromMemory) {
        const QString cost = row->Cell(QStringLiteral("Spl Pts"));
        if (!vb::IsNumeric(cost)) {
            ReportProblem(source, QStringLiteral("The spell ") + key +
                                      QStringLiteral(" has no number in its \"Spl Pts\" "
                                                     "column (") +
                                      cost + QStringLiteral("); it was not cast."));
            return std::nullopt;
        }
        // Only worked out here and assigned after the cast. There is no lower limit: 2 points and
        // a cost of 5 give -3.
        newSP = vb::CLng(caster->nSP - vb::CDbl(cost));
    }

    const QString macro = row->Cell(QStringLiteral("Macro"));
    if (macro.isEmpty()) {
        const QString chant = ChantLine(row->Cell(QStringLiteral("Spell")), targets);
        if (options.autoSend)
            SendGameMessage(codes::kSendChatMsg, {caster->sGUID, room.RoomName(),
                                                  chat::InCharactersFont(chant, *caster)});
        else
            room.PrepareToSend(chant);
    } else {
        room.RunQuery(PrepareSpellMacro(macro, targets, options.autoSend));
    }
    if (!options.removeFromMemory)
        return std::nullopt;

    const SpellKeyParts parts = SplitSpellKey(key);
    auto spell = caster->m_oSpells.FindSpell(parts.name, parts.type);
    // The free slot is tried only when the book has no entry for the spell. For a level 3 key the
    // name searched is "Free Third Level", of the same type.
    if (!spell && vb::IsNumeric(parts.level))
        spell = caster->m_oSpells.FindSpell(QStringLiteral("Free ") +
                                                NumberToSpellPronoun(vb::CLng(parts.level)) +
                                                QStringLiteral(" Level"),
                                            parts.type);
    std::optional<BookChange> change;
    if (spell) {
        // The floor of 1 keeps the spell known. A quantity of 3 becomes 2 and reports 1 copy left;
        // a quantity of 1 stays 1 and reports 0.
        spell->nSpellQuantity = std::max<std::int32_t>(1, spell->nSpellQuantity - 1);
        change = BookChange{spell->GetKey(), spell->nSpellQuantity - 1};
    }
    // The points are paid even when no book entry was found above.
    caster->nSP = newSP;
    if (caster->IsMinion())
        // A minion's record travels as a minion's; other copies refuse it as a
        // player character's.
        SendGameMessage(codes::kMinionAllStats, {caster->sGUID, caster->Serialize(false)});
    else
        SendGameMessage(codes::kPlayerAllStats, {QString::number(g_nMyPlayerNumber), caster->sGUID,
                                                 caster->Serialize(false), QStringLiteral("True")});
    caster->Save(g_oDB);
    return change;
}

} // namespace veld::dm
