// The scene walk the renderer draws from: batching, what is left out, interpolated poses, the view
// and the sun. No window needed.
#ifdef FURROW_HAVE_BACKEND

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/backend/RenderQueue.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "test_support/HeadlessWorld.h"

namespace {

using engine::Material;
using engine::PrimitiveMesh;
using engine::PrimitiveType;
using engine::Quaternion;
using engine::RenderQueue;
using engine::SceneObject;
using engine::Vector3;

// Compares axis by axis with EXPECT, so one failing call still reports the other axes.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Counts drawn objects however they are split into batches, for tests where the grouping does not
// matter.
std::size_t Instances(const std::vector<engine::DrawBatch>& batches) {
  std::size_t n = 0;
  for (const auto& b : batches) n += b.instances.size();
  return n;
}

// The cubes must share one mesh as well as their material: if every cube brought its own, there
// would be 300 batches instead of 2.
TEST(RenderQueue, ObjectsSharingMeshAndMaterialShareOneBatch) {
  test::HeadlessWorld w;
  auto crop = Material::Create("crop");
  auto soil = Material::Create("soil");
  w.Build("Field", [&](SceneObject* root) {
    for (int i = 0; i < 300; ++i) {
      // Multiples of 3 get soil, the rest crop: 100 soil patches (0, 3, 6, ...) and 200 crop
      // patches.
      SceneObject* patch = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Patch", root, i % 3 ? crop : soil);
      patch->setLocalPosition(Vector3(static_cast<float>(i), 0, 0));
    }
  });
  RenderQueue q;
  q.Collect(w.world(), 1.0f, 640, 480);
  ASSERT_EQ(q.opaque().size(), 2u);
  EXPECT_EQ(q.opaque()[0].instances.size() + q.opaque()[1].instances.size(), 300u);
  EXPECT_EQ(q.instanceCount(), 300u);
  // Instances carry their own pose: the second soil patch is patch 3, 3 m along x.
  const auto& first = q.opaque()[0].material == soil ? q.opaque()[0] : q.opaque()[1];
  // Relies on a batch keeping its instances in the order the objects were made. Which of the two
  // batches comes first is left open, so the soil one is looked up by material.
  ExpectNear(first.instances[1].model.GetPosition(), Vector3(3, 0, 0));
}

// One cube is plainly visible and the other opaque candidates each have a single reason to be
// skipped. They share the material m, so any that slips through raises the opaque count above 1.
TEST(RenderQueue, LeavesOutWhatIsNotShown) {
  test::HeadlessWorld w;
  auto m = Material::Create("m");
  auto glass = Material::Create("glass", engine::Color(1, 1, 1, 0.5f), true);
  w.Build("Scene", [&](SceneObject* root) {
    PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Shown", root, m);
    SceneObject* hidden = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Inactive", root, m);
    // This cube is never switched off itself; it has to vanish because its parent is inactive.
    PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Child of inactive", hidden, m);
    hidden->SetActive(false);
    PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Disabled", root, m)
        ->GetComponent<engine::MeshRenderer>()
        ->setEnabled(false);
    SceneObject* noMesh = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "No mesh", root, m);
    // Two different cases: here the filter holds no mesh at all, while the next object holds a
    // mesh without any vertices.
    noMesh->GetComponent<engine::MeshFilter>()->sharedMesh.reset();
    SceneObject* empty = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Empty mesh", root, m);
    empty->GetComponent<engine::MeshFilter>()->sharedMesh = std::make_shared<engine::Mesh>();
    SceneObject* filterOnly = SceneObject::Create("Filter only", root);
    // A mesh filter with no renderer beside it: having a mesh is not enough to be drawn.
    filterOnly->AddComponent<engine::MeshFilter>()->sharedMesh = PrimitiveMesh::Box();
    PrimitiveMesh::CreateObject(PrimitiveType::Quad, "Window", root, glass);
    SceneObject* layered = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Culled layer", root, m);
    layered->setLayer(5);
    SceneObject* cam = SceneObject::Create("Camera", root);
    cam->setTag("MainCamera");
    // Clears bit 5 and leaves all other bits set, so layer 5 is hidden from this camera and the
    // other objects are not affected.
    cam->AddComponent<engine::Camera>()->cullingMask = ~(1 << 5);
  });
  RenderQueue q;
  q.Collect(w.world(), 1.0f, 640, 480);
  EXPECT_EQ(Instances(q.opaque()), 1u);
  ASSERT_EQ(Instances(q.transparent()), 1u);
  EXPECT_FALSE(q.transparent()[0].castShadows);  // see-through things throw no shadow
}

// A renderer with no material must still show up. The check compares with Material::Default()
// itself, so the queue has to use that shared material and not a copy of it.
TEST(RenderQueue, RendererWithoutMaterialDrawsWithTheDefault) {
  test::HeadlessWorld w;
  w.Build("Bare", [](SceneObject* root) {
    root->AddComponent<engine::MeshFilter>()->sharedMesh = PrimitiveMesh::Box();
    root->AddComponent<engine::MeshRenderer>();
  });
  RenderQueue q;
  q.Collect(w.world(), 1.0f, 64, 64);
  ASSERT_EQ(q.opaque().size(), 1u);
  EXPECT_EQ(q.opaque()[0].material, Material::Default());
}

// A falling box with a child look: the look is drawn between the body's last two physics poses
// when the body interpolates, at the object's own pose otherwise.
struct FallingBody {
  test::HeadlessWorld w{1.0f / 60.0f};
  // Built from w.world(), so it must stay declared after w: members are initialised in the order
  // they are declared.
  std::unique_ptr<engine::PhysicsWorld> physics = std::make_unique<engine::PhysicsWorld>(w.world());
  SceneObject* body = nullptr;
  SceneObject* look = nullptr;
  engine::Rigidbody* rb = nullptr;

  // The mode is set before the first step, so the poses recorded during the fall belong to it. The
  // 30 degree turn matters to the shade box test, where a box measured in world axes would come
  // out wider.
  explicit FallingBody(engine::RigidbodyInterpolation mode) {
    body = w.Build("Body", [&](SceneObject* root) {
      root->setPosition(Vector3(0, 20, 0));
      root->setRotation(Quaternion::Euler(0, 30, 0));
      rb = root->AddComponent<engine::Rigidbody>();
      rb->interpolation = mode;
      root->AddComponent<engine::BoxCollider>();
      look = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Look", root, Material::Default());
      look->setLocalPosition(Vector3(0, 1, 0));
    });
    // Enough steps for the body to pick up speed, so that its last two poses lie clearly apart.
    w.Step(10);
  }
  // Takes the physics world down while the scene it was built on still exists.
  ~FallingBody() { physics.reset(); }
};

// Alpha 0 must give the older pose and alpha 1 the newer one. The look has no body of its own, so
// its matrix has to be built from the parent's interpolated pose plus its local offset.
TEST(RenderQueue, InterpolatingBodyIsDrawnBetweenItsLastTwoSteps) {
  FallingBody f(engine::RigidbodyInterpolation::Interpolate);
  const Vector3 prev = f.rb->previousPosition(), cur = f.rb->interpolatedPosition(1.0f);
  // Without a real gap between the two poses, every alpha would give the same place and the loop
  // below would prove nothing.
  ASSERT_GT(prev.y - cur.y, 1e-3f) << "the body should be falling";
  RenderQueue q;
  // The look sits 1 m up in the body's axes, so the offset is turned by the body's rotation before
  // it is added.
  const Vector3 up = f.body->rotation() * Vector3(0, 1, 0);
  // A quarter is used rather than a half because it tells the two poses apart: swapping them would
  // give the place for 0.75.
  for (float alpha : {0.0f, 0.25f, 1.0f}) {
    q.Collect(f.w.world(), alpha, 64, 64);
    engine::Matrix4x4 m;
    ASSERT_TRUE(q.RenderMatrix(f.look, m));
    ExpectNear(m.GetPosition(), Vector3::Lerp(prev, cur, alpha) + up, 1e-3f);
    // The lookup by object and the instance that is really drawn must agree, or things placed with
    // RenderMatrix would drift away from the visible mesh.
    ExpectNear(q.opaque().at(0).instances.at(0).model.GetPosition(), m.GetPosition(), 1e-5f);
  }
}

// Collect gets alpha 0, the value at which interpolation would show the older pose. A queue that
// still interpolated would therefore miss the object's own position by the most.
TEST(RenderQueue, BodyPosesFallBackToTheObjectPose) {
  struct Case {
    const char* name;
    engine::RigidbodyInterpolation mode;
    bool teleport;
  };
  const Case cases[] = {
      {"no interpolation", engine::RigidbodyInterpolation::None, false},
      {"moved by the game since the last step", engine::RigidbodyInterpolation::Interpolate, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FallingBody f(c.mode);
    // Moves the object directly, with no physics step after it. Blending the recorded poses would
    // draw the body back at its old place near x = 0 instead of at x = 50.
    if (c.teleport) f.body->setPosition(Vector3(50, 3, 0));
    RenderQueue q;
    q.Collect(f.w.world(), 0.0f, 64, 64);
    engine::Matrix4x4 m;
    ASSERT_TRUE(q.RenderMatrix(f.look, m));
    ExpectNear(m.GetPosition(), f.look->position(), 1e-4f);
  }
}

// The same falling body is tried twice, and the kinematic flag alone decides whether it gets a
// shade box.
TEST(RenderQueue, MovingBodiesGetAShadeBoxInTheirOwnAxes) {
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
    FallingBody f(engine::RigidbodyInterpolation::None);
    f.rb->setIsKinematic(kinematic);
    SceneObject* wheel = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Wheel", f.look, Material::Default());
    // The wheel hangs on the look, not on the body, so its place in the body's axes is (0,1,0) +
    // (1,-1,0) = (1,0,0). The box has to follow the whole tree below the body, not just its direct
    // children.
    wheel->setLocalPosition(Vector3(1.0f, -1.0f, 0.0f));
    RenderQueue q;
    q.Collect(f.w.world(), 1.0f, 64, 64);
    if (kinematic) {
      EXPECT_TRUE(q.bodies().empty());  // placed by the game, not a vehicle
      continue;
    }
    ASSERT_EQ(q.bodies().size(), 1u);
    const engine::BodyShade& s = q.bodies()[0];
    // The look (unit cube 1 m up) and its wheel, in the body's axes: the body's 30 degree turn
    // does not widen the box.
    ExpectNear(s.localMin, Vector3(-0.5f, -0.5f, -0.5f));
    // The look spans -0.5 to 0.5 in x and 0.5 to 1.5 in y; the wheel spans 0.5 to 1.5 in x and
    // -0.5 to 0.5 in y. Together they reach from -0.5 to 1.5 on both axes, while z stays within
    // half a metre either way.
    ExpectNear(s.localMax, Vector3(1.5f, 1.5f, 0.5f));
    ExpectNear(s.body.GetPosition(), f.body->position(), 1e-4f);
  }
}

// Being ground and having a surface are decided apart. The surface follows the material's name,
// while ground needs a wide slab that casts no shadow: the small soil patch keeps its Soil surface
// without counting as ground.
TEST(RenderQueue, GroundSlabsAndTerrainsAreDrawnAsGroundWithTheirSurface) {
  struct Case {
    const char* name;
    Vector3 scale;
    bool castShadows;
    bool ground;
    engine::SurfaceKind surface;
  };
  const Case cases[] = {
      {"Track Asphalt", {200, 0.1f, 200}, false, true, engine::SurfaceKind::Asphalt},
      {"Barn Roof", {200, 0.1f, 200}, true, false, engine::SurfaceKind::Plain},  // throws a shadow: stands up
      {"Field Soil", {2, 0.3f, 2}, false, false, engine::SurfaceKind::Soil},     // a patch, not the ground
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessWorld w;
    w.Build("Scene", [&](SceneObject* root) {
      SceneObject* o = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Slab", root, Material::Create(c.name));
      o->setLocalScale(c.scale);
      o->GetComponent<engine::MeshRenderer>()->castShadows = c.castShadows;
    });
    RenderQueue q;
    q.Collect(w.world(), 1.0f, 64, 64);
    ASSERT_EQ(q.opaque().size(), 1u);
    EXPECT_EQ(q.opaque()[0].ground, c.ground);
    EXPECT_EQ(q.opaque()[0].surface, c.surface);
  }
}

// One queue lives through all three passes and the material stays the same object, so a surface
// remembered by material alone would be out of date. Going back to the first name checks that the
// change works in both directions.
TEST(RenderQueue, AMaterialRenamedBetweenFramesGetsTheNewNamesSurface) {
  test::HeadlessWorld w;
  auto m = Material::Create("Barn Roof");
  w.Build("Scene", [&](SceneObject* root) { PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Slab", root, m); });
  RenderQueue q;
  for (const auto& [name, surface] : {std::pair{"Barn Roof", engine::SurfaceKind::Plain},
                                      std::pair{"Field Soil", engine::SurfaceKind::Soil},
                                      std::pair{"Barn Roof", engine::SurfaceKind::Plain}}) {
    SCOPED_TRACE(name);
    m->name = name;
    q.Collect(w.world(), 1.0f, 64, 64);
    ASSERT_EQ(q.opaque().size(), 1u);
    EXPECT_EQ(q.opaque()[0].surface, surface);
  }
}

// The queue is reused on purpose: anything it keeps from one Collect to the next must not leak
// into the following frame. Every frame hides 30 of the 300 boxes, which leaves 270.
TEST(RenderQueue, PosesAndBatchesStayRightFrameAfterFrameAsTheSceneChanges) {
  test::HeadlessWorld w;
  std::vector<SceneObject*> boxes;
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < 37; ++i) materials.push_back(Material::Create("m" + std::to_string(i)));
  SceneObject* root = w.Build("Yard", [&](SceneObject* r) {
    for (int i = 0; i < 300; ++i) {
      SceneObject* b = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Box", r, materials[i % 37]);
      b->setLocalPosition(Vector3(static_cast<float>(i), 0, 0));
      boxes.push_back(b);
    }
  });
  RenderQueue q;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    // Each frame hides a different tenth of the boxes and moves the rest.
    for (int i = 0; i < 300; ++i) {
      // Also brings back the boxes hidden in the frame before: box 0 is off in frame 0 and must be
      // drawn again in frame 1.
      boxes[i]->SetActive(i % 10 != frame);
      boxes[i]->setLocalPosition(Vector3(static_cast<float>(i), static_cast<float>(frame), 0));
    }
    // Shifts the parent alone along z. The boxes keep a local z of 0, so their drawn poses are
    // right only if the parent's move is picked up.
    if (frame == 2) root->setPosition(Vector3(0, 0, 5));
    q.Collect(w.world(), 1.0f, 64, 64);
    // No material runs out of boxes. Those sharing one are 37 apart, so their last digits step by
    // 7 and at least 8 of them differ, while a frame hides a single last digit.
    EXPECT_EQ(q.opaque().size(), 37u);
    EXPECT_EQ(Instances(q.opaque()), 270u);
    for (int i = 0; i < 300; ++i) {
      engine::Matrix4x4 m;
      // Hidden boxes must report false; a matrix left over from an earlier frame would make this
      // true.
      ASSERT_EQ(q.RenderMatrix(boxes[i], m), i % 10 != frame) << i;
      if (i % 10 != frame) ExpectNear(m.GetPosition(), boxes[i]->position());
    }
    // Checks the drawn instances themselves, not just the lookup. An instance left from the frame
    // before would still have that frame's height; small whole numbers are exact in a float, so
    // plain equality is fine.
    for (const auto& b : q.opaque())
      for (const auto& inst : b.instances) EXPECT_EQ(inst.model.GetPosition().y, static_cast<float>(frame));
  }
}

// The untagged camera and the point light are made before the ones that should win, so picking
// simply the first camera or the first light would fail.
TEST(RenderQueue, ViewComesFromTheMainCameraAndTheSunFromTheFirstDirectionalLight) {
  test::HeadlessWorld w;
  engine::Camera* cam = nullptr;
  w.Build("Scene", [&](SceneObject* root) {
    SceneObject* other = SceneObject::Create("Other camera", root);
    other->AddComponent<engine::Camera>();  // untagged: not the main one
    SceneObject* c = SceneObject::Create("Main", root);
    c->setTag("MainCamera");
    c->setPosition(Vector3(1, 2, 3));
    c->setRotation(Quaternion::Euler(10, 20, 0));
    cam = c->AddComponent<engine::Camera>();
    cam->fieldOfView = 50.0f;
    SceneObject* lamp = SceneObject::Create("Lamp", root);
    lamp->AddComponent<engine::Light>()->type = engine::LightType::Point;
    SceneObject* sun = SceneObject::Create("Sun", root);
    sun->setRotation(Quaternion::Euler(90, 0, 0));  // straight down
    auto* l = sun->AddComponent<engine::Light>();
    l->type = engine::LightType::Directional;
    l->intensity = 0.5f;
    l->shadows = true;
  });
  RenderQueue q;
  q.Collect(w.world(), 1.0f, 800, 400);
  ASSERT_TRUE(q.view().valid);
  ExpectNear(q.view().position, Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(q.view().aspect, 2.0f);
  // Collect also tells the camera the size of the target, so game code that asks for its pixel
  // width gets the size being drawn.
  EXPECT_EQ(cam->pixelWidth(), 800);
  // A point straight ahead of the camera lands in the middle of clip space, in front of it.
  const Vector3 ahead = Vector3(1, 2, 3) + Quaternion::Euler(10, 20, 0) * Vector3(0, 0, 10);
  // The view matrix is applied first, then the projection. Dividing by w afterwards gives the
  // position on screen, where 0 is the middle and -1 to 1 is the visible range.
  const engine::Vector4 clip = q.view().projection * (q.view().view * engine::Vector4(ahead.x, ahead.y, ahead.z, 1));
  EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-4f);
  EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-4f);
  EXPECT_GT(clip.z / clip.w, -1.0f);
  EXPECT_LT(clip.z / clip.w, 1.0f);
  EXPECT_TRUE(q.sun().fromScene);
  ExpectNear(q.sun().direction, Vector3(0, -1, 0));
  EXPECT_FLOAT_EQ(q.sun().intensity, 0.5f);
}

// The main camera and the sun are the world's first enabled ones on active objects (in the order
// they were made), whatever order the tree holds them in and even while a destroy is pending.
TEST(RenderQueue, MainCameraAndSunAreTheFirstMadeOfThoseShown) {
  struct Case {
    const char* name;
    // Runs after both objects are built and before Collect, with no world step between. In the
    // destroy case the object is therefore still pending, and it still wins.
    std::function<void(SceneObject* first, SceneObject* second)> change;
    int winner;  // 1 or 2: whose view and sun; 0: none
  };
  // Switches off both components but leaves the object active, unlike the inactive case, where the
  // object itself is off. Doing both together lets one winner number stand for the view and the
  // sun.
  auto switchOff = [](SceneObject* o) {
    o->GetComponent<engine::Camera>()->setEnabled(false);
    o->GetComponent<engine::Light>()->setEnabled(false);
  };
  const Case cases[] = {
      {"both shown", [](SceneObject*, SceneObject*) {}, 1},
      {"the first made comes last in the tree", [](SceneObject* a, SceneObject*) { a->SetAsLastSibling(); }, 1},
      {"the first made is being destroyed", [](SceneObject* a, SceneObject*) { engine::Destroy(a); }, 1},
      {"the first made is switched off", [&](SceneObject* a, SceneObject*) { switchOff(a); }, 2},
      {"the first made is inactive", [](SceneObject* a, SceneObject*) { a->SetActive(false); }, 2},
      {"only the first made is left",
       [](SceneObject* a, SceneObject* b) {
         a->SetAsLastSibling();
         b->SetActive(false);
       },
       1},
      {"both switched off",
       [&](SceneObject* a, SceneObject* b) {
         switchOff(a);
         switchOff(b);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessWorld w;
    SceneObject* made[2] = {};
    w.Build("Scene", [&](SceneObject* root) {
      for (int i = 0; i < 2; ++i) {
        SceneObject* o = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Eye", root, Material::Default());
        o->setTag("MainCamera");
        // The position gives the winner away: the first object stands at x = 1 and the second at x
        // = 2, matching the winner numbers. Their rotations differ too, so the sun can be told
        // apart by its direction.
        o->setPosition(Vector3(static_cast<float>(i + 1), 0, 0));
        o->setRotation(i == 0 ? Quaternion::Euler(90, 0, 0) : Quaternion::identity);  // down, or ahead
        o->AddComponent<engine::Camera>();
        o->AddComponent<engine::Light>()->type = engine::LightType::Directional;
        made[i] = o;
      }
    });
    c.change(made[0], made[1]);
    RenderQueue q;
    q.Collect(w.world(), 1.0f, 64, 64);
    ASSERT_EQ(q.view().valid, c.winner != 0);
    EXPECT_EQ(q.sun().fromScene, c.winner != 0);
    // With no winner there is no view position to compare, and the sun is not one of the two made
    // here.
    if (c.winner == 0) continue;
    EXPECT_EQ(q.view().position.x, static_cast<float>(c.winner));
    ExpectNear(q.sun().direction, c.winner == 1 ? Vector3(0, -1, 0) : Vector3(0, 0, 1));
  }
}

// The fallback sun must still be usable for lighting: a direction of length 1 that points
// downwards.
TEST(RenderQueue, WithoutCameraOrSunThereIsNoViewAndADefaultSun) {
  test::HeadlessWorld w;
  RenderQueue q;
  q.Collect(w.world(), 1.0f, 64, 64);
  EXPECT_FALSE(q.view().valid);
  EXPECT_FALSE(q.sun().fromScene);
  EXPECT_NEAR(q.sun().direction.magnitude(), 1.0f, 1e-5f);
  EXPECT_LT(q.sun().direction.y, 0.0f);
}

// Three collects with one queue: the first builds the mesh, the second must hand back the same
// one, and the third must replace it because a height changed in between.
TEST(RenderQueue, TerrainMeshIsBuiltOnceAndAgainWhenItsHeightsChange) {
  test::HeadlessWorld w;
  auto data = std::make_shared<engine::TerrainData>();
  data->size = Vector3(100, 10, 100);
  data->SetHeightmapResolution(17);
  data->terrainLayers = {{"soil", 0.5f, 0.3f, 0.2f}};
  data->SetAlphamapResolution(8);
  w.Build("Terrain", [&](SceneObject* root) {
    root->setPosition(Vector3(-50, -2, -50));
    root->AddComponent<engine::Terrain>()->terrainData = data;
  });
  RenderQueue q;
  q.Collect(w.world(), 1.0f, 64, 64);
  ASSERT_EQ(q.opaque().size(), 1u);
  // Kept from the first Collect as the reference for the two mesh comparisons below.
  const auto mesh = q.opaque()[0].mesh;
  EXPECT_EQ(mesh->vertexCount(), 17 * 17);
  ASSERT_TRUE(q.opaque()[0].texture);
  // The terrain's place is carried by the instance and not baked into the vertices. With a size of
  // 100 it reaches from -50 to 50 along x and z.
  ExpectNear(q.opaque()[0].instances[0].model.GetPosition(), Vector3(-50, -2, -50));
  q.Collect(w.world(), 1.0f, 64, 64);
  EXPECT_EQ(q.opaque()[0].mesh, mesh) << "unchanged data must not be rebuilt";
  data->SetHeight(3, 4, 0.5f);
  q.Collect(w.world(), 1.0f, 64, 64);
  ASSERT_NE(q.opaque()[0].mesh, mesh);
  // Vertices run row by row along x, so point (3, 4) is number 4 * 17 + 3 = 71. The stored height
  // is a share of the terrain's height: 0.5 * 10 = 5, measured from the terrain's own base, so the
  // object's y of -2 does not appear.
  EXPECT_FLOAT_EQ(q.opaque()[0].mesh->vertices()[4 * 17 + 3].y, 5.0f);
}

}  // namespace

#endif  // FURROW_HAVE_BACKEND
