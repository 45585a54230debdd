#pragma once
// The soak's random numbers: a fixed 64-bit generator (splitmix64), so that a
// seed replays the same sequence of actions on every machine and library.

#include <cstdint>

namespace vorpel::soak {

class SoakRandom {
  public:
    explicit SoakRandom(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. count - 1 (count > 0); the modulo bias is irrelevant here.
    int below(int count) { return int(next() % uint64_t(count)); }
    // low .. high, both included.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

  private:
    uint64_t state_;
};

}  // namespace vorpel::soak
