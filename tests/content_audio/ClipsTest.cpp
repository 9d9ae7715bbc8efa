// The clips the game makes for itself: every one the assets name exists, none clips, engine loops
// sound at their firing frequency, loops join without a click, one-shots start and end at rest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "content/audio/EngineSynth.h"
#include "content/audio/SoundLibrary.h"
#include "content/audio/SynthKit.h"
#include "platform/app/Resources.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Settings.h"

namespace {

using game::SoundLibrary;
using game::sound::kMaxPeak;

SoundLibrary& Library() {
  SoundLibrary& lib = SoundLibrary::Instance();
  EXPECT_TRUE(lib.design().has_value()) << "assets/design/sounds.json loads";
  return lib;
}

// |DFT| of x at bin k (frequency k cycles over the whole buffer).
double BinMagnitude(const std::vector<float>& x, int k) {
  const double w = game::sound::kTwoPi * k / static_cast<double>(x.size());
  std::complex<double> acc = 0, rot = std::polar(1.0, -w), z = 1;
  for (float v : x) {
    acc += static_cast<double>(v) * z;
    z *= rot;
  }
  return std::abs(acc);
}

// One channel of an interleaved clip.
std::vector<float> Channel(const engine::AudioClip& c, int ch) {
  std::vector<float> out;
  for (std::size_t i = static_cast<std::size_t>(ch); i < c.samples().size(); i += static_cast<std::size_t>(c.channels()))
    out.push_back(c.samples()[i]);
  return out;
}

TEST(Clips, ReportStartUpCost) {
  SoundLibrary& lib = Library();
  // Measured, not asserted: wall time depends on the machine.
  std::printf("[ cost     ] %zu effect clips made in %.1f ms\n", lib.effects().size(), lib.effectSeconds() * 1000.0);
  RecordProperty("effect_clips_ms", static_cast<int>(lib.effectSeconds() * 1000.0 + 0.5));
}

TEST(Clips, EveryClipTheAssetsNameIsMade) {
  SoundLibrary& lib = Library();
  ASSERT_TRUE(lib.design());
  std::set<std::string> names;
  // The names as the assets spell them.
  auto settings = engine::Resources::LoadJson(game::VMX_Settings::kResourcePath);
  ASSERT_TRUE(settings);
  for (const char* field : {"reversingClip", "windClip", "brakeClip", "wheelDeflateClip", "wheelInflateClip",
                            "wheelFlatClip", "bumpClip", "NOSClip", "turboClip"})
    names.insert((*settings)[field].get<std::string>());
  for (const char* field : {"gearShiftingClips", "crashClips", "blowoutClip"})
    for (const auto& n : (*settings)[field]) names.insert(n.get<std::string>());
  auto grounds = engine::Resources::LoadJson(game::VMX_GroundMaterials::kResourcePath);
  ASSERT_TRUE(grounds);
  for (const auto& f : (*grounds)["frictions"]) names.insert(f["groundSound"].get<std::string>());
  for (const auto& [field, name] : lib.design()->vehicle.clips) names.insert(name);
  for (const char* ui : {"UiTap", "RewardChime", "CoinTick"}) names.insert(ui);
  EXPECT_GE(names.size(), 30u);
  for (const std::string& n : names) EXPECT_NE(lib.Find(n), nullptr) << n;
  // Exactly as many effects as the design lists, each once.
  EXPECT_EQ(lib.effects().size() + lib.musicNames().size(), lib.design()->ClipNames().size());
}

TEST(Clips, LengthRatePeakAsDesigned) {
  SoundLibrary& lib = Library();
  ASSERT_TRUE(lib.design());
  const auto& d = *lib.design();
  for (const auto& clip : lib.effects()) {
    SCOPED_TRACE(clip->name());
    EXPECT_EQ(clip->channels(), 1);
    const float peak = game::sound::Peak(clip->samples());
    EXPECT_LE(peak, kMaxPeak) << "above -1 dBFS";
    EXPECT_GT(peak, 0.05f) << "all but silent";
    EXPECT_TRUE(std::all_of(clip->samples().begin(), clip->samples().end(), [](float v) { return std::isfinite(v); }));
  }
  for (const auto& p : d.effects) {
    auto clip = lib.Find(p.name);
    ASSERT_NE(clip, nullptr) << p.name;
    EXPECT_EQ(clip->frequency(), p.rate) << p.name;
    EXPECT_NEAR(clip->length(), p.seconds, 1.0 / p.rate) << p.name;
    EXPECT_NEAR(game::sound::Peak(clip->samples()), p.peak, 1e-4) << p.name;
  }
  for (const auto& loop : d.engine.loops)
    for (const std::string& name : {loop.name, loop.name + d.engine.offSuffix}) {
      auto clip = lib.Find(name);
      ASSERT_NE(clip, nullptr) << name;
      EXPECT_EQ(clip->frequency(), d.engine.rate);
      // A whole number of firing groups: within half a firing group of the loop length asked for.
      EXPECT_NEAR(clip->length(), d.engine.loopSeconds, 0.5 * d.engine.cylinders / game::sound::FiringHz(loop.rpm, 4))
          << name;
    }
}

// The lowest strong line of an engine loop is the firing frequency rpm/60*2, and the loop holds a
// whole number of firings in groups of four: pitched by p it is the same engine at p times the rpm.
TEST(Clips, EngineLoopsSoundAtTheirFiringFrequency) {
  SoundLibrary& lib = Library();
  ASSERT_TRUE(lib.design());
  const auto& d = *lib.design();
  ASSERT_EQ(d.engine.cylinders, 4);
  ASSERT_FALSE(d.engine.loops.empty());
  for (const auto& loop : d.engine.loops)
    for (const std::string& name : {loop.name, loop.name + d.engine.offSuffix}) {
      SCOPED_TRACE(name);
      auto clip = lib.Find(name);
      ASSERT_NE(clip, nullptr);
      const double firingHz = loop.rpm / 60.0 * 2.0;
      const double firings = clip->sampleFrames() * firingHz / clip->frequency();
      const int bin = static_cast<int>(std::lround(firings));
      EXPECT_EQ(bin % 4, 0) << "whole cycles of all four cylinders";
      EXPECT_NEAR(firings, bin, 0.05) << "a whole number of firings";
      // The strongest line from 2 Hz up to one and a half times the firing frequency.
      int best = 0;
      double bestMag = 0.0, fundamental = 0.0;
      for (int k = std::max(1, static_cast<int>(2.0 * clip->length())); k <= bin * 3 / 2; ++k) {
        const double m = BinMagnitude(clip->samples(), k);
        if (k == bin) fundamental = m;
        if (m > bestMag) bestMag = m, best = k;
      }
      EXPECT_EQ(best, bin) << "strongest line at " << best / clip->length() << " Hz, firing at " << firingHz << " Hz";
      // Its harmonics carry the sound: together well above the noise between them.
      double harmonics = 0.0, between = 0.0;
      for (int k = 1; k <= bin * 8; ++k) {
        const double m = BinMagnitude(clip->samples(), k);
        (k % bin == 0 ? harmonics : between) += m * m;
      }
      EXPECT_GT(harmonics, between) << "the firing harmonics carry most of the low end";
      EXPECT_GT(fundamental, 0.0);
    }
}

// A loop's last sample leads into its first like any two neighbours inside it; a one-shot starts and
// ends at rest.
TEST(Clips, LoopsJoinWithoutAClickAndOneShotsEndAtRest) {
  SoundLibrary& lib = Library();
  std::vector<engine::AudioClipRef> clips = lib.effects();
  for (const auto& name : lib.musicNames()) clips.push_back(lib.WaitForMusic(name));
  int loops = 0;
  for (const auto& clip : clips) {
    ASSERT_NE(clip, nullptr);
    SCOPED_TRACE(clip->name());
    for (int ch = 0; ch < clip->channels(); ++ch) {
      const std::vector<float> x = Channel(*clip, ch);
      ASSERT_GT(x.size(), 2u);
      if (!lib.IsLoop(clip->name())) {
        EXPECT_LT(std::fabs(x.front()), 0.02f);
        EXPECT_LT(std::fabs(x.back()), 0.02f);
        continue;
      }
      std::vector<float> steps;
      for (std::size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
      std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 995 / 1000), steps.end());
      const float typical = steps[steps.size() * 995 / 1000];
      EXPECT_LE(std::fabs(x.front() - x.back()), std::max(typical, 1e-3f))
          << "seam " << std::fabs(x.front() - x.back()) << " against the 99.5th percentile step " << typical;
    }
    loops += lib.IsLoop(clip->name()) ? 1 : 0;
  }
  EXPECT_GE(loops, 8 + 9 + 3);  // engine loops, looped effects, music
}

}  // namespace
