/*
 * Reads dice text such as "3D6+2" and rolls dice, with an optional listing of the single rolls.
 * The bonus is added to each die, not once to the total. Rolling and listing are separate passes:
 * the first draws the dice and finds the lowest, the second writes the lines, because the die to
 * drop is known only after the last draw.
 */
#include "core/dice.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace GlobalFunctions {
namespace {

const QString kTraceRollIt = QStringLiteral("GlobalFunctions.RollIt");

// A die value or running total must stay a 32-bit number.
int CheckedInt(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        veld::RaiseOverflow(kTraceRollIt);
    return static_cast<int>(value);
}

const QString kDroppedMark = QStringLiteral("  (Dropped)");

QString DieLine(int index, int value, int sides, int plus) {
    // The value already includes the bonus, so it is taken off again to show the draw: value 7
    // with plus 2 on six sides reads "5 on a D6 + 2 = 7".
    if (plus != 0)
        return QStringLiteral("     Roll %1: %2 on a D%3 + %4 = %5")
            .arg(index)
            .arg(static_cast<std::int64_t>(value) - plus)
            .arg(sides)
            .arg(plus)
            .arg(value);
    return QStringLiteral("     Roll %1: %2 on a D%3").arg(index).arg(value).arg(sides);
}

} // namespace

bool IsDiceFormat(const QString& diceText, int& count, int& sides, int& plus) {
    bool result = false;
    veld::Trap(QStringLiteral("GlobalFunctions.IsDiceFormat"), [&] {
        const qsizetype d = diceText.indexOf(u'D', 0, Qt::CaseInsensitive);
        if (d < 0)
            return;
        const QString countText = diceText.left(d);
        if (!vb::IsNumeric(countText))
            return;
        // Stored before the rest is checked, so "3Dx" answers false with count at 3. Callers may
        // use the numbers only when the answer is true, and without a "+" the bonus keeps the
        // value they passed in.
        count = vb::CLng(countText);

        const QString rest = diceText.mid(d + 1);
        const qsizetype p = rest.indexOf(u'+');
        if (p >= 0) {
            const QString sidesText = rest.left(p);
            const QString plusText = rest.mid(p + 1);
            if (!vb::IsNumeric(sidesText) || !vb::IsNumeric(plusText))
                return;
            // Both numbers are converted before either is stored, so an overflow in the second
            // leaves sides and plus unchanged.
            const int newSides = vb::CLng(sidesText);
            const int newPlus = vb::CLng(plusText);
            sides = newSides;
            plus = newPlus;
            result = true;
        } else if (vb::IsNumeric(rest)) {
            sides = vb::CLng(rest);
            result = true;
        }
    });
    return result;
}

int RollIt(int count, int sides, int minimum, int plus, bool dropLowest, QStringList* lines) {
    int total = 0;
    veld::Trap(kTraceRollIt, [&] {
        // Nothing is rolled and the list is left untouched, without even a heading.
        if (count <= 0)
            return;
        // Every die is rolled and counted, but only the first few are kept for
        // listing, so a large count needs no more memory than a small one.
        const int listed = lines ? std::min(count, kMostListedDice) : 0;
        std::vector<int> kept;
        kept.reserve(static_cast<size_t>(listed));
        int lowest = 0; // index of the lowest die; the earliest wins among equals
        int lowestValue = 0;
        // 64 bits are enough for the largest count of 32-bit values, so the range is checked at
        // the end.
        std::int64_t all = 0;
        for (int i = 0; i < count; ++i) {
            const int draw = TeskUtility::RandomNumber(minimum, sides, true);
            const int value = CheckedInt(static_cast<std::int64_t>(draw) + plus);
            if (i < listed)
                kept.push_back(value);
            if (i == 0 || value < lowestValue) {
                lowest = i;
                lowestValue = value;
            }
            all += value;
        }
        // Only checks that the listed dice stay in range; the returned total comes from the full
        // sum.
        std::int64_t sum = 0;
        for (int i = 0; i < listed; ++i) {
            const int value = kept[static_cast<size_t>(i)];
            const bool dropped = dropLowest && i == lowest;
            if (!dropped)
                sum = CheckedInt(sum + value);
            QString line = DieLine(i + 1, value, sides, plus);
            if (dropped)
                line += kDroppedMark;
            // Prepending puts the newest line on top. Rolls 4, 2, 5 on 3D6 with the lowest dropped
            // read from the top: "3D6", roll 3, roll 2 (dropped), roll 1.
            lines->prepend(line);
        }
        if (lines && count > listed) {
            // A dropped die beyond the listed ones still gets its own line, so the user can see
            // which one was left out.
            if (dropLowest && lowest >= listed)
                lines->prepend(DieLine(lowest + 1, lowestValue, sides, plus) + kDroppedMark);
            lines->prepend(UnlistedDiceNote(listed, count));
        }
        if (lines)
            lines->prepend(QStringLiteral("%1D%2").arg(count).arg(sides));
        // The dropped value takes its bonus with it: 6, 4 and 7 give 17 - 4 = 13. Dropping from a
        // single die gives 0.
        total = CheckedInt(all - (dropLowest ? lowestValue : 0));
    });
    return total;
}

QString UnlistedDiceNote(int listed, int count) {
    return QStringLiteral("     Only the first %1 of the %2 dice are listed")
        .arg(listed)
        .arg(count);
}

} // namespace GlobalFunctions
