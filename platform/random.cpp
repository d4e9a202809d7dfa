/*
 * Keeps one program-wide random source behind Random(), made with a fresh seed on first use, and
 * lets SetRandomSource swap it for another, such as queued rolls. RollDie draws through the same
 * source, so a swap reaches the dice too. A reference from Random() dies with the next swap and
 * must not be kept across one.
 */
#include "platform/random.h"

#include <algorithm>

namespace veld {

SeededRandom::SeededRandom(unsigned seed) : m_engine(seed) {}

int SeededRandom::Between(int lo, int hi) {
    if (hi < lo)
        std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(m_engine);
}

double SeededRandom::Next() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

int FixedRolls::Between(int lo, int hi) {
    if (hi < lo)
        std::swap(lo, hi);
    if (m_rolls.empty())
        return lo;
    const int v = m_rolls.front();
    m_rolls.pop_front();
    return std::clamp(v, lo, hi);
}

double FixedRolls::Next() {
    if (m_rolls.empty())
        return 0.0;
    const int v = m_rolls.front();
    m_rolls.pop_front();
    // Queued numbers count as hundredths, capped at 99 to stay below 1: a queued 50 makes
    // RollDie(20) give 1 + 10 = 11.
    return std::clamp(v, 0, 99) / 100.0;
}

namespace {
std::unique_ptr<RandomSource>& source() {
    static std::unique_ptr<RandomSource> s = std::make_unique<SeededRandom>();
    return s;
}
} // namespace

RandomSource& Random() {
    return *source();
}

int RollDie(int sides) {
    return 1 + static_cast<int>(Random().Next() * sides);
}

void SetRandomSource(std::unique_ptr<RandomSource> s) {
    source() = s ? std::move(s) : std::make_unique<SeededRandom>();
}

} // namespace veld
