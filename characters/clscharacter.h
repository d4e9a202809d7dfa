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

#include "characters/combatparts.h"
#include "emotes_macros/clsmacros.h"
#include "platform/database.h"
#include "platform/teskrecord.h"
#include "refdata/clsitems.h"
#include "refdata/clsspells.h"

#include <QFont>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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

    // Field access by name (fieldaccess.cpp): reads the named field, first writing
    // vNewVal unless it is the text "<Nothing>"; "[NotAStat]" for no field, an
    // invalid value when the write failed. nAC is the computed armour class.
    QVariant Item(const QString& sStatName, const QVariant& vNewVal);

    // Combat values (combatvalues.cpp). Each traps its own failures and answers
    // what it holds then; a failed ability lookup counts as 0.
    std::int32_t GetInit(InitParts& parts) const;
    // The parts of the initiative without drawing the die (the sheet's display);
    // false when the computation failed.
    bool GetInitParts(InitParts& parts) const;
    std::int32_t AC(ACParts& parts) const;
    std::int32_t AC() const; // the armour class alone
    std::int32_t GetDexTHACOBonus() const;
    std::int32_t GetDexACBonus() const;
    std::int32_t GetStrTHACOBonus() const;
    std::int32_t GetStrDamBonus() const;
    // Weapon 1 for nWeapon 1, weapon 2 otherwise; none when it is no item weapon.
    std::shared_ptr<clsItem> GetItemWeapon(std::int32_t nWeapon) const;
    void GetDamage(std::int32_t nWeapon, DamageParts& parts) const;
    std::int32_t GetTHACO(std::int32_t nWeapon, THACOParts& parts) const;
    std::int32_t GetItemSavesBonus(QString& sItemBonus) const;
    std::int32_t GetItemACBonus(QString& sItemBonus) const;
    std::int32_t GetItemInitBonus(QString& sItemBonus) const;
    std::int32_t GetItemSaveingThrowsBonus() const;
    std::int32_t GetItemTHACOBonus(std::int32_t nWeapon, QString& sItemBonus) const;

    // Attack resolution (attacks.cpp).
    std::int32_t GetNumAttacksThisRound(std::int32_t nWeaponNum, std::int32_t nRound) const;
    QString ACHitToText(std::int32_t nACHit, std::int32_t nDmg, std::int32_t nTHACOHit) const;
    // One attack with weapon nWeaponNum (2, else 1); the blurb is written when given.
    QString RollAttack(std::int32_t& nACHit, std::int32_t& nDamage, std::int32_t& nTHACORolled,
                       std::int32_t nWeaponNum, QString* sAttackBlurb = nullptr) const;
    // Every attack of the round with both weapons, one line each.
    QString CharacterAttack(std::int32_t nRound);
    // Whether one attack of this character (with either weapon it attacks
    // with) can roll that damage, a critical hit included, as it is sent (a
    // roll below 0 goes out as 0). A weapon whose item this copy does not
    // hold (records travel without items) is judged as the strongest weapon
    // the game can hold (playbounds.h).
    bool CanRollDamage(std::int32_t nDamage) const;

    // Levels, experience and spell points (levels.cpp): the auto-leveler's report.
    QString Level();

    // Ability checks, saving throws and turning undead (saves.cpp).
    QString RollStat(const QString& sStat, const QString& sStatName);
    QString TurnUndead() const;
    bool IsCaster() const { return nMaxSP > 0; }

    // Proficiency and language slots, the weapon proficiency list (slots.cpp).
    std::int32_t GetNumMaxNonWeapProf() const;
    std::int32_t GetNumMaxWeapProf() const;
    std::int32_t GetNumUsedNonWeapProf() const;
    std::int32_t GetNumUsedWeapProf() const;
    std::int32_t GetNumMaxLanguages() const;
    std::int32_t GetNumUsedLanguages() const;
    std::int32_t GetWeapProfLevel(const QString& sFindWeapProf) const;
    std::int32_t AddWeapProfLevel(const QString& sFindWeapProf);
    std::int32_t SubtractWeapProfLevel(const QString& sFindWeapProf);
    void CompletelyRemoveWeapProf(const QString& sFindWeapProf);
    QString GetWeapProfDesc(const QString& sWeapProf, bool bOnlySpecializationLevelName) const;

    // Minion combat AI (minionai.cpp).
    std::int32_t AI_EvalStrength() const;
    std::shared_ptr<clsCharacter>
    AI_SelectCombatTarget(const std::vector<std::shared_ptr<clsCharacter>>& colAllChars) const;
    void AI_Attack(clsCharacter& oTarget, std::int32_t nPixelsPerFoot, std::int32_t nRound);
    // Rolls every attack of the round against the target, weapon 1 then (with
    // a second weapon) weapon 2, and announces each as it is rolled.
    void SendAttacksOfRound(const QString& sTargetGUID, std::int32_t nRound) const;

    // The CharacterRecord: fields 1 to 76, and the item part when bItemsToo.
    QString Serialize(bool bItemsToo) const;
    // Reads a CharacterRecord; answers the text after the last field read, or ""
    // when reading failed (the fields read before keep their new values).
    QString DeSerialize(const QString& sStats);

    // The CharacterInfo row (every caller passes g_oDB). Load fills the object and
    // has its spells, items and macros load; Save writes the row (inserting one
    // when none is held), keeps its key in nCharID and has the lists save under
    // it, all in one transaction; a minion is never saved. Delete removes the row
    // of nCharID with its item, spell and macro-assignment rows, in one transaction.
    void Load(const veld::ConnectionPtr& dbVLD, std::int32_t nCharacterID);
    // True when the row was written (or nothing was to be written, a minion).
    bool Save(const veld::ConnectionPtr& dbVLD);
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

    // Rules helpers of their own source files.
    std::int32_t CritOn() const;
    // Levels one class; its spell points at the new level go to nSpellPoints
    // (left empty when the pass fails before them).
    QString LevelClass(std::int32_t nClassID, std::int32_t& nExperience, std::int32_t& nLevel,
                       std::int32_t& nExpForNextLevel, const QString& sClassWord,
                       std::optional<std::int32_t>& nSpellPoints);
    std::int32_t GetTableSpellMaximum(const QString& sTableFile, std::int32_t nLevel,
                                      bool bMageBonus, bool bPriestBonus) const;
    bool FindProf(const QString& sProfName, QString& sGroups, std::int32_t& nCost) const;
    QVariant ReadField(const QString& sStatName) const;
};

// The time text of a CharacterGUID: seconds since midnight as a single-precision
// number, 7 significant digits, no exponent, no trailing zeros, "." as separator.
QString CharacterGUIDTimerText(double secondsSinceMidnight);
