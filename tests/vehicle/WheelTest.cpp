#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/scene/Prefab.h"
#include "platform/physics/WheelCollider.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "vehicle/GroundIndex.h"
#include "vehicle/VMX_Skidmarks.h"
#include "vehicle/VMX_SkidmarksManager.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/Wheel_Colliders.h"
#include "vehicle/WheelRig.h"

using namespace engine;
using game::TractorController;
using game::Wheel_Colliders;
using wheel_test::FL;
using wheel_test::FR;
using wheel_test::RL;
using wheel_test::RR;
using wheel_test::Rig;

namespace {

// --- steering ------------------------------------------------------------------------------------

TEST(WheelSteering, AckermannInsideWheelSteersFurther) {
  struct Case {
    float steer, lock;
    bool right;
    float toe, expected;
  } cases[] = {
      {1.0f, 40.0f, true, 0.0f, 46.1f},     // turning right: the right wheel is inside
      {1.0f, 40.0f, false, 0.0f, 36.8f},
      {-1.0f, 40.0f, false, 0.0f, -46.1f},  // turning left: the left wheel is inside
      {-1.0f, 40.0f, true, 0.0f, -36.8f},
      {0.5f, 40.0f, true, 0.0f, 23.06f},
      {0.0f, 40.0f, true, 0.0f, 0.0f},
      {0.0f, 40.0f, false, 2.0f, 2.0f},     // toe in, whatever the input
      {0.0f, 40.0f, true, 2.0f, -2.0f},
      {1.0f, 40.0f, true, 1.0f, 45.1f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Wheel_Colliders::SteerAngle(c.steer, c.lock, c.right, c.toe), c.expected, 0.05f)
        << "steer " << c.steer << (c.right ? " right wheel" : " left wheel") << " toe " << c.toe;
  // At full lock the inner wheel reaches 1.153 x the lock and the outer 0.921 x.
  EXPECT_NEAR(Wheel_Colliders::SteerAngle(1.0f, 30.0f, true, 0.0f) / 30.0f, 1.153f, 0.001f);
  EXPECT_NEAR(Wheel_Colliders::SteerAngle(1.0f, 30.0f, false, 0.0f) / 30.0f, 0.921f, 0.001f);
}

// --- brakes and drive ----------------------------------------------------------------------------

TEST(WheelAssists, AntiLockReleasesAtTheThreshold) {
  struct Case {
    float torque, slip;
    bool released;
  } cases[] = {
      {1.0f, 0.35f, true},      // 1 N*m is enough to count as braking
      {2000.0f, 0.35f, true},
      {2000.0f, -0.4f, true},   // either sign of slip
      {2000.0f, 0.34f, false},
      {0.5f, 0.6f, false},      // 0.5 x 0.6 = 0.3: below the threshold
      {0.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    bool active = !c.released;  // must be overwritten either way
    const float out = Wheel_Colliders::AntiLock(c.torque, c.slip, 0.35f, active);
    EXPECT_EQ(active, c.released) << c.torque << " N*m at slip " << c.slip;
    EXPECT_FLOAT_EQ(out, c.released ? 0.0f : c.torque);
  }
}

TEST(WheelAssists, TractionControlCutsSpinBeyondTheGroundSlip) {
  struct Case {
    const char* what;
    float torque, rpm, slip;
    bool active;
    float expected;
  } cases[] = {
      {"wheel at rest", 100.0f, 0.5f, 0.9f, false, 100.0f},
      {"slip within the ground's", 100.0f, 100.0f, 0.25f, false, 100.0f},
      {"forward spin", 100.0f, 100.0f, 0.5f, true, 56.25f},     // t1 = 75, r = 18.75
      {"backward spin", -100.0f, -100.0f, -0.5f, true, -56.25f},
      {"heavy spin never reverses", 100.0f, 100.0f, 3.0f, true, 0.0f},
      {"heavy spin backwards", -100.0f, -100.0f, 3.0f, true, 0.0f},
  };
  for (const Case& c : cases) {
    bool active = !c.active;
    EXPECT_NEAR(Wheel_Colliders::TractionControl(c.torque, c.rpm, c.slip, 0.25f, 0.5f, active), c.expected, 1e-4f)
        << c.what;
    EXPECT_EQ(active, c.active) << c.what;
  }
}

// --- friction ------------------------------------------------------------------------------------

TEST(WheelFriction, GroundStiffnessForHandbrakeTractionHelperAndFlatTyre) {
  struct Case {
    const char* what;
    bool canHandbrake;
    float handbrake, helped;
    bool deflated;
    float forward, sideways;
  } cases[] = {
      {"plain", true, 0.0f, 1.0f, false, 1.2f, 0.9f},
      {"handbrake pulled on a rear wheel", true, 0.8f, 1.0f, false, 1.2f, 0.675f},
      {"handbrake at exactly 0.75", true, 0.75f, 1.0f, false, 1.2f, 0.9f},
      {"handbrake on a wheel without one", false, 1.0f, 1.0f, false, 1.2f, 0.9f},
      {"traction helper", false, 0.0f, 0.5f, false, 1.2f, 0.45f},
      {"flat tyre", false, 0.0f, 1.0f, true, 0.6f, 0.45f},
      {"all at once", true, 1.0f, 0.5f, true, 0.6f, 0.16875f},
  };
  for (const Case& c : cases) {
    float f = 0, s = 0;
    Wheel_Colliders::GroundStiffness(1.2f, 0.9f, c.canHandbrake, c.handbrake, c.helped, c.deflated, 0.5f, f, s);
    EXPECT_NEAR(f, c.forward, 1e-5f) << c.what;
    EXPECT_NEAR(s, c.sideways, 1e-5f) << c.what;
  }
}

TEST(WheelFriction, DriftModelLowersGripWithSideSpeedAndBrakeSlip) {
  const WheelFrictionCurve fwdOrg{0.4f, 1.0f, 0.8f, 0.95f, 1.3f};
  const WheelFrictionCurve sideOrg{0.2f, 1.0f, 0.5f, 0.75f, 1.1f};
  const Wheel_Colliders::DriftBounds bounds;  // 0.9..1 forward, 0.5..1 sideways
  struct Case {
    float sideVelocity, forwardSlip;
    float fwdExtremum, fwdAsymptote, sideExtremum, sideAsymptote;
  } cases[] = {
      {0.0f, 0.0f, 1.0f, 0.95f, 1.0f, 0.75f},
      {0.0f, -0.5f, 1.0f, 0.95f, 1.0f, 0.75f},  // traction slip does not count
      {2.0f, 0.0f, 0.92f, 0.9f, 0.92f, 0.67f},  // 2^2 / 50 = 0.08
      {0.0f, 0.1f, 0.9f, 0.9f, 0.9f, 0.65f},    // brake slip counts
      {-10.0f, 0.0f, 0.9f, 0.9f, 0.5f, 0.5f},   // a full slide: held at the lower bounds
  };
  for (const Case& c : cases) {
    WheelFrictionCurve fwd = fwdOrg, side = sideOrg;
    Wheel_Colliders::DriftFrictions(fwd, side, fwdOrg, sideOrg, c.sideVelocity, c.forwardSlip, bounds);
    EXPECT_NEAR(fwd.extremumValue, c.fwdExtremum, 1e-5f);
    EXPECT_NEAR(fwd.asymptoteValue, c.fwdAsymptote, 1e-5f);
    EXPECT_NEAR(side.extremumValue, c.sideExtremum, 1e-5f);
    EXPECT_NEAR(side.asymptoteValue, c.sideAsymptote, 1e-5f);
    // Slips and stiffness are the wheel's own business.
    EXPECT_FLOAT_EQ(fwd.extremumSlip, 0.4f);
    EXPECT_FLOAT_EQ(fwd.stiffness, 1.3f);
    EXPECT_FLOAT_EQ(side.asymptoteSlip, 0.5f);
  }
}

TEST(WheelFriction, SetFrictionCurvesReplacesThePointsAndKeepsStiffness) {
  const WheelFrictionCurve c = Wheel_Colliders::SetFrictionCurves({0.1f, 0.2f, 0.3f, 0.4f, 1.7f}, 0.5f, 1.5f, 0.9f, 0.6f);
  EXPECT_FLOAT_EQ(c.extremumSlip, 0.5f);
  EXPECT_FLOAT_EQ(c.extremumValue, 1.5f);
  EXPECT_FLOAT_EQ(c.asymptoteSlip, 0.9f);
  EXPECT_FLOAT_EQ(c.asymptoteValue, 0.6f);
  EXPECT_FLOAT_EQ(c.stiffness, 1.7f);
}

// A bare particle effect, as content's dust and shred templates are.
SceneObject* BuildDust(SceneObject* parent) {
  SceneObject* o = SceneObject::Create("Dust", parent);
  o->AddComponent<ParticleSystem>();
  return o;
}

// --- on the ground -------------------------------------------------------------------------------

TEST(WheelGround, ColliderMaterialPicksTheGroundAndItsFriction) {
  struct Case {
    const char* material;
    int ground;
  } cases[] = {{"Asphalt", 1}, {"Mud", 2}, {"Gravel", 0} /* not listed */, {"", 0} /* default surface */};
  for (const Case& c : cases) {
    Rig rig;
    rig.Ground(c.material);
    TractorController* car = rig.Vehicle({20, 0, 20});
    rig.Step(50);
    const auto& ground = rig.grounds->frictions[static_cast<std::size_t>(c.ground)];
    for (Wheel_Colliders* w : {FL(car), FR(car), RL(car), RR(car)}) {
      ASSERT_TRUE(w->isGrounded) << c.material;
      EXPECT_EQ(w->groundIndex, c.ground) << c.material;
      EXPECT_FLOAT_EQ(w->WheelCollider()->wheelDampingRate, ground.damp) << c.material;
      EXPECT_FLOAT_EQ(w->WheelCollider()->forwardFriction.stiffness, ground.forwardStiffness) << c.material;
    }
    // Rear wheels have no traction-helper factor, so their sideways grip is the ground's.
    EXPECT_FLOAT_EQ(RL(car)->WheelCollider()->sidewaysFriction.stiffness, ground.sidewaysStiffness) << c.material;
  }
}

TEST(WheelGround, AirborneWheelReadsDefaultGroundAndNoSlip) {
  Rig rig;
  rig.Ground("Mud");
  TractorController* car = rig.Vehicle({20, 30, 20});
  rig.Step(5);
  for (Wheel_Colliders* w : car->AllWheelColliders()) {
    EXPECT_FALSE(w->isGrounded);
    EXPECT_EQ(w->groundIndex, 0);
    EXPECT_EQ(w->wheelSlipAmountForward, 0.0f);
    EXPECT_EQ(w->wheelSlipAmountSideways, 0.0f);
    EXPECT_EQ(w->lastSkidmark, -1);
  }
}

// A flat 100 x 100 m terrain of surface "Field" at the origin: layer 0 everywhere, layer 1 also on
// the half x < 50.
SceneObject* FieldTerrain(Rig& rig) {
  return rig.w.Build("Terrain", [](SceneObject* o) {
    auto data = std::make_shared<TerrainData>();
    data->size = {100, 10, 100};
    data->SetHeightmapResolution(33);
    data->terrainLayers = {{"soil"}, {"stubble"}};
    data->SetAlphamapResolution(16);
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col) {
        data->SetAlpha(row, col, 0, col < 8 ? 0.4f : 1.0f);
        data->SetAlpha(row, col, 1, col < 8 ? 0.6f : 0.0f);
      }
    o->AddComponent<Terrain>()->terrainData = data;
    auto* collider = o->AddComponent<TerrainCollider>();
    collider->setTerrainData(data);
    collider->material = Rig::Material("Field");
  });
}

TEST(WheelGround, TerrainLayerUnderTheWheelPicksTheGround) {
  struct Case {
    float x;
    int ground;
  } cases[] = {{25, 3} /* both layers: the higher one wins */, {75, 2} /* layer 0 only */};
  for (const Case& c : cases) {
    Rig rig;
    FieldTerrain(rig);
    TractorController* car = rig.Vehicle({c.x, 0, 50});
    rig.Step(50);
    for (Wheel_Colliders* w : car->AllWheelColliders()) {
      ASSERT_TRUE(w->isGrounded) << "x " << c.x;
      EXPECT_EQ(w->groundIndex, c.ground) << "x " << c.x;
      EXPECT_FLOAT_EQ(w->WheelCollider()->wheelDampingRate, rig.grounds->frictions[c.ground].damp);
    }
  }
}

TEST(WheelGround, TerrainIsReadOnlyOnceTheSceneIndexIsComplete) {
  Rig rig;
  FieldTerrain(rig);
  // A scene manager that has not finished indexing reports no terrains: only materials count.
  const std::vector<game::IndexedTerrain>* published = nullptr;
  game::GroundIndex::SetProvider([&] { return published; });
  struct Uninstall {
    ~Uninstall() { game::GroundIndex::SetProvider({}); }
  } uninstall;
  TractorController* car = rig.Vehicle({25, 0, 50});
  rig.Step(50);
  EXPECT_EQ(FL(car)->groundIndex, 0);

  std::vector<game::IndexedTerrain> index{game::GroundIndex::Describe(Terrain::activeTerrain())};
  published = &index;
  rig.Step(1);
  EXPECT_EQ(FL(car)->groundIndex, 3);
}

TEST(WheelGround, TerrainLookupEdgeCases) {
  Rig rig;
  SceneObject* field = FieldTerrain(rig);
  auto* terrain = field->GetComponent<Terrain>();
  auto* collider = field->GetComponent<TerrainCollider>();
  std::vector<game::IndexedTerrain> index{game::GroundIndex::Describe(terrain)};
  ASSERT_EQ(index[0].terrainCollider, Rig::Material("Field"));
  EXPECT_EQ(index[0].alphamapWidth, 16);
  EXPECT_EQ(index[0].numTextures, 2);

  WheelHit hit;
  hit.point = {25, 0, 50};
  hit.collider = collider;
  auto lookup = [&](const Vector3& at) { return Wheel_Colliders::FindGroundIndex(*rig.grounds, true, hit, at, &index); };
  EXPECT_EQ(lookup({25, 0, 50}), 3);
  EXPECT_EQ(lookup({-30, 0, 50}), 3);   // off the edge: the edge cell
  EXPECT_EQ(lookup({130, 0, 50}), 2);
  EXPECT_EQ(Wheel_Colliders::FindGroundIndex(*rig.grounds, true, hit, {25, 0, 50}, nullptr), 0);  // not indexed
  EXPECT_EQ(Wheel_Colliders::FindGroundIndex(*rig.grounds, false, hit, {25, 0, 50}, &index), 0);  // airborne

  // A cell without any weight reads layer 0; a layer without a mapping reads the default ground.
  terrain->terrainData->SetAlpha(0, 0, 0, 0.0f);
  terrain->terrainData->SetAlpha(0, 0, 1, 0.0f);
  EXPECT_EQ(lookup({1, 0, 1}), 2);
  rig.grounds->terrainFrictions[0].splatmapIndexes.resize(1);
  EXPECT_EQ(lookup({25, 0, 50}), 0);
  rig.grounds->terrainFrictions[0].splatmapIndexes = {{2}, {99}};  // an index off the list
  EXPECT_EQ(lookup({25, 0, 50}), 0);

  EXPECT_EQ(Wheel_Colliders::ConvertToSplatMapCoordinate(terrain, {25, 3, 50}), Vector3(4, 0, 8));
  EXPECT_EQ(Wheel_Colliders::ConvertToSplatMapCoordinate(nullptr, {25, 3, 50}), Vector3::zero);
}

// --- the model ------------------------------------------------------------------------------------

TEST(WheelModel, PivotFollowsTheColliderWithSteerAndCamber) {
  Rig rig;
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20}, [](TractorController* t) {
    FL(t)->camber = 4.0f;
    FR(t)->camber = 4.0f;
  });
  car->inputs->steerInput = 1.0f;
  rig.Step(40);
  for (Wheel_Colliders* w : {FL(car), FR(car)}) {
    SceneObject* pivot = w->wheelModel.get();
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->name(), "Pivot_" + w->sceneObject()->name() + " model");
    ASSERT_EQ(pivot->childCount(), 1u);  // the model itself now hangs below its pivot
    Vector3 pos;
    Quaternion rot;
    w->WheelCollider()->GetWorldPose(pos, rot);
    EXPECT_LT(Vector3::Distance(pivot->position(), pos), 1e-3f);
    // The rolling angle turns about the axle, so the axle (right) shows the steer alone.
    const Vector3 axle = Vector3::ProjectOnPlane(pivot->right(), w->sceneObject()->up());
    EXPECT_NEAR(Vector3::SignedAngle(w->sceneObject()->right(), axle, w->sceneObject()->up()),
                w->WheelCollider()->steerAngle, 1.0f);
  }
  EXPECT_GT(FR(car)->WheelCollider()->steerAngle, 5.0f);
  // Camber leans both wheels the same way relative to the vehicle: tops in (or out) alike.
  const Vector3 left = car->sceneObject()->InverseTransformDirection(FL(car)->wheelModel->up());
  const Vector3 right = car->sceneObject()->InverseTransformDirection(FR(car)->wheelModel->up());
  EXPECT_GT(std::fabs(left.x), 0.03f);
  EXPECT_NEAR(left.x, -right.x, 0.01f);
}

// The collider pose the wheel keeps is the one of its last frame, to the bit, even after a physics
// step has moved the vehicle on; the position and rotation read-outs agree with GetWorldPose.
TEST(WheelModel, KeptColliderPoseIsTheLastFramesToTheBit) {
  Rig rig;
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20});
  car->inputs->throttleInput = 1.0f;
  car->inputs->steerInput = 0.5f;
  EXPECT_EQ(FL(car)->wheelRotation, Quaternion::identity);  // before any frame
  rig.Step(30);
  auto bits = [](const Quaternion& q) { return std::vector<float>{q.x, q.y, q.z, q.w}; };
  for (Wheel_Colliders* w : {FL(car), FR(car), RL(car), RR(car)}) {
    engine::WheelCollider* wc = w->WheelCollider();
    Vector3 pos;
    Quaternion rot;
    wc->GetWorldPose(pos, rot);
    EXPECT_EQ(wc->GetWorldPosition(), pos);
    // The kept steer and spin parts give what the whole product gives.
    const Quaternion whole = w->sceneObject()->rotation() * Quaternion::AngleAxis(wc->steerAngle, Vector3::up) *
                             Quaternion::AngleAxis(wc->spinAngle(), Vector3::right);
    EXPECT_EQ(bits(whole), bits(rot));
    EXPECT_EQ(w->wheelPosition, pos);
    EXPECT_EQ(bits(w->wheelRotation), bits(rot));
  }
  EXPECT_NE(FL(car)->WheelCollider()->spinAngle(), 0.0f);
  EXPECT_NE(FL(car)->WheelCollider()->steerAngle, 0.0f);
  // A physics step alone (no frame) moves the collider on but not the kept pose.
  Vector3 pos;
  Quaternion before;
  FL(car)->WheelCollider()->GetWorldPose(pos, before);
  engine::PhysicsWorld::current()->PhysicsStep(engine::Time::fixedDeltaTime);
  Quaternion after;
  FL(car)->WheelCollider()->GetWorldPose(pos, after);
  EXPECT_NE(bits(after), bits(before));
  EXPECT_EQ(bits(FL(car)->wheelRotation), bits(before));
}

TEST(WheelModel, MissingModelIsReportedEveryFrame) {
  Rig rig;
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20}, [](TractorController* t) { t->FrontLeftWheelTransform = nullptr; });
  rig.Step(3);
  const std::size_t first = rig.w.log().CountContaining("FL wheel of the Tractor is missing wheel model.");
  EXPECT_GE(first, 1u);
  rig.Step(2);
  EXPECT_EQ(rig.w.log().CountContaining("FL wheel of the Tractor is missing wheel model."), first + 2);
  rig.Step(30);
  EXPECT_TRUE(FL(car)->isGrounded);  // simulated all the same
}

// --- roles ----------------------------------------------------------------------------------------

TEST(WheelRoles, DefaultRolesAndDriveLayout) {
  struct Case {
    game::WheelType layout;
    bool front, rear;
  } cases[] = {{game::WheelType::FWD, true, false}, {game::WheelType::RWD, false, true},
               {game::WheelType::AWD, true, true}, {game::WheelType::BIASED, true, true}};
  for (const Case& c : cases) {
    Rig rig;
    rig.Ground("Asphalt");
    TractorController* car = rig.Vehicle({20, 0, 20}, [&](TractorController* t) { t->wheelTypeChoise = c.layout; });
    rig.Step(2);
    for (Wheel_Colliders* w : {FL(car), FR(car)}) {
      EXPECT_EQ(w->canPower, c.front);
      EXPECT_TRUE(w->canSteer);
      EXPECT_TRUE(w->canBrake);
      EXPECT_FALSE(w->canHandbrake);
      EXPECT_FLOAT_EQ(w->brakingMultiplier, 1.0f);
    }
    for (Wheel_Colliders* w : {RL(car), RR(car)}) {
      EXPECT_EQ(w->canPower, c.rear);
      EXPECT_FALSE(w->canSteer);
      EXPECT_TRUE(w->canBrake);
      EXPECT_TRUE(w->canHandbrake);
      EXPECT_FLOAT_EQ(w->brakingMultiplier, 0.75f);
    }
  }
}

TEST(WheelRoles, OverrideAllWheelsKeepsTheAuthoredRoles) {
  Rig rig;
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20}, [](TractorController* t) {
    t->overrideAllWheels = true;
    t->wheelTypeChoise = game::WheelType::AWD;
    FL(t)->canPower = true;  // front drive with rear steering, as authored
    RL(t)->canSteer = true;
    RR(t)->canSteer = true;
  });
  rig.Step(2);
  EXPECT_TRUE(FL(car)->canPower);
  EXPECT_FALSE(FR(car)->canPower);
  EXPECT_FALSE(RL(car)->canPower);
  EXPECT_FALSE(FL(car)->canSteer);
  EXPECT_TRUE(RL(car)->canSteer);
  EXPECT_FALSE(RL(car)->canHandbrake);
  EXPECT_FLOAT_EQ(RL(car)->brakingMultiplier, 1.0f);
}

// --- friction set-up --------------------------------------------------------------------------------

TEST(WheelFrictionSetup, ActivePresetSetsTheCurvePointsAndFollowsChanges) {
  Rig rig;
  rig.settings->overrideBehavior = true;
  game::BehaviorType preset;
  preset.forwardExtremumSlip = 0.5f;
  preset.forwardExtremumValue = 1.1f;
  preset.forwardAsymptoteSlip = 0.9f;
  preset.forwardAsymptoteValue = 0.6f;
  preset.sidewaysExtremumSlip = 0.3f;
  preset.sidewaysExtremumValue = 1.05f;
  preset.sidewaysAsymptoteSlip = 0.6f;
  preset.sidewaysAsymptoteValue = 0.8f;
  rig.settings->behaviorTypes = {preset};
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20});
  TractorController* own = rig.Vehicle({30, 0, 20}, [](TractorController* t) { t->overrideBehavior = true; });
  rig.Step(50);

  const WheelFrictionCurve& f = RL(car)->WheelCollider()->forwardFriction;
  EXPECT_FLOAT_EQ(f.extremumSlip, 0.5f);
  EXPECT_FLOAT_EQ(f.extremumValue, 1.1f);
  EXPECT_FLOAT_EQ(f.asymptoteSlip, 0.9f);
  EXPECT_FLOAT_EQ(f.asymptoteValue, 0.6f);
  EXPECT_FLOAT_EQ(f.stiffness, 1.2f);  // the ground's
  EXPECT_FLOAT_EQ(RL(car)->WheelCollider()->sidewaysFriction.asymptoteValue, 0.8f);
  EXPECT_FLOAT_EQ(RL(car)->sidewaysFrictionCurve_Org.extremumSlip, 0.3f);
  // A vehicle with its own behaviour keeps its authored curves.
  EXPECT_FLOAT_EQ(RL(own)->WheelCollider()->forwardFriction.extremumSlip, 0.375f);
  EXPECT_FLOAT_EQ(RL(own)->WheelCollider()->sidewaysFriction.asymptoteValue, 0.75f);

  rig.settings->behaviorTypes[0].forwardExtremumSlip = 0.45f;
  game::VehicleServices::OnBehaviorChanged.Raise();
  EXPECT_FLOAT_EQ(RL(car)->WheelCollider()->forwardFriction.extremumSlip, 0.45f);
  EXPECT_FLOAT_EQ(RL(own)->WheelCollider()->forwardFriction.extremumSlip, 0.375f);
}

// --- flat tyres -------------------------------------------------------------------------------------

TEST(WheelFlatTyre, DeflateShrinksAndHalvesGripInflateRestores) {
  Rig rig;
  Prefabs::Register("Shreds", BuildDust);
  struct Unregister {
    ~Unregister() { Prefabs::Clear(); }
  } unregister;
  rig.settings->wheelDeflateParticles.name = "Shreds";
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20});
  rig.Step(10);
  Wheel_Colliders* w = RL(car);
  engine::WheelCollider* wc = w->WheelCollider();

  w->Deflate();
  EXPECT_TRUE(w->deflated);
  EXPECT_FLOAT_EQ(w->defRadius, 0.4f);
  EXPECT_FLOAT_EQ(wc->radius, 0.32f);
  w->Deflate();  // already flat: nothing changes
  EXPECT_FLOAT_EQ(wc->radius, 0.32f);
  rig.Step(1);
  EXPECT_FLOAT_EQ(wc->forwardFriction.stiffness, 0.6f);
  EXPECT_FLOAT_EQ(wc->sidewaysFriction.stiffness, 0.55f);
  ASSERT_TRUE(w->wheelDeflateParticles.exists());
  EXPECT_EQ(w->wheelDeflateParticles->sceneObject()->localPosition(), Vector3(0, -0.2f, 0));
  EXPECT_FALSE(w->wheelDeflateParticles->emission.enabled);  // standing still: no shreds flying
  ASSERT_TRUE(w->flatSource.exists());  // the flat tyre's rumble player
  EXPECT_EQ(w->flatSource->sceneObject()->parent()->parent(), w->sceneObject());

  w->Inflate();
  EXPECT_FALSE(w->deflated);
  EXPECT_FLOAT_EQ(wc->radius, 0.4f);
  w->Inflate();
  EXPECT_FLOAT_EQ(wc->radius, 0.4f);
  rig.Step(1);
  EXPECT_FLOAT_EQ(wc->forwardFriction.stiffness, 1.2f);
}

TEST(WheelFlatTyre, GroundThatDeflatesFlattensEveryWheelOnIt) {
  Rig rig;
  rig.Ground("Nails");
  TractorController* car = rig.Vehicle({20, 0, 20});
  rig.Step(50);
  for (Wheel_Colliders* w : car->AllWheelColliders()) {
    EXPECT_TRUE(w->deflated);
    EXPECT_FLOAT_EQ(w->WheelCollider()->radius, 0.32f);
  }
}

// A ground may be listed more than once: the first entry sets the grip, and any entry for it that
// deflates flattens the tyre, wherever it sits in the table.
TEST(WheelFlatTyre, LaterEntryOfAListedGroundStillDeflates) {
  const struct {
    const char* ground;
    bool expectFlat;
  } cases[] = {{"Asphalt", true}, {"Mud", false}};
  for (const auto& c : cases) {
    Rig rig;
    game::GroundMaterialFrictions nails = rig.grounds->frictions[1];  // asphalt again, after the nails
    nails.deflate = true;
    rig.grounds->frictions.push_back(nails);
    rig.Ground(c.ground);
    TractorController* car = rig.Vehicle({20, 0, 20});
    rig.Step(50);
    for (Wheel_Colliders* w : car->AllWheelColliders()) {
      EXPECT_EQ(w->deflated, c.expectFlat) << c.ground;
      EXPECT_EQ(w->groundIndex, c.expectFlat ? 1 : 2) << c.ground;
    }
  }
}

// --- torque and steering as applied -----------------------------------------------------------------

TEST(WheelApply, BrakeMotorAndSteerReachTheCollider) {
  Rig rig;
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20});
  rig.Step(10);
  Wheel_Colliders* w = RL(car);
  engine::WheelCollider* wc = w->WheelCollider();

  // Anti-lock acts on the slip of the last step, but not while the handbrake is pulled.
  car->ABS = true;
  car->handbrakeInput = 0.0f;
  w->wheelHit.forwardSlip = 0.5f;
  w->ApplyBrakeTorque(1000.0f);
  EXPECT_EQ(wc->brakeTorque, 0.0f);
  EXPECT_TRUE(car->ABSAct);
  car->handbrakeInput = 0.5f;
  w->ApplyBrakeTorque(1000.0f);
  EXPECT_EQ(wc->brakeTorque, 1000.0f);
  EXPECT_TRUE(car->ABSAct);  // kept as it was
  car->ABS = false;
  w->ApplyBrakeTorque(0.9f);  // a trickle is no brake
  EXPECT_EQ(wc->brakeTorque, 0.0f);

  car->TCS = false;
  car->engineRunning = true;
  w->ApplyMotorTorque(120.0f);
  EXPECT_EQ(wc->motorTorque, 120.0f);
  w->ApplyMotorTorque(-0.5f);
  EXPECT_EQ(wc->motorTorque, 0.0f);
  car->engineRunning = false;  // the over-speed cut takes all drive from a stopped engine
  w->ApplyMotorTorque(120.0f);
  EXPECT_EQ(wc->motorTorque, 0.0f);

  // Left and right come from where the wheel sits on the vehicle.
  FR(car)->ApplySteering(1.0f, 40.0f);
  FL(car)->ApplySteering(1.0f, 40.0f);
  EXPECT_NEAR(FR(car)->WheelCollider()->steerAngle, 46.1f, 0.05f);
  EXPECT_NEAR(FL(car)->WheelCollider()->steerAngle, 36.8f, 0.05f);
}

// The side is kept between steps; any move of the wheel or of a mount between it and the vehicle,
// and any change of parent, must be seen by the next steer.
TEST(WheelApply, SteerSideFollowsMovesOfTheWheelAndItsMounts) {
  Rig rig;
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20});
  rig.Step(2);
  Wheel_Colliders* fr = FR(car);
  SceneObject* wheel = fr->sceneObject();
  SceneObject* holder = wheel->parent();
  const float inside = 46.1f, outside = 36.8f;  // turning right at a 40-degree lock
  auto steered = [&] {
    fr->ApplySteering(1.0f, 40.0f);
    return fr->WheelCollider()->steerAngle;
  };
  ASSERT_NEAR(steered(), inside, 0.05f);
  const struct {
    const char* what;
    std::function<void()> move;
    float expected;
  } cases[] = {
      {"mount shifted further right", [&] { holder->setLocalPosition({2, 0, 0}); }, inside},
      // As many pose changes along the new chain as along the old one: only the new parent tells.
      {"wheel hung on a mirrored twin of its mount",
       [&] {
         SceneObject* twin = SceneObject::Create("Twin", car->sceneObject());
         twin->setLocalScale({-1, 1, 1});
         wheel->SetParent(twin, false);
       },
       outside},
      {"wheel back on its mount, mount back in place",
       [&] {
         wheel->SetParent(holder, false);
         holder->setLocalPosition({0, 0, 0});
       },
       inside},
      {"wheel moved to the left", [&] { wheel->setLocalPosition({-0.8f, 0, 1.3f}); }, outside},
      {"mount turned half round", [&] { holder->setLocalRotation(Quaternion::Euler(0, 180, 0)); }, inside},
      {"mount turned back", [&] { holder->setLocalRotation(Quaternion::identity); }, outside},
      {"mount shifted right", [&] { holder->setLocalPosition({2, 0, 0}); }, inside},
      {"mount shifted back", [&] { holder->setLocalPosition({0, 0, 0}); }, outside},
      {"mount mirrored", [&] { holder->setLocalScale({-1, 1, 1}); }, inside},
      {"wheel hung on the vehicle itself", [&] { wheel->SetParent(car->sceneObject(), false); }, outside},
      {"wheel moved in world space", [&] { wheel->setPosition(car->sceneObject()->TransformPoint({0.8f, 0, 1.3f})); },
       inside},
  };
  for (const auto& c : cases) {
    c.move();
    EXPECT_NEAR(steered(), c.expected, 0.05f) << c.what;
    EXPECT_NEAR(steered(), c.expected, 0.05f) << c.what << ", asked again";
  }
}

// --- skid marks from a real skid ---------------------------------------------------------------------

TEST(WheelSkid, LockedWheelsLeaveMarksAndRaiseDustOnTheirGround) {
  Rig rig;
  Prefabs::Register("Dust", BuildDust);
  struct Unregister {
    ~Unregister() { Prefabs::Clear(); }
  } unregister;
  rig.grounds->frictions[1].groundParticles.name = "Dust";
  rig.grounds->frictions[2].groundParticles.name = "Dust";
  rig.Ground("Asphalt", {40, 0, 40}, {100, 1, 100});
  TractorController* car = rig.Vehicle({20, 0, 20}, [](TractorController* t) {
    t->ABS = false;
    t->ESP = false;
    t->brakeTorque = 6000.0f;
  });
  rig.Step(50);
  // One slot per ground, the effects of grounds without one left empty; all quiet at rest.
  const auto& dust = FL(car)->allWheelParticles;
  ASSERT_EQ(dust.size(), rig.grounds->frictions.size());
  EXPECT_FALSE(dust[0].exists());
  ASSERT_TRUE(dust[1].exists() && dust[2].exists());
  EXPECT_EQ(dust[1]->sceneObject()->parent(), FL(car)->sceneObject());
  EXPECT_FALSE(dust[1]->emission.enabled);

  car->Rigid()->setVelocity({0, 0, 12});
  car->inputs->brakeInput = 1.0f;
  bool sawStrip = false, sawDust = false, wrongDust = false;
  for (int i = 0; i < 40; ++i) {
    rig.Step(1);
    sawStrip = sawStrip || FL(car)->lastSkidmark >= 0;
    sawDust = sawDust || dust[1]->emission.enabled;
    wrongDust = wrongDust || dust[2]->emission.enabled;
  }
  EXPECT_TRUE(sawStrip);
  EXPECT_TRUE(sawDust);
  EXPECT_FALSE(wrongDust);  // mud's effect stays off on asphalt
  // The effect sits just above the contact patch.
  EXPECT_NEAR(dust[1]->sceneObject()->position().y, FL(car)->wheelHit.point.y + 0.05f, 0.02f);
  auto* marks = game::VMX_SkidmarksManager::Instance();
  ASSERT_GE(marks->skidmarks.size(), 2u);
  EXPECT_GT(marks->skidmarks[1]->markCount(), 4u);  // asphalt's renderer
  EXPECT_EQ(marks->skidmarks[0]->markCount(), 0u);
  EXPECT_GT(marks->skidmarks[1]->segmentCount(), 0);
}

TEST(WheelSkid, NoMarksNearTheWorldOriginOrWhenSwitchedOff) {
  Rig rig;
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 20});
  rig.Step(10);
  Wheel_Colliders* w = RL(car);
  car->Rigid()->setVelocity({0, 0, 5});
  auto prime = [&](const Vector3& at) {
    w->totalSlip = 0.9f;
    w->isGrounded = true;
    w->groundIndex = 1;
    w->wheelHit.point = at;
    w->wheelHit.normal = Vector3::up;
  };
  game::VMX_SkidmarksManager::Instance()->lastGroundIndex = 1;
  prime({10, 0, 10});
  w->UpdateSkidmarks();
  EXPECT_GE(w->lastSkidmark, 0);
  prime({0.5f, 0, 10});  // within 1 m of the origin along x
  w->UpdateSkidmarks();
  EXPECT_EQ(w->lastSkidmark, -1);
  prime({10, 0, -0.9f});  // and along z (the skid point leads the hit by one step of travel)
  w->UpdateSkidmarks();
  EXPECT_EQ(w->lastSkidmark, -1);
  prime({10, 0, 10});
  w->totalSlip = 0.2f;  // below asphalt's slip
  w->UpdateSkidmarks();
  EXPECT_EQ(w->lastSkidmark, -1);
  prime({10, 0, 10});
  rig.settings->dontUseSkidmarks = true;
  w->lastSkidmark = 5;
  w->UpdateSkidmarks();
  EXPECT_EQ(w->lastSkidmark, 5);  // not touched at all
}

}  // namespace
