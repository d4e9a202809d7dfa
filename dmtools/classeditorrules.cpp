/*
 * Holds the class editor's decisions apart from its window. Typed input is first validated, then
 * converted to its stored form; the choosers are filled from the reference tables, and two queries
 * on the database tell whether a class is in use and delete it. Apart from the reference tables
 * the functions share no state, so the caller has to keep the order: validate before converting,
 * ask about use before deleting.
 */
#include "dmtools/classeditorrules.h"

#include "platform/basic.h"
#include "platform/typednumber.h"
#include "refdata/clstables.h"

namespace dmtools {

QStringList ClassProficiencyGroups() {
    return {QStringLiteral("General"), QStringLiteral("Priest"), QStringLiteral("Rogue"),
            QStringLiteral("Warrior"), QStringLiteral("Wizard")};
}

QString ClassValidationMessage(const ClassEditorInput& input) {
    if (vb::Trim(input.name).isEmpty())
        return QStringLiteral("Please specify a class name.");
    if (!input.hasLevels)
        return QStringLiteral("Please specify a level progression.");
    if (!input.hasSaves)
        return QStringLiteral("Please specify a saving throw chart.");
    if (!input.hasTHACO)
        return QStringLiteral("Please specify a THACO progression.");
    // Tested before the number is read, so that a blank field gets its own message instead of the
    // one about numeric input.
    if (vb::Trim(input.critOn).isEmpty())
        return QStringLiteral("Please specify a crit on.");
    const std::optional<double> typed = veld::ReadTypedNumber(input.critOn);
    if (!typed)
        return QStringLiteral("Please specify a numeric crit on.");
    const double value = *typed;
    // Both ends are allowed, and the test sees the value before rounding: 20.4 is refused although
    // it would round to 20.
    if (value < 1 || value > 20)
        return QStringLiteral("Please specify a crit on value between 1 and 20.");
    return {};
}

// Unreadable text yields 20, but a readable number is not checked for range here;
// ClassValidationMessage does that.
std::int32_t StoredCritOn(const QString& critOn) {
    const std::optional<double> typed = veld::ReadTypedNumber(critOn);
    return typed ? vb::CLng(*typed) : 20;
}

// Checked General and Rogue give "General<S>Rogue<S>", with the separator after the last group
// too.
QString StoredProficiencies(const QStringList& checkedGroups) {
    QString stored;
    for (const QString& group : checkedGroups)
        stored += group + QStringLiteral("<S>");
    return stored;
}

// A plain substring test, which is why the separator does not matter. It relies on no group name
// being part of another; a new group has to keep to that.
bool HasProficiencyGroup(const QString& stored, const QString& group) {
    return stored.contains(group, Qt::CaseSensitive);
}

ClassReferenceChoices LoadClassReferenceChoices() {
    ClassReferenceChoices choices;
    const TeskKeyedList& index = g_oTables->GetIndex();
    for (int i = 0; i < index.Count(); ++i) {
        const QString& file = index.Keys().at(i);
        const QString& node = index.Items().at(i);
        // A name matching both patterns is a level table.
        if (vb::Like(file.toUpper(), QStringLiteral("*LEVELS.DAT")))
            choices.levels.append({node, file});
        else if (vb::Like(file.toUpper(), QStringLiteral("*SAVES.DAT")))
            choices.saves.append({node, file});
    }
    // Without the THACOs table the group list stays empty. Reading starts at row 2 and includes
    // the last row.
    if (clsTable* thacos = g_oTables->GetTableByNode(QStringLiteral("THACOs")))
        for (int row = 2; row <= thacos->Rows(); ++row)
            choices.thacoGroups << thacos->Data(1, row);
    return choices;
}

bool ClassInUse(const veld::ConnectionPtr& db, std::int32_t nClassID) {
    return !db->Select(QStringLiteral("SELECT 1 FROM CharacterInfo WHERE nClass1ID = ? "
                                      "OR nClass2ID = ? LIMIT 1"),
                       {nClassID, nClassID})
                .empty();
}

// Does not consult ClassInUse itself.
void DeleteClassRow(const veld::ConnectionPtr& db, std::int32_t nClassID) {
    db->Execute(QStringLiteral("DELETE FROM Classes WHERE nClassID = ?"), {nClassID});
}

} // namespace dmtools
