// The race scene controller on a small fixture scene: the opening up to the rival's start, the
// level and field hand-over of the next button, restart/home/practice, the advertisement-granted
// weather and controls, pause, music and the stored tractor.
#include "RaceFixture.h"

#include <fstream>
#include <sstream>

#include "gameplay/WaypointsGroup.h"
#include "gameplay/WaypointsTraveler.h"
#include "platform/analytics_sdk/FirebaseAnalytics.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/VMX_Settings.h"

namespace racetest {

using game::Manager;

constexpr float kFrame = 1.0f / 60.0f;

using Writes = std::vector<std::pair<std::string, int>>;

// The integer writes of the race code, in order, while it lives.
struct KeyWrites {
  Writes writes;
  engine::Event<std::string_view, int>::Token token;
  KeyWrites() : token(game::KeyWritten.Subscribe([this](std::string_view k, int v) { writes.emplace_back(k, v); })) {}
  ~KeyWrites() { game::KeyWritten.Unsubscribe(&token); }
};

TEST_F(RaceTest, RivalStartsTwelveSecondsInOnAFirstLevelAndSixOtherwise) {
  struct Case {
    int fields, level;
    double start;
    int shown;  // the level label
  };
  SettingsStore::SetString("name", "Asha");
  // A stored level past the field's last plays (and shows) the last level.
  for (const Case c : {Case{1, 0, 12.0, 1}, Case{1, 3, 6.0, 4}, Case{2, 0, 12.0, 1}, Case{2, 5, 6.0, 6},
                       Case{1, 8, 6.0, 5}, Case{2, 6, 6.0, 6}}) {
    Keys({{"fields", c.fields}, {"chonelevel", c.fields == 1 ? c.level : 0},
          {"cornlevel", c.fields == 1 ? 0 : c.level}, {"ainme", 0}});
    Open();
    Manager* m = race.manager;
    world.Step();
    const bool first = c.level == 0;
    EXPECT_EQ(Active(m->StartLoading), first) << c.fields << "/" << c.level;
    EXPECT_EQ(Active(m->VSp), !first);
    EXPECT_EQ(Active(m->Normallvl), c.fields == 1);
    EXPECT_EQ(m->Stagesin->text, std::to_string(c.shown));
    EXPECT_EQ(m->pnametxt->text, "");
    ASSERT_TRUE(world.StepUntil([&] { return Active(race.rival); }, 20 * 60));
    EXPECT_NEAR(engine::Time::timeSinceLevelLoad, c.start, 2.5 * kFrame) << c.fields << "/" << c.level;
    EXPECT_FALSE(Active(m->VSp));
    EXPECT_FALSE(Active(m->StartLoading));
    EXPECT_EQ(m->pnametxt->text, "Asha");
    // The versus panel wrote "ainme" on a first level; the controller shows that same label.
    const int shown = Key("ainme");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Active(race.nameLabel[i]), i == shown) << i;
  }
  ASSERT_TRUE(engine::analytics::FirebaseAnalytics::Flush());
  std::ifstream events(engine::analytics::FirebaseAnalytics::file());
  std::stringstream all;
  all << events.rdbuf();
  EXPECT_NE(all.str().find("\"GameStart\""), std::string::npos);
}

// Every level of both fields in turn through the next button: the level key of the new field is
// written, rice 4 hands over to corn 0 in scene 3 and corn 5 to rice 0 in scene 2, and no key ever
// leaves its range. At a hand-over the new field's level goes in before "fields", so the stored
// field never points at a stale level. The load waits the full 10 s behind the loading overlay.
TEST_F(RaceTest, NextButtonWalksBothFieldsAndHandsOver) {
  Keys({{"fields", 1}, {"chonelevel", 0}, {"cornlevel", 3}});
  Open();
  KeyWrites log;
  auto& writes = log.writes;
  struct Step {
    int fields, rice, corn, scene;
  };
  const Step expected[] = {{1, 1, 3, 2}, {1, 2, 3, 2}, {1, 3, 3, 2}, {1, 4, 3, 2}, {2, 4, 0, 3}, {2, 4, 1, 3},
                           {2, 4, 2, 3}, {2, 4, 3, 3}, {2, 4, 4, 3}, {2, 4, 5, 3}, {1, 0, 5, 2}};
  int fields = 1;
  for (const Step& e : expected) {
    world.Step();
    const int builds = race.builds;
    writes.clear();
    race.manager->NextBtn();
    EXPECT_TRUE(Active(race.manager->LoadingPanel));
    EXPECT_EQ(Key("fields"), e.fields);
    EXPECT_EQ(Key("chonelevel"), e.rice);
    EXPECT_EQ(Key("cornlevel"), e.corn);
    if (e.fields != fields)
      EXPECT_EQ(writes, (Writes{{e.fields == 2 ? "cornlevel" : "chonelevel", 0}, {"fields", e.fields}}));
    else
      EXPECT_EQ(writes, (Writes{{e.fields == 1 ? "chonelevel" : "cornlevel", e.fields == 1 ? e.rice : e.corn}}));
    fields = e.fields;
    world.StepSeconds(9.9);
    EXPECT_EQ(race.builds, builds) << "loaded before the 10 s were up";
    world.StepSeconds(0.2);
    ASSERT_EQ(race.builds, builds + 1);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneIndex(), e.scene);
  }
}

TEST_F(RaceTest, NextButtonOnATamperedLevelHandsOverInsteadOfCountingOn) {
  struct Case {
    int fields, rice, corn;
    int wantFields, wantRice, wantCorn, scene;
  };
  for (const Case c : {Case{1, 9, 2, 2, 9, 0, 3}, Case{2, 1, 17, 1, 0, 17, 2}, Case{1, -5, 0, 1, 1, 0, 2}}) {
    Keys({{"fields", c.fields}, {"chonelevel", c.rice}, {"cornlevel", c.corn}});
    Open();
    world.Step();
    race.manager->NextBtn();
    EXPECT_EQ(Key("fields"), c.wantFields) << c.rice << "/" << c.corn;
    EXPECT_EQ(Key("chonelevel"), c.wantRice);
    EXPECT_EQ(Key("cornlevel"), c.wantCorn);
    world.StepSeconds(10.1);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneIndex(), c.scene);
  }
}

// The loading wait is 10 s: a second tap in it (on any leaving button) must not count the level on
// again, switch the field or reset the rival's coins.
TEST_F(RaceTest, ASecondLeavingTapDuringTheLoadingWaitDoesNothing) {
  Keys({{"fields", 1}, {"chonelevel", 3}, {"cornlevel", 2}, {"aicoins", 50}});
  Open();
  world.Step();
  const int builds = race.builds;
  race.manager->NextBtn();
  world.StepSeconds(2.0);
  race.manager->NextBtn();
  race.manager->RestartBtn();
  race.manager->HomeBtn();
  EXPECT_EQ(Key("chonelevel"), 4);
  EXPECT_EQ(Key("fields"), 1);
  EXPECT_EQ(Key("aicoins"), 50);
  world.StepSeconds(8.1);
  EXPECT_EQ(race.builds, builds + 1);
  EXPECT_EQ(menuBuilds, 0);
  EXPECT_EQ(engine::SceneManager::GetActiveSceneIndex(), 2);
  world.StepSeconds(12.0);
  EXPECT_EQ(race.builds, builds + 1) << "no second load followed";
  // The new scene's buttons work again.
  race.manager->NextBtn();
  EXPECT_EQ(Key("fields"), 2);
  EXPECT_EQ(Key("cornlevel"), 0);
}

TEST_F(RaceTest, RestartHomeAndPracticeLoadTheirSceneAfterTenSeconds) {
  enum Op { Restart, Home, Practice };
  struct Case {
    Op op;
    int fields, scene;
  };
  for (const Case c : {Case{Restart, 1, 2}, Case{Restart, 2, 3}, Case{Home, 1, 1}, Case{Practice, 2, 2}}) {
    Keys({{"fields", c.fields}, {"chonelevel", 3}, {"cornlevel", 2}, {"aicoins", 50}});
    Open();
    world.Step();
    race.manager->PauseBtnFun();
    if (c.op == Practice) race.manager->ResumeBtn();  // offered only while running
    const int menus = menuBuilds, builds = race.builds;
    if (c.op == Restart) race.manager->RestartBtn();
    if (c.op == Home) race.manager->HomeBtn();
    if (c.op == Practice) race.manager->PracticeModd();
    EXPECT_TRUE(Active(race.manager->LoadingPanel));
    EXPECT_EQ(engine::Time::timeScale, 1.0f) << "restart and home unpause, or the load would never come";
    EXPECT_EQ(Key("aicoins"), c.op == Restart ? 900 : 50);
    world.StepSeconds(9.9);
    EXPECT_EQ(race.builds + menuBuilds, builds + menus);
    world.StepSeconds(0.2);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneIndex(), c.scene);
    EXPECT_EQ(Key("chonelevel"), 3);
    EXPECT_EQ(Key("cornlevel"), 2);
    EXPECT_EQ(Key("fields"), c.fields);
  }
}

// No advertisement to show: the choice is stored, nothing changes on screen, and the next start
// applies it (sky, rain, the two buttons, the control scheme).
TEST_F(RaceTest, WeatherAndControlsWithoutAnAdWaitForTheNextStart) {
  Ads(false);
  Keys({{"fields", 1}, {"chonelevel", 2}, {"weather", 0}, {"controlss", 0}});
  Open();
  world.Step();
  Manager* m = race.manager;
  auto sunnyOnScreen = [&] {
    EXPECT_EQ(engine::RenderSettings::skybox, race.sunSky);
    EXPECT_FALSE(Active(m->Rains));
    EXPECT_FALSE(Active(m->DayBtn));
    EXPECT_TRUE(Active(m->RainsBtn));
    EXPECT_FALSE(Active(m->Stering));
    EXPECT_TRUE(Active(m->Rightlft));
    EXPECT_EQ(game::VMX_Settings::Instance()->mobileController, game::MobileController::SteeringWheel);
  };
  sunnyOnScreen();
  m->WeatherControll(1);
  m->RightLeftBtn();
  world.StepSeconds(8.0);
  EXPECT_EQ(Key("weather"), 1);
  EXPECT_EQ(Key("controlss"), 1);
  sunnyOnScreen();

  m->RestartBtn();
  world.StepSeconds(10.1);
  m = race.manager;
  EXPECT_EQ(engine::RenderSettings::skybox, race.rainSky);
  EXPECT_TRUE(Active(m->Rains));
  EXPECT_TRUE(Active(m->DayBtn));
  EXPECT_FALSE(Active(m->RainsBtn));
  EXPECT_TRUE(Active(m->Stering));
  EXPECT_FALSE(Active(m->Rightlft));
  EXPECT_EQ(game::VMX_Settings::Instance()->mobileController, game::MobileController::TouchScreen);
}

TEST_F(RaceTest, WeatherAndControlsApplyWhenTheRewardIsEarned) {
  Ads(true);
  Keys({{"fields", 2}, {"cornlevel", 1}, {"weather", 1}, {"controlss", 1}});
  Open();
  world.Step();
  Manager* m = race.manager;
  EXPECT_TRUE(Active(m->Rains));
  m->WeatherControll(0);
  EXPECT_EQ(Key("weather"), 0);
  ASSERT_TRUE(net().showing());
  EXPECT_TRUE(Active(m->Rains)) << "applied before the reward";
  ASSERT_TRUE(StepUntil([&] { return !net().showing(); }));
  world.Step();
  EXPECT_FALSE(Active(m->Rains));
  EXPECT_EQ(engine::RenderSettings::skybox, race.sunSky);
  EXPECT_TRUE(Active(m->RainsBtn));

  StepSeconds(3.0);  // the rewarded slot reloads
  m->StearingBtn();
  EXPECT_EQ(Key("controlss"), 2);
  EXPECT_TRUE(Active(m->Stering));
  ASSERT_TRUE(StepUntil([&] { return !net().showing(); }));
  world.Step();
  EXPECT_FALSE(Active(m->Stering));
  EXPECT_TRUE(Active(m->Rightlft));
  EXPECT_EQ(game::VMX_Settings::Instance()->mobileController, game::MobileController::SteeringWheel);
}

// Pause sets the time scale to 0: the opening's delayed calls wait, the player's tractor (a falling
// body here) and the rival on its path stand still, and resume lets everything go on.
TEST_F(RaceTest, PauseFreezesTheOpeningBothTractorsAndTheRivalsPath) {
  extra = [](Race& r) {
    auto* body = r.tractor[0]->AddComponent<engine::Rigidbody>();
    body->setMass(1000.0f);
    r.tractor[0]->AddComponent<engine::BoxCollider>()->setSize({2, 2, 3});
    SceneObject* path = SceneObject::Create("Path0");
    auto* group = path->AddComponent<game::WaypointsGroup>();
    for (float x : {0.0f, 40.0f}) {
      auto wp = std::make_shared<game::Waypoint>();
      wp->xyzPosition = {x, 0, 30};
      group->AddWaypoint(wp);
    }
    auto* traveler = r.rival->AddComponent<game::WaypointsTraveler>();
    traveler->Waypoints = {group, group};
    traveler->AutoStart = true;
  };
  Keys({{"fields", 1}, {"chonelevel", 0}});
  Open();
  world.StepSeconds(1.0);
  race.manager->PauseBtnFun();
  EXPECT_TRUE(Active(race.manager->PausePanel));
  EXPECT_EQ(engine::Time::timeScale, 0.0f);
  const engine::Vector3 tractorAt = race.tractor[0]->position();
  world.StepSeconds(20.0);
  EXPECT_TRUE(Active(race.manager->StartLoading));
  EXPECT_FALSE(Active(race.rival));
  EXPECT_EQ(race.tractor[0]->position(), tractorAt);
  race.manager->ResumeBtn();
  EXPECT_FALSE(Active(race.manager->PausePanel));
  ASSERT_TRUE(world.StepUntil([&] { return Active(race.rival); }, 12 * 60));
  EXPECT_NEAR(engine::Time::timeSinceLevelLoad, 12.0, 2.5 * kFrame);
  EXPECT_NE(race.tractor[0]->position(), tractorAt);

  world.StepSeconds(1.0);
  race.manager->PauseBtnFun();
  const engine::Vector3 rivalAt = race.rival->position(), tractorAt2 = race.tractor[0]->position();
  world.StepSeconds(5.0);
  EXPECT_EQ(race.rival->position(), rivalAt);
  EXPECT_EQ(race.tractor[0]->position(), tractorAt2);
  race.manager->ResumeBtn();
  world.StepSeconds(0.5);
  EXPECT_NE(race.rival->position(), rivalAt);
  EXPECT_NE(race.tractor[0]->position(), tractorAt2);
}

TEST_F(RaceTest, MusicCyclesThroughTheThreePieces) {
  Open();
  world.Step();
  Manager* m = race.manager;
  EXPECT_EQ(m->music, 0);
  const bool want[4][3] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, false, false}};
  for (const auto& w : want) {
    m->MusicControl();
    EXPECT_EQ(Active(m->mone), w[0]);
    EXPECT_EQ(Active(m->mtwo), w[1]);
    EXPECT_EQ(Active(m->mthree), w[2]);
  }
  m->music = 7;  // not a state of the cycle: nothing happens
  m->MusicControl();
  EXPECT_TRUE(Active(m->mone));
  EXPECT_EQ(m->music, 7);
}

// Only the stored tractor is switched on and put on the start pose; an index past the list takes
// the first tractor, with one log line.
TEST_F(RaceTest, TheStoredTractorStartsAtPositions) {
  struct Case {
    int stored, used;
  };
  for (const Case c : {Case{1, 1}, Case{0, 0}, Case{2, 0}, Case{-7, 0}}) {
    world.log().Clear();
    Keys({{"tractor", c.stored}});
    Open();
    world.Step();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Active(race.tractor[i]), i == c.used) << c.stored;
    const SceneObject* t = race.tractor[c.used];
    EXPECT_LT((t->position() - race.positions->position()).magnitude(), 1e-4f);
    EXPECT_LT(engine::Quaternion::Angle(t->rotation(), race.positions->rotation()), 0.01f);
    EXPECT_EQ(world.log().CountContaining("\"tractor\""), c.stored == c.used ? 0u : 1u) << c.stored;
  }
}

}  // namespace racetest
