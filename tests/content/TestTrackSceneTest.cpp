// The driving test scene and the tractor's looks: what a player sees and drives in `furrow play`.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "camera/TractorCamera.h"
#include "content/TestTrackScene.h"
#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "content/TractorVisuals.h"
#include "platform/app/Log.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VehicleServices.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace {

using engine::InputDevices;
using engine::Key;
using engine::SceneObject;
using engine::Vector3;

// Looks a tractor up by name and returns a reference to the entry itself, not a copy. If the
// catalogue does not load, the expectation records a failure, yet the function still returns an
// empty static spec, because a reference has to refer to something. An unknown name yields that
// same empty spec.
const game::TractorSpec& Spec(const char* name) {
  auto catalog = game::TractorCatalog::Instance();
  EXPECT_TRUE(catalog) << "the tractor catalogue loads from the asset folder";
  static game::TractorSpec none;
  const game::TractorSpec* s = catalog ? catalog->Find(name) : nullptr;
  return s ? *s : none;
}

// Adds the looks only when the built tractor has no renderer yet, counting inactive ones, so a
// tractor that already comes dressed does not get a second set of meshes.
SceneObject* DressedTractor(const game::TractorSpec& spec) {
  SceneObject* t = game::BuildTractor(spec);
  if (!t->GetComponentInChildren<engine::MeshRenderer>(true)) game::AddTractorVisuals(t, spec);
  return t;
}

TEST(TractorVisuals, WheelsSitOnTheirModelsAndTheTractorDrawsInFewBatches) {
  test::HeadlessWorld w;
  const game::TractorSpec& spec = Spec("Meadow 60");
  SceneObject* t = nullptr;
  // The tractor is created inside the build callback, and t is captured by reference to carry it
  // out to the checks.
  w.Build("Scene", [&](SceneObject*) { t = DressedTractor(spec); });
  w.Step(2);

  SceneObject* models = t->Find("Wheel Models");
  ASSERT_NE(models, nullptr);
  const struct {
    const char* wheel;
    float radius;
  } wheels[] = {{"FrontLeftWheel", *spec.front.radius},
                {"FrontRightWheel", *spec.front.radius},
                {"RearLeftWheel", *spec.rear.radius},
                {"RearRightWheel", *spec.rear.radius}};
  for (const auto& c : wheels) {
    SCOPED_TRACE(c.wheel);
    SceneObject* model = models->FindDeep(c.wheel);
    ASSERT_NE(model, nullptr);
    SceneObject* look = model->Find("Wheel Look");
    ASSERT_NE(look, nullptr) << "the wheel's look must be a child of its model to spin and steer with it";
    SceneObject* tyre = look->Find("Tyre");
    ASSERT_NE(tyre, nullptr);
    // The scale is a diameter: a wheel radius of 0.4 must give a tyre scaled to 0.8.
    EXPECT_FLOAT_EQ(tyre->localScale().x, 2 * c.radius);
    // The look must share its model's origin. With an offset the tyre would circle around the axle
    // instead of turning on it.
    EXPECT_LT(Vector3::Distance(look->position(), model->position()), 1e-4f);
  }

  // Keyed by the addresses of mesh and material. Two materials with equal values but separate
  // objects count as two batches, so this checks real sharing rather than similar looks.
  std::set<std::pair<const void*, const void*>> batches;
  int renderers = 0;
  bool painted = false;
  for (auto* r : t->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    ++renderers;
    const auto* f = r->GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(f && f->sharedMesh);
    batches.insert({f->sharedMesh.get(), r->material().get()});
    const engine::Color c = r->material()->color;
    // One renderer in the catalogue colour is enough, and alpha is ignored. The comparison is
    // exact, so the colour must reach the material unchanged.
    painted |= c.r == spec.color.r && c.g == spec.color.g && c.b == spec.color.b;
  }
  EXPECT_TRUE(painted) << "the body wears the catalogue colour";
  // The lower bound gives the batch limit its meaning: more than 60 renderers have to fit into at
  // most 12 mesh and material pairs, which a nearly bare tractor would manage without sharing
  // anything.
  EXPECT_GT(renderers, 60);
  EXPECT_LE(batches.size(), 12u);

  game::AddTractorVisuals(nullptr, spec);  // nothing to dress: no effect, no crash
}

// tractors.json values a vehicle cannot be built from are refused with one error naming the file
// and the field, rather than clamped or divided by somewhere inside the vehicle.
TEST(TractorCatalog, RefusesValuesNoTractorCanBeBuiltFrom) {
  const std::string front = R"("frontWheels": {"radius": 0.4, "x": 0.7, "y": 0.4, "z": 1.2})";
  const std::string rear = R"("rearWheels": {"radius": 0.7, "x": 0.8, "y": 0.7, "z": -1.0})";
  const std::string good = R"({"name": "T", "mass": 2000, )" + front + ", " + rear + "}";
  // A good tractor with one field group replaced or added.
  auto with = [&](const std::string& fields) {
    // A wheel group named in the new fields replaces the default one, so the JSON does not hold
    // the same key twice. An engine entry keeps both default axles, while a frontWheels entry
    // drops just the front one.
    const bool f = fields.find("frontWheels") != std::string::npos, r = fields.find("rearWheels") != std::string::npos;
    return R"({"tractors": [{"name": "T", "mass": 2000, )" + (f ? "" : front + ", ") + (r ? "" : rear + ", ") + fields +
           "}]}";
  };
  // Each case pairs a catalogue with the field its error must name. Some values fail only in
  // combination: minRPM 2500 lies above maxRPM 2400, and the error is expected under
  // engine.minRPM.
  const struct {
    std::string text;
    const char* field;
  } cases[] = {
      {with(R"("frontWheels": {"radius": 0, "x": 0.7, "y": 0.4, "z": 1.2})"), "frontWheels.radius"},
      {with(R"("rearWheels": {"width": -0.3, "x": 0.8, "y": 0.7, "z": -1.0})"), "rearWheels.width"},
      {with(R"("engine": {"maxRPM": 0})"), "engine.maxRPM"},
      {with(R"("engine": {"minRPM": 2500, "maxRPM": 2400})"), "engine.minRPM"},
      {with(R"("engine": {"inertia": 0.5})"), "engine.inertia"},
      {with(R"("suspension": {"targetPosition": 1.5})"), "suspension.targetPosition"},
      {with(R"("suspension": {"spring": 0})"), "suspension.spring"},
      {with(R"("gearbox": {"finalRatio": 0})"), "gearbox.finalRatio"},
      {with(R"("maxSpeed": -5)"), "maxSpeed"},
      {R"({"tractor": []})", "tractors"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each case, opened before parsing, so the count below covers this case's
    // messages alone.
    engine::Log::Capture log;
    EXPECT_FALSE(game::TractorCatalog::Parse(c.text, "tractors.json"));
    // Exactly one error: a refusal must be neither silent nor followed by further complaints. It
    // is an ASSERT because the next lines read entry 0.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log.entries()[0].text.find("tractors.json"), std::string::npos) << log.entries()[0].text;
    EXPECT_NE(log.entries()[0].text.find(c.field), std::string::npos) << log.entries()[0].text;
  }
  // The unmodified tractor must parse without a message. This shows that the refusals above come
  // from the changed field and not from the base text they share.
  engine::Log::Capture log;
  const auto ok = game::TractorCatalog::Parse(R"({"tractors": [)" + good + "]}", "tractors.json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->tractors().size(), 1u);
  EXPECT_EQ(log.size(), 0u);
}

// Every tractor of the catalogue pulls with its own engine: the torque curve and the gear table are
// built from its values, not from the component defaults, and stay so once it is running.
TEST(TractorPrefab, EachTractorCarriesTheTorqueCurveAndGearsOfItsOwnEngine) {
  auto catalog = game::TractorCatalog::Instance();
  ASSERT_TRUE(catalog);
  for (const game::TractorSpec* spec : catalog->Playable()) {
    SCOPED_TRACE(spec->name);
    // The values are optional in a spec, and the checks below dereference them, so they must be
    // present first.
    ASSERT_TRUE(spec->maxEngineTorque && spec->maxEngineTorqueAtRPM && spec->minEngineRPM && spec->totalGears);
    test::HeadlessWorld w;
    game::TractorController* car = nullptr;
    w.Build("Scene", [&](SceneObject*) {
      car = game::BuildTractor(*spec)->GetComponent<game::TractorController>();
    });
    // Three frames run before anything is read, so a curve or gear table overwritten during
    // start-up would be noticed.
    w.Step(3);
    ASSERT_NE(car, nullptr);
    // The curve is sampled at two points: full torque at the speed where it peaks, and half of it
    // at minimum RPM. An engine with a peak of 300 must therefore read about 150 at its minimum.
    EXPECT_NEAR(car->engineTorqueCurve.Evaluate(*spec->maxEngineTorqueAtRPM), *spec->maxEngineTorque, 0.5f);
    EXPECT_NEAR(car->engineTorqueCurve.Evaluate(*spec->minEngineRPM), *spec->maxEngineTorque * 0.5f, 0.5f);
    EXPECT_EQ(car->gears.size(), static_cast<std::size_t>(*spec->totalGears));
  }
}

// The flat test track driven from the keyboard through the input manager, as in `furrow play`.
class TestTrackDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    InputDevices::current().Clear();
    // Registered before the scene loads, so input is already being processed when the first frame
    // of the track runs.
    w.world().AddSystem(&input);
    w.LoadScene(game::TestTrackSceneIndex(game::TrackKind::Flat),
                [] { game::BuildTestTrackScene(game::TrackKind::Flat); });
  }
  // Releases the keys and runs one input update and frame change, so a key still held at the end
  // of a test does not carry over into the next. The system is taken out of the world while both
  // still exist, because the world was given a pointer to a member of this fixture.
  void TearDown() override {
    InputDevices::current().Clear();
    engine::InputSystem::Update();
    InputDevices::current().NextFrame();
    w.world().RemoveSystem(&input);
    physics.reset();
    game::VehicleServices::sharedInputs = nullptr;
    game::VehicleServices::logitechSteeringUsed = nullptr;
    game::VehicleServices::logitechHShifterUsed = nullptr;
    game::VehicleServices::activePlayerVehicle = nullptr;
    engine::RenderSettings::Reset();
  }
  // Lifts the four driving keys before pressing the listed ones, so each call replaces the
  // previous one: {S} after {W, D} brakes with throttle and steering released. The keys remain
  // down when it returns.
  void Hold(std::initializer_list<Key> keys, double seconds) {
    for (Key k : {Key::W, Key::S, Key::A, Key::D}) InputDevices::current().SetKey(k, false);
    for (Key k : keys) InputDevices::current().SetKey(k, true);
    w.StepSeconds(seconds);
  }

  test::HeadlessWorld w{1.0f / 60.0f};
  // Built from the world, so it must be declared after it.
  std::unique_ptr<engine::PhysicsWorld> physics = std::make_unique<engine::PhysicsWorld>(w.world());
  engine::InputSystem input;
};

TEST_F(TestTrackDrive, SceneHasSunSkyCameraAndOneTractor) {
  w.Step(5);
  auto tractors = w.world().FindObjectsOfType<game::TractorController>();
  ASSERT_EQ(tractors.size(), 1u);
  EXPECT_EQ(tractors[0]->sceneObject()->name(), "Tractor Meadow 60");
  ASSERT_NE(engine::Camera::main(), nullptr);
  bool sun = false;
  // One directional light that casts shadows is enough. Other lights may exist and do not affect
  // the result.
  for (auto* l : w.world().FindObjectsOfType<engine::Light>())
    sun |= l->type == engine::LightType::Directional && l->shadows;
  EXPECT_TRUE(sun);
  EXPECT_TRUE(engine::RenderSettings::skybox);
}

TEST_F(TestTrackDrive, KeyboardDrivesSteersAndBrakesTheTractor) {
  Hold({}, 1.0);  // settle on the wheels
  auto* car = w.world().FindObjectOfType<game::TractorController>();
  ASSERT_NE(car, nullptr);
  SceneObject* t = car->sceneObject();
  const Vector3 start = t->position();

  Hold({Key::W}, 4.0);
  EXPECT_GT(car->speed, 10.0f) << "W is the throttle";
  EXPECT_GT(t->position().z - start.z, 5.0f) << "the tractor drives forwards, along +z";
  EXPECT_LT(std::fabs(t->position().x - start.x), 1.0f) << "and straight";

  // Measured again here, so any drift from the straight run is not counted as steering.
  const float xBefore = t->position().x;
  Hold({Key::W, Key::D}, 3.0);
  EXPECT_GT(t->position().x - xBefore, 1.0f) << "D steers right";

  const float fast = car->speed;
  Hold({Key::S}, 2.0);
  // A relative limit, since the speed reached beforehand is not fixed: from 20 it has to fall
  // below 12 within the two seconds.
  EXPECT_LT(car->speed, fast * 0.6f) << "S brakes";

  // The camera keeps up with it.
  ASSERT_NE(engine::Camera::main(), nullptr);
  EXPECT_LT(Vector3::Distance(engine::Camera::main()->sceneObject()->position(), t->position()), 15.0f);
}

}  // namespace

// At rest the chase view frames the whole tractor: behind it and above it, a few body lengths away.
TEST_F(TestTrackDrive, ChaseViewSettlesBehindAndAboveTheTractor) {
  auto* car = w.world().FindObjectOfType<game::TractorController>();
  ASSERT_NE(car, nullptr);
  w.StepSeconds(5.0);
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  const engine::SceneObject* t = car->sceneObject();
  // In the tractor's own space behind is negative z and above is positive y, so the checks hold
  // whichever way the tractor faces on the track.
  const engine::Vector3 local = t->InverseTransformPoint(cam->sceneObject()->position());
  EXPECT_LT(local.z, -4.0f) << "behind";
  EXPECT_GT(local.y, 1.0f) << "above";
}

// C walks through every view the tractor offers: the cab and wheel anchors come with its looks,
// the roadside and cinematic cameras with the scene.
TEST_F(TestTrackDrive, CameraKeyWalksThroughEveryView) {
  auto* rig = w.world().FindObjectOfType<game::TractorCamera>();
  ASSERT_NE(rig, nullptr);
  w.StepSeconds(1.0);
  using M = game::TractorCamera::CameraMode;
  std::vector<M> seen;
  for (int i = 0; i < 6; ++i) {
    // Recorded before the key is tapped, so the first entry is the starting view and the sixth,
    // after five taps, shows the cycle returning to it.
    seen.push_back(rig->cameraMode);
    if (rig->cameraMode == M::CINEMATIC) {
      // The cinematic lens is lifted off the ground by the scene's pivot.
      ASSERT_NE(engine::Camera::main(), nullptr);
      EXPECT_GT(engine::Camera::main()->sceneObject()->position().y, 1.5f);
    }
    // The key is up again by the time a frame runs, so the press must be picked up from the change
    // itself, not from the key's current state.
    InputDevices::current().SetKey(Key::C, true);
    InputDevices::current().SetKey(Key::C, false);  // a tap between two frames
    w.Step(2);
  }
  EXPECT_EQ(seen, (std::vector<M>{M::TPS, M::FPS, M::WHEEL, M::FIXED, M::CINEMATIC, M::TPS}));
}
