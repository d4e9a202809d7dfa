/*
 * Turns a caption into dice numbers: "Stat" has a fixed request, and other captions are parsed by
 * IsDiceFormat.
 */
#include "mainwindow/commondice.h"

#include "core/dice.h"

namespace veld {

std::optional<DiceRequest> CommonDice(const QString& caption) {
    if (caption == QStringLiteral("Stat"))
        return DiceRequest{4, 6, 2, 0, true, true};
    DiceRequest request;
    if (!GlobalFunctions::IsDiceFormat(caption, request.count, request.sides, request.plus))
        return std::nullopt;
    return request;
}

} // namespace veld
