#pragma once
// The number of the program error a call raises, or nothing when it raises none.

#include "platform/errors.h"

#include <optional>

template <typename F> std::optional<long> Raised(F&& f) {
    try {
        f();
    } catch (const veld::VeldError& e) {
        return e.number();
    }
    return std::nullopt;
}
