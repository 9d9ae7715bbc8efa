#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Prefab.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Skidmarks.h"
#include "vehicle/VMX_SkidmarksManager.h"

using namespace engine;
using game::VMX_GroundMaterials;
using game::VMX_Skidmarks;
using game::VMX_SkidmarksManager;

namespace {

const Vector3 kUp{0, 1, 0};

// A strip renderer on its own object in a running world.
struct StripFixture : ::testing::Test {
  test::HeadlessWorld world;
  VMX_Skidmarks* strip = nullptr;
  void SetUp() override {
    strip = world.Build("Strip", [](SceneObject* o) { o->AddComponent<VMX_Skidmarks>(); })->GetComponent<VMX_Skidmarks>();
  }
};

TEST_F(StripFixture, RefusesBadPointsAndClampsIntensity) {
  struct Case {
    const char* what;
    Vector3 pos, normal;
    float intensity;
    int expected;
  } cases[] = {
      {"negative intensity", {5, 0, 5}, kUp, -0.1f, -1},
      {"zero position", {0, 0, 0}, kUp, 0.5f, -1},
      {"zero normal", {5, 0, 5}, {0, 0, 0}, 0.5f, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(strip->AddSkidMark(c.pos, c.normal, c.intensity, 0.3f, -1), c.expected) << c.what;
  EXPECT_EQ(strip->markCount(), 0u);

  const int i = strip->AddSkidMark({5, 0, 5}, kUp, 3.0f, 0.3f, -1);
  ASSERT_EQ(i, 0);
  EXPECT_FLOAT_EQ(strip->sections()[0].intensity, 1.0f);
}

TEST_F(StripFixture, JoinsRaisesAndSpansTheTrack) {
  const int a = strip->AddSkidMark({5, 0, 5}, kUp, 0.5f, 0.4f, -1);
  const int b = strip->AddSkidMark({5, 0, 6}, kUp, 0.5f, 0.4f, a);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  const auto& s = strip->sections()[1];
  EXPECT_EQ(s.lastIndex, 0);
  EXPECT_NEAR(s.position.y, 0.02f, 1e-6f);  // raised along the normal
  // Travelling along +z: the edges sit half the width to the left and right (x).
  EXPECT_NEAR(s.left.x, 4.8f, 1e-5f);
  EXPECT_NEAR(s.right.x, 5.2f, 1e-5f);
  // The first section turned to face the same way once the direction was known.
  EXPECT_NEAR(strip->sections()[0].left.x, 4.8f, 1e-5f);
  EXPECT_NEAR(strip->sections()[0].right.x, 5.2f, 1e-5f);
  EXPECT_EQ(strip->sections()[0].lastIndex, -1);
}

TEST_F(StripFixture, TooClosePointKeepsThePreviousIndexExceptAfterSectionZero) {
  const int a = strip->AddSkidMark({5, 0, 5}, kUp, 0.5f, 0.3f, -1);
  // Section 0 is never distance-checked, so a nearby point after it still adds one.
  const int b = strip->AddSkidMark({5, 0, 5.05f}, kUp, 0.5f, 0.3f, a);
  EXPECT_EQ(b, 1);
  // From section 1 on, a point nearer than minDistance (squared) is skipped.
  EXPECT_EQ(strip->AddSkidMark({5, 0, 5.1f}, kUp, 0.5f, 0.3f, b), b);
  EXPECT_EQ(strip->markCount(), 2u);
  // 0.4 m away: 0.16 > 0.1, so it is added.
  EXPECT_EQ(strip->AddSkidMark({5, 0, 5.45f}, kUp, 0.5f, 0.3f, b), 2);
}

TEST_F(StripFixture, RingWrapsAndDropsSegmentsWhoseStartWasOverwritten) {
  strip->maxMarks = 4;
  int last = -1;
  std::vector<int> indices;
  for (int k = 0; k < 6; ++k) {
    last = strip->AddSkidMark({5, 0, 5.0f + k}, kUp, 0.5f, 0.3f, last);
    indices.push_back(last);
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 0, 1}));
  strip->RebuildMesh();
  // Slot 2 (point 2) joined slot 1, which now holds point 5: that pair is gone; the other three remain.
  EXPECT_EQ(strip->segmentCount(), 3);
  EXPECT_EQ(strip->mesh()->vertexCount(), 12);
  EXPECT_EQ(strip->mesh()->triangleCount(), 6);
}

TEST_F(StripFixture, MeshIsRebuiltInTheLateTickOfFramesThatAddedMarks) {
  const int a = strip->AddSkidMark({5, 0, 5}, kUp, 0.25f, 0.3f, -1);
  strip->AddSkidMark({5, 0, 6}, kUp, 0.75f, 0.3f, a);
  EXPECT_EQ(strip->mesh()->vertexCount(), 0);
  world.Step();
  const Mesh& mesh = *strip->mesh();
  ASSERT_EQ(mesh.vertexCount(), 4);
  ASSERT_EQ(mesh.colors().size(), 4u);
  EXPECT_FLOAT_EQ(mesh.colors()[0].a, 0.25f);  // the older end
  EXPECT_FLOAT_EQ(mesh.colors()[3].a, 0.75f);  // the newer end
  // Front faces point up: the normal of the first triangle is +y.
  const auto& v = mesh.vertices();
  const auto& t = mesh.triangles();
  EXPECT_GT(Vector3::Cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]).y, 0.0f);

  const auto version = mesh.version();
  world.Step();
  EXPECT_EQ(mesh.version(), version);  // nothing added, nothing rebuilt
  EXPECT_EQ(strip->GetComponent<MeshFilter>()->sharedMesh, strip->mesh());

  strip->Clean();
  EXPECT_EQ(mesh.vertexCount(), 0);
  EXPECT_EQ(strip->AddSkidMark({7, 0, 7}, kUp, 0.5f, 0.3f, -1), 0);  // the ring starts over
}

// --- the manager ---------------------------------------------------------------------------------

struct ManagerFixture : ::testing::Test {
  test::HeadlessWorld world;
  void SetUp() override {
    Prefabs::Register("Test Skidmarks", [](SceneObject* parent) {
      SceneObject* o = SceneObject::Create("Test Skidmarks", parent);
      o->AddComponent<VMX_Skidmarks>()->maxMarks = 64;
      return o;
    });
    auto materials = std::make_shared<VMX_GroundMaterials>();
    for (const char* name : {"Asphalt", "Mud"}) {
      game::GroundMaterialFrictions f;
      f.groundMaterial = VMX_GroundMaterials::SurfaceMaterial(name);
      f.skidmark.name = "Test Skidmarks";
      materials->frictions.push_back(f);
    }
    materials->frictions.emplace_back();  // a ground without a template still gets a strip
    VMX_GroundMaterials::SetInstance(materials);
  }
  void TearDown() override {
    VMX_GroundMaterials::SetInstance(nullptr);
    Prefabs::Clear();
  }
};

TEST_F(ManagerFixture, OneRendererPerGroundNamedAfterTemplateAndMaterial) {
  VMX_SkidmarksManager* m = VMX_SkidmarksManager::Instance();
  world.Step();
  ASSERT_EQ(m->skidmarks.size(), 3u);
  EXPECT_EQ(m->skidmarks[0]->sceneObject()->name(), "Test Skidmarks Asphalt");
  EXPECT_EQ(m->skidmarks[1]->sceneObject()->name(), "Test Skidmarks Mud");
  EXPECT_EQ(m->skidmarks[0]->maxMarks, 64);  // the template's own settings
  EXPECT_EQ(m->skidmarks[0]->sceneObject()->parent(), m->sceneObject());
  EXPECT_EQ(m->skidmarks[2]->sceneObject()->name(), "Skidmarks Default");
}

TEST_F(ManagerFixture, ChangingGroundEndsTheStrip) {
  VMX_SkidmarksManager* m = VMX_SkidmarksManager::Instance();
  int last = m->AddSkidMark({5, 0, 5}, kUp, 0.5f, 0.3f, -1, 0);
  last = m->AddSkidMark({5, 0, 6}, kUp, 0.5f, 0.3f, last, 0);
  EXPECT_EQ(last, 1);
  // First point on mud: nothing drawn anywhere, and the wheel is told to start afresh.
  EXPECT_EQ(m->AddSkidMark({5, 0, 7}, kUp, 0.5f, 0.3f, last, 1), -1);
  EXPECT_EQ(m->skidmarks[0]->markCount(), 2u);
  EXPECT_EQ(m->skidmarks[1]->markCount(), 0u);
  // The next point on mud opens a new strip there.
  EXPECT_EQ(m->AddSkidMark({5, 0, 8}, kUp, 0.5f, 0.3f, -1, 1), 0);
  EXPECT_EQ(m->skidmarks[1]->sections()[0].lastIndex, -1);
  // A ground index off the list draws nothing.
  EXPECT_EQ(m->AddSkidMark({5, 0, 9}, kUp, 0.5f, 0.3f, -1, 7), -1);
  EXPECT_EQ(m->AddSkidMark({5, 0, 9}, kUp, 0.5f, 0.3f, -1, 7), -1);

  m->CleanSkidmarks(0);
  EXPECT_EQ(m->skidmarks[0]->markCount(), 0u);
  EXPECT_EQ(m->skidmarks[1]->markCount(), 1u);
  m->CleanSkidmarks();
  EXPECT_EQ(m->skidmarks[1]->markCount(), 0u);
}

}  // namespace
