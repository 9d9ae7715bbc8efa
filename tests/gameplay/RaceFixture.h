/*
 * Tests store the integer keys first and then call Open, which loads the scene of the stored
 * field; that load runs Build, and Build replaces the contents of race with pointers into the new
 * scene. From there a test presses buttons or opens panels directly, steps the world and reads
 * back keys and active flags. Each further load runs the builder again, so pointers copied out of
 * race before a restart or next are stale and must be fetched again.
 */
#pragma once

// A small race scene built in code: the controller with every object it switches, the five panels,
// two plain tractors and a rival, on the headless world with the simulated ad network. The same
// builder serves scenes 2 and 3 (the field comes from the store), so next/restart really reload.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "gameplay/FInishFinal.h"
#include "gameplay/FailPanel.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "gameplay/MissionFinish.h"
#include "gameplay/MissionStart.h"
#include "gameplay/WinnerPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkyMaterial.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace racetest {

using engine::SceneObject;
using engine::SettingsStore;

// What the last build of the race scene made.
struct Race {
  game::Manager* manager = nullptr;
  SceneObject* tractor[2] = {nullptr, nullptr};
  SceneObject* rival = nullptr;
  SceneObject* positions = nullptr;
  game::MissionStart* versus = nullptr;
  game::MissionFinish* winResult = nullptr;
  game::MissionFinish* lossResult = nullptr;
  game::WinnerPanel* winner = nullptr;
  game::FailPanel* fail = nullptr;
  game::FInishFinal* finish = nullptr;
  // The position in each list is the stored index it stands for, so a test can compare the one
  // active entry with a key such as "ainme".
  std::vector<SceneObject*> aiAvatar, aiName, avatar, nameLabel, pulse, failAvatar, failName;
  // Kept so that tests can compare the current skybox with these very objects.
  std::shared_ptr<engine::SkyMaterial> rainSky, sunSky;
  // Rises by one per race load; tests compare it before and after a wait to prove that a load did
  // or did not happen.
  int builds = 0;
};

class RaceTest : public adstest::AdsTest {
 protected:
  Race race;
  std::unique_ptr<engine::PhysicsWorld> physics;
  // Counted apart from race.builds, because the menu scene is a mere placeholder object and leaves
  // race untouched.
  int menuBuilds = 0;
  std::function<void(Race&)> extra;  // more content for one test, added at the end of each build

  void SetUp() override {
    AdsTest::SetUp();
    // Needed by tests that put rigid bodies on the tractors through extra; it attaches to the
    // world, so the base set-up has to come first.
    physics = std::make_unique<engine::PhysicsWorld>(world.world());
    world.scenes().Register(game::kMenuScene, [this] { ++menuBuilds; SceneObject::Create("Menu"); });
    world.scenes().Register(game::kRiceScene, [this] { Build(); });
    world.scenes().Register(game::kCornScene, [this] { Build(); });
  }
  void TearDown() override {
    // The controller and versus panel are reached through statics that outlive a test, so they are
    // cleared before the base class tears down.
    game::Manager::Instance.reset();
    game::MissionStart::instance.reset();
    engine::RenderSettings::Reset();
    // A test may end while paused; a time scale left at 0 would freeze delayed calls in the next
    // one.
    engine::Time::timeScale = 1.0f;
    AdsTest::TearDown();
  }

  // Writes just the keys given; others keep their values, so a loop over cases must set every key
  // that its cases depend on. Call it before Open for values read at creation, such as the versus
  // panel's balances.
  static void Keys(std::initializer_list<std::pair<const char*, int>> kv) {
    for (const auto& [k, v] : kv) SettingsStore::SetInt(k, v);
  }
  static int Key(std::string_view k) { return SettingsStore::GetInt(k); }

  // Loads the race scene of the stored field now.
  void Open() { ASSERT_TRUE(world.scenes().LoadNow(game::RaceScene())); }

  // A facade whose rewarded formats never fill (every reward choice fails), or the default one.
  void Ads(bool rewardedFill) {
    // Call before Open, as the waiting below would otherwise use up seconds of the race's opening.
    std::vector<std::string> s = {"consent.stored=obtained", "interstitial.latency=0.2", "rewarded.latency=0.2",
                                  "rewarded_interstitial.latency=0.2", "banner.latency=0.5"};
    if (!rewardedFill) {
      s.push_back("rewarded.fill=never");
      s.push_back("rewarded_interstitial.fill=never");
    }
    std::string why;
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(net().SetOverrides(s, why)) << why;
    net().Reset();
    ASSERT_NE(MakeFacade(), nullptr);
    StepSeconds(5.5);  // the facade's preload
  }

  // Reads the object's own flag, not its parents': a child can count as active inside a closed
  // panel. An empty reference counts as inactive.
  bool Active(const engine::Ref<SceneObject>& o) const { return o.exists() && o->activeSelf(); }
  static bool Active(const SceneObject* o) { return o && o->activeSelf(); }

  static SceneObject* Obj(const std::string& name, SceneObject* parent, bool active = true) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->SetActive(active);
    return o;
  }
  static SceneObject* Ui(const std::string& name, SceneObject* parent, bool active = true) {
    SceneObject* o = engine::RectTransform::Create(name, parent)->sceneObject();
    o->SetActive(active);
    return o;
  }
  static engine::Text* Label(const std::string& name, SceneObject* parent) {
    return Ui(name, parent)->AddComponent<engine::Text>();
  }
  // Makes n inactive entries named stem0, stem1 and so on. The component gets the returned
  // references, the test gets raw pointers in out, both in the same order.
  static std::vector<engine::Ref<SceneObject>> List(const std::string& stem, SceneObject* parent, int n,
                                                    std::vector<SceneObject*>& out) {
    std::vector<engine::Ref<SceneObject>> refs;
    out.clear();
    for (int i = 0; i < n; ++i) {
      out.push_back(Ui(stem + std::to_string(i), parent, false));
      refs.emplace_back(out.back());
    }
    return refs;
  }

  void Build() {
    const int builds = race.builds + 1;
    // Drops every pointer and list of the previous scene; only the build count is carried over, so
    // a third load leaves builds at 3.
    race = Race{};
    race.builds = builds;
    SceneObject* canvas = engine::RectTransform::Create("Canvas", nullptr, true)->sceneObject();
    canvas->AddComponent<engine::Canvas>();

    SceneObject* root = Obj("Manager", nullptr);
    // Whatever the component runs while being added sees its fields unset; they are filled below,
    // before the world steps again.
    game::Manager* m = root->AddComponent<game::Manager>();
    race.manager = m;
    m->Positions = race.positions = Obj("Positions", nullptr);
    // Away from the origin and turned by 90 degrees, so a tractor that was never moved to the
    // start pose fails the comparison.
    race.positions->SetPositionAndRotation({10, 0.5f, 5}, engine::Quaternion::Euler(0, 90, 0));
    m->Normallvl = Obj("Normallvl", nullptr, false);
    // With two tractors, a stored index of 2 is the first one past the list.
    for (int i = 0; i < 2; ++i) {
      race.tractor[i] = Obj("Tractor" + std::to_string(i), nullptr, false);
      m->TractorPly.emplace_back(race.tractor[i]);
    }
    m->AiPlayer = race.rival = Obj("AiPlayer", nullptr, false);
    m->Rains = Obj("Rains", nullptr, false);
    m->mone = Obj("mone", nullptr, false);
    m->mtwo = Obj("mtwo", nullptr, false);
    m->mthree = Obj("mthree", nullptr, false);
    race.rainSky = engine::SkyMaterial::Create("rain", {0.3f, 0.3f, 0.35f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1});
    race.sunSky = engine::SkyMaterial::Create("sunny", {0.3f, 0.5f, 0.9f, 1}, {0.8f, 0.9f, 1, 1}, {0.3f, 0.3f, 0.3f, 1});
    // Order matters: the rain sky comes first, yet weather 1 shows rain and weather 0 sun, so the
    // stored value is not the position in this list.
    m->skyboxes = {race.rainSky, race.sunSky};
    m->NewMat = engine::Material::Create("crop");

    m->StartLoading = Ui("StartLoading", canvas, false);
    m->ControlerBtn = Ui("ControlerBtn", canvas);
    m->LoadingPanel = Ui("LoadingPanel", canvas, false);
    m->PausePanel = Ui("PausePanel", canvas, false);
    // Both control schemes and both weather buttons start active, so finding one of a pair off
    // shows that the controller switched it.
    m->Stering = Ui("Stering", canvas);
    m->Rightlft = Ui("Rightlft", canvas);
    m->RainsBtn = Ui("RainsBtn", canvas);
    m->DayBtn = Ui("DayBtn", canvas);
    m->pnametxt = Label("pnametxt", canvas);
    m->Stagesin = Label("Stagesin", canvas);
    m->Progress = Ui("Progress", canvas)->AddComponent<engine::Slider>();
    m->AiProgress = Ui("AiProgress", canvas)->AddComponent<engine::Slider>();
    std::vector<SceneObject*> rivalLabels;
    m->ainame = List("ainame", canvas, 5, rivalLabels);

    // Versus panel.
    SceneObject* vs = Ui("VSp", canvas, false);
    m->VSp = vs;
    auto* ms = vs->AddComponent<game::MissionStart>();
    race.versus = ms;
    ms->UserCoins = Label("UserCoins", vs);
    ms->AiCoins = Label("AiCoins", vs);
    ms->uName = Label("uName", vs);
    ms->Avatar = List("Avatar", vs, game::kAvatarCount, race.avatar);
    // The sizes match the failure panel's lists, four avatars and five names, since the same
    // stored "aiavtr" and "ainme" index both.
    ms->AiAvatar = List("AiAvatar", vs, 4, race.aiAvatar);
    ms->AiName = List("AiName", vs, 5, race.aiName);

    // Finish display.
    SceneObject* display = Ui("DisplayP", canvas, false);
    m->DisplayP = display;
    race.finish = display->AddComponent<game::FInishFinal>();
    race.finish->Win = Ui("Win", display, false);
    race.finish->Lost = Ui("Lost", display, false);

    // Result panels with their outcome panels inside.
    auto result = [&](const std::string& name) {
      // Starts closed because opening has effects: the tests activate the panel themselves and
      // count a payout for each opening.
      SceneObject* panel = Ui(name, canvas, false);
      auto* r = panel->AddComponent<game::MissionFinish>();
      r->UserCoins = Label("UserCoins", panel);
      r->AiCoins = Label("AiCoins", panel);
      r->Winner = Ui("Winner", panel, false);
      r->Looser = Ui("Looser", panel, false);
      r->NextBtn = Ui("NextBtn", panel, false);
      r->PlayAgian = Ui("PlayAgian", panel, false);
      r->Pagt = Ui("Pagt", panel, false);
      return r;
    };
    race.winResult = result("Complete");
    m->Complete = race.winResult->sceneObject();
    race.lossResult = result("FailLevel");
    m->FailLevel = race.lossResult->sceneObject();

    // Active itself inside the closed result panel, so opening Complete opens both. That is how a
    // win pays twice: 100 coins become 300 at once and 500 after 1.5 s.
    SceneObject* wp = Ui("WinnerPanel", m->Complete.get());
    race.winner = wp->AddComponent<game::WinnerPanel>();
    race.winner->Totlcoins = Label("Totlcoins", wp);
    race.winner->Name = Label("Name", wp);
    std::vector<SceneObject*> ownAvatars;
    race.winner->Avatar = List("Avatar", wp, game::kAvatarCount, ownAvatars);
    race.winner->AnimatnObj = List("Pulse", wp, 3, race.pulse);
    // List leaves its entries off; the pulsing objects are meant to be visible from the start.
    for (auto* p : race.pulse) p->SetActive(true);

    // Nested like the winner panel, so a loss takes the rival's 900 coins to 1100 and then 1300.
    SceneObject* fp = Ui("FailPanel", m->FailLevel.get());
    race.fail = fp->AddComponent<game::FailPanel>();
    race.fail->AiCoins = Label("AiCoins", fp);
    std::vector<SceneObject*> failPulse;
    race.fail->AiAvatar = List("AiAvatar", fp, 4, race.failAvatar);
    race.fail->AiName = List("AiName", fp, 5, race.failName);
    race.fail->AnimatnObj = List("Pulse", fp, 2, failPulse);
    race.nameLabel = rivalLabels;
    // Runs last so that the hook finds race completely filled, and again on each reload, so its
    // additions survive a restart.
    if (extra) extra(race);
  }
};

}  // namespace racetest
