/*
 * Runs a whole lab session from a scripted throttle and judges the sound from the files it leaves
 * behind. The trace tells when the engine turned fastest, and the WAV file is decoded into the
 * interleaved floats that Rms and Spectrum take. Level and pitch are then compared between an
 * idling second and a fast one, mostly as ratios.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LabCommand.h"
#include "audio/AudioRender.h"
#include "test_support/HeadlessWorld.h"

using namespace audiotest;

namespace {

// A 16-bit stereo WAV file as floats; empty when it is not one.
std::vector<float> ReadWav(const std::string& file, int& rate) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads a little-endian word. The casts through unsigned char keep bytes above 127 from being
  // sign-extended over the higher ones. Nothing is bounds-checked here, so the caller must know
  // the four bytes exist.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  std::vector<float> out;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return out;
  rate = static_cast<int>(u32(24));
  // Each word covers two 16-bit fields: format 1 and 2 channels make 0x00020001, and the upper
  // half of the word at 32 is the bits per sample. The lower half is masked out.
  if (u32(20) != 0x00020001u || (u32(32) & 0xFFFF0000u) != (16u << 16)) return out;  // PCM, 2 channels, 16 bit
  // The chunk is searched for, since others may stand before it.
  const std::size_t data = bytes.find("data", 36);
  if (data == std::string::npos) return out;
  // Takes the smaller of the stated size and the bytes present, so a header that claims too much
  // does not read past the end.
  const std::size_t n = std::min<std::size_t>(u32(data + 4), bytes.size() - data - 8) / 2;
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto lo = static_cast<unsigned char>(bytes[data + 8 + 2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[data + 9 + 2 * i]);
    // Going through int16_t restores the sign: bytes 00 80 give -32768, which becomes -1.0, and 00
    // 40 gives 0.5.
    out[i] = static_cast<float>(static_cast<std::int16_t>(lo | hi << 8)) / 32768.0f;
  }
  return out;
}

struct TraceRow {
  double t, rpm;
};

// Drops the header line and takes the columns in the order time, speed, rpm. Speed is read only to
// step past it.
std::vector<TraceRow> ReadTrace(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  std::vector<TraceRow> rows;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string t, speed, rpm;
    std::getline(ss, t, ',');
    std::getline(ss, speed, ',');
    std::getline(ss, rpm, ',');
    rows.push_back({std::atof(t.c_str()), std::atof(rpm.c_str())});
  }
  return rows;
}

// The tractor idles for 3 s, then runs at full throttle: the recording from the chase camera is
// louder and higher at the top of the rev range than at idle.
TEST(LabAudio, FullThrottleIsLouderAndHigherThanIdle) {
  test::TempDir dir;
  const std::string inputs = (dir.path() / "inputs.csv").string();
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the lab opens it.
  std::ofstream(inputs) << "t,throttle,brake,steer,handbrake\n0,0,0,0,0\n3,1,0,0,0\n";
  furrow::LabOptions o;
  o.vehicle = "reference";
  o.inputs = inputs;
  o.seconds = 15.0;
  o.trace = (dir.path() / "trace.csv").string();
  o.audioOut = (dir.path() / "run.wav").string();
  o.dataDir = (dir.path() / "data").string();
  engine::Log::Capture quiet;
  ASSERT_EQ(furrow::RunLab(o), 0);

  // Starting from 0 makes a missing or non-WAV file fail the rate check below. A file refused
  // later, for its format, comes back empty and fails the length check.
  int rate = 0;
  const std::vector<float> wav = ReadWav(o.audioOut, rate);
  ASSERT_EQ(rate, kRate);
  ASSERT_NEAR(static_cast<double>(wav.size() / 2) / rate, 15.0, 0.05);
  const std::vector<TraceRow> trace = ReadTrace(o.trace);
  ASSERT_FALSE(trace.empty());
  const auto top = std::max_element(trace.begin(), trace.end(), [](auto& a, auto& b) { return a.rpm < b.rpm; });
  // With evenly spaced rows, a tenth of the way through 15 s is about 1.5 s, well before the
  // throttle opens at 3 s.
  const double idleRpm = trace[static_cast<std::size_t>(trace.size() / 10)].rpm;
  ASSERT_GT(top->rpm, 2.0 * idleRpm) << "the run never revved up";
  // One second ending where the engine turns fastest, and one second of idling.
  const double highFrom = std::clamp(top->t - 1.0, 3.0, 14.0), idleFrom = 1.0;

  // The clamp to 3..14 keeps the fast second after the throttle opens and inside the recording.
  const double idleLevel = Rms(wav, idleFrom, idleFrom + 1.0), highLevel = Rms(wav, highFrom, highFrom + 1.0);
  EXPECT_GT(idleLevel, 0.005) << "the idling engine is heard";
  EXPECT_GT(highLevel, 1.1 * idleLevel) << "louder at " << top->rpm << " rpm than at " << idleRpm;
  // Everything in the sound moves up together with the engine speed (pitch and layers).
  const auto idleSpectrum = Spectrum(wav, static_cast<std::size_t>(idleFrom * kRate), 32768);
  // 32768 frames last about 0.74 s, so each spectrum stays within its own second.
  const auto highSpectrum = Spectrum(wav, static_cast<std::size_t>(highFrom * kRate), 32768);
  EXPECT_GT(SpectralScale(idleSpectrum, highSpectrum, 1.0, 4.0), 1.8) << "higher at " << top->rpm << " rpm";
}

}  // namespace
