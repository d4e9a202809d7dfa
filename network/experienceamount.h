#pragma once
// The experience amount the DM types ("5,000", "250", "-10") read as a number.
// The pool window proposes "5,000" and sends the text as typed, so both the
// sender's check and the owner's receipt accept digit groups of three
// separated by commas besides the plain numbers of the Basic helpers.

#include <QString>
#include <optional>

namespace veld {

// The amount, or nothing when the text holds no number.
std::optional<double> ExperienceAmount(const QString& typed);

} // namespace veld
