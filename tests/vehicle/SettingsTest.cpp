// The global vehicle assets (settings with their behaviour presets, ground materials, initial
// settings) and how a preset is imposed on a vehicle.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Prefab.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Core.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_InitialSettings.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"

namespace {

using game::BehaviorType;
using game::TractorController;
using game::VMX_GroundMaterials;
using game::VMX_InitialSettings;
using game::VMX_Settings;

// Empties both layers of caching, the three held instances and the resource cache, so the next
// Instance() reads its file again. Clearing only the resource cache would not do, because an
// instance that has loaded is kept even when its file changes.
void ClearAssetCaches() {
  VMX_Settings::SetInstance(nullptr);
  VMX_GroundMaterials::SetInstance(nullptr);
  VMX_InitialSettings::SetInstance(nullptr);
  engine::Resources::ClearCache();
}

// --- the shipped assets ------------------------------------------------------------------------------

class ShippedAssetsTest : public ::testing::Test {
 protected:
  // Clearing before and after keeps an asset that another test loaded or installed out of this
  // one, and this one's out of the next.
  void SetUp() override { ClearAssetCaches(); }
  void TearDown() override { ClearAssetCaches(); }
  engine::Log::Capture log;
};

TEST_F(ShippedAssetsTest, SettingsHoldTheTractorPresetsWithAValidSelection) {
  VMX_Settings* s = VMX_Settings::Instance();
  ASSERT_NE(s, nullptr) << "VMX_Settings.json must load";
  std::set<std::string> names;
  // The names go into a set so that the order of the presets, and any further ones in the file, do
  // not matter.
  for (const BehaviorType& b : s->behaviorTypes) names.insert(b.behaviorName);
  for (const char* wanted : {"Realistic", "Assisted", "Arcade"}) EXPECT_TRUE(names.count(wanted)) << wanted;
  // A non-null result needs both presets in force and a selected index inside the list, so this
  // one check covers the two fields together.
  ASSERT_NE(s->selectedBehaviorType(), nullptr);
  for (const BehaviorType& b : s->behaviorTypes) {
    EXPECT_LE(b.steeringSensitivityMinimum, b.steeringSensitivityMaximum) << b.behaviorName;
    EXPECT_LE(b.counterSteeringMinimum, b.counterSteeringMaximum) << b.behaviorName;
    EXPECT_LE(b.highSpeedSteerAngleMinimum, b.highSpeedSteerAngleMaximum) << b.behaviorName;
    // Only a Curve preset hands its curve to a vehicle; with Simple or Constant steering the
    // vehicle keeps its own, so those presets are not asked for one.
    if (b.steeringType == game::SteeringType::Curve) {
      EXPECT_GT(b.steeringCurve->length(), 1) << b.behaviorName;
    }
  }
  EXPECT_TRUE(s->audioMixer);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ShippedAssetsTest, GroundMaterialsCoverTheFarmSurfacesAndInitialSettingsLoad) {
  VMX_GroundMaterials* g = VMX_GroundMaterials::Instance();
  ASSERT_NE(g, nullptr) << "VMX_GroundMaterials.json must load";
  // IndexOf compares material objects, not names. The lookup works because SurfaceMaterial returns
  // the same object each time for a given name; -1 would mean that the surface has no entry.
  for (const char* surface : {"Soil", "Grass", "Mud", "Asphalt", "FieldCrop"})
    EXPECT_GE(g->IndexOf(VMX_GroundMaterials::SurfaceMaterial(surface).get()), 0) << surface;
  EXPECT_FALSE(g->terrainFrictions.empty());

  VMX_InitialSettings* i = VMX_InitialSettings::Instance();
  ASSERT_NE(i, nullptr);
  EXPECT_GT(i->mass, 0.0f);
  EXPECT_EQ(i->interpolation, engine::RigidbodyInterpolation::Interpolate);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// --- loading rules -----------------------------------------------------------------------------------

class AssetLoadingTest : public ::testing::Test {
 protected:
  // Points asset loading at a temporary folder that starts without any asset files. The subfolder
  // has to be created here, because the ofstream in Write does not create missing directories and
  // would fail without an exception.
  void SetUp() override {
    ClearAssetCaches();
    engine::Application::SetAssetDir(dir.path());
    std::filesystem::create_directories(dir.path() / "resources" / "VMX Assets");
  }
  // Runs before the fixture's members are destroyed, so the asset directory no longer names the
  // temporary folder by the time dir goes away.
  void TearDown() override {
    engine::Application::SetAssetDir({});
    ClearAssetCaches();
  }
  // The unnamed ofstream is destroyed at the end of its statement, which flushes and closes the
  // file before anything reads it. Only the resource cache is cleared afterwards: an instance that
  // is already loaded stays, and the test of the kept asset relies on that.
  void Write(const std::string& asset, const std::string& text) {
    std::ofstream(dir.path() / "resources" / "VMX Assets" / (asset + ".json")) << text;
    engine::Resources::ClearCache();
  }
  test::TempDir dir;
  engine::Log::Capture log;
};

// A failed lookup is not remembered: the first Instance() returns null, yet the same call succeeds
// once the file exists. A successful one is remembered, so maxFPS stays 30 after the file says 90.
TEST_F(AssetLoadingTest, AnAbsentAssetLeavesTheCacheEmptyAndIsLookedForAgain) {
  EXPECT_EQ(VMX_Settings::Instance(), nullptr);
  EXPECT_EQ(VMX_GroundMaterials::Instance(), nullptr);
  EXPECT_EQ(VMX_InitialSettings::Instance(), nullptr);
  Write("VMX_Settings", R"({"maxFPS": 30})");
  ASSERT_NE(VMX_Settings::Instance(), nullptr);
  EXPECT_EQ(VMX_Settings::Instance()->maxFPS, 30);
  // Once loaded it is kept for the run, whatever happens to the file.
  Write("VMX_Settings", R"({"maxFPS": 90})");
  EXPECT_EQ(VMX_Settings::Instance()->maxFPS, 30);
}

TEST_F(AssetLoadingTest, AbsentFieldsKeepTheDefaultsOfAFreshAsset) {
  Write("VMX_Settings", "{}");
  Write("VMX_InitialSettings", "{}");
  VMX_Settings* s = VMX_Settings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->overrideBehavior);
  EXPECT_FLOAT_EQ(s->fixedTimeStep, 0.02f);
  EXPECT_FLOAT_EQ(s->maxAngularVelocity, 6.0f);
  EXPECT_FLOAT_EQ(s->maxGearShiftingSoundVolume, 0.25f);
  EXPECT_EQ(s->units, game::Units::KMH);
  // Presets are in force by default, but the list is empty here, so no index can select one and
  // the result is null.
  EXPECT_EQ(s->selectedBehaviorType(), nullptr);
  VMX_InitialSettings* i = VMX_InitialSettings::Instance();
  ASSERT_NE(i, nullptr);
  EXPECT_FLOAT_EQ(i->forwardExtremumSlip, 0.375f);
  EXPECT_FLOAT_EQ(i->suspensionSpring, 45000.0f);
  EXPECT_FLOAT_EQ(i->mass, 1500.0f);
}

// A name and a number may be mixed freely within one file, also inside a preset. The number is the
// enumerator's value, so 3 reads as Joystick for mobileController and as Opposite for comAssister.
TEST_F(AssetLoadingTest, EnumsReadAsNamesOrNumbers) {
  Write("VMX_Settings", R"({"units": "MPH", "mobileController": 3,
    "behaviorTypes": [{"behaviorName": "A", "steeringType": "Simple", "comAssister": 3}]})");
  VMX_Settings* s = VMX_Settings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->units, game::Units::MPH);
  EXPECT_EQ(s->mobileController, game::MobileController::Joystick);
  EXPECT_EQ(s->behaviorTypes[0].steeringType, game::SteeringType::Simple);
  EXPECT_EQ(s->behaviorTypes[0].comAssister, game::COMAssisterTypes::Opposite);
}

// One faulty file: name becomes the suffix of the test's name, asset picks the file to write and
// the class that loads it, text is the JSON, and field is what the logged error must mention.
struct BadAsset {
  const char* name;
  const char* asset;
  const char* text;
  const char* field;
};

class BadAssetTest : public AssetLoadingTest, public ::testing::WithParamInterface<BadAsset> {};

TEST_P(BadAssetTest, IsRefusedWithOneErrorNamingTheField) {
  Write(GetParam().asset, GetParam().text);
  const std::string asset = GetParam().asset;
  // Instance() is called once, and only for the asset under test, so the error counted below comes
  // from this single load. Any asset name other than the first two falls through to
  // VMX_InitialSettings.
  const bool loaded = asset == "VMX_Settings"          ? VMX_Settings::Instance() != nullptr
                      : asset == "VMX_GroundMaterials" ? VMX_GroundMaterials::Instance() != nullptr
                                                       : VMX_InitialSettings::Instance() != nullptr;
  EXPECT_FALSE(loaded);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  // Together with the total of 1 above, this proves that the only error is the one naming the
  // field, not a general failure logged beside it.
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, GetParam().field), 1u);
}

// Each case breaks one rule and leaves the rest of the file valid. With one friction entry, splat
// index 0 is good and 1 is past the end; with one preset, a selected index of 1 is past the end
// too. The closing lambda names the tests, and GoogleTest needs those names to be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Assets, BadAssetTest,
    ::testing::Values(
        BadAsset{"NoGround", "VMX_GroundMaterials", R"({"frictions": []})", "frictions"},
        BadAsset{"SplatIndexPastTheList", "VMX_GroundMaterials",
                 R"({"frictions": [{"groundMaterial": "Soil"}],
                     "terrainFrictions": [{"groundMaterial": "T", "splatmapIndexes": [{"index": 0}, {"index": 1}]}]})",
                 "splatmapIndexes"},
        BadAsset{"UnknownSteeringType", "VMX_Settings", R"({"behaviorTypes": [{"steeringType": "Sideways"}]})",
                 "steeringType"},
        BadAsset{"WrongFieldType", "VMX_Settings", R"({"maxFPS": "fast"})", "maxFPS"},
        // Numbers the frame loop cannot live with.
        BadAsset{"ZeroPhysicsStep", "VMX_Settings", R"({"fixedTimeStep": 0})", "fixedTimeStep"},
        BadAsset{"HugePhysicsStep", "VMX_Settings", R"({"fixedTimeStep": 5})", "fixedTimeStep"},
        BadAsset{"ZeroFrameRate", "VMX_Settings", R"({"maxFPS": 0})", "maxFPS"},
        BadAsset{"PedalThatNeverRises", "VMX_Settings", R"({"UIButtonSensitivity": 0})", "UIButtonSensitivity"},
        BadAsset{"PresetPastTheList", "VMX_Settings", R"({"behaviorSelectedIndex": 1, "behaviorTypes": [{}]})",
                 "behaviorSelectedIndex"},
        BadAsset{"PresetRangeBackwards", "VMX_Settings",
                 R"({"behaviorTypes": [{"counterSteeringMinimum": 1, "counterSteeringMaximum": 0.5}]})",
                 "counterSteeringMinimum"},
        BadAsset{"NegativeGrip", "VMX_GroundMaterials", R"({"frictions": [{"groundMaterial": "Soil", "forwardStiffness": -1}]})",
                 "forwardStiffness"},
        BadAsset{"LoudSkid", "VMX_GroundMaterials", R"({"frictions": [{"groundMaterial": "Soil", "volume": 7}]})",
                 "volume"},
        BadAsset{"UnknownInterpolation", "VMX_InitialSettings", R"({"interpolation": "Sometimes"})", "interpolation"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetLoadingTest, ClipsAndTemplatesAreFoundByName) {
  auto wind = engine::AudioClip::Create("Wind", std::vector<float>(100, 0.0f), 100);
  auto crash = engine::AudioClip::Create("Crash1", std::vector<float>(100, 0.0f), 100);
  // The library is a static hook shared by the whole program, and this lambda refers to the local
  // clips by reference, so it must not stay installed after the test returns.
  VMX_Settings::clipLibrary = [&](const std::string& name) -> std::shared_ptr<engine::AudioClip> {
    if (name == "Wind") return wind;
    if (name == "Crash1") return crash;
    return nullptr;
  };
  Write("VMX_Settings",
        R"({"windClip": "Wind", "brakeClip": "Missing", "crashClips": ["Crash1", "Nope"], "contactParticles": "SettingsTestSparks"})");
  VMX_Settings* s = VMX_Settings::Instance();
  // Unhooked before the first ASSERT, since a failing ASSERT returns at once and would leave the
  // hook pointing at dead locals. Removing it this early is fine because Instance() has already
  // resolved the clip names while loading.
  VMX_Settings::clipLibrary = nullptr;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->windClip, wind);
  EXPECT_EQ(s->brakeClip, nullptr);
  // A single clip that is not found reads as null, but in a list it is dropped: two names went in,
  // one was found, and one entry remains.
  ASSERT_EQ(s->crashClips.size(), 1u);
  EXPECT_EQ(s->crashClips[0], crash);

  // Templates may be registered after the asset was read.
  EXPECT_FALSE(VMX_Settings::Holds(s->contactParticles));
  // contactParticles was read before this name was registered, so Holds must look the template up
  // when asked rather than rely on the result at load time.
  engine::Prefabs::Register("SettingsTestSparks",
                            [](engine::SceneObject* parent) { return engine::SceneObject::Create("S", parent); });
  EXPECT_TRUE(VMX_Settings::Holds(s->contactParticles));
}

TEST(GroundMaterials, OneSurfaceMaterialPerNameAndTheFirstMatchingEntryWins) {
  auto soil = VMX_GroundMaterials::SurfaceMaterial("Soil");
  EXPECT_EQ(soil, VMX_GroundMaterials::SurfaceMaterial("Soil"));
  EXPECT_NE(soil, VMX_GroundMaterials::SurfaceMaterial("Mud"));
  EXPECT_EQ(VMX_GroundMaterials::SurfaceMaterial(""), nullptr);

  VMX_GroundMaterials g;
  g.frictions.resize(3);
  g.frictions[0].groundMaterial = VMX_GroundMaterials::SurfaceMaterial("Mud");
  g.frictions[1].groundMaterial = soil;
  g.frictions[2].groundMaterial = soil;
  // Entries 1 and 2 both hold soil; the lower index is returned, so the order of the list decides
  // which entry applies.
  EXPECT_EQ(g.IndexOf(soil.get()), 1);
  EXPECT_EQ(g.IndexOf(VMX_GroundMaterials::SurfaceMaterial("Asphalt").get()), -1);
  EXPECT_EQ(g.IndexOf(nullptr), -1);
}

// --- the active preset -------------------------------------------------------------------------------

TEST(SelectedBehaviorType, IsTheIndexedPresetOnlyWhilePresetsAreInForce) {
  VMX_Settings s;
  // Sized before the cases take addresses of its elements. Growing the vector later could move
  // them and leave the expected pointers dangling.
  s.behaviorTypes.resize(3);
  s.behaviorTypes[2].behaviorName = "Arcade";
  struct Case {
    bool overrideBehavior;
    int index;
    const BehaviorType* expected;
  };
  // With three presets the valid indexes are 0 to 2, so 3 and -1 test just outside each end. The
  // case with presets switched off uses the valid index 2, which shows that the switch alone is
  // enough to give null.
  for (const Case& k : {Case{true, 2, &s.behaviorTypes[2]}, Case{true, 0, &s.behaviorTypes[0]}, Case{false, 2, nullptr},
                        Case{true, 3, nullptr}, Case{true, -1, nullptr}}) {
    s.overrideBehavior = k.overrideBehavior;
    s.behaviorSelectedIndex = k.index;
    EXPECT_EQ(s.selectedBehaviorType(), k.expected) << k.overrideBehavior << " " << k.index;
  }
}

// --- imposing a preset -------------------------------------------------------------------------------

class SetBehaviorTest : public ::testing::Test {
 protected:
  // Installs one preset and then builds a vehicle that has not taken it. The preset's limits are
  // picked against the vehicle's default tuning so that some values must fall, some must rise and
  // one already satisfies its limit.
  void SetUp() override {
    auto s = std::make_shared<VMX_Settings>();
    BehaviorType p;
    p.behaviorName = "Assisted";
    p.steeringHelper = false;
    p.tractionHelper = false;
    p.angularDragHelper = true;
    p.limitSteering = false;
    p.steeringSensitivity = false;
    p.counterSteering = false;
    p.ABS = p.ESP = p.TCS = false;
    p.steeringType = game::SteeringType::Curve;
    p.steeringCurve = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 30, 50, 10));
    p.comAssister = game::COMAssisterTypes::Medium;
    p.steeringSensitivityMinimum = 0.6f;
    p.steeringSensitivityMaximum = 0.9f;
    p.highSpeedSteerAngleMinimum = 10.0f;
    p.highSpeedSteerAngleMaximum = 20.0f;
    p.highSpeedSteerAngleAtspeedMinimum = 30.0f;
    p.highSpeedSteerAngleAtspeedMaximum = 60.0f;
    p.counterSteeringMinimum = 0.6f;
    p.counterSteeringMaximum = 0.8f;
    // From here on some ranges have only one end set; the other keeps the BehaviorType default.
    // The tests expect results at the end that is set.
    p.steerHelperAngularVelStrengthMinimum = 0.2f;
    p.steerHelperLinearVelStrengthMaximum = 0.05f;
    p.tractionHelperStrengthMinimum = 0.3f;
    p.antiRollFrontHorizontalMinimum = 3000.0f;
    p.antiRollRearHorizontalMinimum = 500.0f;
    p.gearShiftingDelayMaximum = 0.2f;
    p.angularDrag = 0.8f;
    p.angularDragHelperMinimum = 0.4f;
    s->behaviorTypes.push_back(p);
    // Must come before the vehicle is built, because a vehicle that follows presets reads the
    // active one on creation. The raw settings pointer taken next is for editing the preset within
    // a test and is not used after TearDown removes the instance.
    VMX_Settings::SetInstance(s);
    settings = s.get();
    physics = std::make_unique<engine::PhysicsWorld>(w.world());
    w.Build("Tractor", [&](engine::SceneObject* o) {
      o->AddComponent<engine::Rigidbody>();
      c = o->AddComponent<TractorController>();
      // The flag has opposite senses in the two classes: true in VMX_Settings puts presets in
      // force, true on a vehicle keeps them off it. Set inside the build callback, it takes effect
      // before the preset would be imposed on creation.
      c->overrideBehavior = true;  // authored to keep its own tuning until a test says otherwise
    });
  }
  void TearDown() override {
    physics.reset();
    VMX_Settings::SetInstance(nullptr);
  }

  // A snapshot as plain floats, with enums and switches cast, so one vector comparison covers them
  // all exactly and without tolerance. A field missing from this list can change without the tests
  // that use it noticing.
  std::vector<float> Tuning() const {
    return {c->steeringSensitivityFactor, c->highspeedsteerAngle, c->highspeedsteerAngleAtspeed, c->counterSteeringFactor,
            c->steerHelperAngularVelStrength, c->steerHelperLinearVelStrength, c->tractionHelperStrength,
            c->antiRollFrontHorizontal, c->antiRollRearHorizontal, c->gearShiftingDelay, c->angularDragHelperStrength,
            c->Rigid()->angularDrag, static_cast<float>(c->steeringType), static_cast<float>(c->COMAssister),
            static_cast<float>(c->ABS), static_cast<float>(c->steeringHelper)};
  }

  test::HeadlessWorld w;
  std::unique_ptr<engine::PhysicsWorld> physics;
  VMX_Settings* settings = nullptr;
  TractorController* c = nullptr;
};

TEST_F(SetBehaviorTest, ReplacesSwitchesAndClampsTuningIntoThePresetsRanges) {
  c->counterSteerInput = 0.4f;
  // The vehicle is still marked as keeping its own tuning, yet the preset is applied: SetBehavior
  // does not consult that flag, so its callers have to.
  game::VMX_Core::SetBehavior(c);
  EXPECT_FALSE(c->steeringHelper || c->tractionHelper || c->useSteeringLimiter || c->useSteeringSensitivity ||
               c->useCounterSteering || c->ABS || c->ESP || c->TCS);
  EXPECT_TRUE(c->angularDragHelper);
  EXPECT_EQ(c->COMAssister, game::COMAssisterTypes::Medium);
  // The pointers are compared, not the keys, so an edit to the preset's curve also shows on each
  // vehicle that took it.
  EXPECT_EQ(c->steerAngleCurve, settings->behaviorTypes[0].steeringCurve) << "the preset's curve is shared";

  EXPECT_FLOAT_EQ(c->steeringSensitivityFactor, 0.9f);      // 1 lowered to the maximum
  EXPECT_FLOAT_EQ(c->highspeedsteerAngle, 10.0f);           // 5 raised to the minimum
  EXPECT_FLOAT_EQ(c->highspeedsteerAngleAtspeed, 60.0f);    // 120 lowered
  EXPECT_EQ(c->counterSteerInput, 0.0f);
  EXPECT_FLOAT_EQ(c->counterSteeringFactor, 0.6f);          // 0.5 raised
  EXPECT_FLOAT_EQ(c->steerHelperAngularVelStrength, 0.2f);  // 0.1 raised
  EXPECT_FLOAT_EQ(c->steerHelperLinearVelStrength, 0.05f);  // 0.1 lowered
  EXPECT_FLOAT_EQ(c->tractionHelperStrength, 0.3f);
  EXPECT_FLOAT_EQ(c->antiRollFrontHorizontal, 3000.0f);     // only ever raised
  // The preset's minimum is 500 and the vehicle already has 1000, so nothing changes; the front
  // value above was below its minimum of 3000 and was raised.
  EXPECT_FLOAT_EQ(c->antiRollRearHorizontal, 1000.0f);
  EXPECT_FLOAT_EQ(c->gearShiftingDelay, 0.2f);
  EXPECT_FLOAT_EQ(c->Rigid()->angularDrag, 0.8f);
  EXPECT_FLOAT_EQ(c->angularDragHelperStrength, 0.4f);
}

TEST_F(SetBehaviorTest, SteeringSensitivityIsRaisedLoweredOrKept) {
  // One value below the range 0.6 to 0.9, one inside it and one above. The factor is written anew
  // on each pass because the previous SetBehavior has overwritten it.
  for (auto [own, expected] : {std::pair{0.2f, 0.6f}, std::pair{0.75f, 0.75f}, std::pair{1.5f, 0.9f}}) {
    c->steeringSensitivityFactor = own;
    game::VMX_Core::SetBehavior(c);
    EXPECT_FLOAT_EQ(c->steeringSensitivityFactor, expected) << own;
  }
}

// Holds because a value already moved into its range stays where it is. It matters because a
// behaviour change can impose the same preset on a vehicle again and again.
TEST_F(SetBehaviorTest, ApplyingTwiceChangesNothingMore) {
  game::VMX_Core::SetBehavior(c);
  const std::vector<float> once = Tuning();
  game::VMX_Core::SetBehavior(c);
  EXPECT_EQ(Tuning(), once);
}

// The preset still carries the curve from SetUp, so it is the steering type alone that decides
// whether the vehicle's curve is replaced. The type itself is taken over in both cases.
TEST_F(SetBehaviorTest, SimpleOrConstantSteeringLeavesTheVehiclesOwnCurve) {
  const auto own = c->steerAngleCurve;
  for (auto type : {game::SteeringType::Simple, game::SteeringType::Constant}) {
    settings->behaviorTypes[0].steeringType = type;
    game::VMX_Core::SetBehavior(c);
    EXPECT_EQ(c->steeringType, type);
    EXPECT_EQ(c->steerAngleCurve, own);
  }
}

TEST_F(SetBehaviorTest, NothingIsImposedWithoutAnActivePreset) {
  const std::vector<float> before = Tuning();
  // With presets out of force, selectedBehaviorType() is null. Both ways in are then tried:
  // SetBehavior directly, and CheckBehavior on a vehicle that is willing to follow presets.
  settings->overrideBehavior = false;
  game::VMX_Core::SetBehavior(c);
  c->overrideBehavior = false;
  c->CheckBehavior();
  EXPECT_EQ(Tuning(), before);
}

TEST_F(SetBehaviorTest, ABehaviourChangeReachesEveryLiveVehicleThatFollowsPresets) {
  TractorController* follower = c;
  // Switching the flag after the build imposes nothing by itself; the vehicle takes the preset
  // when the event is raised.
  follower->overrideBehavior = false;
  TractorController* loner = nullptr;
  w.Build("Own Tuning", [&](engine::SceneObject* o) {
    o->AddComponent<engine::Rigidbody>();
    loner = o->AddComponent<TractorController>();
    loner->overrideBehavior = true;
  });
  game::VehicleServices::OnBehaviorChanged.Raise();
  EXPECT_FLOAT_EQ(follower->gearShiftingDelay, 0.2f);
  // 0.35 is the vehicle's own default. Had the preset reached it, the delay would have been
  // lowered to 0.2 like the follower's.
  EXPECT_FLOAT_EQ(loner->gearShiftingDelay, 0.35f);

  // Disabled vehicles are not listening.
  settings->behaviorTypes[0].gearShiftingDelayMaximum = 0.1f;
  // The preset's maximum is now 0.1, so a delay still at 0.2 after the event proves that the
  // disabled vehicle did not react. Once it is enabled again, the next event lowers it to 0.1.
  follower->setEnabled(false);
  game::VehicleServices::OnBehaviorChanged.Raise();
  EXPECT_FLOAT_EQ(follower->gearShiftingDelay, 0.2f);
  follower->setEnabled(true);
  game::VehicleServices::OnBehaviorChanged.Raise();
  EXPECT_FLOAT_EQ(follower->gearShiftingDelay, 0.1f);
}

TEST_F(SetBehaviorTest, AVehicleFollowingPresetsTakesTheActiveOneOnCreation) {
  TractorController* fresh = nullptr;
  w.Build("Fresh", [&](engine::SceneObject* o) {
    o->AddComponent<engine::Rigidbody>();
    // Neither the vehicle's flag is set nor the event raised, so creation alone must have applied
    // the preset, and following presets is the default.
    fresh = o->AddComponent<TractorController>();
  });
  EXPECT_FLOAT_EQ(fresh->gearShiftingDelay, 0.2f);
  EXPECT_EQ(fresh->steerAngleCurve, settings->behaviorTypes[0].steeringCurve);
}

}  // namespace
