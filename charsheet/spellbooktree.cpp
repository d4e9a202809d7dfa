/*
 * Holds the key scheme and display rules of the spell tree as functions without state. The prefix
 * functions build on BranchKey, and the key tests take a key apart with the same functions, so
 * building and recognising can't drift apart. SpellNodeLook and DetailLines turn a spell and a
 * table row into what the nodes show.
 */
#include "charsheet/spellbooktree.h"

#include "refdata/clsspell.h"
#include "refdata/clstable.h"

namespace charsheet::spells {

QString TypeField(const QString& type) {
    return type.trimmed().leftJustified(6, u' ');
}
QString BranchKey(const QString& type) {
    return kAllSpellsRootKey + u'-' + TypeField(type);
}
QString LevelFolderPrefix(const QString& type) {
    return BranchKey(type) + QStringLiteral("-Level-");
}
QString SpellNodePrefix(const QString& type) {
    return BranchKey(type) + QStringLiteral("-Spell-");
}
QString DetailsPrefix(const QString& type) {
    return QStringLiteral("KEY:SpellDetails-") + TypeField(type) + u'-';
}
QString LevelPlaceholderKey(const QString& type, int level) {
    return QStringLiteral("No") + type.trimmed() + QStringLiteral("Spells:") +
           QString::number(level);
}
// The type goes in as given, not padded by TypeField, so callers must pass the same spelling each
// time to get the same key.
QString InBookKey(const QString& type, const QString& name) {
    return kInBookPrefix + type + u'-' + name;
}
QString SpellTableFile(const QString& type) {
    return type.trimmed() + QStringLiteral("Spells.DAT");
}
QString SpellTableNode(const QString& type) {
    return type.trimmed() + QStringLiteral(" Spells");
}

QString TypeOfAllSpellsKey(const QString& key) {
    for (const QString& type : {kPriest, kMage})
        if (key.startsWith(BranchKey(type)))
            return type;
    return {};
}

int NumberAfter(const QString& key, const QString& prefix) {
    if (!key.startsWith(prefix))
        return -1;
    bool ok = false;
    // The whole rest must be a number: with the level prefix, a key ending in "-Level-3" gives 3,
    // while one ending in "-Level-3x" or in nothing after the prefix gives -1.
    const int n = key.mid(prefix.size()).toInt(&ok);
    return ok ? n : -1;
}

bool IsLevelFolderKey(const QString& key) {
    const QString type = TypeOfAllSpellsKey(key);
    return !type.isEmpty() && key.startsWith(LevelFolderPrefix(type));
}

bool IsSpellNodeKey(const QString& key) {
    const QString type = TypeOfAllSpellsKey(key);
    return !type.isEmpty() && key.startsWith(SpellNodePrefix(type));
}

NodeLook SpellNodeLook(const clsSpell& spell, bool showLevel) {
    // The stored quantity is one more than the count shown: 0 gives a page and "0", 1 a closed
    // book and "0", 3 an open book and "2".
    const std::int32_t count = spell.nSpellQuantity > 1 ? spell.nSpellQuantity - 1 : 0;
    NodeLook look;
    look.text = QString::number(count) + QStringLiteral(": ") + spell.sSpellName;
    if (showLevel)
        look.text = QStringLiteral("(Lvl ") + QString::number(spell.nSpellLevel) +
                    QStringLiteral(")  ") + look.text;
    look.image = spell.nSpellQuantity == 0   ? kPage
                 : spell.nSpellQuantity == 1 ? kClosedBook
                                             : kOpenBook;
    return look;
}

QStringList DetailLines(const clsTable& table, int row) {
    QStringList lines;
    // Columns count from 1, and row 1 supplies the header for each cell.
    for (int col = 3; col <= table.Cols(); ++col) {
        const QString cell = table.Data(col, row);
        if (cell.trimmed().isEmpty())
            continue;
        QString text = table.Data(col, 1) + QStringLiteral(" = ") + cell;
        bool first = true;
        while (!text.isEmpty()) {
            // Trimming before each cut drops blanks left at the break, so no piece comes out empty
            // and the loop ends. A text of 150 characters without blanks gives pieces of 70, 70
            // and 10; the indent is added after the cut, so later lines can reach 81.
            const QString trimmed = text.trimmed();
            QString piece = trimmed.left(kDetailWidth).trimmed();
            text = trimmed.mid(kDetailWidth);
            if (!first)
                piece = QString(11, u' ') + piece;
            lines << piece;
            first = false;
        }
    }
    return lines;
}

int QuantityStep(bool leftButton, int shiftMask) {
    // The mask must equal 1 exactly, so Shift held with another modifier steps by one.
    const int size = shiftMask == 1 ? 5 : 1;
    return leftButton ? size : -size;
}

} // namespace charsheet::spells
