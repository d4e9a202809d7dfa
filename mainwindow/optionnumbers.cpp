/*
 * Turns the text of an option box into a 32-bit setting in two steps, first reading it as a double
 * and then converting, so an unreadable text yields nullopt before a conversion can raise.
 */
#include "mainwindow/optionnumbers.h"

#include "platform/basic.h"
#include "platform/typednumber.h"

#include <algorithm>

namespace veld::OptionNumbers {

std::optional<std::int32_t> WholeNumber(const QString& text) {
    const std::optional<double> typed = ReadTypedNumber(text);
    if (!typed)
        return std::nullopt;
    return vb::CLng(*typed);
}

std::optional<std::int32_t> Delay(const QString& text) {
    const std::optional<double> typed = ReadTypedNumber(text);
    if (!typed)
        return std::nullopt;
    return vb::CInt(*typed);
}

std::optional<std::int32_t> ReplayLines(const QString& text) {
    const std::optional<double> typed = ReadTypedNumber(text);
    if (!typed)
        return std::nullopt;
    // Bounding before converting keeps a huge number from overflowing: 250 gives 100, -3 gives 0.
    return vb::CLng(std::clamp(*typed, 0.0, 100.0));
}

QString ReplayLinesMessage() {
    return QStringLiteral("An invalid number was specified for the Replay Converation field.\r\n"
                          "Please specify a valid number between 0 and 100.");
}

} // namespace veld::OptionNumbers
