// Proficiency and language slots, and the weapon proficiency list: entries of
// name, "<!>", level 1 to 4 and "<S>", in the order of their last change.

#include "characters/clscharacter.h"
#include "characters/rulestables.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "refdata/specialistbonuses.h"

#include <algorithm>
#include <cmath>
#include <optional>

using rules::Num;

namespace {

const QString kEntryEnd = QStringLiteral("<S>");
const QString kLevelMark = QStringLiteral("<!>");
const QString kSingleWeaponProficiency = QStringLiteral("Single Weapon Proficiency");

// The entries of a NameList or WeaponProficiencyList: every piece before the
// last "<S>" (an entry without its closing "<S>" is not read).
QStringList ListEntries(const QString& text) {
    // "Axe<!>2<S>Bow<!>1<S>" splits into three pieces, the last one empty, and dropping it leaves
    // the two entries. Empty text splits into one empty piece, so there is a piece to remove even
    // then and the result is an empty list.
    QStringList pieces = text.split(kEntryEnd);
    pieces.removeLast();
    return pieces;
}

struct WeapProfEntry {
    QString name;
    QString level;
};

// Name before the first "<!>", level after it; none for an entry without one.
std::optional<WeapProfEntry> ParseEntry(const QString& entry) {
    const qsizetype mark = entry.indexOf(kLevelMark);
    if (mark < 0)
        return std::nullopt;
    // The level stays text here; the callers that need a number convert it, and text that is no
    // number fails there and not in this function.
    return WeapProfEntry{entry.left(mark), entry.mid(mark + kLevelMark.size())};
}

QString MakeEntry(const QString& name, std::int32_t level) {
    return name + kLevelMark + Num(level) + kEntryEnd;
}

// Slots of one class at one level: the start slots and one more at each full
// step of levels (a warrior's fourth slot at 3rd level, not at 2nd).
std::int32_t ClassSlots(const clsClass& oClass, std::int32_t nLevel, int nStartCol,
                        int nPerLevelCol) {
    const clsTable& table = rules::TableByFile(QStringLiteral("Table34_ProficiencySlots.DAT"));
    // The row is found by the class's m_sTHACO text in column 1, so that text must match a row of
    // this table exactly as FindRow compares it.
    const int nRow = table.FindRow(oClass.m_sTHACO, 1);
    if (nRow == -1)
        veld::RaiseError(QStringLiteral("Unable to locate THACO1 <") + oClass.m_sTHACO +
                             QStringLiteral("> in THACO online reference table."),
                         QStringLiteral("Veldmoran.clsCharacter.GetNumMaxProf"));
    // The floor has to come before CLng, which rounds to the nearest number: level 5 with one slot
    // per 3 levels gives 1.67, which must count as 1 and not 2. With 4 start slots, level 7 gives
    // 4 + 2 = 6.
    const std::int32_t further =
        vb::CLng(std::floor(nLevel / vb::CDbl(table.Data(nPerLevelCol, nRow))));
    return vb::CLng(vb::CDbl(table.Data(nStartCol, nRow)) + further);
}

// The slots of two classes are not added up; the larger number counts, so 4 and 6 give 6. The
// result is assigned last, so an error raised for either class leaves it at 0.
std::int32_t MaxSlots(const clsCharacter& c, const QString& sTraceName, int nStartCol,
                      int nPerLevelCol) {
    std::int32_t result = 0;
    veld::Trap(sTraceName, [&] {
        const std::int32_t primary =
            ClassSlots(rules::ClassByID(c.nClassID1), c.nLevel1, nStartCol, nPerLevelCol);
        const std::int32_t secondary =
            c.IsDualClassed()
                ? ClassSlots(rules::ClassByID(c.nClassID2), c.nLevel2, nStartCol, nPerLevelCol)
                : 0;
        result = std::max(primary, secondary);
    });
    return result;
}

} // namespace

std::int32_t clsCharacter::GetNumMaxNonWeapProf() const {
    // Columns 5 and 6 of the slots table hold the start slots and the levels per further slot; the
    // weapon slots below use columns 2 and 3 of the same row.
    return MaxSlots(*this, QStringLiteral("clsCharacter.GetNumMaxNonWeapProf"), 5, 6);
}

std::int32_t clsCharacter::GetNumMaxWeapProf() const {
    return MaxSlots(*this, QStringLiteral("clsCharacter.GetNumMaxWeapProf"), 2, 3);
}

// A proficiency may stand in several rows, one for each group that offers it. The groups are
// gathered into sGroups, each closed by "<S>" so that ListEntries can read them back, and nCost
// ends as the lowest cost among the rows. There is no trap here, so a missing table or a cost that
// is no number raises into the caller's trap. When nothing is found, sGroups is empty and nCost is
// -1.
bool clsCharacter::FindProf(const QString& sProfName, QString& sGroups, std::int32_t& nCost) const {
    sGroups.clear();
    nCost = -1;
    bool found = false;
    const clsTable& table = rules::TableByFile(QStringLiteral("Table37_Proficiencies.DAT"));
    for (int nRow = 2; nRow <= table.Rows(); ++nRow) {
        if (table.Data(2, nRow) != sProfName)
            continue;
        sGroups += table.Data(1, nRow) + kEntryEnd;
        const double cost = vb::CDbl(table.Data(3, nRow));
        // The -1 stands for no cost yet and must be tested for, since no ordinary cost is below
        // it. Costs of 2 and then 1 give 2 first and then 1.
        if (cost < nCost || nCost == -1)
            nCost = vb::CLng(cost);
        found = true;
    }
    return found;
}

std::int32_t clsCharacter::GetNumUsedNonWeapProf() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetNumUsedNonWeapProf"), [&] {
        // A dual-classed character draws on the groups of both classes, so a proficiency that
        // belongs to either one has its plain cost.
        QString sClassGroups = rules::ClassByID(nClassID1).m_sProficiencies;
        if (IsDualClassed())
            sClassGroups += rules::ClassByID(nClassID2).m_sProficiencies;
        for (const QString& sProf : ListEntries(sProficiencies)) {
            QString sGroups;
            std::int32_t nCost = 0;
            // An unknown name ends the count through the trap; the slots added before it stay in
            // the result.
            if (!FindProf(sProf, sGroups, nCost))
                veld::RaiseError(QStringLiteral("Unable to find proficiency <") + sProf +
                                     QStringLiteral("> in proficiencies data file"),
                                 QStringLiteral("Veldmoran.clsCharacter.GetNumUsedNonWeapProf"));
            bool own = false;
            for (const QString& sGroup : ListEntries(sGroups)) {
                // The separator after the group name, a comma or "<S>", keeps a group from
                // matching a longer one that begins with the same letters.
                if (sClassGroups.contains(sGroup + u',') ||
                    sClassGroups.contains(sGroup + kEntryEnd))
                    own = true;
            }
            // One matching group is enough for the plain cost. Outside the character's groups the
            // cost doubles, so a proficiency of cost 2 uses 4 slots.
            result += own ? nCost : 2 * nCost;
        }
    });
    return result;
}

// Each level takes one slot: "Axe<!>2<S>Bow<!>1<S>" uses 3. Entries without "<!>" take none.
std::int32_t clsCharacter::GetNumUsedWeapProf() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetNumUsedWeapProf"), [&] {
        for (const QString& entry : ListEntries(sWeapProf)) {
            if (const auto parsed = ParseEntry(entry))
                result += vb::CLng(parsed->level);
        }
    });
    return result;
}

std::int32_t clsCharacter::GetNumMaxLanguages() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetNumMaxLanguages"), [&] {
        const clsTable& table = rules::TableByFile(QStringLiteral("Intelligence.DAT"));
        const int nRow = table.FindRow(nInt, 1);
        const int nCol = table.FindColumn(QStringLiteral("# of Lang."), 1);
        if (nRow == -1 || nCol == -1)
            return;
        const QString sCell = table.Data(nCol, nRow);
        // Some cells may hold text in place of a number; these leave the result at 0, as a missing
        // row or column does.
        if (vb::IsNumeric(sCell))
            result = vb::CLng(sCell);
    });
    return result;
}

std::int32_t clsCharacter::GetNumUsedLanguages() const {
    // Counting the closing marks gives the number of entries ListEntries would return, so a last
    // entry without its "<S>" is not counted.
    return static_cast<std::int32_t>(sLanguages.count(kEntryEnd));
}

// Gives the level of the first entry with exactly this name, upper and lower case distinguished,
// and 0 when there is none. Raising and lowering rely on that 0 to tell whether there is an old
// entry to remove.
std::int32_t clsCharacter::GetWeapProfLevel(const QString& sFindWeapProf) const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetWeapProfLevel"), veld::kNoTrace, [&] {
        // An entry without "<!>" names no proficiency: it is passed over, so
        // that the entries after it are still found.
        for (const QString& entry : ListEntries(sWeapProf)) {
            const auto parsed = ParseEntry(entry);
            if (parsed && parsed->name == sFindWeapProf) {
                result = vb::CLng(parsed->level);
                return;
            }
        }
    });
    return result;
}

// The old level is read before its entry is removed, and the new entry goes to the end of the
// list, which keeps the order of last change. Level 2 becomes 3; level 4 stays 4 but still moves
// to the end.
std::int32_t clsCharacter::AddWeapProfLevel(const QString& sFindWeapProf) {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.AddWeapProfLevel"), [&] {
        const std::int32_t nOld = GetWeapProfLevel(sFindWeapProf);
        if (nOld > 0)
            CompletelyRemoveWeapProf(sFindWeapProf);
        // This proficiency has a single level, so adding it again writes level 1 once more.
        const std::int32_t nNew = sFindWeapProf == kSingleWeaponProficiency ? 1 : nOld + 1;
        result = std::min(nNew, 4);
        sWeapProf += MakeEntry(sFindWeapProf, result);
    });
    return result;
}

// Level 3 becomes 2 and moves to the end of the list. Level 1 becomes 0, which is stored as no
// entry at all, and a name that is not in the list stays at 0 without a change.
std::int32_t clsCharacter::SubtractWeapProfLevel(const QString& sFindWeapProf) {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.SubtractWeapProfLevel"), [&] {
        const std::int32_t nOld = GetWeapProfLevel(sFindWeapProf);
        if (nOld > 0)
            CompletelyRemoveWeapProf(sFindWeapProf);
        result = std::max(nOld - 1, 0);
        if (result > 0)
            sWeapProf += MakeEntry(sFindWeapProf, result);
    });
    return result;
}

// Rebuilds the list without the entries of this name, duplicates included.
void clsCharacter::CompletelyRemoveWeapProf(const QString& sFindWeapProf) {
    veld::Trap(QStringLiteral("clsCharacter.CompletelyRemoveWeapProf"), [&] {
        // A malformed entry is kept as it stands: it is not the one removed, and
        // failing on it would leave the list unchanged, so that raising or
        // lowering would write a second entry for the same proficiency.
        QString sKept;
        for (const QString& entry : ListEntries(sWeapProf)) {
            const auto parsed = ParseEntry(entry);
            if (!parsed || parsed->name != sFindWeapProf)
                sKept += entry + kEntryEnd;
        }
        // The list is replaced only after the whole loop has run, so an error on the way leaves
        // the old one complete. Text after the last "<S>" is not carried over.
        sWeapProf = sKept;
    });
}

// The parameter sWeapProf is one proficiency's name and hides the member list of the same name;
// the list itself is read through GetWeapProfLevel.
QString clsCharacter::GetWeapProfDesc(const QString& sWeapProf,
                                      bool bOnlySpecializationLevelName) const {
    QString result;
    veld::Trap(QStringLiteral("clsCharacter.GetWeapProfDesc"), [&] {
        const clsTable& table =
            rules::TableByFile(QString::fromLatin1(GlobalFunctions::kSpecialistBonusesFile));
        // A proficiency that is not in the list is looked up as level 0. A level without a row
        // gives an empty level name and no error.
        const int nRow = table.FindRow(GetWeapProfLevel(sWeapProf), 1);
        const QString sLevelName = nRow == -1 ? QString() : table.Data(2, nRow);
        // The short form is the name, a space and the level name. The long form brings the name to
        // 50 characters, cutting or padding it, so that the bracketed level names start in the
        // same column in a list.
        if (bOnlySpecializationLevelName)
            result = sWeapProf + u' ' + sLevelName;
        else
            result = vb::Pad(sWeapProf.left(50), u' ', 50, false) + u'(' + sLevelName + u')';
    });
    return result;
}
