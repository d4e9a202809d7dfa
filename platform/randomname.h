#pragma once
// TeskUtility.RandomName: a random person's name from our own short lists,
// drawn from the program's one random source.

#include <QString>

namespace TeskUtility {

// A first name and a family name ("Aldric Thornwood"); only the first name when bFull is false.
QString RandomName(bool bFull = true);

} // namespace TeskUtility
