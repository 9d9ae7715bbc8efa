#include <vector>

#include "gameplay/AIWateeCheck.h"
#include "gameplay/TractorWater.h"
#include "gameplay/FieldFixture.h"

namespace fields_test {
namespace {

using engine::SettingsStore;

constexpr float kFrame = 1.0f / 64.0f;  // exact in binary, so waits end on known frames

struct Crops {
  std::vector<SceneObject*> objects;
  explicit Crops(int n) {
    for (int i = 0; i < n; ++i) {
      SceneObject* crop = SceneObject::Create("Crop" + std::to_string(i));
      for (int s = 0; s < 3; ++s) SceneObject::Create("Stage" + std::to_string(s), crop)->SetActive(s == 0);
      objects.push_back(crop);
    }
  }
  std::vector<engine::Ref<SceneObject>> refs() const { return {objects.begin(), objects.end()}; }
  int watered() const {
    int n = 0;
    for (SceneObject* c : objects) n += Active(c->GetChild(2)) ? 1 : 0;
    return n;
  }
};

// Steps frame by frame and notes the game time at which each further crop shows its watered stage.
std::vector<double> WateringTimes(test::HeadlessWorld& w, const Crops& crops, int frames) {
  std::vector<double> times;
  const int before = crops.watered();
  for (int i = 0; i < frames; ++i) {
    w.Step();
    while (before + static_cast<int>(times.size()) < crops.watered()) times.push_back(engine::Time::time);
  }
  return times;
}

void ExpectCadence(const std::vector<double>& times, double start, float step, std::size_t count) {
  ASSERT_EQ(times.size(), count);
  // The first crop one step after watering began; then one step apiece, the next step starting in
  // the frame after the last one ended.
  EXPECT_NEAR(times[0] - start, step, kFrame + 1e-6);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], step + kFrame, 1e-6) << i;
}

TEST(Watering, PlayerWatersOneCropEveryQuarterSecondUntilStopped) {
  test::HeadlessWorld w(kFrame);
  SettingsStore::OpenInMemory();
  Crops crops(12);
  SceneObject* jet = SceneObject::Create("Waterpart");
  SceneObject* btn = AnimatedPart("Btn");
  auto* water = SceneObject::Create("Water")->AddComponent<game::TractorWater>();
  water->Waterpart = jet;
  water->Btn = btn;
  water->Allfasl = crops.refs();
  w.Step();
  EXPECT_EQ(SettingsStore::GetInt("aiwater"), 1);
  EXPECT_FALSE(jet->activeSelf());
  EXPECT_TRUE(Playing(btn));
  EXPECT_EQ(WateringTimes(w, crops, 64).size(), 0u);  // nothing until the button

  water->WaterFun();
  const double start = engine::Time::time;
  EXPECT_FALSE(Playing(btn));
  const auto times = WateringTimes(w, crops, 64 * 2);  // two seconds: 7 steps of 17 frames
  EXPECT_TRUE(jet->activeSelf());
  ExpectCadence(times, start, game::TractorWater::kStepSeconds, 7);

  // Stopping lets the waiting step finish its crop and starts no other.
  water->Wateroff();
  EXPECT_FALSE(jet->activeSelf());
  EXPECT_TRUE(Playing(btn));
  const auto after = WateringTimes(w, crops, 64 * 2);
  EXPECT_LE(after.size(), 1u);
  EXPECT_EQ(crops.watered(), 7 + static_cast<int>(after.size()));
  EXPECT_EQ(water->Allfasl.size(), 12u - crops.watered());
}

TEST(Watering, RivalWatersOneCropEveryFourTenthsFromItsStart) {
  test::HeadlessWorld w(kFrame);
  SettingsStore::OpenInMemory();
  Crops crops(10);
  SceneObject* jet = SceneObject::Create("Waterpart");
  jet->SetActive(false);
  SceneObject* holder = SceneObject::Create("RivalWater");
  holder->SetActive(false);
  auto* water = holder->AddComponent<game::AIWateeCheck>();
  water->Waterpart = jet;
  water->Allfasl = crops.refs();
  w.Step(10);
  EXPECT_EQ(crops.watered(), 0);

  holder->SetActive(true);  // the rival comes on at the end of the versus panel
  EXPECT_EQ(SettingsStore::GetInt("aiwater"), 1);
  const double start = engine::Time::time + kFrame;  // its first step starts in the next frame
  const auto times = WateringTimes(w, crops, 64 * 3);  // three seconds: 7 steps of 26.6 frames
  EXPECT_TRUE(jet->activeSelf());
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times[0] - start, game::AIWateeCheck::kStepSeconds, kFrame + 1e-6);
  for (std::size_t i = 1; i < times.size(); ++i)
    EXPECT_NEAR(times[i] - times[i - 1], game::AIWateeCheck::kStepSeconds + kFrame, kFrame + 1e-6) << i;
  EXPECT_EQ(times.size(), 7u);
}

TEST(Watering, RunsOnAfterTheCropsAreAllWateredAndHarmsNothing) {
  test::HeadlessWorld w(kFrame);
  SettingsStore::OpenInMemory();
  auto* water = SceneObject::Create("Water")->AddComponent<game::TractorWater>();
  w.Step();
  water->WaterFun();
  w.Step(64);  // no crops, no jet, no button: nothing to show and nothing breaks
  EXPECT_TRUE(water->Allfasl.empty());
}

}  // namespace
}  // namespace fields_test
