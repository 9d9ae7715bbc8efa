/*
 * Signal tools for synthesis: repeatable noise, second-order filters, level measurement and
 * mixing, working on plain float buffers. The filter designs share the clamped corner from Omega
 * and store coefficients already divided by a0. FilterLooped relies on SettleSamples to warm a
 * filter up, so that a loop's end joins its start without a jump in filter state.
 */
#include "content/audio/SynthKit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game::sound {

float Noise::White() { return Unit() * 2.0f - 1.0f; }

float Noise::Unit() {
  // A xorshift step maps zero to zero, so the state must start non-zero or the noise is stuck.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The 24 bits kept fit a float exactly, so the result stays below 1 and White stays within -1 up
  // to but not including 1.
  return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

std::vector<float> Noise::Buffer(int n) {
  std::vector<float> out(static_cast<std::size_t>(std::max(n, 0)));
  for (float& v : out) v = White();
  return out;
}

// Keeps no state: the same key and seed give the same value in any order of calls, from -1 up to
// but not including 1.
float Hash(std::uint32_t key, std::uint32_t seed) {
  std::uint32_t h = key * 0x9e3779b1u ^ (seed + 0x7f4a7c15u);
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return static_cast<float>(h >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

namespace {

struct Coefficients {
  double b0, b1, b2, a0, a1, a2;
};

double Omega(double hz, double rate) {
  // Keep the corner inside the band the clip can hold.
  const double f = std::clamp(hz, 1.0, rate * 0.49);
  return kTwoPi * f / rate;
}

}  // namespace

Biquad Biquad::LowPass(double hz, double q, double rate) {
  // The floor on q prevents a division by zero.
  const double w = Omega(hz, rate), c = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
  Biquad f;
  const double a0 = 1 + alpha;
  f.b0_ = (1 - c) / 2 / a0;
  f.b1_ = (1 - c) / a0;
  f.b2_ = (1 - c) / 2 / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

Biquad Biquad::HighPass(double hz, double q, double rate) {
  const double w = Omega(hz, rate), c = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
  Biquad f;
  const double a0 = 1 + alpha;
  f.b0_ = (1 + c) / 2 / a0;
  f.b1_ = -(1 + c) / a0;
  f.b2_ = (1 + c) / 2 / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

Biquad Biquad::BandPass(double hz, double q, double rate) {
  const double w = Omega(hz, rate), c = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
  Biquad f;
  const double a0 = 1 + alpha;
  // The gain at the centre is 1 whatever the q, so a higher q narrows the band without making it
  // louder.
  f.b0_ = alpha / a0;
  f.b1_ = 0;
  f.b2_ = -alpha / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

void Filter(std::vector<float>& x, Biquad f) {
  for (float& v : x) v = f.Process(v);
}

int Biquad::SettleSamples() const {
  // Poles are the roots of z^2 + a1 z + a2.
  const double disc = a1_ * a1_ - 4.0 * a2_;
  double radius;
  if (disc < 0.0) {
    // For a complex pair a2 is the squared radius.
    radius = std::sqrt(std::max(a2_, 0.0));
  } else {
    const double s = std::sqrt(disc);
    radius = std::max(std::fabs((-a1_ + s) / 2.0), std::fabs((-a1_ - s) / 2.0));
  }
  // Such a filter never settles; FilterLooped caps the count at one whole period.
  if (radius >= 1.0) return std::numeric_limits<int>::max();
  if (radius <= 1e-9) return 2;
  // Samples until the slowest pole has decayed to 1e-9: a radius of 0.99 gives 2062, plus 2 for
  // the filter's memory.
  return static_cast<int>(std::ceil(std::log(1e-9) / std::log(radius))) + 2;
}

void FilterLooped(std::vector<float>& x, Biquad f) {
  // Running the end of the period first leaves the state a previous pass would have left.
  const std::size_t warm = std::min(x.size(), static_cast<std::size_t>(f.SettleSamples()));
  // These outputs are dropped; only the state in f matters.
  for (std::size_t i = x.size() - warm; i < x.size(); ++i) f.Process(x[i]);
  for (float& v : x) v = f.Process(v);
}

std::vector<float> Filtered(const std::vector<float>& x, Biquad f, bool looped) {
  std::vector<float> y = x;
  if (looped)
    FilterLooped(y, f);
  else
    Filter(y, f);
  return y;
}

float Peak(const std::vector<float>& x) {
  float p = 0.0f;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p;
}

double Rms(const std::vector<float>& x) {
  if (x.empty()) return 0.0;
  double s = 0.0;
  for (float v : x) s += static_cast<double>(v) * v;
  return std::sqrt(s / static_cast<double>(x.size()));
}

void NormalizePeak(std::vector<float>& x, float peak) {
  const float p = Peak(x);
  // Silence is left alone, which also avoids dividing by zero.
  if (p <= 1e-9f) return;
  const float g = peak / p;
  for (float& v : x) v *= g;
}

void Fade(std::vector<float>& x, int in, int out) {
  const int n = static_cast<int>(x.size());
  in = std::min(in, n);
  // Fades longer than the buffer are cut to it; where the two overlap, their gains multiply.
  out = std::min(out, n);
  for (int i = 0; i < in; ++i) x[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
  for (int i = 0; i < out; ++i) x[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(out);
}

void MixInto(std::vector<float>& a, const std::vector<float>& b, float gain, int at) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    // A negative start drops the head of b: with at = -3, b[3] lands on a[0]. The target never
    // grows.
    const long j = static_cast<long>(i) + at;
    if (j < 0) continue;
    if (j >= static_cast<long>(a.size())) break;
    a[static_cast<std::size_t>(j)] += b[i] * gain;
  }
}

}  // namespace game::sound
