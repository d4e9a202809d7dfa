#pragma once
// The texts the sheet shows for slots, proficiency entries and derived values.

#include <QString>
#include <cstdint>

namespace charsheet {

// A slot count: caption and colour number (red 250,0,0 when used is above the
// allowance, else black).
struct SlotCaption {
    QString text;
    long color = 0;
};
inline constexpr long kOverSlotsColor = 250; // RGB(250, 0, 0)

SlotCaption MakeSlotCaption(const QString& prefix, std::int32_t used, std::int32_t allowed);

inline const QString kWeapSlotsPrefix = QStringLiteral("Weap Prof. Slots:  ");
inline const QString kNonWeapSlotsPrefix = QStringLiteral("Non-Weap Prof. Slots:  ");
inline const QString kLanguageSlotsPrefix = QStringLiteral("Language Slots:  ");

// An available non-weapon proficiency: "(group)" in 12 columns, the name up to
// column 35, then "(cost,Abi)".
QString AvailableProficiencyText(const QString& group, const QString& name, const QString& cost,
                                 const QString& ability);

// A range "min-max" without blanks.
QString RangeText(std::int32_t min, std::int32_t max);

} // namespace charsheet
