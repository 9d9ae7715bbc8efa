// The rice and corn race scenes: what the race components find in them, and that the rival can
// actually work its strip along the laid path.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/FieldPatches.h"
#include "content/FieldTunables.h"
#include "content/RaceScene.h"
#include "content/TractorCatalog.h"
#include "gameplay/AITractor.h"
#include "gameplay/CornAiTractor.h"
#include "gameplay/CornPlayer.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "gameplay/PlayerTractor.h"
#include "gameplay/WaypointsGroup.h"
#include "gameplay/WaypointsTraveler.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshFilter.h"
#include "platform/input/InputDevices.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleTypes.h"
#include "vehicle_scene/MainAllController.h"

namespace {

using engine::EventSystem;
using engine::SceneObject;
using game::RaceField;

struct FieldCase {
  RaceField field;
  int scene;
  int fields;  // the stored "fields" value that plays it
  int playerTarget, rivalTarget, stages;
  const char* playerTags[6];
  const char* rivalTags[6];
};

const FieldCase kRice{RaceField::Rice, game::kRiceScene, 1, game::PlayerTractor::kTarget, game::AITractor::kTarget,
                      game::kRiceStages,
                      {"Hall", "water", "Seed", "Spray", "Cutting", nullptr},
                      {"AIHall", "AIWater", "AISeed", "AISpray", "AICutting", nullptr}};
const FieldCase kCorn{RaceField::Corn, game::kCornScene, 2, game::CornPlayer::kTarget, game::CornAiTractor::kTarget,
                      game::kCornStages,
                      {"Hall", "water", "Seed", "Spray", "Cutting", "Kayari"},
                      {"Hall", "water", "Seed", "Spray", "Cutting", "Kayari"}};

void LoadRace(test::HeadlessWorld& w, const FieldCase& c, int level) {
  w.OpenStore();
  game::SetKey(game::keys::fields, c.fields);
  game::SetKey(c.field == RaceField::Rice ? game::keys::chonelevel : game::keys::cornlevel, level);
  const RaceField field = c.field;
  w.LoadScene(c.scene, [field] { game::BuildRaceScene(field); });
  w.Step(2);
}

// The tags of the implements under a tractor (objects with a trigger box and a tag other than the default).
std::multiset<std::string> ImplementTags(SceneObject* tractor) {
  std::multiset<std::string> tags;
  for (engine::BoxCollider* box : tractor->GetComponentsInChildren<engine::BoxCollider>(true)) {
    SceneObject* o = box->sceneObject();
    if (!box->isTrigger() || o->tag() == "Untagged" || o == tractor) continue;
    tags.insert(o->tag());
    // The tool effect is the implement's first child, off until a patch switches it on.
    SceneObject* fx = o->GetChild(0);
    EXPECT_NE(fx, nullptr) << o->name();
    if (fx) {
      EXPECT_FALSE(fx->activeSelf()) << o->name();
    }
  }
  return tags;
}

class RaceScenes : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RaceScenes, HoldWhatTheRaceComponentsReachAndCoverTheField) {
  const FieldCase& c = GetParam();
  test::HeadlessWorld w;
  LoadRace(w, c, 0);
  game::Manager* m = game::Manager::Instance.get();
  ASSERT_NE(m, nullptr);

  // Every object the controller reaches, named after its field.
  const std::pair<const engine::Ref<SceneObject>*, const char*> refs[] = {
      {&m->Positions, "Positions"}, {&m->Normallvl, "Normallvl"}, {&m->AiPlayer, "AiPlayer"},
      {&m->Complete, "Complete"}, {&m->FailLevel, "FailLevel"}, {&m->DisplayP, "DisplayP"},
      {&m->LoadingPanel, "LoadingPanel"}, {&m->PausePanel, "PausePanel"}, {&m->StartLoading, "StartLoading"},
      {&m->VSp, "VSp"}, {&m->Rains, "Rains"}, {&m->mone, "mone"}, {&m->mtwo, "mtwo"}, {&m->mthree, "mthree"},
      {&m->Stering, "Stering"}, {&m->Rightlft, "Rightlft"}, {&m->RainsBtn, "RainsBtn"}, {&m->DayBtn, "DayBtn"}};
  for (const auto& [ref, name] : refs) {
    ASSERT_TRUE(ref->exists()) << name;
    EXPECT_EQ((*ref)->name(), name);
  }
  EXPECT_TRUE(m->ControlerBtn.exists());
  ASSERT_TRUE(m->Progress.exists());
  ASSERT_TRUE(m->AiProgress.exists());
  EXPECT_GE(m->Progress->maxValue, float(c.playerTarget));
  EXPECT_GE(m->AiProgress->maxValue, float(c.rivalTarget));
  EXPECT_TRUE(m->pnametxt.exists() && m->Stagesin.exists() && m->NewMat);
  EXPECT_EQ(m->skyboxes.size(), 2u);
  EXPECT_EQ(m->ainame.size(), 9u);
  // On a field's first level the intro is up and the rival waits.
  EXPECT_TRUE(m->StartLoading->activeInHierarchy());
  EXPECT_FALSE(m->AiPlayer->activeSelf());

  // The race buttons, named after the operations they call.
  for (const char* b : {"NextBtn", "RestartBtn", "HomeBtn", "PauseBtnFun", "ResumeBtn", "MusicControl", "RightLeftBtn",
                        "StearingBtn", "WeatherControll0", "WeatherControll1", "PracticeModd", "Pagt/RestartBtn",
                        "PlayAgian/RestartBtn"}) {
    SceneObject* o = EventSystem::FindByPathIncludingInactive(b);
    ASSERT_NE(o, nullptr) << b;
    EXPECT_NE(o->GetComponent<engine::Button>(), nullptr) << b;
  }

  // Both grids reach their side's target; each patch is a trigger over its stages, stage 0 showing.
  ASSERT_GE(static_cast<int>(m->PlyrFasl.size()), c.playerTarget);
  ASSERT_GE(static_cast<int>(m->AiFasl.size()), c.rivalTarget);
  for (const auto* list : {&m->PlyrFasl, &m->AiFasl})
    for (const auto& p : *list) {
      auto* box = p->GetComponent<engine::BoxCollider>();
      ASSERT_TRUE(box && box->isTrigger()) << p->name();
      ASSERT_EQ(static_cast<int>(p->childCount()), c.stages) << p->name();
      for (int i = 0; i < c.stages; ++i)
        EXPECT_EQ(p->GetChild(i)->activeSelf(), i == 0) << p->name() << " stage " << i;
    }

  // One player tractor per catalogue entry, only the stored one switched on.
  const auto catalog = game::TractorCatalog::Instance();
  ASSERT_TRUE(catalog);
  ASSERT_EQ(m->TractorPly.size(), catalog->tractors().size());
  int active = 0;
  for (const auto& t : m->TractorPly) active += t->activeSelf() ? 1 : 0;
  EXPECT_EQ(active, 1);

  // The implements carry the tags of the field's tasks; the rice rival's are its own.
  std::multiset<std::string> playerTags, rivalTags;
  for (const char* tag : c.playerTags) if (tag) playerTags.insert(tag);
  for (const char* tag : c.rivalTags) if (tag) rivalTags.insert(tag);
  EXPECT_EQ(ImplementTags(m->TractorPly[0].get()), playerTags);
  EXPECT_EQ(ImplementTags(m->AiPlayer.get()), rivalTags);

  // The rival's paths: two on rice (the watering level's and the rest), one on corn.
  auto* traveler = m->AiPlayer->GetComponent<game::WaypointsTraveler>();
  ASSERT_NE(traveler, nullptr);
  EXPECT_EQ(traveler->Waypoints.size(), c.field == RaceField::Rice ? 2u : 1u);

  // Every path's lawnmower passes run over the centre of every rival patch, so none is left over.
  for (const auto& group : traveler->Waypoints) {
    ASSERT_TRUE(group.exists());
    auto& wps = group->GetWaypointChildren();
    ASSERT_GE(wps.size(), 2u);
    for (const auto& p : m->AiFasl) {
      const engine::Vector3 at = p->position();
      float best = 1e9f;
      for (std::size_t i = 0; i + 1 < wps.size(); ++i) {
        const engine::Vector3 a = wps[i]->GetPosition(), b = wps[i + 1]->GetPosition();
        const engine::Vector3 ab(b.x - a.x, 0, b.z - a.z), ap(at.x - a.x, 0, at.z - a.z);
        const float len2 = ab.x * ab.x + ab.z * ab.z;
        const float t = len2 > 0 ? std::fmax(0.0f, std::fmin(1.0f, (ap.x * ab.x + ap.z * ab.z) / len2)) : 0.0f;
        const float dx = ap.x - ab.x * t, dz = ap.z - ab.z * t;
        best = std::fmin(best, std::sqrt(dx * dx + dz * dz));
      }
      EXPECT_LT(best, 0.5f) << group->sceneObject()->name() << " misses " << p->name();
    }
  }

  // Hundreds of patches share a handful of meshes and materials, so they draw in a few instanced batches.
  std::set<std::pair<const void*, const void*>> looks;
  int renderers = 0;
  for (const auto& p : m->PlyrFasl)
    for (auto* r : p->GetComponentsInChildren<engine::MeshRenderer>(true)) {
      looks.insert({r->sceneObject()->GetComponent<engine::MeshFilter>()->mesh().get(), r->material().get()});
      ++renderers;
    }
  EXPECT_GT(renderers, 1000);
  EXPECT_LE(looks.size(), 12u);

  // The farm's fences, buildings and trees are merged into a few meshes, not an object per post.
  SceneObject* farm = EventSystem::FindByPathIncludingInactive("Farm");
  ASSERT_NE(farm, nullptr);
  const auto props = farm->GetComponentsInChildren<engine::MeshRenderer>(true);
  EXPECT_GE(props.size(), 1u);
  EXPECT_LE(props.size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Fields, RaceScenes, ::testing::Values(kRice, kCorn),
                         [](const auto& info) { return info.param.field == RaceField::Rice ? "Rice" : "Corn"; });

// Driven by its path, the rival's implement works its patches once the versus panel closes.
TEST(RaceScenePlay, RivalWorksItsStripAfterTheOpening) {
  test::HeadlessWorld w;
  engine::PhysicsWorld physics{w.world()};  // the triggers need the game's physics
  LoadRace(w, kRice, 1);  // a later level: the rival starts 6 s in, on the watering path
  game::Manager* m = game::Manager::Instance.get();
  ASSERT_NE(m, nullptr);
  w.StepSeconds(5.0);
  EXPECT_FALSE(m->AiPlayer->activeSelf());
  EXPECT_EQ(m->AiProgress->value(), 0.0f);
  w.StepSeconds(15.0);
  EXPECT_TRUE(m->AiPlayer->activeSelf());
  EXPECT_GE(m->AiProgress->value(), 5.0f);
  EXPECT_EQ(m->Progress->value(), 0.0f) << "the rival's AI tags never reach the player's patches";
}

// The race HUD at the sizes we ship: the progress bars, the level box and the race buttons with
// their captions stay on screen and apart (a caption under an icon once ran into the next button).
// Every piece of the race HUD, with the on-screen controls of each scheme (none for the keyboard),
// stays on screen and clear of every other piece at common window shapes.
TEST(RaceSceneHud, PiecesStayOnScreenAndApart) {
  struct Screen {
    int w, h;
  };
  struct Scheme {
    const char* name;
    bool touch;
    game::MobileController controller;
  };
  const Scheme schemes[] = {{"keyboard", false, game::MobileController::TouchScreen},
                            {"touch buttons", true, game::MobileController::TouchScreen},
                            {"steering wheel", true, game::MobileController::SteeringWheel},
                            {"joystick", true, game::MobileController::Joystick}};
  const char* racePieces[] = {"TopBar/Progress", "TopBar/pnametxt", "TopBar/AiProgress", "TopBar/ainame", "TopBar/StageBox",
                              "PauseBtnFun", "MusicControl", "RainsBtn", "DayBtn", "Stering", "Rightlft", "Canvas/Btn",
                              "Wateroff"};
  const char* drivingPieces[] = {"RevGauge", "SpeedGauge", "Telltales", "mobileControllersDropdown", "leftButton",
                                 "rightButton", "steeringWheel", "joystick", "gasButton", "gradualGasButton",
                                 "brakeButton", "handbrakeButton", "NOSButton", "NOSButtonSteeringWheel"};
  // The settings outlive the test: put the scheme back for the tests after this one.
  game::VMX_Settings* settings = game::VMX_Settings::Instance();
  ASSERT_NE(settings, nullptr);
  const bool touchBefore = settings->mobileControllerEnabled;
  const game::MobileController schemeBefore = settings->mobileController;
  for (const Screen s : {Screen{1280, 720}, Screen{1920, 1080}, Screen{2400, 1080}, Screen{1024, 768}}) {
    test::HeadlessWorld w;
    engine::InputDevices::current().SetScreenSize(s.w, s.h);
    LoadRace(w, kRice, 1);  // a later level: the race HUD shows without the intro over it
    for (const Scheme& scheme : schemes) {
      settings->mobileControllerEnabled = scheme.touch;
      game::MainAllController::SetMobileController(scheme.controller);
      w.Step(2);
      const std::string where = std::to_string(s.w) + "x" + std::to_string(s.h) + ", " + scheme.name;
      std::vector<std::pair<SceneObject*, engine::Rect>> shown;
      auto add = [&](SceneObject* o) {
        if (o && o->activeInHierarchy()) shown.emplace_back(o, engine::RectTransform::Of(o)->screenRect());
      };
      for (const char* path : racePieces) {
        SceneObject* o = EventSystem::FindByPath(path);
        add(o);
        // An icon button's caption hangs below it.
        for (SceneObject* b = o; b; b = b->childCount() ? b->GetChild(0) : nullptr)
          if (SceneObject* caption = b->Find("Label")) add(caption);
      }
      const size_t raceCount = shown.size();
      for (const char* path : drivingPieces) add(EventSystem::FindByPath(path));
      ASSERT_GE(raceCount, 15u) << where;
      // The gauges and the telltales always; with touch at least two pedals and a steering control.
      EXPECT_GE(shown.size() - raceCount, scheme.touch ? 7u : 3u) << where;
      for (const auto& [o, r] : shown) {
        EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= s.w && r.yMax() <= s.h)
            << o->name() << " leaves the screen, " << where;
        for (const auto& [other, q] : shown) {
          const bool related = o->IsChildOf(other) || other->IsChildOf(o);
          const float eps = 0.5f;  // touching edges are fine
          const bool overlap = r.xMin() < q.xMax() - eps && q.xMin() < r.xMax() - eps && r.yMin() < q.yMax() - eps &&
                               q.yMin() < r.yMax() - eps;
          if (o < other && !related) {
            EXPECT_FALSE(overlap) << o->name() << " overlaps " << other->name() << ", " << where;
          }
        }
      }
    }
  }
  settings->mobileControllerEnabled = touchBefore;
  settings->mobileController = schemeBefore;
  engine::InputDevices::current().SetScreenSize(1920, 1080);
}

TEST(FieldTunables, RefusesLayoutsThatBreakTheField) {
  const struct {
    const char* json;
    bool ok;
  } cases[] = {
      {R"({"rice": {"columns": 16, "rows": 14, "rivalSpeed": [1, 2, 3, 4, 5]}})", true},
      {R"({"rice": {"columns": 0}})", false},
      {R"({"rice": {"spacing": 1.0, "patchSize": 1.5}})", false},  // patches would overlap
      {R"({"rice": {"rivalSpeed": []}})", false},
      {R"({"rice": {"rivalSpeed": [2, -1]}})", false},
      {R"({"corn": {}})", false},  // no rice entry
      {R"({"rice": )", false},
  };
  for (const auto& c : cases) {
    const auto t = game::FieldTunables::Parse(c.json, RaceField::Rice, "fields.json");
    EXPECT_EQ(t.has_value(), c.ok) << c.json;
  }
  const auto t = game::FieldTunables::Parse(cases[0].json, RaceField::Rice, "fields.json");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->patchCount(), 16 * 14);
  EXPECT_EQ(t->RivalSpeed(2), 3.0f);
  EXPECT_EQ(t->RivalSpeed(9), 5.0f);  // past the list: the last level's
  // The shipped file gives both fields grids of at least both sides' targets.
  EXPECT_GE(game::FieldTunables::Load(RaceField::Rice).patchCount(), game::AITractor::kTarget);
  EXPECT_GE(game::FieldTunables::Load(RaceField::Corn).patchCount(), game::CornAiTractor::kTarget);
}

}  // namespace
