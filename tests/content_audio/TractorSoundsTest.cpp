// A tractor from the catalogue gets the engine clips and layering of the sound design, its players
// hold them, and the shared settings and grounds it plays through hand it the skid, bump, crash,
// wind and other clips by name.

#include <gtest/gtest.h>

#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "content/audio/SoundLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Settings.h"

namespace {

// Builds the first tractor of the catalogue in a headless world, steps it once, and then checks
// three links in turn: the names in the sound design against the clips on the controller, those
// clips against the players that hold them, and the shared settings and grounds for the remaining
// sounds. ASSERT guards whatever later lines dereference or look up and ends the test there, while
// EXPECT lets the other checks go on.
TEST(TractorSounds, PrefabWiresTheDesignedClips) {
  auto catalog = game::TractorCatalog::Instance();
  ASSERT_TRUE(catalog);
  ASSERT_FALSE(catalog->tractors().empty());
  test::HeadlessWorld w{0.02f};
  engine::PhysicsWorld physics{w.world()};
  game::TractorController* car = nullptr;
  // The callback hands the controller out through the captured pointer, which stays null if the
  // built tractor has no such component.
  w.Build("Scene", [&](engine::SceneObject* root) {
    car = game::BuildTractor(catalog->tractors().front(), root)->GetComponent<game::TractorController>();
  });
  ASSERT_NE(car, nullptr);
  w.Step();
  game::SoundLibrary& lib = game::SoundLibrary::Instance();
  ASSERT_TRUE(lib.design());
  const auto& clips = lib.design()->vehicle.clips;
  EXPECT_EQ(car->audioType, game::AudioType::ThreeSource);
  EXPECT_FALSE(car->autoCreateEngineOffSounds) << "our off-throttle loops, not muffled on-throttle ones";

  // The key, the controller's clip and its player for one layer. Clip and player are references
  // into the controller, so the table is valid only while the tractor lives.
  const struct {
    const char* field;
    const std::shared_ptr<engine::AudioClip>& clip;
    const engine::Ref<engine::AudioSource>& player;
  } layers[] = {
      {"engineClipIdle", car->engineClipIdle, car->engineSoundIdle},
      {"engineClipLow", car->engineClipLow, car->engineSoundLow},
      {"engineClipMed", car->engineClipMed, car->engineSoundMed},
      {"engineClipHigh", car->engineClipHigh, car->engineSoundHigh},
      {"engineClipLowOff", car->engineClipLowOff, car->engineSoundLowOff},
      {"engineClipMedOff", car->engineClipMedOff, car->engineSoundMedOff},
      {"engineClipHighOff", car->engineClipHighOff, car->engineSoundHighOff},
  };
  for (const auto& l : layers) {
    SCOPED_TRACE(l.field);
    // Checked before at(), which throws on a missing key.
    ASSERT_TRUE(clips.count(l.field));
    ASSERT_NE(l.clip, nullptr);
    EXPECT_EQ(l.clip->name(), clips.at(l.field));
    ASSERT_TRUE(l.player.exists());
    // Compares the clip objects themselves, so another clip of the same name would fail.
    EXPECT_EQ(l.player->clip(), l.clip);
  }
  ASSERT_NE(car->engineStartClip, nullptr);
  EXPECT_EQ(car->engineStartClip->name(), clips.at("engineStartClip"));

  // What the controller and the wheels take from the shared assets.
  game::VMX_Settings* s = game::VMX_Settings::Instance();
  ASSERT_NE(s, nullptr);
  for (const auto& clip : {s->reversingClip, s->windClip, s->brakeClip, s->wheelDeflateClip, s->wheelInflateClip,
                           s->wheelFlatClip, s->bumpClip, s->NOSClip, s->turboClip})
    EXPECT_NE(clip, nullptr);
  EXPECT_EQ(s->gearShiftingClips.size(), 3u);
  EXPECT_EQ(s->crashClips.size(), 3u);
  EXPECT_EQ(s->blowoutClip.size(), 2u);
  ASSERT_TRUE(car->windSound.exists());
  EXPECT_EQ(car->windSound->clip(), s->windClip);
  // A failure prints the sound name of the ground, which tells the entries apart.
  for (const auto& ground : game::VMX_GroundMaterials::Instance()->frictions)
    EXPECT_NE(ground.groundSound, nullptr) << ground.groundSoundName;
}

}  // namespace
