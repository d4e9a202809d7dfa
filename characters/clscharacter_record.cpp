// The CharacterRecord: the one text form of a character, shared with the other
// running copies, minion files and combat-map files. Field order is fixed.

#include "characters/clscharacter.h"

#include "platform/basic.h"
#include "platform/fonttext.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

// Writes the fields in the fixed order that DeSerialize reads them back in. A field has no name in
// the text, only its position, so a change here needs the same change there. The database id,
// notes, proficiencies, languages, weapon proficiencies, spells and macros are not part of the
// record; whoever needs them must get them from the CharacterInfo row and the lists.
QString clsCharacter::Serialize(bool bItemsToo) const {
    // Declared outside the trap so that the text written before a failure is still there for the
    // return.
    veld::RecordWriter w;
    veld::Trap(QStringLiteral("clsCharacter.Serialize"), [&] {
        // This chain writes fields 1 to 76. The order is not regular: MaxHP (3) comes before HP
        // (4), but SP (5) before MaxSP (6). The second attack text is written twice, as field 54
        // and again as field 73, and both places must stay, or every later field moves up by one.
        w.Text(sGUID)
            .Text(sName)
            .Number(nMaxHP)
            .Number(nHP)
            .Number(nSP)
            .Number(nMaxSP)
            .Number(nExperience1)
            .Number(nLevel1)
            .Number(nExpForNextLevel1)
            .Number(nExperience2)
            .Number(nLevel2)
            .Number(nExpForNextLevel2)
            .Number(nStr)
            .Text(sExceptionalStr)
            .Number(nDex)
            .Number(nCon)
            .Number(nInt)
            .Number(nWis)
            .Number(nChr)
            .Number(nCom)
            .Number(nPer)
            .Number(nDeath)
            .Number(nRod)
            .Number(nPoly)
            .Number(nBreath)
            .Number(nSpell)
            .Number(nPhysicialAge)
            .Number(nActualAge)
            .Text(sRace)
            .Number(nHeight)
            .Number(nWeight)
            .Text(sMarks)
            .Text(sEyeColor)
            .Text(sHairColor)
            .Number(nTHACOBonus)
            .Text(sPicture)
            .Text(sSex)
            .Text(sAlignment)
            .Number(nCombatNumDice1)
            .Number(nCombatDice1)
            .Number(nCombatDamagePlus1)
            .Number(nCombatTHACOBonus1)
            .Number(nCombatNumOfAttacks1)
            .Number(nCombatNumOfAttacksEvery1)
            .Number(nCombatNumDice2)
            .Number(nCombatDice2)
            .Number(nCombatDamagePlus2)
            .Number(nCombatTHACOBonus2)
            .Number(nCombatNumOfAttacks2)
            .Number(nCombatNumOfAttacksEvery2)
            .Number(nCombatACBonus)
            .Number(nCombatInitModifier)
            .Text(sAttackText1)
            .Text(sAttackText2)
            .Bool(bCombatAIOn)
            .Bool(bWillAttackParty)
            .Number(nTargetChoice)
            .Number(nOwnerNumber)
            .Number(nX)
            .Number(nY)
            .Number(nDirection)
            .Text(sCondition)
            .Text(sState)
            .Bool(bRangedCombat)
            .Number(m_nFontColor)
            .Text(TeskUtility::FontToText(m_oFont))
            .Number(nClassID1)
            .Number(nClassID2)
            .Number(nWeaponID1)
            .Number(nWeaponID2)
            .Number(nCombatDamageBonus)
            .Number(nMR)
            .Text(sAttackText2)
            .Bool(bShowToUsers)
            .Bool(bCanLootMinion)
            .Bool(bGoesAwayWhenLooted);
        // The items have fields of their own that end in kFieldEnd. Swapping that mark for
        // kItemFieldEnd makes the whole item list count as one field, number 77, which the reader
        // can take in a single step before swapping the marks back.
        if (bItemsToo)
            w.Raw(vb::ReplaceAll(m_oItems.Serialize(), veld::kFieldEnd, veld::kItemFieldEnd));
    });
    // After a failure this is a shortened record, holding only the fields written up to then.
    return w.Result();
}

// Reads the fields by position straight into this object, with no temporary copy, so a failure
// half way leaves a mix of new and old values. nCharID is not in the record and stays as it was:
// the caller decides whether the object is a minion or a stored character.
QString clsCharacter::DeSerialize(const QString& sStats) {
    QString rest;
    veld::Trap(QStringLiteral("clsCharacter.DeSerialize"), [&] {
        veld::RecordReader r(sStats);
        sGUID = r.NextText();
        sName = r.NextText();
        // Number reads all look alike to the reader: two of them swapped would raise no error and
        // would quietly put each value in the wrong field. Compare with Serialize line by line
        // when changing this list.
        nMaxHP = r.NextNumber();
        nHP = r.NextNumber();
        nSP = r.NextNumber();
        nMaxSP = r.NextNumber();
        nExperience1 = r.NextNumber();
        nLevel1 = r.NextNumber();
        nExpForNextLevel1 = r.NextNumber();
        nExperience2 = r.NextNumber();
        nLevel2 = r.NextNumber();
        nExpForNextLevel2 = r.NextNumber();
        nStr = r.NextNumber();
        sExceptionalStr = r.NextText();
        nDex = r.NextNumber();
        nCon = r.NextNumber();
        nInt = r.NextNumber();
        nWis = r.NextNumber();
        nChr = r.NextNumber();
        nCom = r.NextNumber();
        nPer = r.NextNumber();
        nDeath = r.NextNumber();
        nRod = r.NextNumber();
        nPoly = r.NextNumber();
        nBreath = r.NextNumber();
        nSpell = r.NextNumber();
        nPhysicialAge = r.NextNumber();
        nActualAge = r.NextNumber();
        sRace = r.NextText();
        nHeight = r.NextNumber();
        nWeight = r.NextNumber();
        sMarks = r.NextText();
        sEyeColor = r.NextText();
        sHairColor = r.NextText();
        nTHACOBonus = r.NextNumber();
        // File names arrive from other running copies and from files, so the picture here and
        // sCondition below pass through RecordFileName before they are kept.
        sPicture = veld::RecordFileName(r.NextText());
        sSex = r.NextText();
        sAlignment = r.NextText();
        nCombatNumDice1 = r.NextNumber();
        nCombatDice1 = r.NextNumber();
        nCombatDamagePlus1 = r.NextNumber();
        nCombatTHACOBonus1 = r.NextNumber();
        nCombatNumOfAttacks1 = r.NextNumber();
        nCombatNumOfAttacksEvery1 = r.NextNumber();
        nCombatNumDice2 = r.NextNumber();
        nCombatDice2 = r.NextNumber();
        nCombatDamagePlus2 = r.NextNumber();
        nCombatTHACOBonus2 = r.NextNumber();
        nCombatNumOfAttacks2 = r.NextNumber();
        nCombatNumOfAttacksEvery2 = r.NextNumber();
        nCombatACBonus = r.NextNumber();
        nCombatInitModifier = r.NextNumber();
        sAttackText1 = r.NextText();
        // Field 54. When the record goes on to field 73, the same text is read once more and that
        // later value is the one that stays.
        sAttackText2 = r.NextText();
        bCombatAIOn = r.NextBool();
        bWillAttackParty = r.NextBool();
        nTargetChoice = r.NextNumber();
        nOwnerNumber = r.NextNumber();
        nX = r.NextNumber();
        nY = r.NextNumber();
        nDirection = r.NextNumber();
        sCondition = veld::RecordFileName(r.NextText());
        sState = r.NextText();
        bRangedCombat = r.NextBool();
        m_nFontColor = r.NextNumber();
        m_oFont = TeskUtility::TextToFont(r.NextText());
        nClassID1 = r.NextNumber();
        nClassID2 = r.NextNumber();
        nWeaponID1 = r.NextNumber();
        nWeaponID2 = r.NextNumber();
        nCombatDamageBonus = r.NextNumber();
        nMR = r.NextNumber();
        // Fields 73 to 77 are read only while text remains.
        if (!r.AtEnd())
            sAttackText2 = r.NextText();
        // A shorter record leaves this and the following settings untouched. Read into a new
        // object, a record that stops after field 73 gives bShowToUsers true, bCanLootMinion false
        // and bGoesAwayWhenLooted false, the defaults of the class.
        if (!r.AtEnd())
            bShowToUsers = r.NextBool();
        if (!r.AtEnd())
            bCanLootMinion = r.NextBool();
        if (!r.AtEnd())
            bGoesAwayWhenLooted = r.NextBool();
        // The record does not say whether items were written. Whatever text is left after field 76
        // is taken as the item list; with none left, m_oItems keeps what it held.
        if (!r.AtEnd())
            m_oItems.DeSerialize(
                vb::ReplaceAll(r.NextText(), veld::kItemFieldEnd, veld::kFieldEnd));
        // Set only when every read succeeded, so a caller gets an empty text both after a failure
        // and when the record was used up completely.
        rest = r.Rest();
    });
    // Lets a caller carry on with text that follows the record.
    return rest;
}
