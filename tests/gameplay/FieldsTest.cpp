#include <string>

#include "gameplay/AITractor.h"
#include "gameplay/ChonaAI.h"
#include "gameplay/ChoonaField.h"
#include "gameplay/CornAiField.h"
#include "gameplay/CornAiTractor.h"
#include "gameplay/CornField.h"
#include "gameplay/CornPlayer.h"
#include "gameplay/GameKeys.h"
#include "gameplay/PlayerTractor.h"
#include "gameplay/FieldFixture.h"

namespace fields_test {
namespace {

using engine::SettingsStore;

// One patch at the origin of the field's kind for its side.
SceneObject* FieldPatch(RaceScene& s, bool corn, bool rival) {
  if (corn) return rival ? s.AddPatch<game::CornAiField>({}, true, true) : s.AddPatch<game::CornField>({}, false, true);
  return rival ? s.AddPatch<game::ChonaAI>({}, true) : s.AddPatch<game::ChoonaField>({}, false);
}

// The player's rice tractor with a plough in front and a seeder behind, driven along a row of
// patches and back: each patch counts once, for the tag that reached it first, through the engine's
// own trigger delivery (which also reaches components that are already switched off).
TEST(FieldPatches, EachPatchCountsOnceForTheFirstTagThatReachesIt) {
  RaceScene s;
  SettingsStore::SetInt("fields", 1);
  for (int i = 0; i < 4; ++i) s.AddPatch<game::ChoonaField>({2.0f * i, 0, 0}, false);
  SceneObject* tractor = KinematicTractor("Tractor", {-3, 0, 0});
  auto* player = tractor->AddComponent<game::PlayerTractor>();
  SceneObject* plough = Implement("Hall", tractor, {1.0f, 0, 0});
  SceneObject* seeder = Implement("Seed", tractor, {-1.0f, 0, 0});
  s.w.Step();
  DriveX(s, tractor, 12.0f);
  DriveX(s, tractor, -12.0f);

  EXPECT_EQ(s.PlayerCount(), 4);
  EXPECT_TRUE(player->Check);
  for (SceneObject* p : s.playerPatches) {
    EXPECT_TRUE(RaceScene::Worked(p)) << p->name();
    EXPECT_FALSE(p->GetComponent<game::ChoonaField>()->enabled());
    // Ploughed, not seeded: the seeder came too late.
    EXPECT_FALSE(RaceScene::Stage(p, 0));
    EXPECT_TRUE(RaceScene::Stage(p, 1));
    EXPECT_FALSE(RaceScene::Stage(p, 3));
  }
  EXPECT_TRUE(Active(plough->GetChild(0)));
  EXPECT_FALSE(Active(seeder->GetChild(0)));
}

// Every tag's stage steps on a fresh patch of each field, the tool effect (never for "Seed"), and
// which side's counter it lands on. The rival's rice tags reach only its own patches; in the corn
// field both strips answer the same tags and a patch counts for its owner.
struct TagCase {
  const char* field;  // "rice" or "corn"
  bool rivalPatch;
  const char* tag;
  bool counts;
  std::vector<int> shown, hidden;
  bool effect;
};

class PatchReaction : public ::testing::TestWithParam<TagCase> {};

TEST_P(PatchReaction, StagesEffectAndCounter) {
  const TagCase& c = GetParam();
  RaceScene s;
  const bool corn = std::string(c.field) == "corn";
  SettingsStore::SetInt("fields", corn ? 2 : 1);
  SceneObject* chona = AnimatedPart("Chona");
  SceneObject* aiChona = AnimatedPart("AiChona");
  if (corn) {
    SceneObject::Create("Player")->AddComponent<game::CornPlayer>();
    SceneObject::Create("Rival")->AddComponent<game::CornAiTractor>();
  } else {
    SceneObject::Create("Player")->AddComponent<game::PlayerTractor>()->Chona = chona;
    SceneObject::Create("Rival")->AddComponent<game::AITractor>()->Chona = aiChona;
  }
  SceneObject* patch = FieldPatch(s, corn, c.rivalPatch);
  // Some later stages showing too, so that the hides of a reaction show as well as its shows.
  for (int i = 0; i < 9; ++i) patch->GetChild(i)->SetActive(i == 0 || i == 1 || i == 3 || i == 4 || i == 5 || i == 6);
  SceneObject* implement = Implement(c.tag, SceneObject::Create("Holder"));
  s.w.Step();

  for (auto& comp : patch->components()) comp->OnTriggerEnter(implement->GetComponent<engine::BoxCollider>());

  const float own = c.rivalPatch ? s.RivalCount() : s.PlayerCount();
  EXPECT_EQ(own, c.counts ? 1 : 0);
  EXPECT_EQ(c.rivalPatch ? s.PlayerCount() : s.RivalCount(), 0);
  EXPECT_EQ(RaceScene::Worked(patch), c.counts);
  for (int i : c.shown) EXPECT_TRUE(RaceScene::Stage(patch, i)) << "stage " << i;
  for (int i : c.hidden) EXPECT_FALSE(RaceScene::Stage(patch, i)) << "stage " << i;
  EXPECT_EQ(Active(implement->GetChild(0)), c.effect);
  const bool rivalStarted = corn ? game::CornAiTractor::Instance->Check : game::AITractor::Instance->Check;
  const bool playerStarted = corn ? game::CornPlayer::Instance->Check : game::PlayerTractor::Instance->Check;
  EXPECT_EQ(rivalStarted, c.counts && c.rivalPatch);
  EXPECT_EQ(playerStarted, c.counts && !c.rivalPatch);
  if (!corn && c.counts && std::string(c.tag).ends_with("Seed")) {
    EXPECT_TRUE(Playing(c.rivalPatch ? aiChona : chona));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tags, PatchReaction,
    ::testing::Values(
        // rice, the player's patches
        TagCase{"rice", false, "Hall", true, {1}, {0}, true},
        TagCase{"rice", false, "water", true, {2}, {1}, true},
        TagCase{"rice", false, "Seed", true, {3, 2}, {}, false},
        TagCase{"rice", false, "Spray", true, {4}, {3}, true},
        TagCase{"rice", false, "Cutting", true, {6, 7}, {5}, true},
        TagCase{"rice", false, "AIHall", false, {0}, {2}, false},
        TagCase{"rice", false, "Water", false, {0, 1}, {2}, false},  // practice's tag, not the race's
        // rice, the rival's patches
        TagCase{"rice", true, "AIHall", true, {1}, {0}, true},
        TagCase{"rice", true, "AIWater", true, {2}, {1}, true},
        TagCase{"rice", true, "AISeed", true, {3, 2}, {}, false},
        TagCase{"rice", true, "AISpray", true, {4}, {3}, true},
        TagCase{"rice", true, "AICutting", true, {6, 7}, {5}, true},
        TagCase{"rice", true, "Hall", false, {0}, {}, false},
        TagCase{"rice", true, "Seed", false, {0}, {2}, false},
        // corn: the same tags on both strips
        TagCase{"corn", false, "Hall", true, {1}, {0}, true},
        TagCase{"corn", false, "Kayari", true, {2}, {}, true},
        TagCase{"corn", false, "Seed", true, {3}, {}, false},
        TagCase{"corn", false, "water", true, {5}, {4, 3}, true},
        TagCase{"corn", false, "Spray", true, {6}, {5}, true},
        TagCase{"corn", false, "Cutting", true, {7, 8}, {6}, true},
        TagCase{"corn", true, "Hall", true, {1}, {0}, true},
        TagCase{"corn", true, "Seed", true, {3}, {}, false},
        TagCase{"corn", true, "Cutting", true, {7, 8}, {6}, true},
        TagCase{"corn", true, "AIHall", false, {0}, {}, false}));

// What a patch shows before the race, by level; only the player's rice patches whiten the crop
// material, and only on levels 1 to 3.
struct PrepCase {
  const char* field;
  bool rivalPatch;
  int level;
  std::vector<int> shown, hidden;
  bool whitened;
};

class PatchPreparation : public ::testing::TestWithParam<PrepCase> {};

TEST_P(PatchPreparation, StagesAndCropColour) {
  const PrepCase& c = GetParam();
  RaceScene s;
  const bool corn = std::string(c.field) == "corn";
  SettingsStore::SetInt(corn ? "cornlevel" : "chonelevel", c.level);
  SceneObject* patch = FieldPatch(s, corn, c.rivalPatch);
  s.w.Step();
  for (int i : c.shown) EXPECT_TRUE(RaceScene::Stage(patch, i)) << "stage " << i;
  for (int i : c.hidden) EXPECT_FALSE(RaceScene::Stage(patch, i)) << "stage " << i;
  EXPECT_EQ(s.manager->NewMat->color == engine::Color::white, c.whitened);
  if (corn) {
    // Crop rows never trigger; on the seeding level the seeds wear the crop material.
    for (std::size_t i = 0; i < patch->GetChild(2)->childCount(); ++i)
      EXPECT_FALSE(patch->GetChild(2)->GetChild(i)->GetComponent<engine::BoxCollider>()->enabled());
    auto* seed = patch->GetChild(3)->GetChild(0)->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(seed->material() == s.manager->NewMat, c.level == 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PatchPreparation,
    ::testing::Values(PrepCase{"rice", false, 0, {0}, {1, 2}, false},
                      PrepCase{"rice", false, 1, {1}, {0}, true},
                      PrepCase{"rice", false, 2, {2}, {0, 1}, true},
                      PrepCase{"rice", false, 3, {1, 3}, {0}, true},
                      PrepCase{"rice", false, 4, {1, 5}, {0}, false},
                      PrepCase{"rice", true, 1, {1}, {0}, false},
                      PrepCase{"rice", true, 4, {1, 5}, {0}, false},
                      PrepCase{"rice", false, 9, {1, 5}, {0}, false},  // past the last level: the last
                      PrepCase{"corn", false, 0, {0}, {1, 2}, false},
                      PrepCase{"corn", false, 1, {1}, {0}, false},
                      PrepCase{"corn", true, 2, {1, 2}, {0, 3}, false},
                      PrepCase{"corn", false, 3, {1, 2, 4}, {0}, false},
                      PrepCase{"corn", false, 4, {2, 5}, {0}, false},
                      PrepCase{"corn", true, 5, {2, 6}, {0}, false}));

// The implement of each level, and the rice seeder's Chona with it.
TEST(Tractors, FitTheImplementOfTheLevel) {
  struct Case {
    bool corn;
    int level;
    const char* fitted;
  };
  for (const Case& c : {Case{false, 0, "Hull"}, Case{false, 1, "Water"}, Case{false, 2, "Seeds"},
                        Case{false, 3, "Spray"}, Case{false, 4, "Cutt"}, Case{true, 0, "Hull"},
                        Case{true, 1, "Kiyari"}, Case{true, 2, "Seeds"}, Case{true, 3, "Water"},
                        Case{true, 4, "Spray"}, Case{true, 5, "Cutt"}}) {
    for (bool rival : {false, true}) {
      RaceScene s;
      SettingsStore::SetInt(c.corn ? "cornlevel" : "chonelevel", c.level);
      std::vector<SceneObject*> all;
      auto part = [&](const char* n) {
        SceneObject* o = SceneObject::Create(n);
        o->SetActive(false);
        all.push_back(o);
        return o;
      };
      SceneObject* t = SceneObject::Create("Tractor");
      if (!c.corn && !rival) {
        auto* p = t->AddComponent<game::PlayerTractor>();
        p->Hull = part("Hull"), p->WaterMachne = part("Water"), p->SeedsMachine = part("Seeds");
        p->SprayMachine = part("Spray"), p->CuttMachine = part("Cutt"), p->Chona = part("Chona");
      } else if (!c.corn) {
        auto* p = t->AddComponent<game::AITractor>();
        p->Hull = part("Hull"), p->Watrmchn = part("Water"), p->SeedsMachine = part("Seeds");
        p->SprayMachine = part("Spray"), p->CuttMachine = part("Cutt"), p->Chona = part("Chona");
      } else if (!rival) {
        auto* p = t->AddComponent<game::CornPlayer>();
        p->Hull = part("Hull"), p->KiyariMachine = part("Kiyari"), p->SeedsMachine = part("Seeds");
        p->WaterMachine = part("Water"), p->SprayMachine = part("Spray"), p->CuttMachine = part("Cutt");
      } else {
        auto* p = t->AddComponent<game::CornAiTractor>();
        p->Hull = part("Hull"), p->KiyariMachine = part("Kiyari"), p->SeedsMachine = part("Seeds");
        p->WaterMachine = part("Water"), p->SprayMachine = part("Spray"), p->CuttMachine = part("Cutt");
      }
      s.w.Step();
      for (SceneObject* o : all) {
        const bool want = o->name() == std::string(c.fitted) || (o->name() == "Chona" && !c.corn && c.level == 2);
        EXPECT_EQ(o->activeSelf(), want) << (c.corn ? "corn " : "rice ") << c.level << (rival ? " rival " : " player ")
                                         << o->name();
      }
    }
  }
}

// The "animators" zones start the implement motion of the level once; the rival's seeder has none.
TEST(Tractors, AnimatorZonesStartTheMotionOfTheLevelOnce) {
  for (int level : {0, 1, 2, 3}) {
    for (bool rival : {false, true}) {
      RaceScene s;
      SettingsStore::SetInt("fields", 2);
      SettingsStore::SetInt("cornlevel", level);
      SceneObject* hal = AnimatedPart("hal");
      SceneObject* kyar = AnimatedPart("kyar");
      SceneObject* sed = AnimatedPart("sed");
      SceneObject* tractor = KinematicTractor("Tractor", {-3, 0, 0});
      if (rival) {
        auto* ai = tractor->AddComponent<game::CornAiTractor>();
        ai->hal = hal, ai->kyar = kyar;
      } else {
        auto* player = tractor->AddComponent<game::CornPlayer>();
        player->hal = hal, player->kyar = kyar, player->sed = sed;
      }
      SceneObject* zone = SceneObject::Create("Zone");
      zone->setTag("animators");
      auto* box = zone->AddComponent<engine::BoxCollider>();
      box->setIsTrigger(true);
      box->setSize({1, 2, 4});
      s.w.Step();
      DriveX(s, tractor, 6.0f);
      EXPECT_FALSE(zone->activeSelf()) << level << (rival ? " rival" : " player");
      EXPECT_EQ(Playing(hal), level == 0);
      EXPECT_EQ(Playing(kyar), level == 1);
      EXPECT_EQ(Playing(sed), level == 2 && !rival);
    }
  }
}

}  // namespace
}  // namespace fields_test
