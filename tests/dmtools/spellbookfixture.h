#pragma once
// The shipped spell tables in the test's program folder, and book entries.

#include "characters/clscharacter.h"
#include "refdata/clsspell.h"
#include "refdata/clstables.h"
#include "tests/core/programfolder.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace veldtest {

// Copies the spell tables and their index into the Data folder; the next table
// lookup reads them.
inline void UseShippedSpellTables() {
    QDir().mkpath(g_sDataPath);
    for (const char* file : {"OnlineR.DAT", "MageSpells.DAT", "PriestSpells.DAT"})
        QFile::copy(QStringLiteral(VELD_SOURCE_APPDATA "Data/") + QLatin1StringView(file),
                    g_sDataPath + QLatin1StringView(file));
    g_oTables.Reset();
}

// Puts a spell into the character's book; quantity counts the entry itself.
inline void Learn(clsCharacter& c, int level, const char* type, const char* name, int quantity) {
    auto spell = std::make_shared<clsSpell>();
    spell->nSpellLevel = level;
    spell->sSpellType = QString::fromLatin1(type);
    spell->sSpellName = QString::fromLatin1(name);
    spell->nSpellQuantity = quantity;
    c.m_oSpells.AddSpell(spell);
}

} // namespace veldtest
