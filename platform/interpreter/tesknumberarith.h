#pragma once
// The arithmetic of the quick paths (quick steps and loop routines) on two
// numbers, exactly as the general rules give it where they agree.

#include "platform/interpreter/teskvalue.h"

#include <cmath>

namespace tesk {

// x := x op y for two numbers; false where the general rules must decide (a
// division by zero, a result too large, an operand that is no number). A
// comparison gives 1 or 0.
template <BinaryOp Op> [[gnu::always_inline]] inline bool NumberArith(double& x, double y) {
    if constexpr (Op == BinaryOp::Add)
        x += y;
    else if constexpr (Op == BinaryOp::Subtract)
        x -= y;
    else if constexpr (Op == BinaryOp::Multiply)
        x *= y;
    else if constexpr (Op == BinaryOp::Divide) {
        if (y == 0)
            return false;
        x /= y;
    } else {
        if constexpr (Op == BinaryOp::Equal)
            x = x == y;
        else if constexpr (Op == BinaryOp::NotEqual)
            x = x != y;
        else if constexpr (Op == BinaryOp::Less)
            x = x < y;
        else if constexpr (Op == BinaryOp::LessEqual)
            x = x <= y;
        else if constexpr (Op == BinaryOp::Greater)
            x = x > y;
        else
            x = x >= y;
        return true;
    }
    return std::isfinite(x);
}

} // namespace tesk
