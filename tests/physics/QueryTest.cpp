/*
 * Checks what rays, swept spheres, overlap spheres and closest-point calls report about colliders,
 * by comparing them with distances worked out by hand. The tests first build a small scene, then
 * ask the static Physics functions, which answer from the physics world alive at that moment. Two
 * groups are table driven: one varies layer mask and trigger handling over a fixed row of plates,
 * the other varies the collider shape under a fixed ray. The trigger flag and the layer names are
 * static and outlive a scene, so a test that changes them has to put them back.
 */
#include "physics/PhysicsFixture.h"
#include "platform/physics/LayerMask.h"

namespace physics_test {
namespace {

using engine::LayerMask;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;

// Thin plates stacked along +z at z = 2, 4, 6, 8: layers 0 and 8, a trigger on layer 0, and one on
// the ignore-raycast layer.
struct Plates {
  // The solid plate on layer 0, at z = 8 and so the last one a ray from the origin reaches.
  engine::Collider* near0;
  engine::Collider* layer8;
  engine::Collider* trigger;
  engine::Collider* ignored;
};

Plates BuildPlates() {
  auto plate = [](const char* name, float z, int layer, bool trigger) {
    SceneObject* o = SceneObject::Create(name);
    o->setPosition({0, 0, z});
    o->setLayer(layer);
    auto* b = o->AddComponent<engine::BoxCollider>();
    // Plates are 0.2 thick, so a ray from the origin meets each one 0.1 before its centre: 1.9,
    // 3.9, 5.9 and 7.9.
    b->setSize({2, 2, 0.2f});
    b->setIsTrigger(trigger);
    return static_cast<engine::Collider*>(b);
  };
  Plates p;
  p.trigger = plate("Trigger", 2, 0, true);
  p.ignored = plate("Ignored", 4, 2, false);
  p.layer8 = plate("Layer8", 6, 8, false);
  p.near0 = plate("Far0", 8, 0, false);
  return p;
}

struct MaskCase {
  int mask;
  QueryTriggerInteraction q;
  int expected;  // index into {trigger, ignored, layer8, near0}, -1 for no hit
  // Distance to the plate's near face; not read when expected is -1.
  float distance;
};

class RayMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RayMasks, NearestHitOnTheMaskedLayers) {
  const MaskCase c = GetParam();
  PhysicsScene s;
  const Plates p = BuildPlates();
  // Must stay in the order that MaskCase::expected indexes, which is also the order along the ray.
  engine::Collider* order[4] = {p.trigger, p.ignored, p.layer8, p.near0};
  RaycastHit hit;
  const bool got = Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, c.mask, c.q);
  if (c.expected < 0) {
    EXPECT_FALSE(got);
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(hit.collider, order[c.expected]);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  // Index 0 is the only trigger among the plates.
  EXPECT_EQ(hit.isTrigger, c.expected == 0);
}

// Each case removes plates until the wanted one is nearest. With the default mask and triggers
// ignored, the trigger at z = 2 and the layer 2 plate at z = 4 both drop out, leaving layer 8 at 6
// - 0.1 = 5.9. Widening the mask to all layers brings the layer 2 plate back at 3.9. Layer 9 holds
// no plate, so its mask gives the miss.
INSTANTIATE_TEST_SUITE_P(
    Queries, RayMasks,
    ::testing::Values(MaskCase{LayerMask::kDefaultRaycastLayers, QueryTriggerInteraction::Collide, 0, 1.9f},
                      MaskCase{LayerMask::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, 2, 5.9f},
                      MaskCase{LayerMask::kAllLayers, QueryTriggerInteraction::Ignore, 1, 3.9f},
                      MaskCase{1 << 0, QueryTriggerInteraction::Ignore, 3, 7.9f},
                      MaskCase{1 << 8, QueryTriggerInteraction::Collide, 2, 5.9f},
                      MaskCase{1 << 9, QueryTriggerInteraction::Collide, -1, 0.0f}));

TEST(Queries, GlobalTriggerSettingAndShortRays) {
  PhysicsScene s;
  const Plates p = BuildPlates();
  RaycastHit hit;
  // Calls that pass no trigger argument follow this static flag. It is set to true again below,
  // which is also the state later tests inherit.
  Physics::queriesHitTriggers = false;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
  EXPECT_EQ(hit.collider, p.layer8);
  Physics::queriesHitTriggers = true;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
  EXPECT_EQ(hit.collider, p.trigger);
  // The first near face is at 1.9, just out of reach of 1.8.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, 1.8f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero, 10.0f));  // no direction, no hit
  // Cast backwards from z = 10, so the first face met is the far side of the last plate at 8.1,
  // which is 1.9 away.
  ASSERT_TRUE(Physics::Linecast({0, 0, 10}, {0, 0, 0}, hit, LayerMask::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, p.near0);
  EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);
}

TEST(Queries, RaycastAllSphereCastAndOverlap) {
  PhysicsScene s;
  const Plates p = BuildPlates();
  // Results come back nearest first; the checks below depend on that order.
  auto all = Physics::RaycastAll({0, 0, 0}, Vector3::forward, 100, LayerMask::kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].collider, p.trigger);
  EXPECT_EQ(all[3].collider, p.near0);
  EXPECT_LT(all[1].distance, all[2].distance);

  // A ray passing 1.2 m to the side misses the 2 m plates; a sphere of 0.5 m does not.
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({2.2f, 0, 0}, Vector3::forward, hit, 100, LayerMask::kAllLayers));
  // The sphere's centre runs 0.3 outside the plate edge at x = 1. With radius 0.5 it touches that
  // edge when the centre is sqrt(0.25 - 0.09) = 0.4 short of the face at 3.9, hence 3.5. The
  // reported distance is the travel of the centre, not of the sphere's front.
  ASSERT_TRUE(Physics::SphereCast({1.3f, 0, 0}, 0.5f, Vector3::forward, hit, 100, LayerMask::kAllLayers,
                                  QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, p.ignored);
  EXPECT_NEAR(hit.distance, 3.5f, 0.02f);  // touches the plate edge 0.3 m to its side

  // The centre lies 0.9 from the faces at 2.1 and 3.9, so radius 1.2 reaches both plates and 0.5
  // neither. Overlap results are accepted in either order.
  auto near = Physics::OverlapSphere({0, 0, 3}, 1.2f, LayerMask::kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_TRUE((near[0] == p.trigger && near[1] == p.ignored) || (near[1] == p.trigger && near[0] == p.ignored));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 0.5f).empty());
}

TEST(Queries, BodyCompoundChildrenAreHitOnTheirOwnLayers) {
  PhysicsScene s;
  SceneObject* car = Box("Car", {0, 0, 5}, {1, 1, 1}, 100);
  // Without this the step below would start the car falling and shift the geometry.
  car->GetComponent<engine::Rigidbody>()->useGravity = false;
  SceneObject* bumper = SceneObject::Create("Bumper", car);
  // Puts the bumper's centre at z = 4 and its near face at 3.75, ahead of the car's own face at
  // 4.5.
  bumper->setLocalPosition({0, 0, -1});
  bumper->setLayer(9);
  auto* bumperBox = bumper->AddComponent<engine::BoxCollider>();
  bumperBox->setSize({1, 1, 0.5f});
  s.Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
  EXPECT_EQ(hit.collider, bumperBox);
  EXPECT_EQ(hit.rigidbody(), car->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(hit.sceneObject(), bumper);
  EXPECT_NEAR(hit.distance, 3.75f, 1e-3f);
  // Masking out layer 9 hides only the bumper; the body's other collider is still hit, so the
  // filter works per collider and not per body.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, ~(1 << 9)));
  EXPECT_EQ(hit.collider, car->GetComponent<engine::BoxCollider>());
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  // Reaches z = 3.9, past the bumper's face but short of the car's.
  const auto near = Physics::OverlapSphere({0, 0, 3.5f}, 0.4f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], bumperBox);
}

TEST(Queries, CollidersMadeBeforeThePhysicsJoinIt) {
  test::HeadlessWorld w(0.02f);
  // A top at 1 with height 2 centres the wall on y = 0, in the path of the ray.
  Ground("Wall", {2, 2, 0.2f}, 1.0f, Quaternion::identity, {0, 0, 3});
  SceneObject* ball = Box("Ball", {0, 5, 3}, {0.5f, 0.5f, 0.5f}, 1);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, 10.0f));  // no physics yet
  // Declared after the world it is built on, so it is destroyed first.
  engine::PhysicsWorld physics(w.world());
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, 10.0f));
  w.Step(5);
  EXPECT_LT(ball->position().y, 5.0f);  // and its body falls
}

TEST(Queries, NewDisabledAndDestroyedColliders) {
  PhysicsScene s;
  SceneObject* o = Ground("Wall", {2, 2, 0.2f}, 1.0f, Quaternion::identity, {0, 0, 3});
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, 10.0f));  // visible before any step
  auto* box = o->GetComponent<engine::BoxCollider>();
  box->setEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, 10.0f));
  box->setEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, 10.0f));
  // The new size takes effect without a step: 2 thick around z = 3 puts the near face at 2.
  box->setSize({2, 2, 2});  // thicker: the hit moves nearer
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 10.0f));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
  o->setPosition({0, 0, 5});  // static colliders follow their object at the next step
  s.Step();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 10.0f));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  engine::Destroy(o);
  s.Step();
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, 10.0f));
}

// Every collider shape, scaled through its object, against a ray along +z from z = -10.
struct ShapeCase {
  // Also becomes the suffix of the test's name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  Vector3 scale;
  // Ray length to the near face, which therefore lies at z = -10 + distance.
  float distance;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*make)(SceneObject*);
};

class ColliderShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ColliderShapes, RayDistanceMatchesTheShape) {
  const ShapeCase c = GetParam();
  PhysicsScene s;
  SceneObject* o = SceneObject::Create(c.name);
  // Set before the collider is added, so the shape is made on an already scaled object.
  o->setLocalScale(c.scale);
  c.make(o);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, Vector3::forward, hit, 20));
  EXPECT_NEAR(hit.distance, c.distance, 0.01f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
  // The bounds agree with the shape's near face.
  EXPECT_NEAR(hit.collider->bounds().min().z, -10 + c.distance, 0.05f);
}

// The default sizes show in these numbers: a unit box doubled by scale has its face at -1, giving
// 9. The stretched sphere is scaled 3 in y only, yet is hit at 8.5, because its radius 0.5 grows
// by the largest scale to 1.5 in every direction.
INSTANTIATE_TEST_SUITE_P(
    Queries, ColliderShapes,
    ::testing::Values(
        ShapeCase{"Box", {1, 1, 1}, 9.0f, [](SceneObject* o) { o->AddComponent<engine::BoxCollider>()->setSize({2, 2, 2}); }},
        ShapeCase{"ScaledBox", {2, 2, 2}, 9.0f, [](SceneObject* o) { o->AddComponent<engine::BoxCollider>(); }},
        ShapeCase{"OffsetSphere", {1, 1, 1}, 10.0f,
                  [](SceneObject* o) {
                    auto* sph = o->AddComponent<engine::SphereCollider>();
                    sph->setCenter({0, 0, 0.5f});
                  }},
        ShapeCase{"StretchedSphere", {1, 3, 1}, 8.5f, [](SceneObject* o) { o->AddComponent<engine::SphereCollider>(); }},
        ShapeCase{"CapsuleAlongZ", {1, 1, 1}, 8.0f,
                  [](SceneObject* o) {
                    auto* cap = o->AddComponent<engine::CapsuleCollider>();
                    // Direction 2 lays the capsule along z, so half its height of 4 faces the ray
                    // and the distance is 10 - 2 = 8. Upright, only the radius of 0.5 does.
                    cap->setDirection(2);
                    cap->setHeight(4);
                  }},
        ShapeCase{"CapsuleUpright", {1, 1, 1}, 9.5f,
                  [](SceneObject* o) { o->AddComponent<engine::CapsuleCollider>()->setHeight(4); }},
        ShapeCase{"ConvexMesh", {1, 1, 1}, 9.0f, [](SceneObject* o) {
                    std::vector<Vector3> corners;
                    // Bits 0, 1 and 2 of i choose the sign of x, y and z; i = 5 gives (1, -1, 1).
                    for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
                    o->AddComponent<engine::MeshCollider>()->setVertices(corners);
                  }}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(Queries, BoundsAndClosestPoint) {
  PhysicsScene s;
  SceneObject* o = SceneObject::Create("Box");
  o->setPosition({1, 2, 3});
  o->setRotation(Quaternion::Euler(0, 45, 0));
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->setSize({2, 2, 2});
  // Bounds are axis aligned, so the 45 degree turn widens x to cos 45 + sin 45 = sqrt(2) while y
  // keeps its half size of 1.
  const engine::Bounds b = box->bounds();
  EXPECT_NEAR(b.center.x, 1.0f, 1e-4f);
  EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(b.extents.y, 1.0f, 1e-3f);
  EXPECT_TRUE(b.Contains({1, 2.5f, 3}));
  EXPECT_FALSE(b.Contains({1, 3.5f, 3}));
  // A point within the box is its own closest point, not one moved out to the surface.
  const Vector3 inside{1.2f, 2.1f, 3.0f};
  EXPECT_NEAR(Vector3::Distance(box->ClosestPoint(inside), inside), 0.0f, 1e-5f);
  const Vector3 above = box->ClosestPoint({1, 10, 3});
  EXPECT_NEAR(above.y, 3.0f, 1e-4f);
  EXPECT_NEAR(above.x, 1.0f, 1e-4f);
  auto* sphere = SceneObject::Create("Ball")->AddComponent<engine::SphereCollider>();
  EXPECT_NEAR(sphere->ClosestPoint({0, 0, 4}).z, 0.5f, 1e-5f);
}

TEST(Queries, LayerNames) {
  // The name table is static, so it is reset here and again at the end to keep the test
  // independent of the others.
  LayerMask::ResetToDefaults();
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("Vehicle"), -1);
  LayerMask::Define(8, "Vehicle");
  EXPECT_EQ(LayerMask::NameToLayer("Vehicle"), 8);
  EXPECT_EQ(LayerMask::LayerToName(8), "Vehicle");
  // Unknown names add no bit, so the result is 1 + 256 = 257.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Vehicle", "Nope"}), (1 << 0) | (1 << 8));
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  LayerMask::ResetToDefaults();
  EXPECT_EQ(LayerMask::NameToLayer("Vehicle"), -1);
}

}  // namespace
}  // namespace physics_test
