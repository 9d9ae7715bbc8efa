/*
 * Tests a process-wide settings store, backed by a SQLite file, from both sides: through its
 * static calls and through separate SQLite connections or raw file reads. A write is readable at
 * once but stays pending until Tick has gathered 0.1 s, or until Save or Close commits it. Each
 * test gets a fresh temporary folder and closes the store before and after, since the open store
 * is shared state. Damaged files must be moved aside and replaced, while intact files that can't
 * be opened must stay untouched as the run continues in memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/store/SettingsStore.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::SettingsDatabase;
using engine::SettingsStore;

namespace {

// mkdtemp writes the unique name over the trailing X characters, so it needs the string's own
// mutable buffer. No test can work without the folder, hence the abort.
fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "furrow-store-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// Compares bytes because == calls -0.0 and 0.0 equal, which would hide a lost sign.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that can't be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs SQL on the store file through a connection of its own, as a tamperer would.
void RawSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // An ASSERT returns from this helper only, which is why it returns void. The calling test goes
  // on, with the failure recorded.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // SQLite sets the message only on failure, and streaming a null char pointer would be undefined,
  // hence the fallback.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Rows in the file as another connection sees them: "key=type:value".
std::vector<std::string> RawRows(const fs::path& file) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  // Read-only mode doesn't create a missing file, so looking at the store can't change what the
  // test is checking.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings ORDER BY key", -1, &stmt, nullptr);
  // If the table doesn't exist, prepare leaves stmt null and the result is simply empty.
  // Finalizing a null statement does nothing.
  while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
    // The stored type codes are 1 for int, 2 for float and 3 for string, so SetInt("ucoins", 300)
    // shows up as "ucoins=1:300".
    rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "=" +
                   std::to_string(sqlite3_column_int(stmt, 1)) + ":" +
                   reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 is a prefix test. A log file moved along with its store is skipped, so
    // one damaged store counts once.
    if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos) {
      out.push_back(entry.path());
    }
  }
  return out;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops whatever store an earlier test left open, so its values can't leak into this one.
    SettingsStore::Close();
    dir_ = MakeTempDir() / "furrow";  // not there yet: Open creates it
  }
  void TearDown() override {
    // The store is closed before its files are removed. Removing the parent takes the whole
    // temporary folder, and the error_code form keeps a failed cleanup from throwing.
    SettingsStore::Close();
    std::error_code ec;
    fs::remove_all(dir_.parent_path(), ec);
  }
  fs::path file() const { return dir_ / "settings.db"; }
  // Close commits what is pending, and Open then has to read it back from disk. What a test sees
  // afterwards has therefore been through the file.
  void Reopen() {
    SettingsStore::Close();
    ASSERT_TRUE(SettingsStore::Open(dir_));
  }

  fs::path dir_;
};

TEST_F(SettingsStoreTest, AbsentKeysReadZeroZeroAndEmpty) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  // The empty string counts as an ordinary key and is simply absent here.
  for (const char* key : {"ucoins", "fields", "Country", "name", ""}) {
    EXPECT_EQ(SettingsStore::GetInt(key), 0) << key;
    EXPECT_EQ(SettingsStore::GetFloat(key), 0.0f) << key;
    EXPECT_EQ(SettingsStore::GetString(key), "") << key;
    EXPECT_FALSE(SettingsStore::HasKey(key)) << key;
  }
  // A caller's own default is honoured.
  EXPECT_EQ(SettingsStore::GetInt("ucoins", 7), 7);
  EXPECT_EQ(SettingsStore::GetFloat("speed", 1.5f), 1.5f);
  EXPECT_EQ(SettingsStore::GetString("name", "Farmer"), "Farmer");
}

TEST_F(SettingsStoreTest, CreatesPrivateFolderAndFile) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  struct stat st {};
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  // The mask strips the file type bits that st_mode also carries, leaving just the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The log file is looked for only after a saved write, when it is sure to exist. It holds the
  // same values as the store, so it must be just as private.
  SettingsStore::SetInt("ucoins", 1);
  SettingsStore::Save();
  ASSERT_EQ(::stat((file().string() + "-wal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, TightensModeOfExistingFile) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::Close();
  // Loosens the mode while the store is closed, so only the next Open can put it back to 0600.
  ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
  ASSERT_TRUE(SettingsStore::Open(dir_));
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, ValuesSurviveCloseAndReopen) {
  struct IntCase {
    const char* key;
    int value;
  };
  const IntCase ints[] = {{"ucoins", 100}, {"tractor", 0}, {"aicoins", -900}, {"max", INT_MAX}, {"min", INT_MIN}};
  struct FloatCase {
    const char* key;
    float value;
  };
  // These values suffer if floats are stored as short decimals or pass through a lossy conversion:
  // a denormal, the largest float, negative zero, a repeating fraction and infinity.
  const FloatCase floats[] = {{"Tractor_FrontCamber", 0.1f},      {"tiny", 1e-40f /* denormal */},
                              {"big", FLT_MAX},                   {"negzero", -0.0f},
                              {"third", 1.0f / 3.0f},             {"inf", std::numeric_limits<float>::infinity()}};
  struct StringCase {
    const char* key;
    std::string value;
  };
  // Quotes and SQL in both values and keys must come back as plain data. The last value needs its
  // explicit length of 3, or it would end at the embedded zero byte.
  const StringCase strings[] = {{"name", "Kim"},
                                {"empty", ""},
                                {"unicode", "Ça va, Jürgen — 田んぼ"},
                                {"quotes", "it's \"fine\"; DROP TABLE settings;--"},
                                {"x'); DELETE FROM settings; --", "key with SQL in it"},
                                {"nul", std::string("a\0b", 3)}};

  ASSERT_TRUE(SettingsStore::Open(dir_));
  for (const auto& c : ints) SettingsStore::SetInt(c.key, c.value);
  for (const auto& c : floats) SettingsStore::SetFloat(c.key, c.value);
  for (const auto& c : strings) SettingsStore::SetString(c.key, c.value);
  Reopen();
  for (const auto& c : ints) EXPECT_EQ(SettingsStore::GetInt(c.key), c.value) << c.key;
  for (const auto& c : floats) EXPECT_TRUE(SameBits(SettingsStore::GetFloat(c.key), c.value)) << c.key;
  for (const auto& c : strings) EXPECT_EQ(SettingsStore::GetString(c.key), c.value) << c.key;
  // The size check adds what the reads can't show: a stored 0 or empty string reads the same as a
  // missing key. All 5 + 6 + 6 = 17 entries must be there.
  EXPECT_EQ(SettingsStore::Instance().size(), std::size(ints) + std::size(floats) + std::size(strings));
}

TEST_F(SettingsStoreTest, KeysAreCaseSensitive) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("Country", 3);
  EXPECT_EQ(SettingsStore::GetInt("country"), 0);
  EXPECT_EQ(SettingsStore::GetInt("Country"), 3);
}

// A key holds one value of one type, and the latest write decides which. Reading it as another
// type gives the caller's default with no conversion, so the string "3" reads as int 0, yet HasKey
// stays true.
TEST_F(SettingsStoreTest, OneTypePerKey) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("k", 3);
  EXPECT_EQ(SettingsStore::GetFloat("k"), 0.0f);
  EXPECT_EQ(SettingsStore::GetFloat("k", 9.0f), 9.0f);
  EXPECT_EQ(SettingsStore::GetString("k"), "");
  EXPECT_TRUE(SettingsStore::HasKey("k"));

  SettingsStore::SetFloat("k", 2.5f);  // replaces the type
  EXPECT_EQ(SettingsStore::GetInt("k"), 0);
  EXPECT_EQ(SettingsStore::GetFloat("k"), 2.5f);

  SettingsStore::SetString("k", "3");
  EXPECT_EQ(SettingsStore::GetInt("k"), 0);
  EXPECT_EQ(SettingsStore::GetFloat("k"), 0.0f);
  Reopen();
  EXPECT_EQ(SettingsStore::GetString("k"), "3");
  EXPECT_EQ(SettingsStore::GetInt("k", -1), -1);
  // A single row shows that the earlier int and float were replaced, not kept beside the string.
  EXPECT_EQ(RawRows(file()), (std::vector<std::string>{"k=3:3"}));
}

TEST_F(SettingsStoreTest, WriteIsVisibleAtOnceAndCommittedWithin100ms) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("ucoins", 300);
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 300);
  EXPECT_EQ(SettingsStore::Instance().pendingWrites(), 1u);
  // Another connection sees only committed data, so no rows here means the value still lives in
  // memory alone.
  EXPECT_TRUE(RawRows(file()).empty());

  SettingsStore::Tick(0.05);
  EXPECT_EQ(SettingsStore::Instance().pendingWrites(), 1u);
  EXPECT_TRUE(RawRows(file()).empty());
  // Brings the gathered time to 0.05 + 0.05 = 0.1 s, which triggers the commit.
  SettingsStore::Tick(0.05);
  EXPECT_EQ(SettingsStore::Instance().pendingWrites(), 0u);
  EXPECT_EQ(RawRows(file()), (std::vector<std::string>{"ucoins=1:300"}));

  // At 60 frames a second the sixth frame commits.
  SettingsStore::SetInt("ucoins", 500);
  // Five frames make about 0.083 s, and the sixth reaches 0.1 s. Time from before the last commit
  // must not carry over, or this write would be committed too early.
  for (int frame = 0; frame < 5; ++frame) SettingsStore::Tick(1.0 / 60.0);
  EXPECT_EQ(SettingsStore::Instance().pendingWrites(), 1u);
  SettingsStore::Tick(1.0 / 60.0);
  EXPECT_EQ(SettingsStore::Instance().pendingWrites(), 0u);
  EXPECT_EQ(RawRows(file()), (std::vector<std::string>{"ucoins=1:500"}));
}

TEST_F(SettingsStoreTest, PendingWritesCommitInOneTransaction) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsDatabase& store = SettingsStore::Instance();
  // Counting from a baseline leaves out any statements that Open ran itself.
  const auto before = store.statementsExecuted();
  SettingsStore::SetInt("fields", 1);
  SettingsStore::SetInt("chonelevel", 0);
  SettingsStore::SetString("name", "K");
  SettingsStore::SetString("name", "Ki");  // coalesces with the write before
  SettingsStore::SetString("name", "Kim");
  // Five calls touch three keys, and pending writes are kept per key, so only the last name is
  // written.
  EXPECT_EQ(store.pendingWrites(), 3u);
  EXPECT_EQ(store.statementsExecuted(), before);  // writes wait for the commit
  SettingsStore::Tick(0.1);
  EXPECT_EQ(store.statementsExecuted() - before, 5u);  // BEGIN, three rows, COMMIT
  EXPECT_EQ(RawRows(file()), (std::vector<std::string>{"chonelevel=1:0", "fields=1:1", "name=3:Kim"}));
}

// A write equal to the held value must queue nothing, because callers may repeat the same value
// every frame and each queued write would cost a transaction.
TEST_F(SettingsStoreTest, UnchangedWriteDoesNotTouchTheDatabase) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("ucoins", 100);
  SettingsStore::SetFloat("Tractor_MaximumSpeed", 42.5f);
  SettingsStore::SetString("name", "Kim");
  ASSERT_TRUE(SettingsStore::Save());
  SettingsDatabase& store = SettingsStore::Instance();
  const auto before = store.statementsExecuted();

  // The login panel writes the name field's text every frame.
  for (int frame = 0; frame < 30; ++frame) {
    SettingsStore::SetInt("ucoins", 100);
    SettingsStore::SetFloat("Tractor_MaximumSpeed", 42.5f);
    SettingsStore::SetString("name", "Kim");
    SettingsStore::Tick(1.0 / 60.0);
  }
  EXPECT_EQ(store.pendingWrites(), 0u);
  // Saving with nothing pending succeeds without running a statement.
  EXPECT_TRUE(SettingsStore::Save());
  SettingsStore::DeleteKey("never-there");
  // One second is far past the commit interval, so a delete queued for the absent key would have
  // run by now.
  SettingsStore::Tick(1.0);
  EXPECT_EQ(store.statementsExecuted(), before);

  SettingsStore::SetFloat("Tractor_MaximumSpeed", 42.25f);  // a real change
  EXPECT_EQ(store.pendingWrites(), 1u);
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllPersist) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("a", 1);
  SettingsStore::SetInt("b", 2);
  SettingsStore::SetString("c", "3");
  Reopen();
  SettingsStore::DeleteKey("a");
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  Reopen();
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  EXPECT_EQ(SettingsStore::GetInt("b"), 2);
  SettingsStore::DeleteAll();
  // The order of operations must survive into the commit. If the clearing ran after this insert,
  // "d" would be lost too.
  SettingsStore::SetInt("d", 4);  // a write after DeleteAll in the same transaction survives
  EXPECT_FALSE(SettingsStore::HasKey("b"));
  Reopen();
  EXPECT_EQ(RawRows(file()), (std::vector<std::string>{"d=1:4"}));
}

// After Save() the values are on disk: a process killed right afterwards loses nothing.
TEST_F(SettingsStoreTest, SaveSurvivesSigkill) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("ucoins", 1);
  // Closed before the fork because a SQLite connection must not be carried into a child process.
  // Each side opens its own.
  SettingsStore::Close();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore::Open(dir_);
    SettingsStore::SetInt("ucoins", 4242);
    SettingsStore::SetString("name", "Kim");
    SettingsStore::SetFloat("Tractor_FrontCamber", 0.3f);
    SettingsStore::Save();
    // SIGKILL can't be caught, so no destructor or Close runs in the child, and what the parent
    // finds was written by Save alone.
    std::raise(SIGKILL);
    ::_exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child reports nothing through its own checks. Ending by the signal shows that it got past
  // all its store calls.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  Log::Capture log;
  ASSERT_TRUE(SettingsStore::Open(dir_));
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 4242);
  EXPECT_EQ(SettingsStore::GetString("name"), "Kim");
  EXPECT_EQ(SettingsStore::GetFloat("Tractor_FrontCamber"), 0.3f);
  // Picking up after a killed process is a normal start and must log nothing.
  EXPECT_EQ(log.size(), 0u);
}

// A commit made by Tick reaches the operating system, so a crash of the game (not of the machine)
// after it loses nothing either.
TEST_F(SettingsStoreTest, TickCommitSurvivesSigkill) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore::Open(dir_);
    SettingsStore::SetInt("WinnerCheck", 2);
    // Exactly one commit interval, so this call writes the value without any Save.
    SettingsStore::Tick(0.1);
    std::raise(SIGKILL);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(SettingsStore::Open(dir_));
  EXPECT_EQ(SettingsStore::GetInt("WinnerCheck"), 2);
}

TEST_F(SettingsStoreTest, QuittingCommits) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("practice", 3);
  SettingsStore::Close();  // no Tick, no Save
  EXPECT_EQ(RawRows(file()), (std::vector<std::string>{"practice=1:3"}));
}

// Writes one kind of damaged file at the store's path. A plain function pointer is enough because
// the lambdas capture nothing.
struct CorruptCase {
  const char* name;
  void (*make)(const fs::path& file);
};

// Adds the parameter through WithParamInterface because the base fixture already derives from
// Test, and TestWithParam would bring in a second copy of it.
class SettingsStoreCorruptTest : public SettingsStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SettingsStoreCorruptTest, IsMovedAsideWithOneLogLineAndAFreshStoreStarts) {
  // Open normally makes the folder, but here the damaged file has to be in place first.
  fs::create_directories(dir_);
  GetParam().make(file());
  const bool wasFile = fs::is_regular_file(file());
  // Read before Open, so it can be compared with the file that was moved aside.
  const std::string original = wasFile ? ReadFile(file()) : std::string();

  {
    Log::Capture log;
    ASSERT_TRUE(SettingsStore::Open(dir_));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log.Contains(file().string())) << log.entries()[0].text;
    EXPECT_TRUE(log.Contains("moved it aside")) << log.entries()[0].text;
  }
  const auto aside = AsideFiles(dir_);
  // This must stop the test on a mismatch, because aside[0] is read next.
  ASSERT_EQ(aside.size(), 1u);
  if (wasFile) {
    EXPECT_TRUE(ReadFile(aside[0]) == original);  // kept, unchanged, for whoever wants to look
  }

  EXPECT_EQ(SettingsStore::Instance().size(), 0u);
  SettingsStore::SetInt("ucoins", 100);
  // Covers the second start: the fresh store opens with no message, and no second file is moved
  // aside.
  Log::Capture quiet;
  Reopen();
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 100);
  EXPECT_EQ(quiet.size(), 0u);
  EXPECT_EQ(AsideFiles(dir_).size(), 1u);
}

// The four files are rejected at different depths. Two lack the SQLite header, one has the header
// but nonsense after it, and the foreign one is a valid database whose settings table has the
// wrong columns.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsStoreCorruptTest,
    ::testing::Values(
        CorruptCase{"GarbageBytes",
                    [](const fs::path& f) {
                      static const char bytes[] = "\x00\xff garbage, not a database \x01";
                      // The array starts with a zero byte, so the length has to be given or the
                      // string would be empty. Taking one off drops the literal's terminator.
                      WriteFile(f, std::string(bytes, sizeof bytes - 1));
                    }},
        CorruptCase{"TextFile", [](const fs::path& f) { WriteFile(f, std::string(4096, 'x')); }},
        CorruptCase{"HeaderThenGarbage",
                    [](const fs::path& f) {
                      // The length of 16 takes in the zero byte that ends SQLite's header text.
                      // With 4080 filler bytes the file comes to 4096.
                      std::string bytes("SQLite format 3\0", 16);
                      bytes += std::string(4080, '\x5a');
                      WriteFile(f, bytes);
                    }},
        CorruptCase{"ForeignDatabase",
                    [](const fs::path& f) { RawSql(f, "CREATE TABLE settings (colour TEXT); INSERT INTO settings VALUES ('red');"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses up every file descriptor but `spare` until destroyed, as a game that leaks them would.
class FileDescriptorsUsedUp {
 public:
  explicit FileDescriptorsUsedUp(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);  // keeps the filling quick
    ::setrlimit(RLIMIT_NOFILE, &low);
    // Ends when open fails, at which point no descriptor is left below the limit.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
    for (int i = 0; i < spare && !held_.empty(); ++i) {
      ::close(held_.back());
      held_.pop_back();
    }
  }
  ~FileDescriptorsUsedUp() {
    for (int fd : held_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_{};
  std::vector<int> held_;
};

// Global because block and unblock are plain function pointers and can't carry state between them.
// It holds the descriptors from one call to the other.
std::unique_ptr<FileDescriptorsUsedUp> usedUp;

// A store that is fine but cannot be opened right now is the player's progress: it stays where it
// is, byte for byte, the run goes on in memory with one error line, and Save() says it saved nothing.
struct UnopenableCase {
  const char* name;
  void (*block)(const fs::path& file);    // makes the intact store at `file` unopenable
  void (*unblock)(const fs::path& file);  // undoes it
};

class SettingsStoreUnopenableTest : public SettingsStoreTest, public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(SettingsStoreUnopenableTest, IsKeptUntouchedAndTheRunGoesOnInMemory) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("ucoins", 100);
  SettingsStore::Close();
  // Taken once the store is closed, as the reference for the byte-for-byte check below.
  const std::string saved = ReadFile(file());

  GetParam().block(file());
  {
    Log::Capture log;
    EXPECT_FALSE(SettingsStore::Open(dir_));
    // The block is lifted before any ASSERT can leave the test, so a failure doesn't starve later
    // tests of descriptors. The file reads below need free descriptors too.
    GetParam().unblock(file());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(file().string())) << log.entries()[0].text;
    EXPECT_FALSE(log.Contains("moved it aside")) << log.entries()[0].text;
  }
  EXPECT_TRUE(AsideFiles(dir_).empty());
  EXPECT_TRUE(ReadFile(file()) == saved);
  // The run starts empty rather than with the saved 100, and this 5 must never reach the file.
  SettingsStore::SetInt("ucoins", 5);  // this run still works, in memory
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 5);
  EXPECT_FALSE(SettingsStore::Save());

  // Closing drops the in-memory 5. With the obstacle gone, Open reads the original 100.
  Reopen();  // the next start finds the progress where it was
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 100);
}

// Both cases leave the store file itself intact. In the first, a folder sits where SQLite wants
// its log, and the entry inside keeps a plain rmdir from clearing it away.
INSTANTIATE_TEST_SUITE_P(
    Stores, SettingsStoreUnopenableTest,
    ::testing::Values(
        UnopenableCase{"WalPathIsAFolder",
                       [](const fs::path& f) { fs::create_directories(f.string() + "-wal/x"); },
                       [](const fs::path& f) { fs::remove_all(f.string() + "-wal"); }},
        // One descriptor left: enough to look at the file, not for SQLite to open it and its log.
        UnopenableCase{"OutOfFileDescriptors",
                       [](const fs::path&) { usedUp = std::make_unique<FileDescriptorsUsedUp>(1); },
                       [](const fs::path&) { usedUp.reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, FolderInTheWayIsLeftAlone) {
  // The folder has content, so the test would notice if Open removed or replaced it.
  fs::create_directories(file() / "inside");
  Log::Capture log;
  EXPECT_FALSE(SettingsStore::Open(dir_));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_TRUE(fs::is_directory(file() / "inside"));
  EXPECT_TRUE(AsideFiles(dir_).empty());
  EXPECT_FALSE(SettingsStore::Save());
}

// A player may keep the store elsewhere and link to it. The file the link points to is the store:
// it is made private (and created private when the link points at nothing), the link stays a link.
TEST_F(SettingsStoreTest, StoreReachedThroughALinkIsKeptPrivate) {
  // Lies inside the test's temporary folder, so TearDown removes it as well.
  const fs::path elsewhere = dir_.parent_path() / "synced";
  fs::create_directories(elsewhere);
  fs::create_directories(dir_);
  auto modeOf = [](const fs::path& p) {
    struct stat st {};
    // stat follows links, so this gives the mode of the real file. A missing file gives 0, which
    // can't pass for 0600.
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "link to a store" : "link to nothing");
    const fs::path target = elsewhere / (targetExists ? "settings.db" : "new.db");
    if (targetExists) {
      // Built by hand with the columns the store expects. The row is an int (type 1) of 250, which
      // the first round must read through the link.
      RawSql(target, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
                     "INSERT INTO settings VALUES ('ucoins', 1, 250);");
      ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    }
    // Removes the link of the round before, not its target, and does nothing in the first round. A
    // link may then be made to a target that doesn't exist yet.
    fs::remove(file());
    fs::create_symlink(target, file());

    Log::Capture log;
    ASSERT_TRUE(SettingsStore::Open(dir_));
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(SettingsStore::GetInt("ucoins"), targetExists ? 250 : 0);
    SettingsStore::SetInt("ucoins", 300);
    ASSERT_TRUE(SettingsStore::Save());
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(modeOf(target), 0600u);
    // SQLite follows the link and keeps its log beside the real file, so the log is checked there.
    EXPECT_EQ(modeOf(target.string() + "-wal"), 0600u);
    Reopen();
    EXPECT_EQ(SettingsStore::GetInt("ucoins"), 300);
    SettingsStore::Close();
  }
}

TEST_F(SettingsStoreTest, TamperedValuesReadAsDefaultsWithoutCrashing) {
  ASSERT_TRUE(SettingsStore::Open(dir_));
  SettingsStore::SetInt("keep", 5);
  SettingsStore::Close();
  RawSql(file(),
         "INSERT INTO settings VALUES ('ucoins', 1, 'lots');"       // text for an integer
         "INSERT INTO settings VALUES ('speed', 2, x'00ff');"       // blob for a float
         "INSERT INTO settings VALUES ('name', 3, 42);"             // integer for a string
         "INSERT INTO settings VALUES ('nothing', 1, NULL);"
         "INSERT INTO settings VALUES ('weird', 7, 1);"             // unknown type
         "INSERT INTO settings VALUES ('typetext', 'int', 1);"
         "INSERT INTO settings VALUES ('big', 1, 99999999999);"     // beyond int: clamped
         "INSERT INTO settings VALUES ('small', 1, -99999999999);"
         "INSERT INTO settings VALUES ('huge', 2, 1e300);"          // beyond float: clamped
         "INSERT INTO settings VALUES ('whole', 2, 3);");           // an integer is a fine float

  Log::Capture log;
  ASSERT_TRUE(SettingsStore::Open(dir_));
  EXPECT_EQ(log.size(), 1u);
  // The six are ucoins, speed, name, nothing, weird and typetext. The clamped numbers and the
  // whole-number float are usable and don't count.
  EXPECT_TRUE(log.Contains("ignored 6 unreadable entries"));
  EXPECT_EQ(SettingsStore::GetInt("keep"), 5);
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 0);
  // An ignored entry counts as absent, not as present with a zero value.
  EXPECT_FALSE(SettingsStore::HasKey("ucoins"));
  EXPECT_EQ(SettingsStore::GetFloat("speed"), 0.0f);
  EXPECT_EQ(SettingsStore::GetString("name"), "");
  EXPECT_EQ(SettingsStore::GetInt("nothing"), 0);
  EXPECT_EQ(SettingsStore::GetInt("weird"), 0);
  EXPECT_EQ(SettingsStore::GetInt("big"), INT_MAX);
  EXPECT_EQ(SettingsStore::GetInt("small"), INT_MIN);
  EXPECT_EQ(SettingsStore::GetFloat("huge"), FLT_MAX);
  EXPECT_EQ(SettingsStore::GetFloat("whole"), 3.0f);

  // The game's next write repairs the entry.
  SettingsStore::SetInt("ucoins", 100);
  Reopen();
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 100);
}

TEST_F(SettingsStoreTest, UnusableFolderFallsBackToMemoryWithOneLine) {
  fs::create_directories(dir_.parent_path());
  // A regular file takes the folder's place, so the store can't create its folder or anything in
  // it.
  WriteFile(dir_, "a file where the folder should be");
  Log::Capture log;
  EXPECT_FALSE(SettingsStore::Open(dir_));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(log.size(), 1u);
  SettingsStore::SetInt("ucoins", 7);  // still works for this run
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 7);
  // Ticking an in-memory store past the commit interval must do no harm, as the game calls it
  // every frame either way.
  SettingsStore::Tick(1.0);
  EXPECT_FALSE(SettingsStore::Save()) << "nothing of this run can be made durable";
  EXPECT_EQ(ReadFile(dir_), "a file where the folder should be");
}

TEST_F(SettingsStoreTest, WithoutOpenTheStoreIsInMemory) {
  SettingsStore::Close();
  EXPECT_FALSE(SettingsStore::Instance().persistent());
  SettingsStore::SetInt("ucoins", 3);
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 3);
  // With no file behind it there is nothing to commit, so the write isn't queued at all.
  EXPECT_EQ(SettingsStore::Instance().pendingWrites(), 0u);
  // Closing an in-memory store discards its values, and the next read starts from an empty one.
  SettingsStore::Close();
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 0);
}

}  // namespace
