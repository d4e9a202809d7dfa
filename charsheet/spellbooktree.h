#pragma once
// The spell book tree's rules without the tree: node keys, the name and
// picture of a spell node, the wrapped detail lines of a spell, and the step a
// mouse button makes. Keys pad "Mage" to the width of "Priest" so every key
// prefix has one length for both types.

#include <QString>
#include <QStringList>
#include <cstdint>

class clsSpell;
class clsTable;

namespace charsheet::spells {

// Pictures of the image list, numbered from 1.
enum Image : int { kNoImage = 0, kClosedBook = 1, kOpenBook = 2, kFolder = 3, kPage = 4 };

inline const QString kAllSpellsRootKey = QStringLiteral("KEY:SpellRoot");
inline const QString kInBookRootKey = QStringLiteral("KEY:InBookRoot");
inline const QString kInBookPrefix = QStringLiteral("KEY:InBookSpell-");
inline const QString kPlaceholderText = QStringLiteral("<UserShouldNeverSee>");
inline const QString kPriest = QStringLiteral("Priest");
inline const QString kMage = QStringLiteral("Mage");
inline constexpr int kPriestLevels = 7;
inline constexpr int kMageLevels = 9;

// "Priest" or "Mage  ".
QString TypeField(const QString& type);
QString BranchKey(const QString& type);                      // KEY:SpellRoot-Mage
QString LevelFolderPrefix(const QString& type);              // KEY:SpellRoot-Mage  -Level-
QString SpellNodePrefix(const QString& type);                // KEY:SpellRoot-Mage  -Spell-
QString DetailsPrefix(const QString& type);                  // KEY:SpellDetails-Mage  -
QString LevelPlaceholderKey(const QString& type, int level); // NoMageSpells:n
QString InBookKey(const QString& type, const QString& name);
QString SpellTableFile(const QString& type); // MageSpells.DAT
QString SpellTableNode(const QString& type); // Mage Spells

// The type a key of the All-Spells branch names ("" when it names none), and
// the number after one of its prefixes (-1 when the key has no such prefix).
QString TypeOfAllSpellsKey(const QString& key);
int NumberAfter(const QString& key, const QString& prefix);
bool IsLevelFolderKey(const QString& key);
bool IsSpellNodeKey(const QString& key);

struct NodeLook {
    QString text;
    int image = kPage;
};
// "(Lvl n)  " when the level is shown, then the memorised count, ": " and the name.
NodeLook SpellNodeLook(const clsSpell& spell, bool showLevel);

// The details of a table row: "header = cell" of every column from the third
// whose cell is not blank, cut into lines of 70 characters; continuation lines
// are indented by eleven blanks.
QStringList DetailLines(const clsTable& table, int row);
inline constexpr int kDetailWidth = 70;

// Left button adds, any other takes away; Shift alone makes it five.
int QuantityStep(bool leftButton, int shiftMask);

} // namespace charsheet::spells
