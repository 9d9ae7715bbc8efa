#pragma once

#include <cstdint>
#include <vector>

// Small signal-processing pieces the game's sounds are built from. Loops are made periodic by
// construction (sources that repeat exactly over the buffer, filters run around the buffer), so
// they join without a seam.

namespace game::sound {

inline constexpr double kTwoPi = 6.283185307179586;

// A seeded white-noise source (xorshift), so every clip comes out the same on every start.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float White();    // uniform -1..1
  float Unit();     // uniform 0..1
  std::vector<float> Buffer(int n);  // n white samples

 private:
  std::uint32_t state_;
};

// A repeatable value in -1..1 for an integer (a firing, a grain), independent of call order.
float Hash(std::uint32_t key, std::uint32_t seed);

// Second-order section (the RBJ cookbook shapes).
class Biquad {
 public:
  static Biquad LowPass(double hz, double q, double rate);
  static Biquad HighPass(double hz, double q, double rate);
  static Biquad BandPass(double hz, double q, double rate);  // 0 dB at the centre

  // Samples until this filter's ringing has died below 1e-9 of its start (the slowest pole).
  int SettleSamples() const;

  float Process(float x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }
  void Reset() { z1_ = z2_ = 0.0; }
  // Takes another filter's shape and keeps this one's state: a sweep without clicks.
  void Retune(const Biquad& shape) {
    b0_ = shape.b0_;
    b1_ = shape.b1_;
    b2_ = shape.b2_;
    a1_ = shape.a1_;
    a2_ = shape.a2_;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

// Filters in place from rest (one-shots).
void Filter(std::vector<float>& x, Biquad f);
// Filters a buffer that is one period of a loop: the filter first runs once around the buffer so
// its state is what the end of the previous period leaves, then filters for real.
void FilterLooped(std::vector<float>& x, Biquad f);
// y = filtered copy of x (from rest or looped).
std::vector<float> Filtered(const std::vector<float>& x, Biquad f, bool looped);

float Peak(const std::vector<float>& x);
double Rms(const std::vector<float>& x);
// Scales to the given peak (linear); silence stays silence.
void NormalizePeak(std::vector<float>& x, float peak);
// Linear fade-in and fade-out (samples), so a one-shot starts and ends at rest.
void Fade(std::vector<float>& x, int in, int out);
// Adds b*gain into a, from sample `at` (clipped at the end of a).
void MixInto(std::vector<float>& a, const std::vector<float>& b, float gain, int at = 0);

}  // namespace game::sound
