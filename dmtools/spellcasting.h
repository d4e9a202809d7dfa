#pragma once
// Casting spells as a chat room's talking character: which spells the casting
// window lists (the caster's book or the two spell tables, filtered by level,
// type and name), what the selected spells cost, and what casting one spell
// does (a chant line or the spell's macro in the room, then one memorised copy
// and the spell points taken off, told to every copy and stored).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class clsCharacter;
class clsTable;

namespace veld::chat {
class ScriptRoom;
}

namespace veld::dm {

// One entry of the spell list: its SpellKey and its five columns.
struct SpellListEntry {
    QString key;
    QString level;
    QString type;      // "M" or "P"
    QString memorised; // copies memorised; "" for a table spell not in the book
    QString name;
    QString macro; // the macro mark
};

// The window's filters. filterIndex 1 ("Spells Memorized") and 2 ("Spells In
// Book") list the caster's book; 0 ("<All Spells>") and -1 (a typed text, then
// a name prefix) list the spell tables.
struct SpellFilter {
    int filterIndex = 1;
    QString typedText;
    QString levelKey = QStringLiteral("All");
    bool mage = true;
    bool priest = true;
};

// "Tar" for a macro that uses [SPELLTARGET], "Yes" for any other macro, "".
QString MacroMark(const QString& macro);

// Hands every spell the filters list to add, in source order. Errors (a table
// that cannot be had or lacks a column, a key add refuses) end the filling; what
// was added stays.
void FillSpellList(const SpellFilter& filter, const clsCharacter* caster,
                   const std::function<void(const SpellListEntry&)>& add);

// A spell's row in its reference table.
struct SpellRow {
    clsTable* table = nullptr;
    int row = 0;
    QString Cell(const QString& column) const; // "" when the table has no such column
};
std::optional<SpellRow> FindSpellRow(const QString& key);

// The spell points the spells of the keys cost together. A key without a table
// row raises error -1 "Unable to find spell <key>"; a cost that is no number
// raises Type mismatch.
std::int32_t SpellPointCost(const QStringList& keys);

// "Current Spell Points: 5 / 9" and "Spell Points After Casting: 2 / 9", each
// red (true) when its first number is below 0.
struct SpellPointLabels {
    QString current;
    bool currentRed = false;
    QString after;
    bool afterRed = false;
};
SpellPointLabels SpellPointsOf(const clsCharacter& caster, std::int32_t cost);

// The typed targets, then the chosen targets' names, joined by ", ".
QString TargetText(const QString& typed, const QStringList& chosen);
// "[Begins to chant and casts <spell> on <targets>]" (no " on " part without targets).
QString ChantLine(const QString& spellName, const QString& targets);
// The spell's macro ready for the room: read from its one-line form, every
// Send( and PrepareToSend( made the one the send choice asks for, and every
// [SPELLTARGET] made the targets as one text literal.
QString PrepareSpellMacro(const QString& lineForm, const QString& targets, bool autoSend);
// "First" … "Ninth" for levels 1 to 9, "Error" otherwise.
QString NumberToSpellPronoun(std::int32_t level);

struct CastOptions {
    bool autoSend = true;
    bool removeFromMemory = true;
};
// The book spell casting took a copy from: its key and the copies still memorised.
struct BookChange {
    QString key;
    std::int32_t memorised = 0;
};

// Casts one spell at the targets as the room's talking character. Raises error 1
// "Spell <key> was not found" for a key without a table row. With removal from
// memory, a cost that is no number is reported and the spell is not cast, so
// nothing is spent; otherwise one copy comes off the book spell (or the free
// slot of its level), the points are spent, the character's record is sent to
// every copy and the character stored, once.
std::optional<BookChange> Cast(const QString& key, const QString& targets,
                               const CastOptions& options, chat::ScriptRoom& room);

} // namespace veld::dm
