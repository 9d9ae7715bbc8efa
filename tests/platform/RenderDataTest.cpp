/*
 * Checks the data that rendering reads: primitive meshes, mesh edits, world bounds of renderers,
 * and the camera's choice and projection. Meshes are tested on their own, while tests that need
 * scene objects first declare a HeadlessWorld and then build objects and components inside it.
 * Bounds flow from the mesh through the object's pose to the renderer, and screen points flow
 * through the camera's pose and projection and back again as rays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "MathTestUtil.h"
#include "test_support/HeadlessWorld.h"

using namespace engine;

namespace {

struct PrimitiveCase {
  const char* name;
  PrimitiveType type;
  Vector3 extents;  // the bounds are centred on the origin
};

class RenderDataPrimitives : public ::testing::TestWithParam<PrimitiveCase> {};

// Checks the mesh data first and then the scene object made from it, which must use the same
// shared mesh rather than a copy.
TEST_P(RenderDataPrimitives, AreSharedSizedAndWoundOutwards) {
  const PrimitiveCase& c = GetParam();
  const std::shared_ptr<Mesh>& m = PrimitiveMesh::Get(c.type);
  ASSERT_TRUE(m);
  EXPECT_EQ(m.get(), PrimitiveMesh::Get(c.type).get()) << "built once and shared";
  EXPECT_VEC3_NEAR(m->bounds().center, Vector3::zero, 1e-5f);
  EXPECT_VEC3_NEAR(m->bounds().extents, c.extents, 1e-5f);

  ASSERT_EQ(m->normals().size(), m->vertices().size());
  ASSERT_EQ(m->uv().size(), m->vertices().size());
  ASSERT_GT(m->triangleCount(), 0);
  const auto& v = m->vertices();
  const auto& n = m->normals();
  const auto& t = m->triangles();
  for (std::size_t i = 0; i < t.size(); i += 3) {
    // The cross product of two edges leaving the same corner is perpendicular to the triangle, and
    // its sign depends on the corner order. Comparing it with the stored normals therefore catches
    // both a flipped triangle and a flipped normal.
    const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    // The length is twice the triangle's area, so a triangle without area has no direction to
    // compare.
    if (face.magnitude() < 1e-6f) continue;  // collapsed pole triangles
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(n[t[i + k]].magnitude(), 1.0f, 1e-4f);
      ASSERT_GT(Vector3::Dot(face, n[t[i + k]]), 0.0f) << "triangle " << i / 3 << " winds against its normals";
    }
  }

  test::HeadlessWorld w;
  SceneObject* obj = PrimitiveMesh::CreateObject(c.type, "p");
  EXPECT_EQ(obj->GetComponent<MeshFilter>()->sharedMesh.get(), m.get());
  EXPECT_EQ(obj->GetComponent<MeshRenderer>()->material().get(), Material::Default().get());
}

// Extents are half sizes: the plane is 10 x 10 with no height, and the cylinder and capsule are 2
// high and 1 wide.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RenderDataPrimitives,
    ::testing::Values(PrimitiveCase{"Cube", PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{"Sphere", PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{"Cylinder", PrimitiveType::Cylinder, {0.5f, 1.0f, 0.5f}},
                      PrimitiveCase{"Capsule", PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}},
                      PrimitiveCase{"Plane", PrimitiveType::Plane, {5.0f, 0.0f, 5.0f}},
                      PrimitiveCase{"Quad", PrimitiveType::Quad, {0.5f, 0.5f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderDataMesh, RecalculatedNormalsMatchTheFlatFacesOfTheCube) {
  // Same winding rule as the primitives: a copy with its normals recomputed keeps them.
  Mesh copy = *PrimitiveMesh::Box();
  // Box() hands out the shared mesh, so the recalculation runs on a copy and the original normals
  // stay available for comparison.
  copy.RecalculateNormals();
  ASSERT_EQ(copy.normals().size(), PrimitiveMesh::Box()->normals().size());
  for (std::size_t i = 0; i < copy.normals().size(); ++i)
    EXPECT_VEC3_NEAR(copy.normals()[i], PrimitiveMesh::Box()->normals()[i], 1e-5f);
}

TEST(RenderDataMesh, RefusesBadIndicesAndCountsChanges) {
  Mesh m("strip");
  // Versions are compared only as greater or equal, so the test does not fix how far one change
  // moves the counter.
  const auto v0 = m.version();
  ASSERT_TRUE(m.setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}));
  EXPECT_GT(m.version(), v0);
  EXPECT_VEC3_NEAR(m.bounds().extents, Vector3(0.5f, 0, 0.5f), 1e-6f) << "bounds follow the vertices";

  // Three vertices allow the indices 0 to 2. Each refused call must leave the mesh without
  // triangles, which the count below confirms.
  EXPECT_FALSE(m.setTriangles({0, 1, 3})) << "index past the vertices";
  EXPECT_FALSE(m.setTriangles({0, -1, 2})) << "negative index";
  EXPECT_FALSE(m.setTriangles({0, 1})) << "not whole triangles";
  EXPECT_EQ(m.triangleCount(), 0);
  ASSERT_TRUE(m.setTriangles({0, 1, 2}));

  const auto v1 = m.version();
  // The triangle 0, 1, 2 is still set, so shrinking to one vertex would leave indices 1 and 2 with
  // nothing to refer to.
  EXPECT_FALSE(m.setVertices({{0, 0, 0}})) << "would leave the triangle pointing past the end";
  EXPECT_EQ(m.vertexCount(), 3);
  EXPECT_EQ(m.version(), v1) << "a refused change is no change";
  // Clearing removes the triangles too, which is why the same single vertex is accepted
  // afterwards.
  m.Clear();
  EXPECT_GT(m.version(), v1);
  EXPECT_TRUE(m.setVertices({{0, 0, 0}}));
}

// The first four vectors are the pose to apply; center and extents are the world-space bounds
// expected from it.
struct PoseCase {
  const char* name;
  Vector3 parentScale;
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
  Vector3 center;
  Vector3 extents;
};

class RenderDataBounds : public ::testing::TestWithParam<PoseCase> {};

// The cube has half size 0.5 on each axis, so the expected extents come from scale and rotation
// alone. The bounds stay aligned to the world axes and must grow to enclose a turned box.
TEST_P(RenderDataBounds, FollowTheObjectsPose) {
  const PoseCase& c = GetParam();
  test::HeadlessWorld w;
  SceneObject* parent = SceneObject::Create("parent");
  parent->setLocalScale(c.parentScale);
  SceneObject* obj = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "box", parent);
  obj->setLocalPosition(c.position);
  obj->setLocalEulerAngles(c.euler);
  obj->setLocalScale(c.scale);
  const Bounds b = obj->GetComponent<MeshRenderer>()->bounds();
  EXPECT_VEC3_NEAR(b.center, c.center, 1e-4f);
  EXPECT_VEC3_NEAR(b.extents, c.extents, 1e-4f);
}

const float kDiag = 1.5f * std::sqrt(0.5f);  // (1 + 2) / 2 * sin 45: the turned 1 x 2 footprint

// In scaled_then_turned_90 the half sizes (2, 0.5, 1) swap x and z, giving (1, 0.5, 2). In
// under_scaled_parent the parent's scale also multiplies the local position: (1, 1, 0) becomes (2,
// 3, 0).
INSTANTIATE_TEST_SUITE_P(
    Poses, RenderDataBounds,
    ::testing::Values(PoseCase{"moved", {1, 1, 1}, {10, 2, -3}, {0, 0, 0}, {1, 1, 1}, {10, 2, -3}, {0.5f, 0.5f, 0.5f}},
                      PoseCase{"scaled_then_turned_90", {1, 1, 1}, {0, 0, 0}, {0, 90, 0}, {4, 1, 2}, {0, 0, 0}, {1, 0.5f, 2}},
                      PoseCase{"turned_135", {1, 1, 1}, {0, 0, 0}, {0, 135, 0}, {1, 1, 2}, {0, 0, 0}, {kDiag, 0.5f, kDiag}},
                      PoseCase{"under_scaled_parent", {2, 3, 1}, {1, 1, 0}, {0, 0, 0}, {1, 1, 1}, {2, 3, 0}, {1, 1.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// A renderer must answer for its bounds with no filter at all and with a filter that has no mesh;
// both give zero size at the object's position.
TEST(RenderDataBoundsEdge, NoMeshIsAPointAtTheObject) {
  test::HeadlessWorld w;
  SceneObject* obj = SceneObject::Create("empty");
  obj->setPosition({3, 4, 5});
  auto* r = obj->AddComponent<MeshRenderer>();
  EXPECT_VEC3_NEAR(r->bounds().center, Vector3(3, 4, 5), 1e-6f);
  EXPECT_VEC3_NEAR(r->bounds().extents, Vector3::zero, 1e-6f);
  obj->AddComponent<MeshFilter>();  // a filter without a mesh changes nothing
  EXPECT_VEC3_NEAR(r->bounds().extents, Vector3::zero, 1e-6f);
}

TEST(RenderDataCamera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  test::HeadlessWorld w;
  EXPECT_EQ(Camera::main(), nullptr);
  auto* plain = SceneObject::Create("plain")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is not the main one";

  SceneObject* offObj = SceneObject::Create("disabled");
  offObj->setTag("MainCamera");
  auto* disabled = offObj->AddComponent<Camera>();
  disabled->setEnabled(false);
  SceneObject* hiddenObj = SceneObject::Create("inactive");
  hiddenObj->setTag("MainCamera");
  hiddenObj->AddComponent<Camera>();
  hiddenObj->SetActive(false);
  // Both cameras carry the tag, but one component is disabled and the other's object is inactive,
  // so neither qualifies.
  EXPECT_EQ(Camera::main(), nullptr);

  SceneObject* mainObj = SceneObject::Create("rig");
  mainObj->setTag("MainCamera");
  auto* cam = mainObj->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  // This camera was created before the rig's, so it takes over as soon as it is enabled.
  disabled->setEnabled(true);
  EXPECT_EQ(Camera::main(), disabled) << "the first one qualifying wins";
  // The three are plain, disabled and cam; the camera on the inactive object is not listed.
  EXPECT_EQ(Camera::allCameras().size(), 3u);
  (void)plain;
}

TEST(RenderDataCamera, ScreenPointsFollowTheCamerasPoseAndProjection) {
  test::HeadlessWorld w;
  SceneObject* o = SceneObject::Create("cam");
  auto* cam = o->AddComponent<Camera>();
  // The size sets the aspect ratio to 2, which the expected points below depend on.
  cam->SetPixelSize(1000, 500);
  // Yawed 90 degrees: looking along +x, with the camera's right towards -z.
  o->SetPositionAndRotation({0, 1, 0}, Quaternion::Euler(0, 90, 0));

  // A point straight ahead lands in the middle of the screen, and z carries its distance along the
  // view direction, not a normalized depth.
  EXPECT_VEC3_NEAR(cam->WorldToScreenPoint({10, 1, 0}), Vector3(500, 250, 10), 1e-3f);
  const float top = 10.0f * std::tan(30.0f * Mathf::Deg2Rad);  // half of the 60-degree view
  // At distance 10 the view reaches 10 * tan 30 = 5.77 upwards and, with aspect 2, twice that
  // sideways. Right is -z here, so this point is the top right corner.
  EXPECT_VEC3_NEAR(cam->WorldToScreenPoint({10, 1 + top, -2 * top}), Vector3(1000, 500, 10), 1e-2f);

  const Vector3 p(7, 2.5f, 1.5f);
  const Vector3 s = cam->WorldToScreenPoint(p);
  const Ray ray = cam->ScreenPointToRay(s);
  const Vector3 toP = p - ray.origin;
  // A zero cross product only shows that the two are parallel, so the dot product below rules out
  // a ray pointing away.
  EXPECT_VEC3_NEAR(Vector3::Cross(ray.direction, toP), Vector3::zero, 1e-3f) << "the ray passes through the point";
  EXPECT_GT(Vector3::Dot(ray.direction, toP), 0.0f);
  // The near distance is measured along the forward axis, so a slanted ray travels further to
  // reach the plane, by 1 / cos of its angle.
  EXPECT_NEAR(Vector3::Distance(ray.origin, o->position()), cam->nearClipPlane / std::cos(Vector3::Angle(ray.direction, o->forward()) * Mathf::Deg2Rad), 1e-4f)
      << "the ray starts on the near plane";
  EXPECT_VEC3_NEAR(cam->ScreenToWorldPoint(s), p, 1e-3f);

  cam->orthographic = true;
  cam->orthographicSize = 4;
  EXPECT_VEC3_NEAR(cam->WorldToScreenPoint({50, 5, 8}), Vector3(0, 500, 50), 1e-3f) << "size 4 up, 8 = 4 x aspect left";
  // Orthographic rays all run along the view direction; the screen position shifts the origin
  // instead, here to y = 1 + 4 and z = 8.
  const Ray ortho = cam->ScreenPointToRay({0, 500, 0});
  EXPECT_VEC3_NEAR(ortho.direction, Vector3::right, 1e-5f);
  EXPECT_VEC3_NEAR(ortho.origin, Vector3(0.3f, 5, 8), 1e-4f);
}

}  // namespace
