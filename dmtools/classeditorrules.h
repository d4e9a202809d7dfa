#pragma once
// What the class editor decides without a window: the checks a class must pass
// before it is stored, the stored form of its proficiency groups, the reference
// tables its choosers offer, and whether a character of the database uses it.

#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

namespace dmtools {

// The proficiency groups a class may be given, in list order.
QStringList ClassProficiencyGroups();

// What the editor shows when Save is pressed.
struct ClassEditorInput {
    QString name;
    bool hasLevels = false;
    bool hasSaves = false;
    bool hasTHACO = false;
    QString critOn;
};
// The message of the first rule the input breaks, or an empty text.
QString ClassValidationMessage(const ClassEditorInput& input);
// The critical number a valid text stores (fractions rounded, as the old
// program converted them).
std::int32_t StoredCritOn(const QString& critOn);

// Each checked group followed by "<S>"; empty when none is checked.
QString StoredProficiencies(const QStringList& checkedGroups);
// Whether a group shows checked for a class's stored groups (either form, the
// "<S>" list or the seeded classes' commas).
bool HasProficiencyGroup(const QString& stored, const QString& group);

// The choosers' entries: (node name, file name) of the level and saving-throw
// tables of the reference index, and the THAC0 groups of table "THACOs".
struct ClassReferenceChoices {
    QList<std::pair<QString, QString>> levels;
    QList<std::pair<QString, QString>> saves;
    QStringList thacoGroups;
};
ClassReferenceChoices LoadClassReferenceChoices();

// True when a character of the database has the class as first or second class.
bool ClassInUse(const veld::ConnectionPtr& db, std::int32_t nClassID);
// Removes the class's row.
void DeleteClassRow(const veld::ConnectionPtr& db, std::int32_t nClassID);

} // namespace dmtools
