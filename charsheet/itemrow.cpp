/*
 * Turns an item into the texts of its list row, placed by the ItemColumn numbers, which must keep
 * the order of ItemColumnHeaders. Whether the item is identified decides which cells are filled,
 * so the row doesn't reveal its bonuses early.
 */
#include "charsheet/itemrow.h"

#include "platform/basic.h"
#include "refdata/clsitem.h"

namespace charsheet {

QStringList ItemColumnHeaders() {
    return {QStringLiteral("Name"),
            QStringLiteral("Description"),
            QStringLiteral("Detects As Magic"),
            QStringLiteral("Sav. Bonus"),
            QStringLiteral("AC Bonus"),
            QStringLiteral("Dam. Bonus"),
            QStringLiteral("THACO Bonus"),
            QStringLiteral("Value"),
            QStringLiteral("Identified"),
            QStringLiteral("Picture")};
}

QString TrueFalse(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QStringList ItemRowTexts(const clsItem& item) {
    QStringList texts;
    // All ten cells must exist before the assignments below, since indexing a QStringList doesn't
    // make it grow. Cells not assigned later, such as the picture, stay empty.
    for (int i = 0; i < kItemColumns; ++i)
        texts << QString();
    texts[kColName] = item.ItemName();
    texts[kColMagic] = item.m_bDetectsAsMagic ? item.m_sTypeOfMagic : QString();
    texts[kColIdentified] = TrueFalse(item.m_bIdentified);
    if (item.m_bIdentified) {
        texts[kColDescription] = vb::Trim(item.m_sDescription);
        texts[kColSaveBonus] = QString::number(item.m_nSavingThrowBonus);
        texts[kColACBonus] = QString::number(item.m_nACBonus);
        texts[kColInitBonus] = QString::number(item.m_nInitBonus);
        texts[kColTHACOBonus] = QString::number(item.m_nTHACOBonus);
        texts[kColValue] = vb::Trim(item.m_sValue);
    }
    return texts;
}

} // namespace charsheet
