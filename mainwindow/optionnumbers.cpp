#include "mainwindow/optionnumbers.h"

#include "platform/basic.h"

#include <algorithm>

namespace veld::OptionNumbers {

std::optional<std::int32_t> WholeNumber(const QString& text) {
    if (!vb::IsNumeric(text))
        return std::nullopt;
    return vb::CLng(text);
}

std::optional<std::int32_t> Delay(const QString& text) {
    if (!vb::IsNumeric(text))
        return std::nullopt;
    return vb::CInt(text);
}

std::optional<std::int32_t> ReplayLines(const QString& text) {
    if (!vb::IsNumeric(text))
        return std::nullopt;
    return vb::CLng(std::clamp(vb::CDbl(text), 0.0, 100.0));
}

QString ReplayLinesMessage() {
    return QStringLiteral("An invalid number was specified for the Replay Converation field.\r\n"
                          "Please specify a valid number between 0 and 100.");
}

} // namespace veld::OptionNumbers
