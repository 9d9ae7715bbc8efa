// The start and result panels: the rival drawn on a field's first level and kept later, the
// payouts and their moments, the result panel's buttons, the finish display's 2 s and 3.5 s, and
// the pulse of the outcome panels.
#include "RaceFixture.h"

#include <set>

#include "platform/app/Random.h"

namespace racetest {

int ActiveIndex(const std::vector<SceneObject*>& list) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(list.size()); ++i)
    if (list[i]->activeSelf()) {
      if (found >= 0) return -2;  // more than one shown
      found = i;
    }
  return found;
}

TEST_F(RaceTest, FirstLevelDrawsTheRivalAndLaterLevelsKeepIt) {
  std::set<int> avatars, names;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    engine::Random::InitState(seed);
    Keys({{"fields", 2}, {"cornlevel", 0}, {"aiavtr", 0}, {"ainme", 0}});
    Open();
    ASSERT_TRUE(world.StepUntil([&] { return Active(race.manager->VSp); }, 7 * 60));
    const int a = Key("aiavtr"), n = Key("ainme");
    EXPECT_EQ(ActiveIndex(race.aiAvatar), a);
    EXPECT_EQ(ActiveIndex(race.aiName), n);
    EXPECT_EQ(race.versus->aI, a);
    EXPECT_EQ(race.versus->nI, n);
    EXPECT_EQ(race.versus->oa.get(), race.aiAvatar[static_cast<std::size_t>(a)]);
    avatars.insert(a);
    names.insert(n);
  }
  EXPECT_GT(avatars.size(), 1u) << "the first level draws a rival, it does not keep the stored one";
  EXPECT_GT(names.size(), 1u);

  // Later levels, whatever the generator says, show the stored rival; so does the failure panel.
  for (std::uint32_t seed : {3u, 9u}) {
    engine::Random::InitState(seed);
    Keys({{"fields", 2}, {"cornlevel", 2}, {"aiavtr", 3}, {"ainme", 4}});
    Open();
    world.Step();
    EXPECT_EQ(ActiveIndex(race.aiAvatar), 3);
    EXPECT_EQ(ActiveIndex(race.aiName), 4);
    race.manager->FailLevel->SetActive(true);
    EXPECT_EQ(ActiveIndex(race.failAvatar), 3);
    EXPECT_EQ(ActiveIndex(race.failName), 4);
    EXPECT_EQ(Key("aiavtr"), 3);
    EXPECT_EQ(Key("ainme"), 4);
  }
}

TEST_F(RaceTest, VersusPanelShowsTheProfileAndTheBalancesAtCreation) {
  SettingsStore::SetString("name", "Ravi");
  Keys({{"fields", 1}, {"chonelevel", 1}, {"avatar", 6}, {"ucoins", 340}, {"aicoins", 900}});
  Open();
  world.Step();
  EXPECT_EQ(race.versus->uName->text, "Ravi");
  EXPECT_EQ(ActiveIndex(race.avatar), 6);
  EXPECT_EQ(race.versus->UserCoins->text, "340");
  EXPECT_EQ(race.versus->AiCoins->text, "900");
  Keys({{"ucoins", 1}});
  world.Step(3);
  EXPECT_EQ(race.versus->UserCoins->text, "340") << "not refreshed after creation";
}

// Stored indices past the lists show entry 0 in every panel, with one log line per bad key.
TEST_F(RaceTest, PanelsFallBackToTheFirstEntryForBadIndices) {
  Keys({{"fields", 1}, {"chonelevel", 2}, {"avatar", 12}, {"aiavtr", 9}, {"ainme", -1}, {"WinnerCheck", 2}});
  Open();
  world.Step();
  EXPECT_EQ(ActiveIndex(race.avatar), 0);
  EXPECT_EQ(ActiveIndex(race.aiAvatar), 0);
  EXPECT_EQ(ActiveIndex(race.aiName), 0);
  world.StepSeconds(6.1);  // the controller shows the rival's name label too
  EXPECT_EQ(ActiveIndex(race.nameLabel), 0);
  race.manager->FailLevel->SetActive(true);
  race.manager->Complete->SetActive(true);
  EXPECT_EQ(ActiveIndex(race.failAvatar), 0);
  EXPECT_EQ(ActiveIndex(race.failName), 0);
  for (const char* key : {"\"avatar\"", "\"aiavtr\"", "\"ainme\""})
    EXPECT_EQ(world.log().CountContaining(key), 1u) << key;
}

// A win with both the result and the winner panel pays the player 400 (200 at once, 200 after
// 1.5 s); a loss with the result and failure panel pays the rival 400 the same way.
TEST_F(RaceTest, PayoutsOfAWinAndOfALoss) {
  struct Case {
    int winner;
    const char* paid;
    const char* unpaid;
  };
  for (const Case c : {Case{2, "ucoins", "aicoins"}, Case{1, "aicoins", "ucoins"}}) {
    Keys({{"fields", 1}, {"chonelevel", 2}, {"ucoins", 100}, {"aicoins", 900}, {"WinnerCheck", c.winner}});
    Open();
    world.Step();
    const int before = Key(c.paid), other = Key(c.unpaid);
    game::MissionFinish* result = c.winner == 2 ? race.winResult : race.lossResult;
    result->sceneObject()->SetActive(true);
    EXPECT_EQ(Key(c.paid), before + 200);
    const engine::Text* total = c.winner == 2 ? race.winner->Totlcoins.get() : race.fail->AiCoins.get();
    EXPECT_EQ(total->text, std::to_string(before + 200));
    world.StepSeconds(1.4);
    EXPECT_EQ(Key(c.paid), before + 200);
    EXPECT_FALSE(Active(result->Winner) || Active(result->Looser));
    world.StepSeconds(0.2);
    EXPECT_EQ(Key(c.paid), before + 400);
    EXPECT_EQ(Key(c.unpaid), other);
    EXPECT_EQ(Active(result->Winner), c.winner == 2);
    EXPECT_EQ(Active(result->Looser), c.winner == 1);
    world.Step();
    EXPECT_EQ(result->UserCoins->text, std::to_string(Key("ucoins")));
    EXPECT_EQ(result->AiCoins->text, std::to_string(Key("aicoins")));
    // Each opening pays again.
    result->sceneObject()->SetActive(false);
    result->sceneObject()->SetActive(true);
    world.StepSeconds(1.6);
    EXPECT_EQ(Key(c.paid), before + 800);
  }
}

TEST_F(RaceTest, ResultPanelOffersOnlyReplayAfterAFieldsLastLevel) {
  struct Case {
    int fields, level;
    bool last;
  };
  for (const Case c : {Case{1, 4, true}, Case{1, 3, false}, Case{2, 5, true}, Case{2, 4, false}, Case{1, 0, false}}) {
    Keys({{"fields", c.fields}, {"chonelevel", c.level}, {"cornlevel", c.level}});
    Open();
    world.Step();
    race.winResult->sceneObject()->SetActive(true);
    EXPECT_EQ(Active(race.winResult->PlayAgian), c.last) << c.fields << "/" << c.level;
    EXPECT_EQ(Active(race.winResult->NextBtn), !c.last);
    EXPECT_EQ(Active(race.winResult->Pagt), !c.last);
  }
}

// The interstitial is asked for 2 s after the finish display opens, the outcome shows at 3.5 s and
// the player's tractor goes away with it. Both are game time: the full-screen ad pauses the game
// while it shows, so the outcome comes 1.5 s of play after the ad closes.
TEST_F(RaceTest, FinishDisplayAdAtTwoSecondsOutcomeAtThreeAndAHalf) {
  Ads(true);
  for (int winner : {2, 1}) {
    Keys({{"fields", 1}, {"chonelevel", 1}, {"tractor", 1}, {"WinnerCheck", winner}});
    Open();
    world.Step();
    ASSERT_FALSE(net().showing());
    race.manager->DisplayP->SetActive(true);
    const double opened = engine::Time::timeSinceLevelLoad;
    auto since = [&] { return engine::Time::timeSinceLevelLoad - opened; };
    ASSERT_TRUE(StepUntil([&] { return net().showing().has_value(); }, 5.0));
    EXPECT_NEAR(since(), 2.0, 2.5 / 60.0);
    EXPECT_EQ(net().showing()->ad->format(), adstest::AdFormat::Interstitial);
    ASSERT_TRUE(StepUntil([&] { return Active(race.finish->Win) || Active(race.finish->Lost); }, 60.0));
    EXPECT_NEAR(since(), 3.5, 2.5 / 60.0);
    EXPECT_FALSE(net().showing());
    EXPECT_EQ(Active(race.finish->Win), winner == 2);
    EXPECT_EQ(Active(race.finish->Lost), winner != 2);
    EXPECT_FALSE(Active(race.tractor[1]));
    StepSeconds(3.0);  // the interstitial reloads for the next case
  }
}

TEST_F(RaceTest, OutcomePanelsPulseTheirObjectsInTurn) {
  Keys({{"fields", 1}, {"chonelevel", 2}, {"WinnerCheck", 2}});
  Open();
  world.Step();
  race.manager->Complete->SetActive(true);
  auto scales = [&] {
    std::vector<float> s;
    for (auto* p : race.pulse) s.push_back(p->localScale().x);
    return s;
  };
  using V = std::vector<float>;
  world.StepSeconds(0.95);
  EXPECT_EQ(scales(), (V{1, 1, 1}));
  world.StepSeconds(0.1);  // 1.05
  EXPECT_EQ(scales(), (V{1.3f, 1, 1}));
  world.StepSeconds(0.2);  // 1.25
  EXPECT_EQ(scales(), (V{1, 1, 1}));
  world.StepSeconds(0.1);  // 1.35
  EXPECT_EQ(scales(), (V{1, 1.3f, 1}));
  world.StepSeconds(0.6);  // 1.95: the last one has been and gone
  EXPECT_EQ(scales(), (V{1, 1, 1}));
}

}  // namespace racetest
