/*
 * Steps a headless world while its sound is rendered into one growing buffer, makes mono test
 * clips to play there, and measures the buffer. Run appends interleaved stereo samples to the
 * buffer, Rms reads both channels by time, and Spectrum reads the left channel by frame index.
 * BandEnergy and SpectralScale then work on the bins Spectrum returns, so BandEnergy must be given
 * the same n.
 */
#include "audio/AudioRender.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "platform/core/Time.h"

namespace audiotest {

// A failed open is not reported here, so a test has to check opened() before it trusts the mix.
Loopback::Loopback(test::HeadlessWorld& world, int voices) : world_(world) {
  device.OpenLoopback(kRate);
  mirror = std::make_unique<engine::AlAudioMirror>(device, voices);
  world_.world().AddSystem(mirror.get());
}

// The world holds only a raw pointer to the mirror, so it must drop it before the members are
// destroyed. The world must therefore outlive this object.
Loopback::~Loopback() { world_.world().RemoveSystem(mirror.get()); }

std::size_t Loopback::Run(double seconds) {
  const std::size_t start = out.size() / 2;
  // Rounds to whole world frames: 0.3 s at 0.125 s a frame is 2 frames, so 0.25 s is mixed.
  const int frames = static_cast<int>(std::lround(seconds / world_.frameTime()));
  for (int i = 0; i < frames; ++i) {
    world_.Step();
    // The fraction of a sample left over is carried to the next frame, or the sound would drift
    // behind the world. At 0.125 s a frame the share is 5512.5, so the frames render 5512 and 5513
    // in turn.
    carry_ += world_.frameTime() * kRate;
    const int n = static_cast<int>(carry_);
    carry_ -= n;
    device.Render(n, out);
  }
  return start;
}

std::shared_ptr<engine::AudioClip> Sine(float hz, float seconds, float amplitude, const char* name) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
  return engine::AudioClip::Create(name, std::move(s), kRate);
}

std::shared_ptr<engine::AudioClip> Noise(float seconds, float amplitude, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  for (float& v : s) v = amplitude * u(rng);
  return engine::AudioClip::Create("noise", std::move(s), kRate);
}

std::shared_ptr<engine::AudioClip> Silence(float seconds) {
  return engine::AudioClip::Create("silence", std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f),
                                   kRate);
}

double Rms(const std::vector<float>& stereo, double from, double to) {
  // Times become whole frames before doubling, so the window starts on a left sample. A window
  // past the end of the buffer gives 0, the same as silence.
  const std::size_t a = static_cast<std::size_t>(from * kRate) * 2;
  const std::size_t b = std::min(stereo.size(), static_cast<std::size_t>(to * kRate) * 2);
  if (b <= a) return 0.0;
  double sum = 0.0;
  for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
  return std::sqrt(sum / static_cast<double>(b - a));
}

std::vector<double> Spectrum(const std::vector<float>& stereo, std::size_t start, std::size_t n) {
  std::vector<std::complex<double>> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = (start + i) * 2;
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    x[i] = at < stereo.size() ? stereo[at] * w : 0.0;
  }
  // Iterative radix-2 FFT.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    // Puts the input in bit-reversed order, with j counting from the top bit down: for n = 8, i =
    // 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  // Merges transforms of half the length in place. If n were not a power of two, the last block
  // would run past the end of x.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = x[i + k], v = x[i + k + len / 2] * w;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
  // The input is real, so the upper half of the bins would only mirror the lower.
  std::vector<double> mag(n / 2);
  for (std::size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(x[i]);
  return mag;
}

double BandEnergy(const std::vector<double>& spectrum, std::size_t n, double fromHz, double toHz) {
  double e = 0.0;
  for (std::size_t i = 0; i < spectrum.size(); ++i) {
    const double f = static_cast<double>(i) * kRate / static_cast<double>(n);
    if (f >= fromHz && f < toHz) e += spectrum[i] * spectrum[i];
  }
  return e;
}

// Tries each scale in steps of 0.001 and scores it by the cosine between a and the stretched b, so
// a difference in loudness alone does not matter. At k = 1.5, bin 11 of a is compared with 16.5 in
// b, the mean of bins 16 and 17. If either spectrum is silent, every score is 0 and lo is
// returned.
double SpectralScale(const std::vector<double>& a, const std::vector<double>& b, double lo, double hi) {
  double best = lo, bestScore = -1.0;
  for (double k = lo; k <= hi; k += 0.001) {
    double dot = 0.0, na = 0.0, nb = 0.0;
    for (std::size_t i = 1; i < a.size(); ++i) {
      const double j = static_cast<double>(i) * k;
      const std::size_t j0 = static_cast<std::size_t>(j);
      if (j0 + 1 >= b.size()) break;
      const double bj = b[j0] + (b[j0 + 1] - b[j0]) * (j - static_cast<double>(j0));
      dot += a[i] * bj;
      na += a[i] * a[i];
      nb += bj * bj;
    }
    const double score = na > 0.0 && nb > 0.0 ? dot / std::sqrt(na * nb) : 0.0;
    if (score > bestScore) bestScore = score, best = k;
  }
  return best;
}

}  // namespace audiotest
