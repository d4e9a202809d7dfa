/*
 * Copies one row of Classes between a held record and the public fields. Load and Save both go
 * through Record, which binds the same m_oRecord to the connection, so the row found by Load is
 * the one a later Save works on. Changing a field touches the table only once Save runs.
 */
#include "refdata/clsclass.h"

#include "platform/basic.h"
#include "platform/trap.h"

TeskRecord& clsClass::Record(const veld::ConnectionPtr& dbVLD) {
    m_oRecord.BindTo(dbVLD, QStringLiteral("Classes"), TeskRecord::kFirstColumnFound);
    return m_oRecord;
}

void clsClass::Load(const veld::ConnectionPtr& dbVLD, std::int32_t nClassID) {
    veld::Trap(QStringLiteral("clsClass.Load"), [&] {
        TeskRecord& r = Record(dbVLD);
        r.LoadWhere(QStringLiteral("WHERE nClassID = ?"), {nClassID});
        // The id is taken from the record, not from the argument. Fields are replaced one by one,
        // so an error part-way leaves the earlier ones already changed.
        m_nClassID = vb::CLng(r.FieldValue(QStringLiteral("nClassID")));
        m_sClassName = r.FieldValue(QStringLiteral("sClassName")).toString();
        m_sTHACO = r.FieldValue(QStringLiteral("sTHACO")).toString();
        m_sSaves = r.FieldValue(QStringLiteral("sSaves")).toString();
        m_sLevels = r.FieldValue(QStringLiteral("sLevels")).toString();
        m_bMageSpells = vb::CBool(r.FieldValue(QStringLiteral("bMageSpells")));
        m_bPriestSpells = vb::CBool(r.FieldValue(QStringLiteral("bPriestSpells")));
        m_sProficiencies = r.FieldValue(QStringLiteral("sProficiencies")).toString();
        m_nCritOn = vb::CLng(r.FieldValue(QStringLiteral("nCritOn")));
    });
}

void clsClass::Save(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsClass.Save"), [&] {
        TeskRecord& r = Record(dbVLD);
        r.SetField(QStringLiteral("sClassName"), m_sClassName);
        r.SetField(QStringLiteral("sTHACO"), m_sTHACO);
        r.SetField(QStringLiteral("sSaves"), m_sSaves);
        r.SetField(QStringLiteral("sLevels"), m_sLevels);
        r.SetField(QStringLiteral("bMageSpells"), m_bMageSpells);
        r.SetField(QStringLiteral("bPriestSpells"), m_bPriestSpells);
        r.SetField(QStringLiteral("sProficiencies"), m_sProficiencies);
        r.SetField(QStringLiteral("nCritOn"), m_nCritOn);
        // The key column is not among the fields set above; the record's Save answers it, which
        // gives a new class its id.
        m_nClassID = vb::CLng(r.Save());
    });
}
