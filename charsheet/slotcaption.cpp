/*
 * Formats slot counts, proficiency entries and ranges as plain strings, without touching any
 * control.
 */
#include "charsheet/slotcaption.h"

namespace charsheet {

SlotCaption MakeSlotCaption(const QString& prefix, std::int32_t used, std::int32_t allowed) {
    return {prefix + QString::number(used) + u'/' + QString::number(allowed),
            used > allowed ? kOverSlotsColor : 0L};
}

QString AvailableProficiencyText(const QString& group, const QString& name, const QString& cost,
                                 const QString& ability) {
    // The true argument also cuts: a longer group or name is shortened, so the later columns keep
    // their place. "(General)" has 9 characters and gets 3 blanks.
    QString text = (u'(' + group + u')').leftJustified(12, u' ', true);
    text = (text + name).leftJustified(35, u' ', true);
    return text + u'(' + cost + u',' + ability.left(3) + u')';
}

QString RangeText(std::int32_t min, std::int32_t max) {
    return QString::number(min) + u'-' + QString::number(max);
}

} // namespace charsheet
