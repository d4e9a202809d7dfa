#pragma once
// What each of the dice calculator's one-click buttons rolls, by its caption.

#include <QString>
#include <optional>

namespace veld {

struct DiceRequest {
    int count = 0;
    int sides = 0;
    int minimum = 1;
    int plus = 0;
    bool dropLowest = false;
    bool clearFirst = false; // the list and the total start afresh
};

// "Stat" rolls 4D6 with faces from 2, dropping the lowest, on a cleared list;
// a dice caption ("2D6", "1D100", "1D8+1") rolls its whole count of dice with
// faces from 1. Nothing for any other caption.
std::optional<DiceRequest> CommonDice(const QString& caption);

} // namespace veld
