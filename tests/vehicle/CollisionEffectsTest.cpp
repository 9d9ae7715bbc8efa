// What a contact does to a vehicle: the camera's collision event, the damage hand-off, the crash
// sound and the two spark pools.

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMesh.h"
#include "vehicle/ServicesOff.h"
#include "vehicle/VMX_Damage.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/WheelRig.h"

using namespace engine;
using game::TractorController;
using game::VehicleServices;

namespace {

// A template whose particle system sits one level down, as the game's effects do.
Prefab SparkTemplate(const char* name) {
  // The factory returns the holder and not the emitter, so whoever uses the template has to search
  // below the returned object for the ParticleSystem.
  return Prefab{name, [name](SceneObject* parent) {
                  SceneObject* holder = SceneObject::Create(name, parent);
                  SceneObject* emitter = SceneObject::Create("Emitter", holder);
                  auto* ps = emitter->AddComponent<ParticleSystem>();
                  // Silent until told to play, so PlayingSparks counts only the systems that a
                  // contact has started.
                  ps->main.playOnAwake = false;
                  ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
                  return holder;
                }};
}

// The rig's vehicle with a body to dent, crash clips and both spark templates; the test decides
// whether it is the player's vehicle.
struct Contacts : ::testing::Test {
  // Declared before the rig, so it is constructed first and destroyed last.
  test::ServicesOff services;
  wheel_test::Rig rig;
  TractorController* car = nullptr;
  // The answer that activePlayerVehicle gives. The lambda in SetUp reads it at each call, so a
  // test can still change it after SetUp has run.
  TractorController* player = nullptr;
  int events = 0;
  Event<TractorController*, const Collision&>::Token token;

  void SetUp() override {
    // 4410 samples at 44100 Hz make a clip of a tenth of a second.
    rig.settings->crashClips = {AudioClip::Create("Crash", std::vector<float>(4410, 0.1f), 44100)};
    rig.settings->maxCrashSoundVolume = 0.8f;
    rig.settings->contactParticles = SparkTemplate("TestContactSparks");
    rig.settings->scratchParticles = SparkTemplate("TestScratchSparks");
    rig.Ground("Asphalt");
    car = rig.Vehicle({20, 0, 20}, [](TractorController* t) {
      SceneObject* b = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Bonnet", t->sceneObject());
      b->setLocalPosition({0, 1.0f, 1.5f});
    });
    // The vehicle is stepped before the subscription below, so a contact made while it settles
    // cannot add to the event count.
    rig.Step(5);
    player = car;
    VehicleServices::activePlayerVehicle = [this] { return player; };
    token = TractorController::OnVMXPlayerCollision.Subscribe([this](TractorController*, const Collision&) { ++events; });
  }
  // The event is static and the handler holds a pointer to this fixture, so a subscription left
  // behind would later call into a destroyed object.
  void TearDown() override { TractorController::OnVMXPlayerCollision.Unsubscribe(&token); }

  // A head-on contact into the bonnet's front at `speed`, at `local` (bonnet space; by default its
  // front-left top corner), with an impulse
  // of 1000 N*s per m/s.
  Collision Hit(float speed, const Vector3& local = {-0.5f, 0.5f, 0.5f}, int points = 1) {
    // Velocity and normal are turned from vehicle space into world space. A speed of 5 gives an
    // impulse of length 5000, the figure from which the tests work out crash volume and spark
    // rate.
    Collision c;
    c.relativeVelocity = car->sceneObject()->TransformDirection({0, 0, -speed});
    c.impulse = Vector3(0, 0, 1000.0f * speed);
    SceneObject* bonnet = car->sceneObject()->Find("Bonnet");
    for (int i = 0; i < points; ++i) {
      ContactPoint p;
      // Further points lie 0.2 apart along the bonnet's x axis: starting from x = 0, two points
      // land at 0 and 0.2.
      p.point = bonnet->TransformPoint(local + Vector3(0.2f * static_cast<float>(i), 0, 0));
      p.normal = car->sceneObject()->TransformDirection({0, 0, -1});
      c.contacts.push_back(p);
    }
    return c;
  }

  int PlayingSparks(const std::vector<Ref<ParticleSystem>>& pool) const {
    int n = 0;
    // exists() comes first so that a reference to a destroyed system is not dereferenced.
    for (const auto& s : pool)
      if (s.exists() && s->isPlaying()) ++n;
    return n;
  }
};

// Both hits go to the same vehicle, so the weak one must leave no trace at all. It also shows that
// the damage model, the crash sound and the spark pool are set up by the first hard hit and not at
// creation.
TEST_F(Contacts, FourMetresASecondRaiseNothingAndFiveRaiseEventDamageSoundAndSparks) {
  car->OnCollisionEnter(Hit(4.0f));
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(car->damage->initialized());
  EXPECT_FALSE(car->crashSound.exists());
  EXPECT_TRUE(car->contactSparkeList.empty());

  const Collision hit = Hit(5.0f);
  car->OnCollisionEnter(hit);
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(car->damage->initialized());
  EXPECT_GT(car->damage->MaxDeformation(), 0.0f);
  ASSERT_TRUE(car->crashSound.exists());
  // The volume is the settings' maximum scaled by impulse over 10000, here 0.8 * 0.5 = 0.4.
  EXPECT_NEAR(car->crashSound->volume(), 0.8f * 5000.0f / 10000.0f, 1e-5f);
  // The first hard hit fills the whole pool of five, yet starts just one of them.
  ASSERT_EQ(car->contactSparkeList.size(), 5u);
  EXPECT_EQ(PlayingSparks(car->contactSparkeList), 1);
  ParticleSystem* spark = car->contactSparkeList.front().get();
  EXPECT_TRUE(spark->emission.enabled);
  EXPECT_FLOAT_EQ(spark->emission.rateOverTime, 5000.0f / 500.0f);
  EXPECT_LT(Vector3::Distance(spark->sceneObject()->position(), hit.contacts.front().point), 1e-4f);
  // Two levels up, because the emitter hangs below the template's holder and the holder below the
  // shared parent.
  EXPECT_EQ(spark->sceneObject()->parent()->parent(), car->allContactParticles.get());
}

// Only the event depends on activePlayerVehicle. Damage, sound and sparks have to work for a
// vehicle the player does not drive.
TEST_F(Contacts, ARivalsHardHitRaisesNoEventButStillDamagesSoundsAndSparks) {
  player = nullptr;  // this vehicle is not the player's
  car->OnCollisionEnter(Hit(15.0f));
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(car->damage->initialized());
  EXPECT_TRUE(car->crashSound.exists());
  EXPECT_EQ(PlayingSparks(car->contactSparkeList), 1);
}

TEST_F(Contacts, WithAllFiveSparksPlayingANewHitShowsNone) {
  std::vector<Vector3> places;
  // The hits run from x = -0.4 to 0.4 in steps of 0.2. No frame passes between them, so no spark
  // has time to finish and each hit has to take another one.
  for (int i = 0; i < 5; ++i) car->OnCollisionEnter(Hit(8.0f, {-0.4f + 0.2f * i, 0.5f, 0.5f}));
  ASSERT_EQ(PlayingSparks(car->contactSparkeList), 5);
  for (const auto& s : car->contactSparkeList) places.push_back(s->sceneObject()->position());

  // This point is well below the earlier five, so a spark that was reused for it would show up as
  // a changed position.
  car->OnCollisionEnter(Hit(8.0f, {0.3f, -0.4f, 0.5f}));
  EXPECT_EQ(car->contactSparkeList.size(), 5u) << "the pool does not grow";
  for (std::size_t i = 0; i < places.size(); ++i)
    EXPECT_EQ(car->contactSparkeList[i]->sceneObject()->position(), places[i]) << "no spark moved to the new hit";
  EXPECT_EQ(events, 6) << "the event does not depend on the sparks";
}

// Follows one scrape through its three stages: sparks at speed, emission off when slow, and
// systems stopped at the end of the contact.
TEST_F(Contacts, ScrapingSparksPerContactPointAndGoOutBelowTwoMetresASecond) {
  car->OnCollisionStay(Hit(3.0f, {0, 0.5f, 0.5f}, 2));
  ASSERT_EQ(car->scratchSparkeList.size(), 5u);
  EXPECT_EQ(PlayingSparks(car->scratchSparkeList), 2);
  ParticleSystem* first = car->scratchSparkeList[0].get();
  EXPECT_TRUE(first->emission.enabled);
  // The rate is the sliding speed itself, 3 for 3 m/s, whereas a hit takes its rate from the
  // impulse.
  EXPECT_FLOAT_EQ(first->emission.rateOverTime, 3.0f);

  // Slowing down is checked on the emission switch alone. It is OnCollisionExit, further down,
  // that has to stop the systems.
  car->OnCollisionStay(Hit(1.5f, {0, 0.5f, 0.5f}, 2));
  for (const auto& s : car->scratchSparkeList) EXPECT_FALSE(s->emission.enabled);
  EXPECT_EQ(car->contactSparkeList.size(), 0u) << "scrapes never touch the hit pool";

  car->OnCollisionExit(Hit(1.5f));
  EXPECT_EQ(PlayingSparks(car->scratchSparkeList), 0) << "the end of the contact stops them";
}

TEST_F(Contacts, LayersOutsideTheDamageFilterOnlyRaiseTheEvent) {
  // All bits set except bit 9, so layer 9 is the one layer that the filter leaves out.
  car->damage->damageFilter = ~(1 << 9);
  Collision hit = Hit(12.0f);
  SceneObject* wall = SceneObject::Create("Wall");
  wall->setLayer(9);
  hit.sceneObject = wall;
  car->OnCollisionEnter(hit);
  // The stay call shows that the filter also covers scraping, and the count of one below shows
  // that a continuing contact does not raise the event again.
  car->OnCollisionStay(hit);
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(car->damage->initialized());
  EXPECT_FALSE(car->crashSound.exists());
  EXPECT_TRUE(car->contactSparkeList.empty());
  EXPECT_TRUE(car->scratchSparkeList.empty());
}

}  // namespace
