// The auto-leveler: levels, next-level experience and maximum spell points from
// each class's experience, then the five saving throws of the new levels. It
// changes the record in memory only and reports every change.

#include "characters/classrules.h"
#include "characters/clscharacter.h"
#include "characters/rulestables.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "refdata/clstables.h"

#include <algorithm>
#include <array>

using rules::Num;

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kIndent = QStringLiteral("     ");

// Text made of blanks alone counts as empty; Level uses this to decide which sections its report
// gets.
bool HasText(const QString& text) {
    return !vb::Trim(text).isEmpty();
}

// Row and column that must both be found; raises the caller's text otherwise.
int CellOrRaise(const clsTable& table, const QVariant& vRowKey, const QVariant& vColKey, int& nCol,
                const QString& sFailure) {
    // The row is returned and the column handed back through nCol, so one call gives both
    // coordinates of the cell.
    const int nRow = table.FindRow(vRowKey, 1);
    nCol = table.FindColumn(vColKey, 1);
    if (nRow == -1 || nCol == -1)
        veld::RaiseError(sFailure, QStringLiteral("Veldmoran.clsCharacter.GetTableSpellMaximum"));
    return nRow;
}

// The experience of the level after nLevel: the next row of the levels table
// (row r holds level r - 1), and past the table's last level the last level's
// experience plus the experience of each further level, which the last row
// gives in the column "Exp. Per Level Past 20" (a table without it counts none).
QString NextLevelExperience(const clsTable& levels, std::int32_t nLevel) {
    // Level n sits in row n + 1, so the next level is in row n + 2: for level 3 that is row 5,
    // which holds level 4.
    const int nNextRow = nLevel + 2;
    if (nNextRow <= levels.Rows())
        return levels.Data(2, nNextRow);
    const int nLast = levels.Rows();
    const double dLastExp = vb::CDbl(levels.Data(2, nLast));
    const int nPerCol = levels.FindColumn(QStringLiteral("Exp. Per Level Past 20"), 1);
    const QString sPer = nPerCol == -1 ? QString() : levels.Data(nPerCol, nLast);
    // A missing column or a cell that is not a number adds nothing, and the answer is then the
    // experience of the last level itself.
    const double dPer = vb::IsNumeric(sPer) ? vb::CDbl(sPer) : 0.0;
    // With a last row 21 at 3000000 and 300000 for each further level, level 20 asks for row 22
    // and gets 3300000.
    const double dNext = dLastExp + dPer * (nNextRow - nLast);
    // The cap is the largest 32-bit signed number, because LevelClass converts this text back into
    // such a field.
    return vb::CStr(std::min(dNext, 2147483647.0));
}

} // namespace

QString clsCharacter::Level() {
    QString result;
    veld::Trap(Name() + QStringLiteral(".Level"), [&] {
        const bool dual = IsDualClassed();
        const clsClass& class1 = rules::ClassByID(nClassID1);
        const clsTable* saves1 = g_oTables->GetTableByFile(class1.m_sSaves);
        const clsClass* class2 = dual ? &rules::ClassByID(nClassID2) : nullptr;
        const clsTable* saves2 = class2 ? g_oTables->GetTableByFile(class2->m_sSaves) : nullptr;

        // An empty value means LevelClass did not get as far as its spell points. The second
        // starts at 0 so that a single class can be summed in the same way.
        std::optional<std::int32_t> nPoints1;
        std::optional<std::int32_t> nPoints2 = 0;
        QString sPrimary = LevelClass(nClassID1, nExperience1, nLevel1, nExpForNextLevel1,
                                      QStringLiteral("primary"), nPoints1);
        QString sSecondary;
        if (dual) {
            // With a second class the 0 no longer holds; the value must now come from that class's
            // own run.
            nPoints2.reset();
            sSecondary = LevelClass(nClassID2, nExperience2, nLevel2, nExpForNextLevel2,
                                    QStringLiteral("secondary"), nPoints2);
        }
        // The spell points of both classes together, reported with the last class.
        if (nPoints1 && nPoints2 && *nPoints1 + *nPoints2 != nMaxSP) {
            // Both values are present here, so a class whose run ended early leaves nMaxSP alone.
            // Points of 20 and 12 against an old maximum of 30 give 32 and one report line.
            const std::int32_t nTotal = *nPoints1 + *nPoints2;
            (dual ? sSecondary : sPrimary) +=
                kIndent + QStringLiteral("Spell Points updated from ") + Num(nMaxSP) +
                QStringLiteral(" to ") + Num(nTotal) + kCRLF;
            nMaxSP = nTotal;
        }

        // Save by save, the better (lower) number of the two classes.
        const clsTable& table1 = veld::RequireTable(saves1);
        // This search has to follow LevelClass, which has by then written the new level into
        // nLevel1.
        const int nRow1 = table1.FindRow(nLevel1, 1);
        const clsTable* table2 = dual ? &veld::RequireTable(saves2) : nullptr;
        const int nRow2 = table2 ? table2->FindRow(nLevel2, 1) : -1;
        // The order must match columns 2 to 6 of the saves table, as the loop pairs column nCol
        // with entry nCol - 2.
        std::array<std::int32_t, 5> saves = {nDeath, nRod, nPoly, nBreath, nSpell};
        QString sGeneral;
        for (int nCol = 2; nCol <= 6; ++nCol) {
            const std::int32_t primary = rules::WholeCell(table1, nCol, nRow1);
            // Without a second class 20 takes its place, so the primary number wins whenever it is
            // 20 or lower.
            const std::int32_t secondary = table2 ? rules::WholeCell(*table2, nCol, nRow2) : 20;
            const std::int32_t nNew = std::min(primary, secondary);
            std::int32_t& nSave = saves[static_cast<size_t>(nCol - 2)];
            if (nNew != nSave) {
                // Row 1 holds the column headings, which supply the name of the save for the
                // report.
                sGeneral += kIndent + QStringLiteral("Updated ") + table1.Data(nCol, 1) +
                            QStringLiteral(" save from ") + Num(nSave) + QStringLiteral(" to ") +
                            Num(nNew) + kCRLF;
                nSave = nNew;
            }
        }
        // The fields are written only after all five columns have been read, so leaving the loop
        // early changes none of them.
        nDeath = saves[0];
        nRod = saves[1];
        nPoly = saves[2];
        nBreath = saves[3];
        nSpell = saves[4];

        if (HasText(sGeneral))
            result += QStringLiteral("General: ") + kCRLF + sGeneral;
        if (HasText(sPrimary))
            result += QStringLiteral("Primary: ") + kCRLF + sPrimary;
        // This heading appears for every dual-classed character, even with nothing below it, so
        // the text for no changes can only come up with a single class.
        if (dual)
            result += QStringLiteral("Secondary Class: ") + kCRLF + sSecondary;
        if (!HasText(result))
            result = QStringLiteral("No Changers Were Needed");
    });
    return result;
}

QString clsCharacter::LevelClass(std::int32_t nClassID, std::int32_t& nExperience,
                                 std::int32_t& nLevel, std::int32_t& nExpForNextLevel,
                                 const QString& sClassWord,
                                 std::optional<std::int32_t>& nSpellPoints) {
    QString text;
    veld::Trap(Name() + QStringLiteral(".LevelClass"), [&] {
        const clsClass& oClass = rules::ClassByID(nClassID);
        const clsTable& levels = rules::TableByFile(oClass.m_sLevels);

        // Row r holds level r - 1; the highest level whose experience is reached.
        std::int32_t nNewLevel = 20;
        // Searching from the bottom makes the first match the highest level. If level 4 needs 8000
        // and level 3 needs 4000, then 5000 experience fails in row 5 and matches in row 4, giving
        // level 3. The heading in row 1 is never read.
        for (int nRow = levels.Rows(); nRow >= 2; --nRow) {
            if (rules::WholeCell(levels, 2, nRow) <= nExperience) {
                nNewLevel = nRow - 1;
                break;
            }
        }
        const QString sYour = kIndent + QStringLiteral("Your character's ") + sClassWord;
        if (nNewLevel < nLevel) {
            text = sYour + QStringLiteral(" class is to high to level!");
        } else if (nNewLevel > nLevel) {
            // The gain needs the old level, so nLevel must not be overwritten before this text is
            // built. The second line tells the player that hit points are left for him to adjust.
            const std::int32_t nGain = nNewLevel - nLevel;
            text = sYour + QStringLiteral(" class has gained ") + Num(nGain) +
                   QStringLiteral(" level") + (nGain > 1 ? QStringLiteral("s") : QString()) +
                   kCRLF + kIndent + QStringLiteral("Hit-Points were !NOT! changed") + kCRLF;
        }

        const QString sNext = NextLevelExperience(levels, nNewLevel);
        // The comparison is made on numbers, since sNext is text, and the field and report change
        // only when they differ.
        if (vb::CDbl(sNext) != nExpForNextLevel) {
            text += kIndent + QStringLiteral("Next Level Exp. updated from ") +
                    Num(nExpForNextLevel) + QStringLiteral(" to ") + sNext + kCRLF;
            nExpForNextLevel = vb::CLng(sNext);
        }

        // Paladins, rangers, bards and specialist wizards have tables of their own.
        std::int32_t nPoints = 0;
        // A class may have several tables and their points add up; one with none ends at 0.
        for (const rules::SpellPointTable& points : rules::SpellPointTablesOf(oClass))
            nPoints += GetTableSpellMaximum(points.sFile, nNewLevel, points.bMageBonus,
                                            points.bPriestBonus);
        // Setting this so late is what tells Level that the whole run went through.
        nSpellPoints = nPoints;
        // nLevel refers to the character's own field, so this is the moment the new level takes
        // effect.
        nLevel = nNewLevel;
    });
    return text;
}

std::int32_t clsCharacter::GetTableSpellMaximum(const QString& sTableFile, std::int32_t nLevel,
                                                bool bMageBonus, bool bPriestBonus) const {
    std::int32_t nPoints = 0;
    veld::Trap(Name() + QStringLiteral(".GetTableSpellMaximum"), [&] {
        int nCol = 0;
        const clsTable& points = rules::TableByFile(sTableFile);
        int nRow = CellOrRaise(
            points, nLevel, QStringLiteral("Spell Points"), nCol,
            QStringLiteral("Spell points column not found for level <") + Num(nLevel) +
                QStringLiteral("> and column <Spell Points> in table <") + sTableFile + u'>');
        // The base points come from the row of the level; the bonuses below are added on top of
        // them.
        nPoints = rules::WholeCell(points, nCol, nRow);
        if (bMageBonus) {
            const clsTable& bonus =
                rules::TableByFile(QStringLiteral("MageIntelliganceSpellPointBonus.DAT"));
            // The row now follows Intelligence while the column is again found by name, so the
            // level has no influence on this bonus. nCol is overwritten for the new table.
            nRow = CellOrRaise(bonus, nInt, QStringLiteral("Bonus Spell Points"), nCol,
                               QStringLiteral("Bonus spell points column not found for Int <") +
                                   Num(nInt) +
                                   QStringLiteral("> and column <Bonus Spell Points> in table "
                                                  "<MageIntelliganceSpellPointBonus.DAT>"));
            // The cell is added as a floating-point number and only the sum is converted, so a
            // fraction in the table is not dropped beforehand.
            nPoints = vb::CLng(vb::CDbl(bonus.Data(nCol, nRow)) + nPoints);
        }
        if (bPriestBonus) {
            // Priests' bonus points follow Wisdom, the score their table is keyed by.
            const clsTable& bonus =
                rules::TableByFile(QStringLiteral("PriestWisdomSpellPointBonus.DAT"));
            // Here the level is the column key and Wisdom the row key, so this bonus changes with
            // both.
            nRow = CellOrRaise(bonus, nWis, nLevel, nCol,
                               QStringLiteral("Bonus spell points column not found for Int <") +
                                   Num(nWis) + QStringLiteral("> and level <") + Num(nLevel) +
                                   QStringLiteral("> in table <PriestWisdomSpellPointBonus.DAT>"));
            // The two bonuses are independent: with both flags set, 20 base points, 5 for
            // Intelligence and 3 for Wisdom give 28.
            nPoints = vb::CLng(vb::CDbl(bonus.Data(nCol, nRow)) + nPoints);
        }
    });
    return nPoints;
}
