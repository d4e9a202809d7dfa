#pragma once
// The one source of random numbers. Everything random (dice, names, GUIDs' random
// part, AI choices) draws from it, so tests can fix the rolls.

#include <deque>
#include <memory>
#include <random>

namespace veld {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number from lo to hi, both included.
    virtual int Between(int lo, int hi) = 0;
    // A number in [0, 1), as Basic's Rnd.
    virtual double Next() = 0;
};

class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(unsigned seed = std::random_device{}());
    int Between(int lo, int hi) override;
    double Next() override;

private:
    std::mt19937 m_engine;
};

// Answers the queued values in order (clamped into the asked range); when the
// queue is empty it answers the low end. For tests.
class FixedRolls : public RandomSource {
public:
    FixedRolls(std::initializer_list<int> rolls) : m_rolls(rolls) {}
    void Queue(int roll) { m_rolls.push_back(roll); }
    int Between(int lo, int hi) override;
    double Next() override;
    int remaining() const { return static_cast<int>(m_rolls.size()); }

private:
    std::deque<int> m_rolls;
};

RandomSource& Random();
// A die of `sides` sides from one uniform draw: 1 + the whole part of d * sides.
int RollDie(int sides);
void SetRandomSource(std::unique_ptr<RandomSource> source); // nullptr: a fresh seeded source

// Installs a source for the lifetime of the object (tests).
class ScopedRandom {
public:
    explicit ScopedRandom(std::unique_ptr<RandomSource> source) {
        SetRandomSource(std::move(source));
    }
    ~ScopedRandom() { SetRandomSource(nullptr); }
};

} // namespace veld
