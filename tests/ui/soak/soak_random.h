#pragma once
// The soak's random numbers: the tests' fixed 64-bit generator, so that a
// seed replays the same sequence of actions on every machine and library.

#include <cstdint>

#include "tests/support/test_random.h"

namespace vorpel::soak {

class SoakRandom : public test::SplitMix64 {
  public:
    using SplitMix64::SplitMix64;
    // 0 .. count - 1 (count > 0); the modulo bias is irrelevant here.
    int below(int count) { return int(next() % uint64_t(count)); }
    // low .. high, both included.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
};

}  // namespace vorpel::soak
