#include "platform/app/Random.h"

#include <random>

namespace engine {

namespace {

std::mt19937& Generator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace

void Random::InitState(std::uint32_t seed) { Generator().seed(seed); }

std::uint32_t Random::NextUInt() { return static_cast<std::uint32_t>(Generator()()); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // The span fits in 32 bits even for [INT_MIN, INT_MAX). Rejecting the top partial bucket keeps
  // every value equally likely.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
  std::uint64_t draw;
  do {
    draw = NextUInt();
  } while (draw >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span));
}

float Random::value() {
  // 24 bits are all a float holds; dividing by 2^24 - 1 reaches 1 exactly, as Unity's value does.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float maxInclusive) {
  const float t = value();
  if (t >= 1.0f) return maxInclusive;
  const float r = min + (maxInclusive - min) * t;
  // Rounding may step a hair past the far end; keep the promise of the closed interval.
  const float lo = min < maxInclusive ? min : maxInclusive;
  const float hi = min < maxInclusive ? maxInclusive : min;
  return r < lo ? lo : (r > hi ? hi : r);
}

}  // namespace engine
