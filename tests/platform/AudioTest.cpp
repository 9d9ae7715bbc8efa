#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "test_support/HeadlessWorld.h"

using namespace engine;

namespace {

// A silent clip of the given length (8 frames per second keeps the numbers exact).
std::shared_ptr<AudioClip> Clip(float seconds, const char* name = "clip") {
  return AudioClip::Create(name, std::vector<float>(static_cast<std::size_t>(seconds * 8), 0.0f), 8);
}

// A source built like a scene's: its settings are in place before its hooks run.
AudioSource* Source(test::HeadlessWorld& w, std::shared_ptr<AudioClip> clip, bool playOnAwake, bool loop = false) {
  return w.Build("src", [&](SceneObject* o) {
            auto* s = o->AddComponent<AudioSource>();
            s->setClip(clip);
            s->playOnAwake = playOnAwake;
            s->loop = loop;
          })
      ->GetComponent<AudioSource>();
}

struct PlaybackCase {
  const char* name;
  float pitch;
  bool loop;
  int frames;  // of 1/8 s, on a 1 s clip
  bool playing;
  float time;
};

class AudioPlayback : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(AudioPlayback, TimeAdvancesWithPitchAndEndsOrWraps) {
  const PlaybackCase& c = GetParam();
  test::HeadlessWorld w(0.125f);
  AudioSource* s = Source(w, Clip(1.0f), false, c.loop);
  s->setPitch(c.pitch);
  s->Play();
  ASSERT_TRUE(s->isPlaying());
  w.Step(c.frames);
  EXPECT_EQ(s->isPlaying(), c.playing);
  EXPECT_NEAR(s->time(), c.time, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioPlayback,
    ::testing::Values(PlaybackCase{"normal_midway", 1.0f, false, 4, true, 0.5f},
                      PlaybackCase{"double_pitch", 2.0f, false, 3, true, 0.75f},
                      PlaybackCase{"half_pitch", 0.5f, false, 12, true, 0.75f},
                      PlaybackCase{"ends_at_clip_end", 1.0f, false, 8, false, 0.0f},
                      PlaybackCase{"double_pitch_ends_early", 2.0f, false, 4, false, 0.0f},
                      PlaybackCase{"loop_wraps", 1.0f, true, 10, true, 0.25f},
                      PlaybackCase{"loop_double_pitch_wraps", 2.0f, true, 5, true, 0.25f},
                      PlaybackCase{"pitch_zero_holds", 0.0f, false, 20, true, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClock, RunsInRealTimeAndHoldsWhileAudioIsPaused) {
  test::HeadlessWorld w(0.125f);
  AudioSource* s = Source(w, Clip(4.0f), true, false);
  AudioSource* menu = Source(w, Clip(4.0f), true, false);
  menu->ignoreListenerPause = true;

  w.setTimeScale(0.0f);  // a paused game keeps its sound going
  w.Step(2);
  EXPECT_NEAR(s->time(), 0.25f, 1e-5f);
  w.setTimeScale(1.0f);

  AudioSettings::paused = true;
  w.Step(2);
  AudioSettings::Reset();
  EXPECT_NEAR(s->time(), 0.25f, 1e-5f) << "the listener pause freezes it";
  EXPECT_NEAR(menu->time(), 0.5f, 1e-5f) << "unless it ignores the listener pause";

  s->Pause();
  w.Step(2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25f, 1e-5f);
  s->UnPause();
  w.Step(1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.375f, 1e-5f);
}

TEST(AudioPlayOnAwake, PlaysWhenEnabledWithAClip) {
  test::HeadlessWorld w;
  EXPECT_TRUE(Source(w, Clip(1.0f), true)->isPlaying());
  EXPECT_FALSE(Source(w, Clip(1.0f), false)->isPlaying());
  EXPECT_FALSE(Source(w, nullptr, true)->isPlaying()) << "nothing to play";

  // Re-enabling plays again from the start; disabling stops it.
  AudioSource* s = Source(w, Clip(1.0f), true);
  w.Step(10);
  s->sceneObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "an inactive player cannot start";
  s->sceneObject()->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);

  // A new clip stops the player; the skid sound restarts itself after switching surfaces.
  s->setClip(Clip(2.0f, "mud"));
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioOneShot, ExpiresAfterItsClipAtThePitch) {
  test::HeadlessWorld w(0.125f);
  AudioSource* s = Source(w, nullptr, false);
  s->setPitch(2.0f);
  s->PlayOneShot(Clip(1.0f, "bump"), 0.7f);
  s->PlayOneShot(nullptr);
  w.Step(1);
  s->PlayOneShot(Clip(0.5f, "crash"));
  ASSERT_EQ(s->oneShots().size(), 2u) << "no clip, no one-shot";
  EXPECT_FALSE(s->isPlaying()) << "one-shots are not the player's clip";
  EXPECT_FLOAT_EQ(s->oneShots()[0].volumeScale, 0.7f);
  EXPECT_NE(s->oneShots()[0].id, s->oneShots()[1].id);

  w.Step(2);  // bump at 0.75 s of its 1 s, crash at its 0.5 s end
  ASSERT_EQ(s->oneShots().size(), 1u);
  EXPECT_EQ(s->oneShots()[0].clip->name(), "bump");
  w.Step(1);
  EXPECT_TRUE(s->oneShots().empty()) << "1 s of clip at pitch 2 lasts 0.5 s";

  s->PlayOneShot(Clip(1.0f));
  s->Stop();
  EXPECT_TRUE(s->oneShots().empty()) << "stop ends the one-shots too";
}

TEST(AudioSettingsValues, AreClampedAndBadNumbersAreHarmless) {
  test::HeadlessWorld w;
  AudioSource* s = Source(w, nullptr, false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  s->setVolume(2.5f);  // a crash volume computed from a big impulse
  EXPECT_EQ(s->volume(), 1.0f);
  s->setVolume(nan);
  EXPECT_EQ(s->volume(), 0.0f);
  s->setPitch(7.0f);
  EXPECT_EQ(s->pitch(), 3.0f);
  s->setPitch(nan);
  EXPECT_EQ(s->pitch(), 1.0f);
  s->setSpatialBlend(-1.0f);
  EXPECT_EQ(s->spatialBlend(), 0.0f);
  s->setMinDistance(-5.0f);
  EXPECT_EQ(s->minDistance(), 0.0f);
  s->setClip(Clip(1.0f));
  s->setTime(9.0f);
  EXPECT_EQ(s->time(), 1.0f);

  const auto clip = AudioClip::Create("odd", std::vector<float>(7, 0.0f), 0, 2);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->sampleFrames(), 3) << "the half frame at the end is dropped";
  EXPECT_EQ(clip->length(), 3.0f) << "a zero rate counts as 1 frame per second";
}

}  // namespace

// A stopped player drops out of the frame's Update pass until it plays again. Started from another
// component's Update, it keeps its place: one made after that component advances in the same frame,
// one made before it from the next frame on, just as when it never left.
TEST(AudioIdlePlayer, StartedAgainByAHookAdvancesInItsTurn) {
  struct Starter : Component {
    std::vector<AudioSource*> targets;
    std::shared_ptr<AudioClip> shot;
    bool armed = false;
    void Update() override {
      if (!std::exchange(armed, false)) return;
      for (AudioSource* s : targets) s->Play();
      targets.front()->PlayOneShot(shot);
    }
  };
  test::HeadlessWorld w(0.125f);
  AudioSource* behind = Source(w, Clip(2.0f), false);
  auto* starter = w.Build("starter", [](SceneObject* o) { o->AddComponent<Starter>(); })->GetComponent<Starter>();
  AudioSource* ahead = Source(w, Clip(2.0f), false);
  starter->targets = {behind, ahead};
  starter->shot = Clip(0.25f, "click");
  for (AudioSource* s : {behind, ahead}) {  // played to its end, then idle for a while
    s->Play();
    w.Step(20);
    ASSERT_FALSE(s->isPlaying());
  }
  starter->armed = true;
  w.Step(1);
  EXPECT_EQ(behind->time(), 0.0f);
  EXPECT_EQ(ahead->time(), 0.125f);
  ASSERT_EQ(behind->oneShots().size(), 1u);
  EXPECT_EQ(behind->oneShots()[0].time, 0.0f);
  w.Step(2);
  EXPECT_EQ(behind->time(), 0.25f);
  EXPECT_EQ(ahead->time(), 0.375f);
  EXPECT_TRUE(behind->oneShots().empty()) << "the one-shot ran out in the player's own turns";
  behind->Stop();
  w.Step(1);
  behind->PlayOneShot(Clip(1.0f));  // from outside the frame: a one-shot alone wakes the player
  w.Step(2);
  ASSERT_EQ(behind->oneShots().size(), 1u);
  EXPECT_EQ(behind->oneShots()[0].time, 0.25f);
}
