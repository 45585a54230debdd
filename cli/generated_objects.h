#pragma once
// Objects and texture libraries made up from a seed, as QDO and QDL bytes,
// for the conformance vectors and the player's differential tests:
// every entry kind, modifier, mapping type, generator, filter and blend mode,
// texture sizes 32 to 512, foreign values included (unknown kinds, counts of
// 0, texture ids past the library). The same seed gives the same bytes.

#include <cstdint>
#include <vector>

namespace vorpel::cli {

// Own fixed generator (SplitMix64), so the cases are the same everywhere.
class Dice {
  public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    uint32_t next();
    uint32_t below(uint32_t count) { return next() % count; }
    uint8_t byte() { return static_cast<uint8_t>(next()); }
    bool chance(uint32_t percent) { return below(100) < percent; }

  private:
    uint64_t state_;
};

// A library stream of 1 to maxTextures textures.
std::vector<uint8_t> generatedLibrary(Dice& dice, uint32_t maxTextures);

// A whole QDO image: header, usually a library, 1 to 5 entries, 0 to 4 layers.
// withLibrary: whether the image carries its own library.
std::vector<uint8_t> generatedObject(uint64_t seed, bool withLibrary = true);

}  // namespace vorpel::cli
