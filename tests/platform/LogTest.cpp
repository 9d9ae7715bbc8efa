/*
 * Exercises the logger through its two outlets: captures, which hold entries in memory while they
 * are in scope, and a log file that is set and closed explicitly. Most tests open a capture first,
 * then log and inspect what it collected. The file test works in a temporary directory of its own
 * and reads the bytes back after closing the log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Log.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogEntry;
using engine::LogLevel;

namespace {

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogTest, CaptureCollectsLevelsAndText) {
  Log::Capture log;
  Log::Info("Mobile Controller has been changed to Buttons");
  Log::Warning("low fuel");
  Log::Error("Gear can not be 0! Recreating gears...");
  const std::vector<LogEntry> entries = log.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].level, LogLevel::Info);
  EXPECT_EQ(entries[0].text, "Mobile Controller has been changed to Buttons");
  EXPECT_EQ(entries[1].level, LogLevel::Warning);
  EXPECT_EQ(entries[2].level, LogLevel::Error);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("Recreating gears"));
  // "Gear" does occur in the error line, so a count of zero shows that the level filters as well.
  EXPECT_EQ(log.CountContaining(LogLevel::Info, "Gear"), 0u);

  EXPECT_EQ(log.Take().size(), 3u);
  EXPECT_EQ(log.size(), 0u);
}

TEST(LogTest, CapturesNestAndEndWithTheirScope) {
  Log::Capture outer;
  {
    // The inner capture doesn't hide lines from the outer one, which ends up with both.
    Log::Capture inner;
    Log::Info("both");
    EXPECT_EQ(inner.size(), 1u);
  }
  Log::Info("outer only");
  EXPECT_EQ(outer.size(), 2u);
}

TEST(LogTest, CaptureCanLetLinesThroughToStderr) {
  ::testing::internal::CaptureStderr();
  {
    Log::Capture silent;
    Log::Warning("hidden");
  }
  {
    Log::Capture loud(/*silenceStderr=*/false);
    Log::Warning("shown");
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[warning] shown\n");
}

TEST(LogTest, AppendsLinesToTheLogFile) {
  // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
  // real directory path.
  std::string pattern = (fs::temp_directory_path() / "furrow-log-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path file = fs::path(pattern) / "furrow.log";
  // The temporary stream closes at the end of this statement, so the old line is on disk before
  // the logger opens the file. It must survive, which proves appending.
  std::ofstream(file) << "[info] from the last run\n";
  ::chmod(file.c_str(), 0600);

  Log::Capture quiet;
  ASSERT_TRUE(Log::SetFile(file));
  EXPECT_EQ(Log::file(), file);
  Log::Info("started");
  Log::Error("missing required asset: x.json");
  Log::CloseFile();
  Log::Info("not in the file");
  EXPECT_EQ(ReadFile(file), "[info] from the last run\n[info] started\n[error] missing required asset: x.json\n");

  // A new file is private.
  const fs::path fresh = fs::path(pattern) / "new.log";
  ASSERT_TRUE(Log::SetFile(fresh));
  Log::CloseFile();
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The parent directories don't exist, so opening fails, and that failure accounts for the single
  // warning counted next.
  EXPECT_FALSE(Log::SetFile(fs::path(pattern) / "no" / "such" / "dir.log"));
  EXPECT_EQ(quiet.Count(LogLevel::Warning), 1u);
  fs::remove_all(pattern);
}

TEST(LogTest, LinesFromWorkerThreadsAreAllKept) {
  Log::Capture log;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < 250; ++i) Log::Info("worker " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  // Every worker must finish before counting: 4 threads with 250 lines each make 1000.
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(log.size(), 1000u);
  EXPECT_EQ(log.CountContaining("worker 3 "), 250u);
}

TEST(LogTest, QuoteMakesUntrustedTextSafe) {
  EXPECT_EQ(Log::Quote("plain"), "\"plain\"");
  // The explicit length of 5 keeps the bytes after the embedded NUL, which would otherwise end the
  // literal early.
  EXPECT_EQ(Log::Quote(std::string("a\0\n\"\\", 5)), "\"a\\x00\\x0a\\x22\\x5c\"");
  // The limit counts characters of the input, and the dots that mark the cut come on top of it.
  EXPECT_EQ(Log::Quote("abcdef", 3), "\"abc...\"");
}

}  // namespace
