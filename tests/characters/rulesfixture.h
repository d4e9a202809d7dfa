#pragma once
// A program folder whose Data folder is the shipped reference data, with the
// classes a new player database holds, and dice fixed per test.

#include "characters/clscharacter.h"
#include "core/globals.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "refdata/clsclasses.h"
#include "refdata/clstables.h"
#include "tests/core/programfolder.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <memory>

// The value a FixedRolls source must answer for a die of `sides` sides drawn
// from one uniform number (1 + whole part of d * sides) to show `face`.
inline int Face(int face, int sides) {
    return static_cast<int>(std::floor((face - 0.5) * 100.0 / sides));
}
inline int D20(int face) {
    return Face(face, 20);
}

// Ids of the classes as a new player database holds them.
enum ClassId {
    kMage = 1,
    kThief = 2,
    kPriest = 3,
    kFighter = 4,
    kDruid = 5,
    kPaladin = 6,
    kRanger = 7,
    kIllusionist = 8,
    kBard = 9
};

class RulesTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
        g_oTables.Reset();
        g_oClasses = clsClasses{};
        AddClass(kMage, "Mage", "Wizard", "MageSaves.DAT", "MageLevels.DAT", true, false,
                 "Wizard, General, ");
        AddClass(kThief, "Theif", "Rogue", "ThiefSaves.DAT", "ThiefLevels.DAT", false, false,
                 "Rogue, General");
        AddClass(kPriest, "Priest", "Priest", "PriestSaves.DAT", "PriestLevels.DAT", false, true,
                 "Priest, General, ");
        AddClass(kFighter, "Worrior", "Warrior", "WorriorSaves.DAT", "WorriorLevels.DAT", false,
                 false, "Warrior, General, ");
        AddClass(kDruid, "Druid", "Priest", "ClericSaves.DAT", "DruidLevels.DAT", false, true,
                 "Priest, Warrior, General, ");
        AddClass(kPaladin, "Paladin", "Warrior", "WorriorSaves.DAT", "PaladinLevels.DAT", false,
                 true, "Warrior, Priest, General, ");
        AddClass(kRanger, "Ranger", "Warrior", "WorriorSaves.DAT", "PaladinLevels.DAT", false, true,
                 "Warrior, Wizard, General, ");
        AddClass(kIllusionist, "Illusionist", "Wizard", "MageSaves.DAT", "MageLevels.DAT", true,
                 false, "Wizard, General, ");
        AddClass(kBard, "Bard", "Rogue", "ThiefSaves.DAT", "ThiefLevels.DAT", true, false,
                 "Rogue, Warrior, Wizard, General, ");
    }
    void TearDown() override {
        veld::SetRandomSource(nullptr);
        g_oClasses = clsClasses{};
        g_oTables.Reset();
        ProgramFolder::TearDown();
    }

    std::shared_ptr<clsClass> AddClass(int id, const char* name, const char* group,
                                       const char* saves, const char* levels, bool mage,
                                       bool priest, const char* profs, int critOn = 20) {
        auto c = std::make_shared<clsClass>();
        c->m_nClassID = id;
        c->m_sClassName = QString::fromUtf8(name);
        c->m_sTHACO = QString::fromUtf8(group);
        c->m_sSaves = QString::fromUtf8(saves);
        c->m_sLevels = QString::fromUtf8(levels);
        c->m_bMageSpells = mage;
        c->m_bPriestSpells = priest;
        c->m_sProficiencies = QString::fromUtf8(profs);
        c->m_nCritOn = critOn;
        g_oClasses.AddClass(c);
        return c;
    }

    // A character of one class at one level with plain abilities (made before
    // the dice are fixed: construction draws its own numbers).
    std::shared_ptr<clsCharacter> Character(int classId = kFighter, int level = 1) {
        auto c = std::make_shared<clsCharacter>();
        c->nClassID1 = classId;
        c->nLevel1 = level;
        return c;
    }

    // A carried item; a weapon when sides > 0.
    std::shared_ptr<clsItem> GiveItem(clsCharacter& c, int id, const QString& name) {
        auto item = std::make_shared<clsItem>();
        item->m_nItemID = id;
        item->m_sIdentifiedName = name;
        c.m_oItems.Add(item);
        return item;
    }
    std::shared_ptr<clsItem> GiveWeapon(clsCharacter& c, int id, const QString& name,
                                        const QString& profType, int dice, int sides, int plus) {
        auto item = GiveItem(c, id, name);
        item->IsWeapon(true);
        item->m_sWeapProfType = profType;
        item->m_nWeapon_NumDice = dice;
        item->m_nWeapon_DiceSides = sides;
        item->m_nWeapon_Damage = plus;
        return item;
    }

    // A copy of the shipped Data folder that the test may change: WriteTable
    // writes a table file into it and, for a new table, lists it in its index.
    void UseScratchData() {
        const QString shipped = g_sDataPath;
        const QString data = g_sAppPath + QStringLiteral("Data/");
        QDir().mkpath(data);
        for (const QString& name : QDir(shipped).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped + name, data + name));
        g_sDataPath = data;
        g_oTables.Reset();
    }
    void WriteTable(const QString& file, const QStringList& rows, bool addToIndex = false) {
        ASSERT_TRUE(veld::WriteTextFile(g_sDataPath + file, rows.join(QStringLiteral("\r\n")) +
                                                                QStringLiteral("\r\n")));
        if (addToIndex) {
            const QString index = g_sDataPath + QStringLiteral("OnlineR.DAT");
            ASSERT_TRUE(veld::WriteTextFile(
                index, veld::ReadTextFile(index) + QStringLiteral("900,-4,\"") + file +
                           QStringLiteral("\",\"") + file + QStringLiteral("\"\r\n")));
        }
        g_oTables.Reset();
    }

    // The dice from now on; each value is answered by one draw in order.
    void Rolls(std::initializer_list<int> rolls) {
        veld::SetRandomSource(std::make_unique<veld::FixedRolls>(rolls));
    }

    veld::ScopedScriptedDialogs m_dialogs;
};
