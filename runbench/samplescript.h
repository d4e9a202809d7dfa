#pragma once
// The bench's sample script and sample character, shared by its window and tests.

#include <QString>

namespace runbench {

// Sixteen lines: each of the first fifteen ends in CR LF, the last is empty.
inline const QString kSampleScript = QStringLiteral(
    "'Calculate End AC\r\n"
    "nAC = FLOOR( CurrentChar.Level1 / 4 ) + 4: \r\n"
    "sDesc = \"[\" + CurrentChar.Name + \" tucks a small peice of bark into \":\r\n"
    "\r\n"
    "'Get the target\r\n"
    "sTarget = \"\": \r\n"
    "if( [SPELLTARGET] == \"\",sTarget = \"the target\":,sTarget = [SPELLTARGET] + \"'s\" ): \r\n"
    "if( [SPELLTARGET] == CurrentChar.Name,sTarget = \"their\",):\r\n"
    "\r\n"
    "sDesc = sDesc + sTarget + \" tunic and utters a odd sound.  \" + sTarget + \" skin grows "
    "coarse and \r\n"
    "takes on a bark like quality (AC is set to \" + nAC + \".  No Armor or Magic Benifits "
    "Apply.  All non-Spell \r\n"
    "saves get a +1)\": \r\n"
    "\r\n"
    "'Now send it off!:\r\n"
    "Send(sDesc)\r\n");

// The one sample character: the starting spell target and the answer for CurrentChar.Name.
inline const QString kSampleCharacterName = QStringLiteral("Bryndel");

} // namespace runbench
