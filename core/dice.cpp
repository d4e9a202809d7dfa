#include "core/dice.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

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

QString DieLine(int index, int value, int sides, int plus) {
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
        count = vb::CLng(countText);

        const QString rest = diceText.mid(d + 1);
        const qsizetype p = rest.indexOf(u'+');
        if (p >= 0) {
            const QString sidesText = rest.left(p);
            const QString plusText = rest.mid(p + 1);
            if (!vb::IsNumeric(sidesText) || !vb::IsNumeric(plusText))
                return;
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
        if (count <= 0)
            return;
        std::vector<int> values;
        values.reserve(static_cast<size_t>(count));
        int lowest = 0; // index of the lowest die; the earliest wins among equals
        for (int i = 0; i < count; ++i) {
            const int draw = TeskUtility::RandomNumber(minimum, sides, true);
            values.push_back(CheckedInt(static_cast<std::int64_t>(draw) + plus));
            if (values[static_cast<size_t>(i)] < values[static_cast<size_t>(lowest)])
                lowest = i;
        }
        std::int64_t sum = 0;
        for (int i = 0; i < count; ++i) {
            const int value = values[static_cast<size_t>(i)];
            const bool dropped = dropLowest && i == lowest;
            if (!dropped)
                sum = CheckedInt(sum + value);
            if (lines) {
                QString line = DieLine(i + 1, value, sides, plus);
                if (dropped)
                    line += QStringLiteral("  (Dropped)");
                lines->prepend(line);
            }
        }
        if (lines)
            lines->prepend(QStringLiteral("%1D%2").arg(count).arg(sides));
        total = static_cast<int>(sum);
    });
    return total;
}

} // namespace GlobalFunctions
