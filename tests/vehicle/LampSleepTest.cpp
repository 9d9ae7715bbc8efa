#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Light.h"
#include "vehicle/WheelRig.h"

using namespace engine;
using game::IndicatorsOn;
using game::TractorController;
using game::VMX_Light;
using wheel_test::Rig;

namespace {

using Type = VMX_Light::LightType;

// A lamp that counts the Updates it gets: a settled one should stop getting them.
struct CountedLamp : VMX_Light {
  int updates = 0;
  void Update() override {
    ++updates;
    VMX_Light::Update();
  }
};

// The same lamp never left out of the pass: what every frame's Update gives.
struct AwakeLamp : VMX_Light {
  void Update() override {
    VMX_Light::Update();
    WakeUpdate();
  }
};

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Pairs of lamps, one of each kind, at the same spot on one vehicle: the one that may sleep must
// show, frame by frame and to the bit, what the always-awake one shows.
struct SettledLamps : ::testing::Test {
  struct Pair {
    std::string what;
    CountedLamp* sleepy;
    AwakeLamp* awake;
  };
  Rig rig;
  TractorController* car = nullptr;
  std::vector<Pair> pairs;
  int frames = 0;

  void SetUp() override {
    struct Kind {
      const char* what;
      Type type;
      float x;        // left of the vehicle below 0
      float inertia;  // fade time
    };
    const Kind kinds[] = {
        {"headlight", Type::HeadLight, -0.6f, 0.05f},
        {"slow headlight", Type::HeadLight, 0.6f, 0.5f},
        {"instant high beam", Type::HighBeamHeadLight, -0.6f, 0.0f},
        {"park light", Type::ParkLight, 0.6f, 0.05f},
        {"brake lamp", Type::BrakeLight, -0.7f, 0.1f},
        {"reverse lamp", Type::ReverseLight, 0.7f, 0.05f},
        {"left indicator", Type::Indicator, -0.8f, 0.05f},
        {"right indicator", Type::Indicator, 0.8f, 0.05f},
    };
    car = rig.Vehicle({20, 0, 20}, [&](TractorController* t) {
      t->externalController = true;  // the test sets the working inputs itself
      for (const Kind& k : kinds) {
        auto add = [&]<class Lamp>(Lamp*) {
          SceneObject* o = SceneObject::Create(k.what, t->sceneObject());
          o->setLocalPosition({k.x, 1, 0});
          o->AddComponent<engine::Light>()->intensity = 2.0f;
          auto* l = o->AddComponent<Lamp>();
          l->lightType = k.type;
          l->inertia = k.inertia;
          return l;
        };
        CountedLamp* sleepy = add(static_cast<CountedLamp*>(nullptr));
        AwakeLamp* awake = add(static_cast<AwakeLamp*>(nullptr));
        pairs.push_back({k.what, sleepy, awake});
      }
    });
    Frame();
  }

  // One frame of dt seconds, then both lamps of every pair compared.
  void Frame(float dt = 0.02f) {
    rig.w.world().Step(dt);
    ++frames;
    for (const Pair& p : pairs) {
      const Light* a = p.sleepy->LightSource();
      const Light* b = p.awake->LightSource();
      ASSERT_EQ(Bits(p.sleepy->targetShare()), Bits(p.awake->targetShare())) << p.what << " at frame " << frames;
      ASSERT_EQ(Bits(a->intensity), Bits(b->intensity)) << p.what << " at frame " << frames;
      ASSERT_EQ(a->enabled(), b->enabled()) << p.what << " at frame " << frames;
    }
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n && !HasFatalFailure(); ++i) Frame(dt);
  }
  // How many Updates the sleepy lamps got over n frames.
  int UpdatesOver(int n) {
    int before = 0, after = 0;
    for (const Pair& p : pairs) before += p.sleepy->updates;
    Frames(n);
    for (const Pair& p : pairs) after += p.sleepy->updates;
    return after - before;
  }
  CountedLamp* Sleepy(const char* what) {
    for (const Pair& p : pairs)
      if (p.what == what) return p.sleepy;
    return nullptr;
  }
  // A lamp value set on both lamps of a pair.
  template <class F>
  void Set(const char* what, F&& set) {
    for (const Pair& p : pairs)
      if (p.what == what) {
        set(*p.sleepy);
        set(*p.awake);
      }
  }
};

TEST_F(SettledLamps, SleepOnceSettledAndWakeWithinTheFrameForEveryInput) {
  Frames(5);
  EXPECT_EQ(UpdatesOver(20), 0);  // all dark and settled

  // The vehicle's inputs, switched each way, each followed by frames that fade and settle.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"low beam on", [&] { car->lowBeamHeadLightsOn = true; }},
      {"high beam on", [&] { car->highBeamHeadLightsOn = true; }},
      {"low beam off", [&] { car->lowBeamHeadLightsOn = false; }},
      {"high beam off", [&] { car->highBeamHeadLightsOn = false; }},
      {"brake below the threshold", [&] { car->brakeInput = 0.05f; }},
      {"brake at the threshold", [&] { car->brakeInput = 0.1f; }},
      {"brake deeper", [&] { car->brakeInput = 0.7f; }},
      {"tail lights", [&] { car->brakeInput = 0.0f, car->lowBeamHeadLightsOn = true; }},
      {"reverse", [&] { car->direction = -1; }},
      {"neutral", [&] { car->direction = 0; }},
      {"forward", [&] { car->direction = 1; }},
      {"right indicators", [&] { car->indicatorsOn = IndicatorsOn::Right; }},
      {"left indicators", [&] { car->indicatorsOn = IndicatorsOn::Left; }},
      {"hazards", [&] { car->indicatorsOn = IndicatorsOn::All; }},
      {"blink clock moved on", [&] { car->indicatorTimer += 0.3f; }},
      {"indicators off", [&] { car->indicatorsOn = IndicatorsOn::Off; }},
      {"low beam off again", [&] { car->lowBeamHeadLightsOn = false; }},
  };
  for (const auto& [what, change] : steps) {
    SCOPED_TRACE(what);
    change();
    Frames(40);  // longer than the slowest fade and than one blink
    ASSERT_FALSE(HasFatalFailure());
  }

  // Lamps that slept through a switch that was not theirs stay asleep; a switch that is theirs
  // lights them in the same frame.
  car->lowBeamHeadLightsOn = true;
  Frames(40);
  CountedLamp* reverse = Sleepy("reverse lamp");
  const int reverseUpdates = reverse->updates;
  car->lowBeamHeadLightsOn = false;
  Frames(40);
  EXPECT_EQ(reverse->updates, reverseUpdates);
  car->direction = -1;
  Frame();
  EXPECT_GT(reverse->LightSource()->intensity, 0.0f);
}

TEST_F(SettledLamps, BlinkingIndicatorsAndOddFrameTimesMatchEveryFrameUpdates) {
  car->lowBeamHeadLightsOn = true;
  car->indicatorsOn = IndicatorsOn::Right;
  Frames(200);  // four seconds of blinking
  // A still frame, a long one, and frames no settled fade should move through.
  for (float dt : {0.0f, 0.25f, 0.001f, 0.0f, 0.02f}) {
    SCOPED_TRACE(dt);
    Frames(5, dt);
    car->indicatorsOn = car->indicatorsOn == IndicatorsOn::Off ? IndicatorsOn::All : IndicatorsOn::Off;
    Frames(5, dt);
    ASSERT_FALSE(HasFatalFailure());
  }
  // A clock written backwards, and frames whose time comes out negative (a cap below zero): a
  // settled fade moves then, the sleepers with it.
  car->indicatorTimer = -0.75f;
  Frames(3);
  const float cap = Time::maximumDeltaTime;
  Time::maximumDeltaTime = -0.01f;
  Frames(3);
  Time::maximumDeltaTime = cap;
  Frames(40);
}

TEST_F(SettledLamps, TheLampsOwnValuesWakeThem) {
  car->lowBeamHeadLightsOn = true;
  Frames(40);
  EXPECT_EQ(UpdatesOver(10), 0);
  const std::vector<std::pair<const char*, std::function<void(VMX_Light&)>>> changes = {
      {"headlight", [](VMX_Light& l) { l.broken = true; }},
      {"headlight", [](VMX_Light& l) { l.broken = false; }},
      {"brake lamp", [](VMX_Light& l) { l.tailLightFactor = 0.6f; }},
      {"brake lamp", [](VMX_Light& l) { l.brakeThreshold = 0.0f; }},
      {"slow headlight", [](VMX_Light& l) { l.defaultIntensity = 3.0f; }},
      {"park light", [](VMX_Light& l) { l.lightType = Type::ReverseLight; }},
      {"left indicator", [](VMX_Light& l) { l.lightType = Type::HeadLight; }},
      {"right indicator", [](VMX_Light& l) { l.indicatorSide = VMX_Light::IndicatorSide::Left; }},
      {"reverse lamp", [](VMX_Light& l) { l.inertia = -1.0f; }},
      {"reverse lamp", [&](VMX_Light& l) { l.lightType = Sleepy("headlight")->lightType; }},  // one lamp's value to another
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    Set(what, change);
    Frames(40);
    ASSERT_FALSE(HasFatalFailure());
  }
  // A lamp switched off while asleep and on again comes back awake and matches too.
  car->indicatorsOn = IndicatorsOn::Left;
  Set("headlight", [](VMX_Light& l) { l.setEnabled(false); });
  Frames(3);
  Set("headlight", [](VMX_Light& l) { l.setEnabled(true); });
  Frames(40);
}

}  // namespace
