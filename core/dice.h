#pragma once
// Free dice rolls: reading a dice text such as 3D6+1, and rolling dice with an
// optional list of every die (the dice calculator) or without one (scripts).

#include <QString>
#include <QStringList>

namespace GlobalFunctions {

// Reads "NdS" or "NdS+P" (blanks allowed around each number). The count is
// written as soon as it reads, even when the rest fails; the plus is written
// only when the text has one. True when the whole text was read.
bool IsDiceFormat(const QString& diceText, int& count, int& sides, int& plus);

// The most dice whose lines RollIt lists for one roll.
inline constexpr int kMostListedDice = 1000;

// Rolls count dice from minimum to sides, adding plus to every die; with
// dropLowest the earliest lowest die is not counted. When lines is given, the
// die lines and then the header ("3D6") are inserted at its top, as a list box
// whose new entries go first; beyond kMostListedDice dice only the first ones
// are listed (with the dropped die), under a note saying so. Returns the total
// (0 after an overflow).
int RollIt(int count, int sides, int minimum, int plus, bool dropLowest,
           QStringList* lines = nullptr);

// The line that says how many of a roll's dice are listed.
QString UnlistedDiceNote(int listed, int count);

} // namespace GlobalFunctions
