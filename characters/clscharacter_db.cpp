// The character's CharacterInfo row and its owned lists. Short texts are stored
// with one blank appended and read back trimmed; the list-like texts and the
// attack words go as they are; Font holds the FontText of the chat font.

#include "characters/classrules.h"
#include "characters/clscharacter.h"

#include "core/playerdbschema.h"
#include "core/settings.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/fonttext.h"
#include "platform/recordset.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

namespace {
// Load, Save and the key come from this one table through the held TeskRecord. Delete names the
// same table in its own SQL text, so a rename here has to be made there too.
const QString kTable = QStringLiteral("CharacterInfo");
using PlayerDatabase::BlankPadded;
} // namespace

// Points the character's own m_oRecord at the connection and the CharacterInfo table, and hands
// out a reference to it. Load and Save both start here and share that one record. Save looks at
// the row an earlier Load left in it, so the record has to live as long as the character and must
// not become a local.
TeskRecord& clsCharacter::Record(const veld::ConnectionPtr& dbVLD) {
    m_oRecord.BindTo(dbVLD, kTable, TeskRecord::kFirstColumnFound);
    return m_oRecord;
}

// Reads the row into the record, copies it column by column into the fields, then has the three
// lists load. Everything runs inside one trap: a failure part way leaves the fields already read
// with their new values, the rest with their old ones, and the lists unloaded. sGUID and the
// battle-map fields have no column here and keep what they held.
void clsCharacter::Load(const veld::ConnectionPtr& dbVLD, std::int32_t nCharacterID) {
    veld::Trap(QStringLiteral("clsCharacter.Load"), [&] {
        TeskRecord& r = Record(dbVLD);
        // The id is bound as a parameter. nCharID is set only after this call, so an error raised
        // here leaves the old id in place.
        r.LoadWhere(QStringLiteral("WHERE CharacterID = ?"), {nCharacterID});
        nCharID = nCharacterID;
        // For columns that Save writes through BlankPadded: takes the added blank off again.
        const auto text = [&](const char* column) {
            return PlayerDatabase::UnPadded(r.FieldValue(QString::fromLatin1(column)).toString());
        };
        // For columns that Save writes as they are. The attack words need this one: the default "
        // Attacks " begins and ends with a blank that belongs to the sentence, and text() would
        // lose it.
        const auto raw = [&](const char* column) {
            return r.FieldValue(QString::fromLatin1(column)).toString();
        };
        const auto number = [&](const char* column) {
            return vb::CLng(r.FieldValue(QString::fromLatin1(column)));
        };
        // Lifts a stored 0 or negative number to 1, so 0 becomes 1 while 10 stays 10. It is used
        // for the dice and attack counts of the first attack form only.
        const auto atLeastOne = [&](const char* column) { return std::max(number(column), 1); };
        sName = text("Name");
        nMaxHP = number("MaxHP");
        nHP = number("HP");
        nSP = number("SP");
        nMaxSP = number("MaxSP");
        nExperience1 = number("Experience1");
        nLevel1 = number("Level1");
        nExpForNextLevel1 = number("ExpForNextLevel1");
        nExperience2 = number("Experience2");
        nLevel2 = number("Level2");
        nExpForNextLevel2 = number("ExpForNextLevel2");
        nStr = number("Strength");
        sExceptionalStr = text("ExceptionalStr");
        // Works on the object rather than on a column, so it must come after both nStr and
        // sExceptionalStr have been read.
        rules::ClearExceptionalStrUnless18(*this);
        nDex = number("Dexterity");
        nCon = number("Constitution");
        nInt = number("Intelligence");
        nWis = number("Wisdom");
        nChr = number("Charisma");
        nCom = number("Comliness");
        nPer = number("Perception");
        nDeath = number("Para_Pois_Death");
        nRod = number("Rod_Staff_Wand");
        nPoly = number("Petrification_Polymorph");
        nBreath = number("BreathWeapon");
        nSpell = number("Spell");
        nPhysicialAge = number("PhysicalAge");
        nActualAge = number("ActualAge");
        sRace = text("Race");
        nHeight = number("Height");
        nWeight = number("Weight");
        sMarks = text("DistinguishingMarks");
        sEyeColor = text("EyeColor");
        sHairColor = text("HairColor");
        // The column is called THAC0, but what it holds is the bonus nTHACOBonus, not a finished
        // value.
        nTHACOBonus = number("THAC0");
        sNotes = text("Notes");
        // The name goes through the same RecordFileName call that DeSerialize uses, so a picture
        // name has the same form whether it came from the database or from a record.
        sPicture = veld::RecordFileName(text("CharPicture"));
        sSex = text("Sex");
        sAlignment = text("Alignment");
        // The first attack form always has at least one die, one side and one attack after a load.
        // The second form below is read with plain number(), because 0 attacks there is a real
        // value: IsDualWeaponUser answers false on it.
        nCombatNumDice1 = atLeastOne("CombatNumDice1");
        nCombatDice1 = atLeastOne("CombatDice1");
        nCombatDamagePlus1 = number("CombatDamagePlus1");
        nCombatTHACOBonus1 = number("CombatTHACOBonus1");
        nCombatNumOfAttacks1 = atLeastOne("CombatNumOfAttacks1");
        nCombatNumOfAttacksEvery1 = atLeastOne("CombatNumOfAttacksEvery1");
        nCombatNumDice2 = number("CombatNumDice2");
        nCombatDice2 = number("CombatDice2");
        nCombatDamagePlus2 = number("CombatDamagePlus2");
        nCombatTHACOBonus2 = number("CombatTHACOBonus2");
        nCombatNumOfAttacks2 = number("CombatNumOfAttacks2");
        nCombatNumOfAttacksEvery2 = number("CombatNumOfAttacksEvery2");
        nCombatACBonus = number("CombatACBonus");
        nCombatInitModifier = number("CombatInitModifier");
        // A row that holds no font text (Null) keeps the default chat font.
        const QString fontText = text("Font");
        // TextToFont is called only with text in hand. An empty column takes g_oDefaultCharFont as
        // it stands at the moment of loading.
        m_oFont = fontText.isEmpty() ? g_oDefaultCharFont : TeskUtility::TextToFont(fontText);
        m_nFontColor = number("FontColor");
        // The row has no column for this setting. A new object starts with true, so without this
        // line every character loaded from the database would count as willing to attack the
        // party.
        bWillAttackParty = false;
        nClassID1 = number("nClass1ID");
        nClassID2 = number("nClass2ID");
        sProficiencies = raw("sProficiencies");
        sLanguages = raw("sLanguages");
        nWeaponID1 = number("nWeaponID1");
        nWeaponID2 = number("nWeaponID2");
        nCombatDamageBonus = number("nCombatDamageBonus");
        bLoadedLastTime = vb::CBool(r.FieldValue(QStringLiteral("bLoadedLastTime")));
        sWeapProf = raw("sWeapProf");
        nMR = number("nMR");
        sAttackText1 = raw("sAttackText1");
        sAttackText2 = raw("sAttackText2");

        // The lists come last because they are looked up by nCharID, which was set above.
        m_oSpells.Load(dbVLD, nCharID);
        m_oItems.Load(dbVLD, nCharID);
        m_oMacros.Load(dbVLD, nCharID);
    });
}

// Copies every stored field into the record, writes the row, then has the lists save under its
// key. The answer is that of the trap: false when anything inside raised an error, true when the
// block ran to its end or returned early for a minion.
bool clsCharacter::Save(const veld::ConnectionPtr& dbVLD) {
    return veld::Trap(QStringLiteral("clsCharacter.Save"), [&] {
        // Tested before the transaction opens, so saving a minion does not touch the database at
        // all. An id of 0 passes: it belongs to a character not stored yet.
        if (nCharID < 0)
            return; // minions live in files and messages only
        // The record and every list row commit together: one write to the disk
        // for a character with many items, and no half-saved character.
        veld::TransactionGuard tx(*dbVLD);
        TeskRecord& r = Record(dbVLD);
        // Guards a stored character against being overwritten by an object that was never properly
        // filled. With 1500 in the held row and 0 in nExperience1 the save stops and answers
        // false; with 0 in the row, or 1 in the object, it goes on. The Null test comes before the
        // conversion, and the whole check before the SetField calls, which replace the value it
        // compares with. Only the first class is checked.
        if (r.IsLoaded() && !r.IsFieldNull(QStringLiteral("Experience1")) &&
            vb::CLng(r.FieldValue(QStringLiteral("Experience1"))) > 0 && nExperience1 == 0)
            veld::RaiseError(QStringLiteral("Warning!  Character that once had experiance now has "
                                            "zero.  This is likely a bug, save aborted."),
                             QStringLiteral("Veldmoran.clsCharacter.Save"));
        // With the blank added, an empty name is stored as one blank instead of an empty text, and
        // text() in Load turns it back into an empty one. The same holds for the other BlankPadded
        // columns.
        r.SetField(QStringLiteral("Name"), BlankPadded(sName));
        r.SetField(QStringLiteral("MaxHP"), nMaxHP);
        r.SetField(QStringLiteral("HP"), nHP);
        r.SetField(QStringLiteral("SP"), nSP);
        r.SetField(QStringLiteral("MaxSP"), nMaxSP);
        r.SetField(QStringLiteral("Experience1"), nExperience1);
        r.SetField(QStringLiteral("Level1"), nLevel1);
        r.SetField(QStringLiteral("ExpForNextLevel1"), nExpForNextLevel1);
        r.SetField(QStringLiteral("Experience2"), nExperience2);
        r.SetField(QStringLiteral("Level2"), nLevel2);
        r.SetField(QStringLiteral("ExpForNextLevel2"), nExpForNextLevel2);
        r.SetField(QStringLiteral("Strength"), nStr);
        r.SetField(QStringLiteral("ExceptionalStr"), BlankPadded(sExceptionalStr));
        r.SetField(QStringLiteral("Dexterity"), nDex);
        r.SetField(QStringLiteral("Constitution"), nCon);
        r.SetField(QStringLiteral("Intelligence"), nInt);
        r.SetField(QStringLiteral("Wisdom"), nWis);
        r.SetField(QStringLiteral("Charisma"), nChr);
        r.SetField(QStringLiteral("Comliness"), nCom);
        r.SetField(QStringLiteral("Perception"), nPer);
        r.SetField(QStringLiteral("Para_Pois_Death"), nDeath);
        r.SetField(QStringLiteral("Rod_Staff_Wand"), nRod);
        r.SetField(QStringLiteral("Petrification_Polymorph"), nPoly);
        r.SetField(QStringLiteral("BreathWeapon"), nBreath);
        r.SetField(QStringLiteral("Spell"), nSpell);
        r.SetField(QStringLiteral("PhysicalAge"), nPhysicialAge);
        r.SetField(QStringLiteral("ActualAge"), nActualAge);
        r.SetField(QStringLiteral("Race"), BlankPadded(sRace));
        r.SetField(QStringLiteral("Height"), nHeight);
        r.SetField(QStringLiteral("Weight"), nWeight);
        r.SetField(QStringLiteral("DistinguishingMarks"), BlankPadded(sMarks));
        r.SetField(QStringLiteral("EyeColor"), BlankPadded(sEyeColor));
        r.SetField(QStringLiteral("HairColor"), BlankPadded(sHairColor));
        r.SetField(QStringLiteral("THAC0"), nTHACOBonus);
        // The armour class is computed by AC() whenever it is needed. The column gets a constant
        // 0, and Load does not read it.
        r.SetField(QStringLiteral("AC"), 0);
        r.SetField(QStringLiteral("Notes"), BlankPadded(sNotes));
        r.SetField(QStringLiteral("CharPicture"), BlankPadded(sPicture));
        r.SetField(QStringLiteral("Sex"), BlankPadded(sSex));
        r.SetField(QStringLiteral("Alignment"), BlankPadded(sAlignment));
        r.SetField(QStringLiteral("CombatNumDice1"), nCombatNumDice1);
        r.SetField(QStringLiteral("CombatDice1"), nCombatDice1);
        r.SetField(QStringLiteral("CombatDamagePlus1"), nCombatDamagePlus1);
        r.SetField(QStringLiteral("CombatTHACOBonus1"), nCombatTHACOBonus1);
        r.SetField(QStringLiteral("CombatNumOfAttacks1"), nCombatNumOfAttacks1);
        r.SetField(QStringLiteral("CombatNumOfAttacksEvery1"), nCombatNumOfAttacksEvery1);
        r.SetField(QStringLiteral("CombatNumDice2"), nCombatNumDice2);
        r.SetField(QStringLiteral("CombatDice2"), nCombatDice2);
        r.SetField(QStringLiteral("CombatDamagePlus2"), nCombatDamagePlus2);
        r.SetField(QStringLiteral("CombatTHACOBonus2"), nCombatTHACOBonus2);
        r.SetField(QStringLiteral("CombatNumOfAttacks2"), nCombatNumOfAttacks2);
        r.SetField(QStringLiteral("CombatNumOfAttacksEvery2"), nCombatNumOfAttacksEvery2);
        r.SetField(QStringLiteral("CombatACBonus"), nCombatACBonus);
        r.SetField(QStringLiteral("CombatInitModifier"), nCombatInitModifier);
        // Once a row holds font text, Load takes the font from it and no longer from
        // g_oDefaultCharFont.
        r.SetField(QStringLiteral("Font"), TeskUtility::FontToText(m_oFont));
        r.SetField(QStringLiteral("FontColor"), m_nFontColor);
        r.SetField(QStringLiteral("nClass1ID"), nClassID1);
        // Having no second class, whether as the default -1 or as 0, is stored as Null; an id such
        // as 3 is stored as 3. Test for a second class with IsDualClassed, which asks for more
        // than 0, and not by comparing with -1.
        r.SetField(QStringLiteral("nClass2ID"), nClassID2 < 1 ? QVariant() : QVariant(nClassID2));
        r.SetField(QStringLiteral("sProficiencies"), sProficiencies);
        r.SetField(QStringLiteral("sLanguages"), sLanguages);
        r.SetField(QStringLiteral("nWeaponID1"), nWeaponID1);
        r.SetField(QStringLiteral("nWeaponID2"), nWeaponID2);
        r.SetField(QStringLiteral("nCombatDamageBonus"), nCombatDamageBonus);
        r.SetField(QStringLiteral("bLoadedLastTime"), bLoadedLastTime);
        r.SetField(QStringLiteral("sWeapProf"), sWeapProf);
        r.SetField(QStringLiteral("nMR"), nMR);
        r.SetField(QStringLiteral("sAttackText1"), sAttackText1);
        r.SetField(QStringLiteral("sAttackText2"), sAttackText2);
        // Save answers the key of the row. For a character stored for the first time this is where
        // nCharID stops being 0, so every step that needs the id has to follow it.
        nCharID = vb::CLng(r.Save());

        // A character stored for the first time has lists that know no id yet:
        // they store under the new one, never under 0.
        m_oSpells.SetCharacterID(nCharID);
        m_oSpells.Save(dbVLD);
        m_oItems.Save(dbVLD);
        // The macros take their owner as a scope; it has to be set before their Save, just as the
        // spells need their character id.
        m_oMacros.SetScope(nCharID);
        m_oMacros.Save(dbVLD);
        // The last step on purpose: an error in any list leaves the block before this line, and
        // then neither the row nor the other lists are committed.
        tx.Commit();
    });
}

// Removes the stored character by nCharID. The object in memory keeps its id, fields and lists.
void clsCharacter::Delete(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsCharacter.Delete"), [&] {
        const auto rs = TeskUtility::OpenRecordset(
            dbVLD, QStringLiteral("SELECT * FROM CharacterInfo WHERE CharacterID = ?"), {nCharID});
        // With no row under this id there is nothing to do, and no transaction is opened. A minion
        // ends here, since it is never stored.
        if (rs->RecordCount() == 0)
            return;
        // The character goes with everything stored under its id, or not at
        // all: no orphaned item, spell or macro rows are left behind.
        veld::TransactionGuard tx(*dbVLD);
        // The dependent rows go first and the CharacterInfo row last, so no statement leaves rows
        // that refer to a character already gone.
        dbVLD->Execute(QStringLiteral("DELETE FROM CharacterItems WHERE CharacterID = ?"),
                       {nCharID});
        dbVLD->Execute(QStringLiteral("DELETE FROM Spells WHERE CharacterID = ?"), {nCharID});
        // This table calls its key nCharID, not CharacterID as the other three do. Only the
        // character's macro assignments are deleted here.
        dbVLD->Execute(QStringLiteral("DELETE FROM CharacterMacros WHERE nCharID = ?"), {nCharID});
        dbVLD->Execute(QStringLiteral("DELETE FROM CharacterInfo WHERE CharacterID = ?"),
                       {nCharID});
        tx.Commit();
    });
}
