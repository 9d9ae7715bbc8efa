#include <memory>

#include "gameplay/AITractor.h"
#include "gameplay/ChonaAI.h"
#include "gameplay/ChoonaField.h"
#include "gameplay/WaypointsGroup.h"
#include "gameplay/WaypointsTraveler.h"
#include "gameplay/FieldFixture.h"

namespace fields_test {
namespace {

using engine::SettingsStore;
using game::EndpointBehavior;
using game::WaypointsGroup;
using game::WaypointsTraveler;

// A group anchored at `anchor` with waypoints at the given offsets.
WaypointsGroup* Path(const std::string& name, const Vector3& anchor, std::initializer_list<Vector3> offsets) {
  SceneObject* o = SceneObject::Create(name);
  o->setPosition(anchor);
  auto* g = o->AddComponent<WaypointsGroup>();
  for (const Vector3& off : offsets) {
    auto wp = std::make_shared<game::Waypoint>();
    wp->xyzPosition = off;
    g->AddWaypoint(wp);
  }
  return g;
}

struct PathRig {
  test::HeadlessWorld w{0.02f};
  WaypointsGroup* path;
  WaypointsTraveler* traveler;
  explicit PathRig(EndpointBehavior end) {
    SettingsStore::OpenInMemory();
    // Three points 10 m apart at 10 m/s: one second per leg.
    path = Path("Path0", {0, 0, 5}, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    SceneObject* rival = SceneObject::Create("Rival");
    traveler = rival->AddComponent<WaypointsTraveler>();
    traveler->Waypoints = {path};
    traveler->MoveSpeed = 10;
    traveler->AutoStart = true;
    traveler->EndReachedBehavior = end;
  }
  ~PathRig() { SettingsStore::OpenInMemory(); }
  Vector3 At(double seconds) {
    w.Step(static_cast<int>(seconds / 0.02 + 0.5) - static_cast<int>(engine::Time::time / 0.02 + 0.5));
    return traveler->transform()->position();
  }
};

void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
  EXPECT_LT(Vector3::Distance(got, want), 0.5f) << what << ": got (" << got.x << ", " << got.y << ", " << got.z
                                                 << "), want (" << want.x << ", " << want.y << ", " << want.z << ")";
}

// The end of the path: STOP stands on the last waypoint, LOOP heads straight back to the first,
// PINGPONG comes back along the path. Each leg takes a second (plus a frame at each arrival).
TEST(RivalPath, EndOfPathBehaviours) {
  const Vector3 wp0{0, 0, 5}, wp1{10, 0, 5}, wp2{10, 0, 15};
  struct Case {
    EndpointBehavior end;
    int index;    // target waypoint at 2.5 s
    int counter;  // direction through the list
    Vector3 at;   // about 0.45 s into the leg after the last waypoint
  };
  const Vector3 loopDir = (wp0 - wp2).normalized();
  for (const Case& c : {Case{EndpointBehavior::STOP, 2, 1, wp2}, Case{EndpointBehavior::LOOP, 0, 1, wp2 + loopDir * 4.5f},
                        Case{EndpointBehavior::PINGPONG, 1, -1, {10, 0, 10.5f}}}) {
    PathRig r(c.end);
    ExpectNear(r.At(0.04), wp0, "start");
    ExpectNear(r.At(1.1), wp1 + Vector3(0, 0, 0.6f), "second leg");
    ExpectNear(r.At(2.5), c.at, "after the end");
    EXPECT_EQ(r.traveler->positionIndex, c.index);
    EXPECT_EQ(r.traveler->travelIndexCounter, c.counter);
    // STOP stays put for good.
    if (c.end == EndpointBehavior::STOP) ExpectNear(r.At(6.0), wp2, "long after the end");
  }
}

// No path in the scene, or an empty one: the rival stays where it was put.
TEST(RivalPath, AnEmptyPathLeavesTheRivalStanding) {
  for (bool group : {false, true}) {
    test::HeadlessWorld w;
    SettingsStore::OpenInMemory();
    SceneObject* rival = SceneObject::Create("Rival");
    rival->setPosition({4, 1, -6});
    auto* t = rival->AddComponent<WaypointsTraveler>();
    if (group) t->Waypoints = {Path("Path0", {}, {})};
    t->AutoStart = true;
    w.Step(30);
    EXPECT_EQ(rival->position(), Vector3(4, 1, -6)) << group;
    SettingsStore::OpenInMemory();
  }
}

TEST(RivalPath, PausedTimeHoldsTheRival) {
  PathRig r(EndpointBehavior::LOOP);
  const Vector3 before = r.At(0.5);
  r.w.setTimeScale(0);
  r.w.Step(50);
  EXPECT_EQ(r.traveler->transform()->position(), before);
  r.w.setTimeScale(1);
  r.w.Step(5);
  EXPECT_GT(r.traveler->transform()->position().x, before.x);
}

// Rice: the watering level drives path 0 and every other level path 1; the corn field path 0.
TEST(RivalPath, PathChoiceByFieldAndLevel) {
  struct Case {
    int fields, chonelevel, paths, chosen;
  };
  for (const Case& c : {Case{1, 1, 2, 0}, Case{1, 0, 2, 1}, Case{1, 2, 2, 1}, Case{1, 4, 2, 1}, Case{2, 0, 2, 0},
                        Case{2, 1, 2, 0}, Case{0, 3, 2, 0},
                        // a scene with one path drives it rather than none
                        Case{1, 0, 1, 0}}) {
    test::HeadlessWorld w;
    SettingsStore::OpenInMemory();
    SettingsStore::SetInt("fields", c.fields);
    SettingsStore::SetInt("chonelevel", c.chonelevel);
    std::vector<engine::Ref<WaypointsGroup>> paths;
    for (int i = 0; i < c.paths; ++i)
      paths.push_back(Path("Path" + std::to_string(i), {100.0f * i, 0, 0}, {{0, 0, 0}, {0, 0, 10}}));
    auto* t = SceneObject::Create("Rival")->AddComponent<WaypointsTraveler>();
    t->Waypoints = paths;
    w.Step();
    ASSERT_FALSE(t->waypointsList.empty());
    EXPECT_EQ(t->waypointsList.front(), paths[c.chosen]->waypoints.front())
        << "fields " << c.fields << " level " << c.chonelevel;
    // AutoStart off: placed on its start waypoint, standing.
    EXPECT_FALSE(t->IsMoving());
    EXPECT_EQ(t->transform()->position(), Vector3(100.0f * c.chosen, 0, 0));
    SettingsStore::OpenInMemory();
  }
}

// Driving forward in the ground plane: the rival turns towards each waypoint as it goes and keeps
// its height.
TEST(RivalPath, ForwardTranslateInThePlaneReachesEachWaypoint) {
  PathRig r(EndpointBehavior::STOP);
  r.traveler->StartingMovementType = game::MoveType::FORWARD_TRANSLATE;
  r.traveler->XYZConstraint = game::PositionConstraint::XZ;
  r.traveler->LookAtSpeed = 720;
  r.traveler->transform()->setPosition({0, 2, 5});
  r.traveler->AutoPositionAtStart = false;
  EXPECT_TRUE(r.w.StepUntil([&] { return r.traveler->positionIndex == 2; }, 200));
  r.w.Step(200);
  ExpectNear(r.traveler->transform()->position(), {10, 2, 15}, "end");
}

// The rival on its path over both strips of the rice field, through the engine's triggers: its AI
// plough works its own patches and passes over the player's.
TEST(RivalPath, RiceRivalOnItsPathWorksOnlyItsOwnPatches) {
  RaceScene s;
  SettingsStore::SetInt("fields", 1);
  SettingsStore::SetInt("chonelevel", 0);
  for (int i = 0; i < 3; ++i) s.AddPatch<game::ChonaAI>({2.0f * i, 0, 0}, true);
  for (int i = 0; i < 3; ++i) s.AddPatch<game::ChoonaField>({2.0f * i, 0, 3}, false);
  // Path 1 is the ploughing path: out along the rival strip, back along the player's.
  WaypointsGroup* unused = Path("Path0", {}, {{0, 0, 0}});
  WaypointsGroup* path = Path("Path1", {-3, 0, 0}, {{0, 0, 0}, {10, 0, 0}, {10, 0, 3}, {0, 0, 3}});
  SceneObject* rival = KinematicTractor("Rival", {-3, 0, 0});
  auto* tractor = rival->AddComponent<game::AITractor>();
  Implement("AIHall", rival);
  auto* traveler = rival->AddComponent<WaypointsTraveler>();
  traveler->Waypoints = {unused, path};
  traveler->MoveSpeed = 5;
  traveler->AutoStart = true;
  traveler->EndReachedBehavior = EndpointBehavior::STOP;
  s.w.Step(250);  // 23 m at 5 m/s
  ExpectNear(rival->position(), {-3, 0, 3}, "end of the path");
  EXPECT_EQ(s.RivalCount(), 3);
  EXPECT_EQ(s.PlayerCount(), 0);
  EXPECT_TRUE(tractor->Check);
  for (SceneObject* p : s.playerPatches) EXPECT_TRUE(RaceScene::Stage(p, 0));
}

}  // namespace
}  // namespace fields_test
