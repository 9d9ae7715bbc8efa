#pragma once

#include <cstdint>

namespace engine {

// Unity's Random: one shared generator for game code (main thread only). It is std::mt19937, whose
// output is fixed by the standard, and the mapping to ranges is ours (the standard distributions
// differ between library vendors), so a seed gives the same sequence on every platform.
class Random {
 public:
  // Reseeds the shared generator. Until the first call it is seeded from the system's entropy.
  static void InitState(std::uint32_t seed);

  // An integer in [min, maxExclusive); min when maxExclusive <= min. Unbiased.
  static int Range(int min, int maxExclusive);
  // A float in [min, maxInclusive] (either order: it is a lerp from min towards max).
  static float Range(float min, float maxInclusive);
  // A float in [0, 1], both ends included.
  static float value();

  // The raw 32-bit draw, for code that needs its own mapping.
  static std::uint32_t NextUInt();
};

}  // namespace engine
