#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioRender.h"
#include "content/audio/SoundLibrary.h"
#include "platform/audio/AudioHighPassFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"

using namespace engine;
using namespace audiotest;

namespace {

// A player built like the game's: its settings are in place before its hooks run.
AudioSource* Player(test::HeadlessWorld& w, std::shared_ptr<AudioClip> clip, Vector3 at = Vector3::zero,
                    float spatialBlend = 0.0f, bool loop = true) {
  return w.Build("player", [&](SceneObject* o) {
            o->setPosition(at);
            auto* s = o->AddComponent<AudioSource>();
            s->setClip(clip);
            s->loop = loop;
            s->setSpatialBlend(spatialBlend);
            s->playOnAwake = clip != nullptr;
          })
      ->GetComponent<AudioSource>();
}

// The ears at the origin, looking along +z.
void Listener(test::HeadlessWorld& w) {
  w.Build("camera", [](SceneObject* o) { o->AddComponent<AudioListener>(); });
}

struct PitchCase {
  const char* name;
  const char* clip;  // a clip of the game's sound library, or empty for a 220 Hz sine
};

class PitchedClip : public ::testing::TestWithParam<PitchCase> {};

// A player at pitch 1.5 sounds every partial 1.5 times higher, the fundamental with them.
TEST_P(PitchedClip, SoundsOneAndAHalfTimesHigher) {
  const PitchCase& c = GetParam();
  std::shared_ptr<AudioClip> clip = *c.clip ? game::SoundLibrary::Instance().Find(c.clip) : Sine(220.0f, 1.0f);
  ASSERT_TRUE(clip) << c.clip;
  std::vector<std::vector<double>> spectra;
  for (float pitch : {1.0f, 1.5f}) {
    test::HeadlessWorld w;
    Loopback mix(w);
    ASSERT_TRUE(mix.opened());
    Player(w, clip)->setPitch(pitch);
    mix.Run(0.9);
    spectra.push_back(Spectrum(mix.out, static_cast<std::size_t>(0.1 * kRate), 32768));
  }
  EXPECT_NEAR(SpectralScale(spectra[0], spectra[1], 1.0, 2.5), 1.5, 0.02) << clip->name() << " " << clip->length();
}

INSTANTIATE_TEST_SUITE_P(Clips, PitchedClip,
                         ::testing::Values(PitchCase{"sine", ""}, PitchCase{"engine_loop", "EngineHigh"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FilterCase {
  const char* name;
  bool lowPass;
  float cutoff, resonance;
  double cutFrom, cutTo;    // the band that must lose most of its energy
  double keepFrom, keepTo;  // the band that must keep most of it
};

class FilteredClip : public ::testing::TestWithParam<FilterCase> {};

// The game's filters: the 3 kHz low-pass of the engine's off-throttle layers and the turbo's
// 10 kHz high-pass with resonance 10, on white noise.
TEST_P(FilteredClip, LosesMostEnergyPastItsCutoff) {
  const FilterCase& c = GetParam();
  const std::size_t n = 32768;
  std::vector<std::vector<double>> spectra;
  for (bool filtered : {false, true}) {
    test::HeadlessWorld w;
    Loopback mix(w);
    ASSERT_TRUE(mix.opened());
    AudioSource* s = Player(w, Noise(1.0f));
    if (filtered && c.lowPass) {
      auto* f = s->sceneObject()->AddComponent<AudioLowPassFilter>();
      f->setCutoffFrequency(c.cutoff);
      f->setLowpassResonanceQ(c.resonance);
    } else if (filtered) {
      auto* f = s->sceneObject()->AddComponent<AudioHighPassFilter>();
      f->setCutoffFrequency(c.cutoff);
      f->setHighpassResonanceQ(c.resonance);
    }
    mix.Run(0.9);
    spectra.push_back(Spectrum(mix.out, static_cast<std::size_t>(0.1 * kRate), n));
  }
  const double cut = BandEnergy(spectra[1], n, c.cutFrom, c.cutTo) / BandEnergy(spectra[0], n, c.cutFrom, c.cutTo);
  const double kept = BandEnergy(spectra[1], n, c.keepFrom, c.keepTo) / BandEnergy(spectra[0], n, c.keepFrom, c.keepTo);
  EXPECT_LT(cut, 0.5) << "energy left past the cutoff";
  EXPECT_GT(kept, 0.7) << "energy left in the pass band";
}

INSTANTIATE_TEST_SUITE_P(Filters, FilteredClip,
                         ::testing::Values(FilterCase{"lowpass_3k", true, 3000.0f, 1.0f, 3000, 22050, 20, 1000},
                                           FilterCase{"highpass_10k", false, 10000.0f, 10.0f, 20, 200, 6000, 22050}),
                         [](const auto& info) { return std::string(info.param.name); });

// No sound device (a machine without a sound card, Xvfb): one line says so, and every player keeps
// its state exactly as it would with sound.
TEST(SilentBackend, KeepsEveryPlayersStateAndSaysSoOnce) {
  test::HeadlessWorld w(0.125f);
  w.log().Clear();
  AlAudioDevice device;
  EXPECT_FALSE(device.OpenPlayback("furrow-test: no such device"));
  AlAudioMirror mirror(device);
  w.world().AddSystem(&mirror);
  AudioSource* s = Player(w, Sine(220.0f, 1.0f), Vector3::zero, 0.0f, false);
  s->setVolume(0.6f);
  s->PlayOneShot(Sine(440.0f, 0.5f));
  w.Step(4);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(s->volume(), 0.6f);
  EXPECT_TRUE(s->oneShots().empty()) << "the one-shot ran its course";
  EXPECT_EQ(mirror.stats().voices, 0);
  w.world().RemoveSystem(&mirror);
  ASSERT_EQ(w.log().size(), 1u);
  EXPECT_NE(w.log().entries()[0].text.find("without sound"), std::string::npos) << w.log().entries()[0].text;
}

// A one-shot is started once: a restarted clip would never reach its second half, where the tone is.
TEST(OneShot, PlaysOnceToItsEnd) {
  test::HeadlessWorld w;
  Loopback mix(w);
  ASSERT_TRUE(mix.opened());
  std::vector<float> samples(static_cast<std::size_t>(0.5 * kRate), 0.0f);
  const auto tone = Sine(440.0f, 0.25f);
  std::copy(tone->samples().begin(), tone->samples().end(), samples.begin() + static_cast<long>(0.25 * kRate));
  AudioSource* s = Player(w, nullptr);
  s->PlayOneShot(AudioClip::Create("late tone", samples, kRate));
  mix.Run(1.0);
  EXPECT_LT(Rms(mix.out, 0.0, 0.2), 1e-4) << "the first half is silent";
  EXPECT_GT(Rms(mix.out, 0.3, 0.45), 0.05) << "the second half sounds";
  EXPECT_LT(Rms(mix.out, 0.6, 1.0), 1e-4) << "and then it is over";
  EXPECT_EQ(mix.mirror->stats().voices, 0);
}

// Play on a playing clip starts it over: a 0.3 s clip played again at 0.2 s sounds until 0.5 s.
TEST(Restart, PlayAgainStartsTheClipOver) {
  test::HeadlessWorld w;
  Loopback mix(w);
  ASSERT_TRUE(mix.opened());
  AudioSource* s = Player(w, Sine(300.0f, 0.3f), Vector3::zero, 0.0f, false);
  mix.Run(0.2);
  s->Play();
  mix.Run(0.6);
  EXPECT_GT(Rms(mix.out, 0.35, 0.45), 0.05);
  EXPECT_LT(Rms(mix.out, 0.6, 0.8), 1e-4);
}

// Unity's logarithmic roll-off: full volume within the minimum distance, min/d beyond it, and no
// quieter past the maximum distance.
TEST(Rolloff, HalvesAtTwiceTheMinimumDistance) {
  struct Row {
    float distance;
    double level;
  };
  const Row rows[] = {{2.5f, 1.0}, {5.0f, 1.0}, {10.0f, 0.5}, {20.0f, 0.25}, {40.0f, 0.25}};
  double reference = 0.0;
  for (const Row& r : rows) {
    test::HeadlessWorld w;
    Loopback mix(w);
    ASSERT_TRUE(mix.opened());
    Listener(w);
    AudioSource* s = Player(w, Sine(300.0f, 1.0f), Vector3(0, 0, r.distance), 1.0f);
    s->setMinDistance(5.0f);
    s->setMaxDistance(20.0f);
    mix.Run(0.5);
    const double rms = Rms(mix.out, 0.1, 0.5);
    if (reference == 0.0) reference = rms;
    EXPECT_NEAR(rms / reference, r.level, 0.03) << "at " << r.distance << " m";
  }
}

TEST(Doppler, ShiftsWithTheSpeedAlongTheLine) {
  const Vector3 here(0, 0, 0), there(0, 0, 100), towards(0, 0, -34.33f), across(20, 0, 0);
  EXPECT_NEAR(AlAudioMirror::DopplerFactor(there, towards, here, Vector3::zero, 1.0f), 343.3 / (343.3 - 34.33), 1e-4);
  EXPECT_NEAR(AlAudioMirror::DopplerFactor(there, towards * -1.0f, here, Vector3::zero, 1.0f), 343.3 / (343.3 + 34.33), 1e-4);
  EXPECT_NEAR(AlAudioMirror::DopplerFactor(there, towards, here, Vector3::zero, 0.5f), 343.3 / (343.3 - 17.165), 1e-4);
  EXPECT_FLOAT_EQ(AlAudioMirror::DopplerFactor(there, towards, here, Vector3::zero, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(AlAudioMirror::DopplerFactor(there, across, here, Vector3::zero, 1.0f), 1.0f);
}

// Which players are heard: the flags, volumes and pauses of the players and of the listener.
TEST(Audible, FollowsThePlayersAndTheListenersState) {
  struct Row {
    const char* name;
    void (*set)(AudioSource*);
    bool heard;
  };
  const Row rows[] = {
      {"playing", [](AudioSource*) {}, true},
      {"muted", [](AudioSource* s) { s->mute = true; }, false},
      {"paused", [](AudioSource* s) { s->Pause(); }, false},
      {"stopped", [](AudioSource* s) { s->Stop(); }, false},
      {"pitch 0 (a stopped engine)", [](AudioSource* s) { s->setPitch(0.0f); }, false},
      {"mixer group at 0", [](AudioSource* s) { s->outputAudioMixerGroup = AudioMixerGroup::Create("Sfx", 0.0f); }, false},
      {"listener paused", [](AudioSource*) { AudioSettings::paused = true; }, false},
      {"listener paused, ignored",
       [](AudioSource* s) {
         AudioSettings::paused = true;
         s->ignoreListenerPause = true;
       },
       true},
      {"listener volume 0", [](AudioSource*) { AudioSettings::masterVolume = 0.0f; }, false},
      {"listener volume 0, ignored",
       [](AudioSource* s) {
         AudioSettings::masterVolume = 0.0f;
         s->ignoreListenerVolume = true;
       },
       true},
  };
  for (const Row& r : rows) {
    test::HeadlessWorld w;
    Loopback mix(w);
    ASSERT_TRUE(mix.opened());
    AudioSource* s = Player(w, Sine(300.0f, 1.0f));
    mix.Run(0.1);
    r.set(s);
    mix.Run(0.4);
    AudioSettings::Reset();
    EXPECT_EQ(Rms(mix.out, 0.2, 0.5) > 0.01, r.heard) << r.name;
  }
}

// More players than voices: the most important keep theirs, and one left out is heard again, at
// its place in the clip, once a voice frees.
TEST(Voices, GoToTheMostImportantPlayers) {
  test::HeadlessWorld w;
  Loopback mix(w, 2);
  ASSERT_TRUE(mix.opened());
  AudioSource* first = Player(w, Silence(2.0f));
  first->setPriority(0);
  Player(w, Silence(2.0f))->setPriority(100);
  AudioSource* minor = Player(w, Sine(300.0f, 2.0f));
  minor->setPriority(200);
  mix.Run(0.3);
  EXPECT_EQ(mix.mirror->stats().voices, 2);
  EXPECT_EQ(mix.mirror->stats().virtualised, 1);
  EXPECT_LT(Rms(mix.out, 0.0, 0.3), 1e-4) << "the least important is the one left out";
  first->Stop();
  mix.Run(0.3);
  EXPECT_GT(Rms(mix.out, 0.4, 0.6), 0.05);
  EXPECT_EQ(mix.mirror->stats().virtualised, 0);
}

}  // namespace
