#pragma once
// Random numbers for tests: a fixed 64-bit generator (splitmix64), so that a
// seed gives the same sequence on every machine and standard library and
// every run tests the same cases.

#include <cstdint>

namespace vorpel::test {

class SplitMix64 {
  public:
    explicit SplitMix64(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

  private:
    uint64_t state_;
};

// The generator with the ranges the equivalence tests draw from; the modulo
// bias does not matter to them.
class TestRandom : public SplitMix64 {
  public:
    using SplitMix64::SplitMix64;

    // 0 .. bound - 1 (bound > 0).
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    // lowest .. highest, inclusive.
    uint32_t between(uint32_t lowest, uint32_t highest) {
        return lowest + below(highest - lowest + 1);
    }
    uint8_t byte() { return static_cast<uint8_t>(next()); }
    // 0 <= x < 1 in steps of 2^-24.
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }
    // -extent <= x < extent.
    float symmetric(float extent) { return (2.0f * unit() - 1.0f) * extent; }
};

}  // namespace vorpel::test
