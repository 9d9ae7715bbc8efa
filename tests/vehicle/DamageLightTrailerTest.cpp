/*
 * Checks denting, lamp brightness and trailer coupling twice: first as static functions fed
 * hand-picked numbers, then on a vehicle simulated in a small world. The vehicle tests build their
 * scene through Rig, fetch raw pointers to the parts inside the build callback, and advance time
 * with Step, at 0.02 s a step. Values read after a Step are therefore the work of the controller's
 * own frame, while direct calls such as OnCollision or AttachTrailer act at once. The towing tests
 * also hook a static callback, which has to be cleared after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMesh.h"
#include "vehicle/VMX_Damage.h"
#include "vehicle/VMX_Light.h"
#include "vehicle/VMX_TruckTrailer.h"
#include "vehicle/WheelRig.h"

using namespace engine;
using game::TractorController;
using game::VMX_Damage;
using game::VMX_Light;
using game::VMX_TruckTrailer;
using wheel_test::Rig;

namespace {

// --- damage --------------------------------------------------------------------------------------

TEST(Damage, DentFallsOffWithDistanceAndIsCapped) {
  // The distances 0, 0.25, 0.5 and 2 m put one vertex at the centre, one halfway, one exactly on
  // the 0.5 m radius and one far outside. Depth falls linearly: 0.1 x (1 - 0.25 / 0.5) = 0.05 for
  // the second.
  const std::vector<Vector3> original{{0, 0, 0}, {0.25f, 0, 0}, {0.5f, 0, 0}, {2, 0, 0}};
  std::vector<Vector3> current = original;
  // A hit at the first vertex pushing along -z, 0.1 m deep, reaching 0.5 m.
  EXPECT_TRUE(VMX_Damage::DentVertices(current, original, {0, 0, 0}, {0, 0, -1}, 0.1f, 0.5f, 1.0f));
  EXPECT_NEAR(current[0].z, -0.1f, 1e-6f);   // full depth at the contact
  EXPECT_NEAR(current[1].z, -0.05f, 1e-6f);  // half way out, half the depth
  EXPECT_EQ(current[2], original[2]);        // at the radius: untouched
  EXPECT_EQ(current[3], original[3]);

  // Repeated hits deepen the dent only up to the cap.
  for (int i = 0; i < 20; ++i) VMX_Damage::DentVertices(current, original, current[0], {0, 0, -1}, 0.1f, 0.5f, 0.3f);
  // Uncapped, the 21 hits would add up to 2.1 m. The cap is measured from the original position,
  // not per hit, which is why DentVertices needs both vertex lists. Aiming at current[0] keeps the
  // moving vertex at the centre of each hit.
  EXPECT_NEAR((current[0] - original[0]).magnitude(), 0.3f, 1e-5f);

  // Nothing moves for a zero direction, radius or depth.
  std::vector<Vector3> untouched = original;
  // The result tells the caller whether any vertex moved, so a hit without effect can be told from
  // one that changed the mesh.
  EXPECT_FALSE(VMX_Damage::DentVertices(untouched, original, {0, 0, 0}, {0, 0, 0}, 0.1f, 0.5f, 1.0f));
  EXPECT_FALSE(VMX_Damage::DentVertices(untouched, original, {0, 0, 0}, {0, 0, 1}, 0.1f, 0.0f, 1.0f));
  EXPECT_FALSE(VMX_Damage::DentVertices(untouched, original, {0, 0, 0}, {0, 0, 1}, 0.0f, 0.5f, 1.0f));
}

TEST(Damage, RepairMovesBackGradually) {
  const std::vector<Vector3> original{{0, 0, 0}, {1, 0, 0}};
  // The first vertex is three steps of 0.1 from home; the second is closer than one step, so it
  // must land exactly on its original and not overshoot.
  std::vector<Vector3> current{{0, 0, -0.3f}, {1, 0, -0.05f}};
  // The result stays false until the whole mesh is home: z of the first vertex goes -0.3, -0.2,
  // -0.1, 0, so the third call is the first to return true, although the second vertex arrived on
  // the first call.
  EXPECT_FALSE(VMX_Damage::RepairVertices(current, original, 0.1f));
  EXPECT_NEAR(current[0].z, -0.2f, 1e-6f);
  EXPECT_EQ(current[1], original[1]);
  EXPECT_FALSE(VMX_Damage::RepairVertices(current, original, 0.1f));
  EXPECT_TRUE(VMX_Damage::RepairVertices(current, original, 0.1f));
  EXPECT_EQ(current[0], original[0]);
}

// --- lamps ---------------------------------------------------------------------------------------

TEST(Lights, LampShareFollowsTheVehicleState) {
  using T = VMX_Light::LightType;
  using S = VMX_Light::IndicatorSide;
  using State = VMX_Light::LampState;
  // Starts from a default LampState and changes just the fields a row names, so each row shows the
  // whole difference from a vehicle with everything off.
  auto state = [](auto&& set) {
    State s;
    set(s);
    return s;
  };
  struct Case {
    const char* what;
    T type;
    S side;
    State state;
    // Expected fraction of the lamp's full brightness, from 0 for dark to 1 for fully lit.
    float share;
  } cases[] = {
      {"headlight off", T::HeadLight, S::Left, State{}, 0.0f},
      {"headlight on", T::HeadLight, S::Left, state([](State& s) { s.lowBeam = true; }), 1.0f},
      {"high beam needs its own switch", T::HighBeamHeadLight, S::Left, state([](State& s) { s.lowBeam = true; }), 0.0f},
      {"high beam on", T::HighBeamHeadLight, S::Left, state([](State& s) { s.highBeam = true; }), 1.0f},
      {"park light with the high beam", T::ParkLight, S::Left, state([](State& s) { s.highBeam = true; }), 1.0f},
      {"brake lamp braking", T::BrakeLight, S::Left, state([](State& s) { s.brakeInput = 0.1f; }), 1.0f},
      {"brake lamp below the threshold", T::BrakeLight, S::Left, state([](State& s) { s.brakeInput = 0.05f; }), 0.0f},
      {"brake lamp as tail light", T::BrakeLight, S::Left, state([](State& s) { s.lowBeam = true; }), 0.3f},
      {"reverse lamp", T::ReverseLight, S::Left, state([](State& s) { s.reversing = true; }), 1.0f},
      {"left indicator, first half second", T::Indicator, S::Left,
       state([](State& s) { s.indicators = 2; s.indicatorTimer = 3.2f; }), 1.0f},
      {"left indicator, second half second", T::Indicator, S::Left,
       state([](State& s) { s.indicators = 2; s.indicatorTimer = 3.7f; }), 0.0f},
      {"right lamp ignores the left indicator", T::Indicator, S::Right,
       state([](State& s) { s.indicators = 2; s.indicatorTimer = 3.2f; }), 0.0f},
      {"hazards light both sides", T::Indicator, S::Right,
       state([](State& s) { s.indicators = 3; s.indicatorTimer = 0.1f; }), 1.0f},
      {"indicators off", T::Indicator, S::Left, state([](State& s) { s.indicatorTimer = 0.1f; }), 0.0f},
  };
  // 0.1 is the brake input from which a brake lamp lights, with the bound included (0.1 lights it,
  // 0.05 does not), and 0.3 is its share as a tail light. The blink phase is the fraction of
  // indicatorTimer: 3.2 falls in the lit half of its second, 3.7 in the dark half.
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(VMX_Light::TargetShare(c.type, c.side, c.state, 0.1f, 0.3f), c.share) << c.what;
  // The customisation keys store these numbers.
  EXPECT_EQ(static_cast<int>(T::HeadLight), 0);
  // A type inserted between these two would shift this number, and a stored key would then select
  // a different lamp.
  EXPECT_EQ(static_cast<int>(T::HighBeamHeadLight), 5);
}

// --- trailer -------------------------------------------------------------------------------------

TEST(Trailer, CouplingImpulseCancelsTheGapVelocityAndClosesPartOfTheGap) {
  // Two point masses (no lever): the pair's effective mass is 1 / (1/100 + 1/300) = 75 kg.
  VMX_TruckTrailer::JointBody trailer, tractor;
  // Bodies carry the inverse of their mass so that 0 can stand for one that cannot be moved.
  trailer.inverseMass = 1.0f / 100.0f;
  tractor.inverseMass = 1.0f / 300.0f;
  // The impulse points against both the gap and the gap's velocity. Along x it is 75 kg x 0.2 x
  // 0.1 m / 0.02 s = 75, along z 75 kg x 0.5 m/s = 37.5, both negative.
  const Vector3 p = VMX_TruckTrailer::CouplingImpulse(trailer, tractor, {0.1f, 0, 0}, {0, 0, 0.5f}, 0.2f, 0.02f);
  EXPECT_NEAR(p.x, -75.0f, 1e-3f);  // closes 20 % of the 0.1 m gap in one 0.02 s step: 1 m/s
  EXPECT_NEAR(p.y, 0.0f, 1e-4f);
  EXPECT_NEAR(p.z, -37.5f, 1e-3f);  // cancels the 0.5 m/s drift
  // A fixed tractor takes nothing: the trailer alone is moved.
  tractor.inverseMass = 0.0f;
  // With the tractor's term gone the effective mass is the trailer's own 100 kg, so stopping 2 m/s
  // takes 200. The gap is zero here and adds nothing.
  EXPECT_NEAR(VMX_TruckTrailer::CouplingImpulse(trailer, tractor, {0, 0, 0}, {0, -2, 0}, 0.2f, 0.02f).y, 200.0f, 1e-3f);
  // Nothing to push against: no impulse rather than a division by zero.
  trailer.inverseMass = 0.0f;
  EXPECT_EQ(VMX_TruckTrailer::CouplingImpulse(trailer, tractor, {1, 1, 1}, {1, 1, 1}, 0.2f, 0.02f), Vector3::zero);
}

// --- on a vehicle -------------------------------------------------------------------------------

// A unit-cube bonnet at the front of the test vehicle, a lamp at its front-left top corner, and a
// mesh on the front-left wheel model.
struct DamagedVehicle : ::testing::Test {
  Rig rig;
  // These pointers do not own anything: they point into the scene the rig builds and are null
  // until the callback in SetUp has run.
  TractorController* car = nullptr;
  MeshFilter* bonnet = nullptr;
  MeshFilter* tyre = nullptr;
  VMX_Light* lamp = nullptr;

  void SetUp() override {
    rig.Ground("Asphalt");
    // The parts are attached inside the callback, where the controller's wheel transforms are
    // already set; the tyre mesh needs one of them.
    car = rig.Vehicle({20, 0, 20}, [&](TractorController* t) {
      SceneObject* b = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Bonnet", t->sceneObject());
      b->setLocalPosition({0, 1.0f, 1.5f});
      bonnet = b->GetComponent<MeshFilter>();
      SceneObject* m = t->FrontLeftWheelTransform.get();
      tyre = m->AddComponent<MeshFilter>();
      // Uses the shared cylinder, so a test can tell by comparing pointers that the wheel was
      // never given a mesh of its own.
      tyre->sharedMesh = PrimitiveMesh::Cylinder();
      SceneObject* l = SceneObject::Create("Lamp", t->sceneObject());
      // Exactly the bonnet's front-left top corner: its centre (0, 1, 1.5) plus (-0.5, 0.5, 0.5).
      // A hit there is at zero distance from the lamp.
      l->setLocalPosition({-0.5f, 1.5f, 2.0f});
      l->AddComponent<engine::Light>()->intensity = 2.0f;
      lamp = l->AddComponent<VMX_Light>();
    });
    // Half a second for the vehicle to come down on its wheels before a test hits it.
    rig.Step(25);
  }

  // A hit straight into the bonnet's front-left top corner at the given speed.
  Collision Hit(float speed, int layer = 0) {
    // The wall has no collider and takes no part in the physics; it just gives the collision an
    // object with a layer to filter on.
    SceneObject* wall = SceneObject::Create("Wall");
    wall->setLayer(layer);
    Collision c;
    c.sceneObject = wall;
    // Built in the vehicle's own axes and then turned into world space, so the hit runs straight
    // backwards however the vehicle stands. The normal below is parallel to it, which makes the
    // full speed count as speed into the surface.
    c.relativeVelocity = car->sceneObject()->TransformDirection({0, 0, -speed});
    ContactPoint p;
    // Cube vertices lie at plus or minus 0.5, so the contact coincides with a vertex and that
    // vertex takes the full depth.
    p.point = bonnet->sceneObject()->TransformPoint({-0.5f, 0.5f, 0.5f});
    p.normal = car->sceneObject()->TransformDirection({0, 0, -1});
    c.contacts.push_back(p);
    return c;
  }
};

TEST_F(DamagedVehicle, HardHitDentsTheBodyNotTheWheelsAndBreaksNearbyLamps) {
  VMX_Damage& damage = *car->damage;
  // Called by hand because these tests pass made-up collisions straight to the damage object,
  // without a physical impact first.
  damage.Initialize(car);
  ASSERT_EQ(damage.meshes().size(), 1u);  // the bonnet only: wheels never dent
  EXPECT_NE(bonnet->sharedMesh, PrimitiveMesh::Box());  // a private copy, the shared cube is safe
  // A copy of the vertices, taken before the hit. It serves twice below: the dented mesh must
  // differ from it and the shared cube must still equal it.
  const std::vector<Vector3> before = bonnet->sharedMesh->vertices();

  damage.OnCollision(Hit(10.0f));
  // OnCollision works out the dent; this call writes it into the mesh. In a running world the
  // controller's frame does this step.
  damage.UpdateDamage();
  EXPECT_NEAR(damage.MaxDeformation(), 0.1f, 1e-4f);  // 1 cm per m/s at the corner
  EXPECT_NE(bonnet->sharedMesh->vertices(), before);
  EXPECT_EQ(PrimitiveMesh::Box()->vertices(), before);
  EXPECT_EQ(tyre->sharedMesh, PrimitiveMesh::Cylinder());
  EXPECT_TRUE(lamp->broken);

  // Hits harder and harder: the dent stops at maximumDamage.
  for (int i = 0; i < 10; ++i) damage.OnCollision(Hit(40.0f));
  // At 40 m/s each hit alone is worth 0.4 m, so ten of them would reach 4 m without the cap.
  EXPECT_NEAR(damage.MaxDeformation(), damage.maximumDamage, 1e-4f);
}

TEST_F(DamagedVehicle, FilteredLayersAndGentleTouchesLeaveNoDent) {
  VMX_Damage& damage = *car->damage;
  damage.Initialize(car);
  // A layer takes part when its bit is set: this mask clears bit 8 and leaves the other layers on.
  damage.damageFilter = ~(1 << 8);
  // At 1 cm per m/s this would leave a 0.2 m dent, so the layer alone must be what stops it. The
  // next hit is on layer 0 and passes the filter, leaving its low speed as the reason.
  damage.OnCollision(Hit(20.0f, 8));
  damage.OnCollision(Hit(1.5f));  // below minimumImpactSpeed into the surface
  EXPECT_EQ(damage.MaxDeformation(), 0.0f);
  EXPECT_FALSE(lamp->broken);
}

TEST_F(DamagedVehicle, RepairRestoresGraduallyThroughTheController) {
  VMX_Damage& damage = *car->damage;
  damage.Initialize(car);
  const std::vector<Vector3> original = bonnet->sharedMesh->vertices();
  damage.OnCollision(Hit(30.0f));
  rig.Step(1);  // the controller's frame writes the dent
  EXPECT_NEAR(damage.MaxDeformation(), 0.3f, 1e-4f);

  // Only requests the repair: repairNow stays set while the following frames move the vertices
  // back, and clears itself once they are home.
  car->Repair();
  EXPECT_TRUE(damage.repairNow);
  rig.Step(5);  // 1 m/s: 0.1 m back
  EXPECT_NEAR(damage.MaxDeformation(), 0.2f, 1e-3f);
  EXPECT_TRUE(damage.repairNow);
  // The lamp works again while the body is still 0.2 m out of shape; it does not wait for the
  // dents.
  EXPECT_FALSE(lamp->broken);
  // The remaining 0.2 m takes 10 steps at 0.02 m each, so 15 leave some to spare.
  rig.Step(15);
  EXPECT_FALSE(damage.repairNow);
  EXPECT_EQ(damage.MaxDeformation(), 0.0f);
  EXPECT_EQ(bonnet->sharedMesh->vertices(), original);
}

TEST_F(DamagedVehicle, DrivingIntoAWallDents) {
  // The wall is 1 m thick, so its near face is at z = 25.5, while the bonnet ends at 22. At 9 m/s
  // the 3.5 m between them take about 0.4 s, well within the 40 steps (0.8 s).
  rig.w.Build("Wall", [](SceneObject* o) {
    o->setPosition({20, 1, 26});
    o->AddComponent<BoxCollider>()->setSize({10, 2, 1});
  });
  car->Rigid()->setVelocity({0, 0, 9});
  rig.Step(40);
  // Nothing in this test calls Initialize: the vehicle has to prepare its damage by itself on the
  // way to the impact.
  EXPECT_TRUE(car->damage->initialized());
  EXPECT_GT(car->damage->MaxDeformation(), 0.0f);
}

// --- lamps on a vehicle ----------------------------------------------------------------------------

TEST(LightsOnVehicle, LampsFollowTheSwitchesAndIndicatorsBlink) {
  Rig rig;
  rig.Ground("Asphalt");
  VMX_Light* head = nullptr;
  VMX_Light* right = nullptr;
  engine::Light* headSource = nullptr;
  TractorController* car = rig.Vehicle({20, 0, 20}, [&](TractorController* t) {
    auto lamp = [&](const char* name, const Vector3& at, VMX_Light::LightType type) {
      SceneObject* o = SceneObject::Create(name, t->sceneObject());
      o->setLocalPosition(at);
      o->AddComponent<engine::Light>()->intensity = 2.0f;
      auto* l = o->AddComponent<VMX_Light>();
      // Set before the first step, so the lamp never runs a frame with the wrong type.
      l->lightType = type;
      return l;
    };
    head = lamp("Head", {-0.6f, 1, 2}, VMX_Light::LightType::HeadLight);
    right = lamp("Blinker", {0.8f, 1, -2}, VMX_Light::LightType::Indicator);
    headSource = head->LightSource();
  });
  rig.Step(2);
  EXPECT_EQ(car->AllLights().size(), 2u);
  // The test never sets the side; a lamp placed at x = 0.8 has to come out as a right one.
  EXPECT_EQ(right->indicatorSide, VMX_Light::IndicatorSide::Right);
  // A dark lamp has its light source switched off as well as dimmed to zero.
  EXPECT_EQ(headSource->intensity, 0.0f);
  EXPECT_FALSE(headSource->enabled());

  car->lowBeamHeadLightsOn = true;
  rig.Step(5);
  EXPECT_FLOAT_EQ(headSource->intensity, 2.0f);
  EXPECT_TRUE(headSource->enabled());
  head->setColor(Color::yellow);
  EXPECT_EQ(head->color().b, Color::yellow.b);

  // Counts the frames in which the right lamp glows. The 100 frames cover two whole one-second
  // blink cycles, so the count does not depend on the phase at which the switch is thrown: about
  // 50 when blinking, with the limits of 40 and 60 leaving room at the edges.
  auto litFrames = [&](game::IndicatorsOn on) {
    car->indicatorsOn = on;
    int lit = 0;
    for (int i = 0; i < 100; ++i) {  // two seconds
      rig.Step(1);
      if (right->LightSource()->intensity > 0.0f) ++lit;
    }
    return lit;
  };
  EXPECT_EQ(litFrames(game::IndicatorsOn::Left), 0);
  const int lit = litFrames(game::IndicatorsOn::Right);
  EXPECT_GT(lit, 40);  // on half the time
  EXPECT_LT(lit, 60);
  EXPECT_GT(litFrames(game::IndicatorsOn::All), 40);
}

// --- towing ----------------------------------------------------------------------------------------

// A 600 kg two-wheeled trailer whose drawbar eye sits at the tractor's hitch.
struct Towing : ::testing::Test {
  Rig rig;
  TractorController* car = nullptr;
  VMX_TruckTrailer* trailer = nullptr;
  // Each call of the camera callback in order, as trailer and vehicle, so the tests can check how
  // often it fired as well as with what.
  std::vector<std::pair<SceneObject*, SceneObject*>> focus;

  void SetUp() override {
    // The callback is static and captures this fixture. TearDown must clear it, or a trailer in a
    // later test would call into a destroyed object.
    VMX_TruckTrailer::cameraFocus = [this](SceneObject* t, SceneObject* v) { focus.emplace_back(t, v); };
    rig.Ground("Asphalt", {20, 0, 40}, {60, 1, 120});
    car = rig.Vehicle({20, 0, 20});
    rig.w.Build("Trailer", [&](SceneObject* o) {
      o->setPosition({20, 0.8f, 16});
      auto* box = o->AddComponent<BoxCollider>();
      box->setSize({1.6f, 0.4f, 2.4f});
      // The box spans z from -1.6 to 0.8, which leaves the drawbar between 0.8 and the eye at 2.0
      // without a collider that could push against the tractor.
      box->setCenter({0, 0.5f, -0.4f});
      o->AddComponent<Rigidbody>()->setMass(600.0f);
      for (float x : {-0.8f, 0.8f}) {
        SceneObject* w = SceneObject::Create("Wheel", o);
        w->setLocalPosition({x, 0, -0.8f});
        auto* wc = w->AddComponent<WheelCollider>();
        wc->radius = 0.4f;
        wc->suspensionDistance = 0.3f;
        wc->suspensionSpring = {30000.0f, 2000.0f, 0.5f};
      }
      trailer = o->AddComponent<VMX_TruckTrailer>();
      // Along z the eye is at 16 + 2 = 18 and the hitch at 20 - 2 = 18, so the two meet without
      // either body having to move forward or back.
      trailer->hookPosition = {0, 0.5f, 2.0f};
      trailer->hitchPosition = {0, 0.5f, -2.0f};
    });
  }
  void TearDown() override { VMX_TruckTrailer::cameraFocus = nullptr; }
  // The hitch position is stored on the trailer but lies on the vehicle, hence the vehicle as
  // argument.
  float Gap() const { return Vector3::Distance(trailer->HookWorldPosition(), trailer->HitchWorldPosition(car)); }
};

TEST_F(Towing, HooksUpTowsAndDetaches) {
  // No test code attaches the trailer: with the eye at the hitch, automatic coupling has to do it
  // within two frames.
  rig.Step(2);
  ASSERT_TRUE(trailer->attached());
  EXPECT_EQ(car->attachedTrailer.get(), trailer);
  // One call for the coupling, not one for each frame it lasts.
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0].first, trailer->sceneObject());
  EXPECT_EQ(focus[0].second, car->sceneObject());

  // One second for the coupled pair to settle, so that the start position is not taken during the
  // first movement.
  rig.Step(50);
  const float startZ = trailer->sceneObject()->position().z;
  car->inputs->throttleInput = 1.0f;
  float worstGap = 0.0f;
  for (int i = 0; i < 200; ++i) {
    rig.Step(1);
    // Keeps the largest gap of the whole drive, since a coupling that opened and closed again
    // would look fine at the end.
    worstGap = std::max(worstGap, Gap());
  }
  EXPECT_GT(trailer->sceneObject()->position().z - startZ, 5.0f);  // it came along
  EXPECT_LT(worstGap, 0.1f);                                         // on the hitch all the way

  car->inputs->throttleInput = 0.0f;
  car->DetachTrailer();
  EXPECT_FALSE(trailer->attached());
  EXPECT_FALSE(car->attachedTrailer.exists());
  ASSERT_EQ(focus.size(), 2u);
  // A null trailer with the vehicle still given marks the end of towing.
  EXPECT_EQ(focus[1].first, nullptr);
  EXPECT_EQ(focus[1].second, car->sceneObject());
  // Still right at the hitch, but it does not hook itself again straight away.
  rig.Step(10);
  EXPECT_FALSE(trailer->attached());
  // The hold-off after a detach applies to automatic coupling; an explicit request goes through at
  // once.
  trailer->AttachTrailer(car);
  EXPECT_TRUE(trailer->attached());
}

TEST_F(Towing, OneTrailerPerHitchAndFarTrailersStayFree) {
  // Must come before the first step, or the trailer would couple by itself as in the test above.
  trailer->autoAttach = false;
  rig.Step(5);
  EXPECT_FALSE(trailer->attached());
  trailer->AttachTrailer(nullptr);
  EXPECT_FALSE(trailer->attached());
  // The vehicle already tows another trailer: this one may not take the hitch.
  SceneObject* other = rig.w.Build("Other", [](SceneObject* o) {
    o->setPosition({40, 1, 40});
    // This trailer has no wheels or collider to rest on, so without gravity it stays where it is
    // put.
    o->AddComponent<Rigidbody>()->useGravity = false;
    o->AddComponent<VMX_TruckTrailer>()->autoAttach = false;
  });
  // An explicit attach does not check the distance: this one succeeds from about 28 m away, and
  // the hitch counts as taken until the next step lets go.
  other->GetComponent<VMX_TruckTrailer>()->AttachTrailer(car);
  trailer->AttachTrailer(car);
  EXPECT_FALSE(trailer->attached());
  EXPECT_EQ(car->attachedTrailer.get(), other->GetComponent<VMX_TruckTrailer>());
  // Far beyond breakDistance: the coupling lets go by itself.
  rig.Step(1);
  EXPECT_FALSE(car->attachedTrailer.exists());
}

}  // namespace
