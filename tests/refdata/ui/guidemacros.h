/*
 * Keeps macro sources as raw strings, so quotes, line breaks and indents are part of each value
 * and must match the printed text exactly. The samples run from a button and events to a spell and
 * an item, followed by short ones that turn on a single detail. Being inline, the constants can be
 * included by several sources without clashing.
 */
#pragma once
// The worked macros of the help's macro guide, as the guide prints them; the
// guide's test finds each in the shipped pages and runs it.

#include <QString>

namespace guide {

inline const QString kButton = QStringLiteral(R"m(' Button "Battle Cry": rolls 3d6 and tells the room.
sWho = CurrentChar
nDamage = RollDice(3, 6)
Send(sWho + " charges with a roar and deals " + nDamage + " damage!"))m");
// The colon joins two statements into the one argument that for takes as its body; a comma there
// would start another argument.
inline const QString kParty = QStringLiteral(R"m(' Button "Party HP": every character's hit points into the input box.
for(i = 1, i <= NumberOfLoadedChars(), i = i + 1,
  sName = GetChar(i) :
  PrepareToSend(sName + ": " + GetChar(i).HP + " of " + GetChar(i).MaxHP + " hit points")))m");
// The m in the delimiter is needed here: the text itself holds a closing bracket followed by a
// quote, which would end a plain raw string.
inline const QString kRound = QStringLiteral(R"m(' Event "Combat Next Round (nRound)": speaks up at each round.
if(nRound == 1,
  Send(CurrentChar + " draws " + CurrentChar.Pronoun + " sword."),
  Send(CurrentChar + " fights on in round " + nRound + ".")))m");
inline const QString kJoin = QStringLiteral(R"m(' Event "Player Joins (sPlayersName)": greets whoever joins the room.
Send("Welcome, " + sPlayersName + "! " + CurrentChar + " waves."))m");
// Level 1 gives FLOOR(2 / 2) = 1 missile, level 9 gives 5, and level 11 would give 6 but is held
// at 5. kSpellOneLine repeats this macro with marks for line breaks and quotes, so change both
// together.
inline const QString kSpell = QStringLiteral(R"m(' Magic Missile: a missile for every two levels, at most five, 1d4+1 each.
nMissiles = FLOOR((CurrentChar.Level1 + 1) / 2)
if(nMissiles > 5, nMissiles = 5)
nDamage = 0
for(i = 1, i <= nMissiles, i = i + 1, nDamage = nDamage + RollDice(1, 4) + 1)
Send("[" + CurrentChar + " points at " + [SPELLTARGET] + ": " + nMissiles + " missiles strike for " + nDamage + " damage]"))m");
// nLeft is read once, so after the update nLeft - 1 is still the number left: with one charge the
// message says 0.
inline const QString kWand = QStringLiteral(R"m(' Item macro of a wand: uses up one charge, refuses when none is left.
nLeft = CurrentItem.Charges
if(nLeft < 1,
  PrepareToSend("The " + CurrentItem.Name + " is spent."),
  UpdateItemStat("Charges", nLeft - 1) :
  Send(CurrentChar + " fires the " + CurrentItem.Name + " (" + (nLeft - 1) + " charges left).")))m");
// Differs from kTrap1Right only by the missing colon after the first Send.
inline const QString kTrap1Wrong = QStringLiteral(R"m(if(CurrentChar.HP < 5,
  Send(CurrentChar + " is bleeding!")
  PrepareToSend("Retreat!")))m");
inline const QString kTrap1Right = QStringLiteral(R"m(if(CurrentChar.HP < 5,
  Send(CurrentChar + " is bleeding!") :
  PrepareToSend("Retreat!")))m");
// The message reads nDamge while the line above sets nDamage. Evening out the spelling would
// change the text looked for in the pages.
inline const QString kTrap2 = QStringLiteral(R"m(nDamage = RollDice(2, 6)
Send(CurrentChar + " hits for " + nDamge + " damage."))m");
// The spell macro as the spell table's Macro cell holds it.
inline const QString kSpellOneLine = QStringLiteral(R"m(' Magic Missile: a missile for every two levels, at most five, 1d4+1 each.<CRLF>nMissiles = FLOOR((CurrentChar.Level1 + 1) / 2)<CRLF>if(nMissiles > 5, nMissiles = 5)<CRLF>nDamage = 0<CRLF>for(i = 1, i <= nMissiles, i = i + 1, nDamage = nDamage + RollDice(1, 4) + 1)<CRLF>Send(<PAREN>[<PAREN> + CurrentChar + <PAREN> points at <PAREN> + [SPELLTARGET] + <PAREN>: <PAREN> + nMissiles + <PAREN> missiles strike for <PAREN> + nDamage + <PAREN> damage]<PAREN>))m");

} // namespace guide
