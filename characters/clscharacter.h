#pragma once
// One player character or minion: identity, name, abilities and saves, two
// classes, hit and spell points, two attack forms, chat font and colour,
// battle-map position, the minion combat settings, and its spells, items and
// macros. A minion has a negative nCharID and is never stored.
//
// The record part lives here: construction with its defaults, the identity, the
// CharacterRecord text form and the CharacterInfo row, each in its own source
// file. The rules computations (combat values, attacks, levels, saves, slots,
// field access by name, the minion combat AI) join as members of their own, in
// source files of their own, beside these.

#include "emotes_macros/clsmacros.h"
#include "platform/database.h"
#include "platform/teskrecord.h"
#include "refdata/clsitems.h"
#include "refdata/clsspells.h"

#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>

class clsCharacter {
public:
    clsCharacter();
    ~clsCharacter();
    clsCharacter(const clsCharacter&) = delete;
    clsCharacter& operator=(const clsCharacter&) = delete;

    std::int32_t nCharID = 0;
    QString sGUID;
    clsSpells m_oSpells;
    QFont m_oFont;
    std::int32_t m_nFontColor = 0;
    clsItems m_oItems;
    clsMacros m_oMacros;
    QString sName;
    std::int32_t nHP = 0;
    std::int32_t nMaxHP = 0;
    std::int32_t nSP = 0;
    std::int32_t nMaxSP = 0;
    std::int32_t nExperience1 = 0;
    std::int32_t nLevel1 = 1;
    std::int32_t nExpForNextLevel1 = 0;
    std::int32_t nExperience2 = 0;
    std::int32_t nLevel2 = 0;
    std::int32_t nExpForNextLevel2 = 0;
    std::int32_t nStr = 10;
    QString sExceptionalStr;
    std::int32_t nDex = 10;
    std::int32_t nCon = 10;
    std::int32_t nInt = 10;
    std::int32_t nWis = 10;
    std::int32_t nChr = 10;
    std::int32_t nCom = 10;
    std::int32_t nPer = 10;
    std::int32_t nPhysicialAge = 0;
    std::int32_t nActualAge = 0;
    QString sRace;
    std::int32_t nHeight = 0;
    std::int32_t nWeight = 0;
    QString sMarks;
    QString sEyeColor;
    QString sHairColor;
    std::int32_t nDeath = 10;
    std::int32_t nRod = 10;
    std::int32_t nPoly = 10;
    std::int32_t nBreath = 10;
    std::int32_t nSpell = 10;
    std::int32_t nTHACOBonus = 0;
    QString sNotes;
    QString sPicture;
    QString sSex;
    QString sAlignment;
    std::int32_t nCombatNumDice1 = 1;
    std::int32_t nCombatDice1 = 10;
    std::int32_t nCombatDamagePlus1 = 0;
    std::int32_t nCombatTHACOBonus1 = 0;
    std::int32_t nCombatNumOfAttacks1 = 1;
    std::int32_t nCombatNumOfAttacksEvery1 = 1;
    std::int32_t nCombatNumDice2 = 0;
    std::int32_t nCombatDice2 = 0;
    std::int32_t nCombatDamagePlus2 = 0;
    std::int32_t nCombatTHACOBonus2 = 0;
    std::int32_t nCombatNumOfAttacks2 = 0;
    std::int32_t nCombatNumOfAttacksEvery2 = 0;
    std::int32_t nCombatACBonus = 0;
    std::int32_t nCombatInitModifier = 0;
    bool bCombatAIOn = true;
    bool bWillAttackParty = true;
    bool bRangedCombat = false;
    std::int32_t nTargetChoice = 0;
    std::int32_t nOwnerNumber = 0;
    std::int32_t nX = 0;
    std::int32_t nY = 0;
    std::int32_t nDirection = 0;
    QString sCondition = QStringLiteral("BM_Token_Normal.bmp");
    QString sState = QStringLiteral("UnUsed");
    std::int32_t nClassID1 = 1;
    std::int32_t nClassID2 = -1;
    QString sProficiencies;
    QString sLanguages;
    std::int32_t nWeaponID1 = 0;
    std::int32_t nWeaponID2 = 0;
    std::int32_t nCombatDamageBonus = 0;
    bool bLoadedLastTime = false;
    QString sWeapProf;
    std::int32_t nMR = 0;
    bool bShowToUsers = true;
    bool bCanLootMinion = false;
    bool bGoesAwayWhenLooted = false;
    std::int32_t nLastRoundAttackedFor = 0;

    QString Name() const { return QStringLiteral("clsCharacter"); }

    // A new character equal in every field the text record carries, without items.
    std::shared_ptr<clsCharacter> Copy() const;
    void MakeNewGUID();

    bool IsMinion() const { return nCharID < 0; }
    QString AttackText1() const;
    QString AttackText2() const;
    bool IsDualWeaponUser() const { return nCombatNumOfAttacks2 > 0; }
    bool IsItemWeapon1User() const { return nWeaponID1 > 0; }
    bool IsItemWeapon2User() const { return nWeaponID2 > 0; }
    bool IsDualClassed() const { return nClassID2 > 0; }

    // The CharacterRecord: fields 1 to 76, and the item part when bItemsToo.
    QString Serialize(bool bItemsToo) const;
    // Reads a CharacterRecord; answers the text after the last field read, or ""
    // when reading failed (the fields read before keep their new values).
    QString DeSerialize(const QString& sStats);

    // The CharacterInfo row (every caller passes g_oDB). Load fills the object and
    // has its spells, items and macros load; Save writes the row (inserting one
    // when none is held), keeps its key in nCharID and has the lists save under
    // it; a minion is never saved. Delete removes the row of nCharID only.
    void Load(const veld::ConnectionPtr& dbVLD, std::int32_t nCharacterID);
    void Save(const veld::ConnectionPtr& dbVLD);
    void Delete(const veld::ConnectionPtr& dbVLD);

    // The attack words are private state; field access by name writes them.
    void SetAttackText1(const QString& text) { sAttackText1 = text; }
    void SetAttackText2(const QString& text) { sAttackText2 = text; }
    const QString& StoredAttackText1() const { return sAttackText1; }
    const QString& StoredAttackText2() const { return sAttackText2; }

private:
    QString sAttackText1 = QStringLiteral(" Attacks ");
    QString sAttackText2 = QStringLiteral(" Attacks ");
    std::int32_t m_nGUIDCounter = 0;
    TeskRecord& Record(const veld::ConnectionPtr& dbVLD);
    TeskRecord m_oRecord;
    veld::ConnectionPtr m_oRecordDB;
};

// The time text of a CharacterGUID: seconds since midnight as a single-precision
// number, 7 significant digits, no exponent, no trailing zeros, "." as separator.
QString CharacterGUIDTimerText(double secondsSinceMidnight);
