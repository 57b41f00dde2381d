#pragma once

#include <cstdint>

// A small generator (splitmix64) whose sequence is the same on every platform
// and library, so a seed always gives the same journal and goods.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high)
    {
        return low + std::int64_t(next() % std::uint64_t(high - low + 1));
    }
    // True with the given chance in percent.
    bool percent(int chance) { return between(0, 99) < chance; }

private:
    std::uint64_t m_state;
};
