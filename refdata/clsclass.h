#pragma once
// A character class: the names of its THAC0 group, saving-throw and level
// tables, its spell flags, proficiency groups and critical number; one row of
// table Classes.

#include "platform/database.h"
#include "platform/teskrecord.h"

#include <QString>
#include <cstdint>

class clsClass {
public:
    std::int32_t m_nClassID = 0;
    QString m_sClassName;
    QString m_sTHACO;
    QString m_sSaves;
    QString m_sLevels;
    bool m_bMageSpells = false;
    bool m_bPriestSpells = false;
    QString m_sProficiencies;
    std::int32_t m_nCritOn = 0;

    // Every caller passes g_oDB.
    void Load(const veld::ConnectionPtr& dbVLD, std::int32_t nClassID);
    // Updates the row held, or inserts one; keeps its key in m_nClassID.
    void Save(const veld::ConnectionPtr& dbVLD);

private:
    TeskRecord& Record(const veld::ConnectionPtr& dbVLD);
    TeskRecord m_oRecord;
};
