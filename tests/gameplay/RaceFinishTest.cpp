#include "gameplay/AITractor.h"
#include "gameplay/ChonaAI.h"
#include "gameplay/ChoonaField.h"
#include "gameplay/CornAiField.h"
#include "gameplay/CornAiTractor.h"
#include "gameplay/CornField.h"
#include "gameplay/CornPlayer.h"
#include "gameplay/PlayerTractor.h"
#include "gameplay/FieldFixture.h"

namespace fields_test {
namespace {

using engine::SettingsStore;

// A rice race one patch from either finish: two player patches in a row at z = 0, two rival patches
// at z = 4, a player tractor with a plough and a rival with its AI plough.
struct RiceRace : RaceScene {
  SceneObject* playerBody;
  SceneObject* rivalBody;
  game::PlayerTractor* player;
  game::AITractor* rival;

  RiceRace() {
    SettingsStore::SetInt("fields", 1);
    for (int i = 0; i < 2; ++i) AddPatch<game::ChoonaField>({2.0f * i, 0, 0}, false);
    for (int i = 0; i < 2; ++i) AddPatch<game::ChonaAI>({2.0f * i, 0, 4}, true);
    playerBody = KinematicTractor("Player", {-3, 0, 0});
    player = playerBody->AddComponent<game::PlayerTractor>();
    Implement("Hall", playerBody, {0.8f, 0, 0});
    rivalBody = KinematicTractor("Rival", {-3, 0, 4});
    rival = rivalBody->AddComponent<game::AITractor>();
    Implement("AIHall", rivalBody, {0.8f, 0, 0});
    manager->Progress->setValue(game::PlayerTractor::kTarget - 1);
    manager->AiProgress->setValue(game::AITractor::kTarget - 1);
    w.Step();
  }
};

TEST(RaceFinish, PlayerFinishStopsEveryPatchAndTheRival) {
  RiceRace r;
  DriveX(r, r.playerBody, 2.8f);  // over the first patch only
  EXPECT_EQ(r.PlayerCount(), game::PlayerTractor::kTarget);
  r.w.Step();
  EXPECT_TRUE(Active(r.manager->Complete));
  EXPECT_TRUE(Active(r.manager->DisplayP));
  EXPECT_FALSE(Active(r.manager->ControlerBtn));
  EXPECT_FALSE(Active(r.manager->FailLevel));
  EXPECT_EQ(SettingsStore::GetInt("WinnerCheck"), 2);
  EXPECT_FALSE(r.player->Check);
  for (SceneObject* p : r.playerPatches) EXPECT_TRUE(RaceScene::Worked(p));
  for (SceneObject* p : r.rivalPatches) {
    EXPECT_TRUE(RaceScene::Worked(p));
    EXPECT_FALSE(p->GetComponent<game::ChonaAI>()->enabled());
  }
  // The rival drives over its last patches afterwards: nothing counts and it cannot finish.
  DriveX(r, r.rivalBody, 6.0f);
  EXPECT_EQ(r.RivalCount(), game::AITractor::kTarget - 1);
  EXPECT_FALSE(Active(r.manager->FailLevel));
  EXPECT_EQ(SettingsStore::GetInt("WinnerCheck"), 2);
}

TEST(RaceFinish, AfterTheRivalsFinishThePlayersPatchesKeepTheirCollidersButCountNoMore) {
  RiceRace r;
  DriveX(r, r.rivalBody, 2.8f);
  r.w.Step();
  EXPECT_TRUE(Active(r.manager->FailLevel));
  EXPECT_TRUE(Active(r.manager->DisplayP));
  EXPECT_FALSE(Active(r.manager->ControlerBtn));
  EXPECT_EQ(SettingsStore::GetInt("WinnerCheck"), 1);
  EXPECT_FALSE(r.rival->Check);
  for (SceneObject* p : r.playerPatches) {
    EXPECT_TRUE(p->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(p->GetComponent<game::ChoonaField>()->enabled());
  }
  EXPECT_TRUE(r.rivalPatches[1]->GetComponent<engine::BoxCollider>()->enabled());
  // The player's plough still passes through live triggers; a stopped patch must not count, or the
  // player would finish as well.
  DriveX(r, r.playerBody, 6.0f);
  r.w.Step();
  EXPECT_EQ(r.PlayerCount(), game::PlayerTractor::kTarget - 1);
  EXPECT_TRUE(RaceScene::Stage(r.playerPatches[0], 0));
  EXPECT_FALSE(Active(r.manager->Complete));
  EXPECT_EQ(SettingsStore::GetInt("WinnerCheck"), 1);
}

// Both counters at their targets in the same frame (corn field): exactly one side finishes.
TEST(RaceFinish, OnlyOneSideFinishesWhenBothReachTheTargetInOneFrame) {
  RaceScene s;
  SettingsStore::SetInt("fields", 2);
  auto* player = SceneObject::Create("Player")->AddComponent<game::CornPlayer>();
  auto* rival = SceneObject::Create("Rival")->AddComponent<game::CornAiTractor>();
  s.w.Step();
  s.manager->Progress->setValue(game::CornPlayer::kTarget);
  s.manager->AiProgress->setValue(game::CornAiTractor::kTarget);
  player->Check = rival->Check = true;
  s.w.Step(3);
  EXPECT_NE(Active(s.manager->Complete), Active(s.manager->FailLevel));
  EXPECT_EQ(SettingsStore::GetInt("WinnerCheck"), Active(s.manager->Complete) ? 2 : 1);
  EXPECT_FALSE(player->Check);
  EXPECT_FALSE(rival->Check);
}

}  // namespace
}  // namespace fields_test
