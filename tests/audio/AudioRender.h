#pragma once

// Mixing a headless scene's sound through OpenAL's loopback device, and measuring what comes out.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/backend/audio/AlAudioDevice.h"
#include "platform/backend/audio/AlAudioMirror.h"
#include "test_support/HeadlessWorld.h"

namespace audiotest {

inline constexpr int kRate = 44100;

// A loopback device and the mirror on a world; each Run frame steps the world and mixes that
// frame's share of samples.
class Loopback {
 public:
  explicit Loopback(test::HeadlessWorld& world, int voices = 64);
  ~Loopback();
  Loopback(const Loopback&) = delete;
  Loopback& operator=(const Loopback&) = delete;

  bool opened() const { return device.isOpen(); }
  // Steps and mixes `seconds` of frames; returns the sample frame the run started at.
  std::size_t Run(double seconds);
  // Seconds mixed so far.
  double seconds() const { return static_cast<double>(out.size() / 2) / kRate; }

  engine::AlAudioDevice device;
  std::unique_ptr<engine::AlAudioMirror> mirror;
  std::vector<float> out;  // interleaved stereo

 private:
  test::HeadlessWorld& world_;
  double carry_ = 0.0;
};

// Clips (mono, 44.1 kHz).
std::shared_ptr<engine::AudioClip> Sine(float hz, float seconds, float amplitude = 0.25f, const char* name = "sine");
std::shared_ptr<engine::AudioClip> Noise(float seconds, float amplitude = 0.25f, unsigned seed = 7);
std::shared_ptr<engine::AudioClip> Silence(float seconds);

// Root-mean-square of both channels of stereo samples between two times (seconds).
double Rms(const std::vector<float>& stereo, double from, double to);
// Magnitude spectrum of the left channel: `n` (a power of two) frames from frame `start`, Hann
// windowed; bin i is i * rate / n Hz.
std::vector<double> Spectrum(const std::vector<float>& stereo, std::size_t start, std::size_t n);
// Energy of a spectrum between two frequencies.
double BandEnergy(const std::vector<double>& spectrum, std::size_t n, double fromHz, double toHz);
// The frequency scale that best maps spectrum `a` onto `b` (b(f * k) ~ a(f)), searched in lo..hi:
// how much higher everything in b sounds than in a.
double SpectralScale(const std::vector<double>& a, const std::vector<double>& b, double lo, double hi);

}  // namespace audiotest
