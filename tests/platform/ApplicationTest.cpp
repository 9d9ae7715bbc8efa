/*
 * Exercises the static Application interface: opening web pages, the quit flag, device values,
 * quality levels and the data and asset directories. That state and the environment belong to the
 * whole process, so fixtures, ScopedEnv and closing calls put back what a test changes. URL tests
 * record pages through a hook, while the spawn test removes the hook and runs a real child
 * process. Directory tests work under a fresh temporary root.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Log.h"

namespace fs = std::filesystem;
using engine::Application;
using engine::Log;
using engine::LogLevel;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // survive setenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  // Empty means the variable was not set, which differs from set to an empty string: the
  // destructor unsets it in the first case and restores "" in the second.
  std::optional<std::string> old_;
};

class ApplicationUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::SetUrlOpener([this](const std::string& url) { opened_.push_back(url); });
  }
  // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
  void TearDown() override { Application::SetUrlOpener({}); }
  std::vector<std::string> opened_;
};

TEST_F(ApplicationUrlTest, OpensHttpAndHttpsPages) {
  const std::vector<std::string> good = {
      "https://play.google.com/store/apps/details?id=com.furrow.tractor",
      "https://play.google.com/store/search?q=pub:Furrow%20Games&c=apps",
      "http://example.com",
      "HTTPS://Example.com/privacy#top",
      "https://user@example.com:8443/a/b;c?d=e&f=(g)*h+i,j!k$l'm~n",
      "https://[::1]:8080/",
  };
  Log::Capture log;
  for (const std::string& url : good) EXPECT_TRUE(Application::OpenURL(url)) << url;
  // Pages reach the hook unaltered and in order, with the upper-case scheme left as written.
  EXPECT_EQ(opened_, good);
  EXPECT_EQ(log.size(), 0u);
}

TEST_F(ApplicationUrlTest, RefusesEverythingElseWithAWarning) {
  // The entry with the embedded zero byte gives its length, 20 characters plus the zero and the x,
  // since a plain literal would end at the zero and become a valid address.
  const std::vector<std::string> bad = {
      "",
      "ftp://example.com/file",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "mailto:someone@example.com",
      "example.com",
      "http:/example.com",
      "http://",
      "https://?q=1",
      "https:// example.com",
      "https://example.com/a b",
      "https://example.com/\"quoted\"",
      "https://example.com/<script>",
      "https://example.com/`id`",
      "https://example.com/a|b",
      "https://example.com/a\\b",
      "https://example.com/\n--help",
      "https://example.com/\x7f",
      std::string("https://example.com/\0x", 22),
      "https://example.com/%zz",
      "https://example.com/%4",
      "https://exämple.com/",
      " https://example.com",
      "-https://example.com",
      "https://" + std::string(9000, 'a') + ".com",
  };
  for (const std::string& url : bad) {
    // A new capture for each URL keeps the counts separate. OpenURL and IsOpenableUrl together may
    // log just one entry, the warning.
    Log::Capture log;
    EXPECT_FALSE(Application::OpenURL(url)) << url;
    EXPECT_FALSE(Application::IsOpenableUrl(url)) << url;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << url;
    EXPECT_EQ(log.size(), 1u) << url;
  }
  EXPECT_TRUE(opened_.empty());
}

// Without a hook the page goes to xdg-open as one argument, with no shell in between: a fake
// xdg-open on PATH writes what it was given into a pipe the test reads.
TEST(ApplicationSpawnTest, StartsXdgOpenWithTheUrlAsItsOnlyArgument) {
  // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
  std::string pattern = (fs::temp_directory_path() / "furrow-open-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path bin = pattern;
  const fs::path out = bin / "opened";
  ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
  {
    // The inner block closes the script before it is run; Linux refuses to execute a file that is
    // still open for writing.
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$FURROW_TEST_OUT\"\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // The temporary directory comes first so that its xdg-open is found before an installed one.
  const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  ScopedEnv pathEnv("PATH", path.c_str());
  ScopedEnv outEnv("FURROW_TEST_OUT", out.c_str());
  // Opened before the child starts so its write cannot be missed; the read end waits for it.
  const int fd = ::open(out.c_str(), O_RDONLY | O_NONBLOCK);
  // With O_NONBLOCK, opening the read end of a FIFO succeeds although no writer exists yet.
  ASSERT_GE(fd, 0);

  // A shell would split or expand the ; & $( ) and quotes here, so getting the text back unchanged
  // with a count of 1 shows that it travelled as a single argument.
  const std::string url = "https://example.com/a;b&c=$(id)'x'";
  Application::SetUrlOpener({});
  ASSERT_TRUE(Application::OpenURL(url));
  std::string got;
  // Output may arrive in pieces, so reading goes on until end of file. EAGAIN only means nothing
  // is ready yet and leads back to poll.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;  // the bound only matters if the child never writes
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
      break;  // the writer closed its end
    }
  }
  ::close(fd);
  EXPECT_EQ(got, "1|" + url);
  fs::remove_all(bin);
}

TEST(ApplicationTest, QuitSetsTheFlagTheFrameLoopReads) {
  Application::ResetQuit();
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  Application::ResetQuit();
  EXPECT_FALSE(Application::quitRequested());
}

TEST(ApplicationTest, DeviceConstantsAndMemory) {
  EXPECT_EQ(Application::NeverSleep, -1);
  EXPECT_EQ(Application::SystemSetting, -2);
  EXPECT_EQ(Application::platform(), "LinuxPlayer");
  EXPECT_GT(Application::systemMemorySize(), 64);
}

TEST(ApplicationTest, QualityLevelIsClampedIntoRange) {
  // The level is shared by the whole process, so it is saved here and set again at the end.
  const int before = Application::GetQualityLevel();
  EXPECT_EQ(Application::qualityLevelCount(), 6);
  engine::QualitySettings::SetQualityLevel(4);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 4);
  // With six levels the valid range is 0 to 5, so 99 becomes 5 and, below, -3 becomes 0.
  Application::SetQualityLevel(99);
  EXPECT_EQ(Application::GetQualityLevel(), 5);
  Application::SetQualityLevel(-3);
  EXPECT_EQ(Application::GetQualityLevel(), 0);
  EXPECT_STREQ(Application::qualityLevelName(2), "Medium");
  Application::SetQualityLevel(before);
}

class ApplicationDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "furrow-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Clears the override, which would otherwise win over the environment variables these tests
    // set.
    Application::SetDataDir({});
  }
  void TearDown() override {
    Application::SetDataDir({});
    Application::SetAssetDir({});
    // The error_code overload reports a failed removal without throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Returns only the permission bits, or 0 when stat fails, so a missing directory cannot match
  // 0700.
  static unsigned Mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
  }
  fs::path root_;
};

TEST_F(ApplicationDirTest, DataDirFollowsXdgDataHome) {
  ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").c_str());
  const fs::path dir = Application::dataDir();
  EXPECT_EQ(dir, root_ / "xdg" / "furrow");
  // Neither the directory nor its parent existed before, so the dataDir call itself must have
  // created both.
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(Mode(dir), 0700u);
}

TEST_F(ApplicationDirTest, DataDirFallsBackToHomeLocalShare) {
  ScopedEnv home("HOME", root_.c_str());
  // Unset, empty and relative values all lead to the fallback under HOME. The cast gives the list
  // one element type, const char*, which a bare nullptr would prevent.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/ignored"}) {
    ScopedEnv env("XDG_DATA_HOME", xdg);
    EXPECT_EQ(Application::dataDir(), root_ / ".local" / "share" / "furrow");
  }
  EXPECT_EQ(Mode(root_ / ".local" / "share" / "furrow"), 0700u);
}

TEST_F(ApplicationDirTest, DataDirOverrideWins) {
  ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").c_str());
  Application::SetDataDir(root_ / "custom");
  EXPECT_EQ(Application::dataDir(), root_ / "custom");
  EXPECT_TRUE(fs::is_directory(root_ / "custom"));
  // The directory named by the environment must not be created as a side effect when the override
  // is in use.
  EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

TEST_F(ApplicationDirTest, AssetDirOverrideThenEnvironmentThenBuildDefault) {
  {
    // The inner scope ends before the variable is set below, so the build default is checked with
    // no environment value present.
    ScopedEnv env("FURROW_ASSETS", nullptr);
    EXPECT_EQ(Application::assetDir(), fs::path(FURROW_ASSET_DIR));
  }
  ScopedEnv env("FURROW_ASSETS", (root_ / "env").c_str());
  EXPECT_EQ(Application::assetDir(), root_ / "env");
  // The variable is still set at this point, so the result shows that the override ranks above it;
  // TearDown clears the override.
  Application::SetAssetDir(root_ / "override");
  EXPECT_EQ(Application::assetDir(), root_ / "override");
}

}  // namespace
