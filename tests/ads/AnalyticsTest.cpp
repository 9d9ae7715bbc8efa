// Analytics start-up: the dependency check completes off the main thread and only logs; events
// reach events.jsonl one line each, in order.
#include <fstream>
#include <thread>

#include "AdsFixture.h"
#include "ads/InitilizeFirebase.h"
#include "platform/analytics_sdk/FirebaseAnalytics.h"
#include "platform/analytics_sdk/FirebaseApp.h"

namespace adstest {

using engine::analytics::DependencyStatus;
using engine::analytics::FirebaseAnalytics;
using engine::analytics::FirebaseApp;

// Checks that the dependency check finishes on another thread, that the start-up component reports
// it with a single log line, and that logged events reach the file on a flush. The check's
// callback runs on a worker, so WaitForChecks must come before a test reads what the callback
// wrote. The simulated status is static and outlives a test, so TearDown sets it back to
// Available.
class AnalyticsTest : public AdsTest {
 protected:
  void TearDown() override {
    // Comes first so that no check is still running while the status and the fixture's state are
    // reset.
    FirebaseApp::WaitForChecks();
    FirebaseApp::SetSimulatedStatus(DependencyStatus::Available);
    AdsTest::TearDown();
  }
};

TEST_F(AnalyticsTest, DependencyCheckCompletesOnAWorkerThread) {
  std::thread::id completedOn;
  // The callback writes to a local by reference, so the wait below must finish before the value is
  // read or the test returns.
  FirebaseApp::CheckAndFixDependenciesAsync([&](DependencyStatus) { completedOn = std::this_thread::get_id(); });
  FirebaseApp::WaitForChecks();
  // A default id means no thread, which catches a callback that never ran; the comparison below
  // would pass in that case.
  EXPECT_NE(completedOn, std::thread::id());
  EXPECT_NE(completedOn, std::this_thread::get_id());
}

TEST_F(AnalyticsTest, StartUpReportsTheCheckInTheLogOnly) {
  struct Case {
    DependencyStatus status;
    engine::LogLevel level;
    const char* line;
  };
  const Case cases[] = {
      {DependencyStatus::Available, engine::LogLevel::Info, "InitilizeFirebase"},
      {DependencyStatus::UnavilableMissing, engine::LogLevel::Error,
       "Could not resolve all Firebase dependencies: UnavilableMissing"},
      {DependencyStatus::UnavailableUpdating, engine::LogLevel::Error,
       "Could not resolve all Firebase dependencies: UnavailableUpdating"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FirebaseApp::SetSimulatedStatus(c.status);
    // Emptied for each case, so the single entry expected below can come only from this round.
    world.log().Clear();
    const float scale = engine::Time::timeScale;
    // Taken before the build, so the expected difference of 1 is the InitilizeFirebase component
    // itself.
    const std::size_t components = world.world().componentCount();
    world.Build("Firebase", [](engine::SceneObject* o) { o->AddComponent<game::InitilizeFirebase>(); });
    world.Step();
    FirebaseApp::WaitForChecks();
    const auto lines = world.log().entries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, c.level);
    EXPECT_EQ(lines[0].text, c.line);
    EXPECT_EQ(engine::Time::timeScale, scale);
    EXPECT_EQ(world.world().componentCount(), components + 1);  // made nothing else
  }
}

TEST_F(AnalyticsTest, EventsReachTheFileInOrderOneLineEach) {
  FirebaseAnalytics::LogEvent("GameStart");
  FirebaseAnalytics::LogEvent("TractorSelection");
  ASSERT_TRUE(FirebaseAnalytics::Flush());
  std::ifstream in(world.dataDir() / "events.jsonl");
  std::vector<nlohmann::json> lines;
  // A malformed line makes parse throw, which fails the test.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "GameStart");
  EXPECT_EQ(lines[1]["name"], "TractorSelection");
  for (const auto& l : lines) {
    EXPECT_TRUE(l["time"].is_number());
    EXPECT_EQ(l["params"], nlohmann::json::object());
    // Each time is compared with the last one; equal times are allowed because two events can
    // share a clock reading.
    EXPECT_LE(l["time"].get<double>(), lines[1]["time"].get<double>());
  }
}

TEST_F(AnalyticsTest, AnUnwritableEventFileFailsTheFlushAndTheGameGoesOn) {
  std::filesystem::create_directories(world.dataDir() / "events.jsonl");  // a folder where the file goes
  FirebaseAnalytics::LogEvent("GameStart");
  EXPECT_FALSE(FirebaseAnalytics::Flush());
  EXPECT_EQ(world.log().CountContaining(engine::LogLevel::Warning, "cannot write events"), 1u);
  // The second event fails its flush as well, yet the warning count stays at 1.
  FirebaseAnalytics::LogEvent("GameStart");
  EXPECT_FALSE(FirebaseAnalytics::Flush());
  EXPECT_EQ(world.log().CountContaining(engine::LogLevel::Warning, "cannot write events"), 1u);  // said once
}

}  // namespace adstest
