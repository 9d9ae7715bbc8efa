#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/app/Log.h"

namespace engine {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

// Only a file SQLite itself calls broken goes aside. Anything else (a -wal that cannot be opened, a
// process out of file descriptors, a read-only disk, a lock held elsewhere) says nothing about the
// saves in it: moving it aside would throw away the player's progress over a passing problem.
bool FileAtFault(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool FloatBitsEqual(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameValue(const SettingsDatabase::Value& a, const SettingsDatabase::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) return FloatBitsEqual(*fa, std::get<float>(b));
  return a == b;
}

bool SyncFile(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool MakePrivateDir(const std::filesystem::path& dir, std::string& why) {
  std::error_code ec;
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
    if (std::filesystem::is_directory(dir, ec)) return true;
    why = "not a directory";
    return false;
  }
  why = std::strerror(errno);
  return false;
}

// Renames a bad store file (and its write-ahead log) out of the way. Returns the new name, or empty
// with `why` set when it cannot.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& why) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string base = file.string() + ".corrupt-" + stamp;
  std::filesystem::path aside = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n) {
    aside = base + "-" + std::to_string(n);
  }
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    why = std::strerror(errno);
    return {};
  }
  // The old log belongs to the old file; a fresh store must not replay it.
  const std::filesystem::path wal = file.string() + "-wal";
  if (std::filesystem::exists(wal, ec)) ::rename(wal.c_str(), (aside.string() + "-wal").c_str());
  std::filesystem::remove(file.string() + "-shm", ec);
  return aside;
}

// Makes sure the store file exists and is private (0600) before SQLite opens it. The name may be
// a symbolic link (a player who keeps saves in a synced folder): then the file it points to is the
// store, so that file is tightened (or created 0600 where the link points at nothing); the link
// itself is left as it is. Only a regular file is touched. False with `why` when the file cannot be
// reached at all; SQLite would fail there too, and the file is not to blame.
bool PrepareFile(const std::filesystem::path& file, bool& created, std::string& why) {
  created = false;
  // O_EXCL never follows a link, so this creates only a file that is not there in any form.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    created = true;
    ::close(fd);
    return true;
  }
  if (errno != EEXIST) {
    why = std::strerror(errno);
    return false;
  }
  // There, maybe through a link. O_NONBLOCK: a FIFO in the way must not hang the start.
  fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // A link to nothing: make the file it names, private from birth, as SQLite would make it open.
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    created = fd >= 0;
  }
  if (fd < 0) {
    // A file we may not read: SQLite says so itself when it tries.
    if (errno == EACCES || errno == EPERM) return true;
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // fchmod on what was opened: the file itself, wherever the link points, with no race on the name.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

// The -wal and -shm files beside the store take its mode when SQLite creates them; ones left from an
// older, laxer file are tightened too. SQLite keeps them beside the file a link points to.
void TightenCompanions(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  const std::filesystem::path base = ec ? file : real;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string path = base.string() + suffix;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
    ::close(fd);
  }
}

}  // namespace

struct SettingsDatabase::Attempt {
  int code = SQLITE_OK;
  std::string why;
  bool fileAtFault = false;  // true: the file itself is unusable, so it goes aside
  bool ok() const { return code == SQLITE_OK; }
};

// ---------------------------------------------------------------------------------------------
// Opening

std::unique_ptr<SettingsDatabase> SettingsDatabase::InMemory() {
  return std::unique_ptr<SettingsDatabase>(new SettingsDatabase());
}

std::unique_ptr<SettingsDatabase> SettingsDatabase::Open(const std::filesystem::path& dir) {
  std::unique_ptr<SettingsDatabase> store(new SettingsDatabase());
  const std::filesystem::path file = dir / kFileName;
  std::string why;
  if (!MakePrivateDir(dir, why)) {
    Log::Error("SettingsStore: cannot create " + dir.string() + " (" + why + "); settings will not be saved this run");
    return store;
  }

  const Attempt first = store->TryOpen(file);
  if (first.ok()) {
    if (store->ignoredRows_ > 0) {
      Log::Warning("SettingsStore: ignored " + std::to_string(store->ignoredRows_) + " unreadable entr" +
                   (store->ignoredRows_ == 1 ? "y" : "ies") + " in " + file.string());
    }
    return store;
  }
  if (!first.fileAtFault) {
    Log::Error("SettingsStore: cannot open " + file.string() + " (" + first.why +
               "); settings will not be saved this run");
    return store;
  }

  std::string moveWhy;
  std::error_code ec;
  const bool present = std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found;
  const std::filesystem::path aside = present ? MoveAside(file, moveWhy) : std::filesystem::path();
  if (present && aside.empty()) {
    Log::Error("SettingsStore: " + file.string() + " cannot be opened (" + first.why + ") nor moved aside (" +
               moveWhy + "); settings will not be saved this run");
    return store;
  }
  const std::string what = "SettingsStore: " + file.string() + " could not be opened (" + first.why + ")" +
                           (present ? "; moved it aside to " + aside.string() : std::string());
  const Attempt fresh = store->TryOpen(file);
  if (fresh.ok()) {
    Log::Warning(what + " and started a fresh store");
  } else {
    Log::Error(what + ", but a fresh store cannot be created either (" + fresh.why +
               "); settings will not be saved this run");
  }
  return store;
}

SettingsDatabase::Attempt SettingsDatabase::TryOpen(const std::filesystem::path& file) {
  CloseDb();
  values_.clear();
  dirty_.clear();
  clearAll_ = false;
  ignoredRows_ = 0;

  // Create the file ourselves so it is born 0600: SQLite would make it 0644, and its -wal and -shm
  // files copy the mode of the database.
  bool created = false;
  std::string why;
  if (!PrepareFile(file, created, why)) return Attempt{SQLITE_CANTOPEN, why, false};  // not the file's fault

  auto failWith = [&](int code, std::string why) {
    CloseDb();
    values_.clear();
    ignoredRows_ = 0;
    if (code == SQLITE_OK) code = SQLITE_ERROR;
    return Attempt{code, std::move(why), FileAtFault(code)};
  };

  TightenCompanions(file);
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return failWith(rc, db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);

  // Runs one statement, returning its code and the first column of its first row.
  auto run = [&](const char* sql, std::string* firstValue) -> int {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (code != SQLITE_OK) return code;
    ++statements_;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (firstValue != nullptr && firstValue->empty()) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text != nullptr) *firstValue = reinterpret_cast<const char*>(text);
      }
    }
    sqlite3_finalize(stmt);
    return code == SQLITE_DONE ? SQLITE_OK : code;
  };
  auto error = [&](int code) { return std::string(sqlite3_errstr(code)); };

  // Look before touching anything: a file that is not ours must go aside unchanged.
  std::string check;
  if ((rc = run("PRAGMA quick_check", &check)) != SQLITE_OK) return failWith(rc, error(rc));
  if (check != "ok") return failWith(SQLITE_CORRUPT, "integrity check: " + check);
  std::string tables;
  rc = run("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'", &tables);
  if (rc != SQLITE_OK) return failWith(rc, error(rc));
  if (tables != "0") {
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) return failWith(SQLITE_CORRUPT, std::string("not a settings store: ") + sqlite3_errmsg(db_));
  }

  std::string mode;
  if ((rc = run("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return failWith(rc, error(rc));
  // NORMAL: a commit survives a crash of the game at once and a power cut after the next sync;
  // Save() syncs. FULL would put an fsync on the frame that commits, so it is only the fallback for
  // a file system without write-ahead logs (the file is fine there; it must not go aside).
  const char* synchronous = mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
  if ((rc = run(synchronous, nullptr)) != SQLITE_OK) return failWith(rc, error(rc));
  if ((rc = run(kCreateTable, nullptr)) != SQLITE_OK) return failWith(rc, error(rc));

  // Load every row. The file is outside input: a row of the wrong shape reads as absent.
  sqlite3_stmt* select = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &select, nullptr);
  if (rc != SQLITE_OK) return failWith(rc, sqlite3_errmsg(db_));
  ++statements_;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    if (sqlite3_column_type(select, 0) != SQLITE_TEXT || sqlite3_column_type(select, 1) != SQLITE_INTEGER) {
      ++ignoredRows_;
      continue;
    }
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key(keyText != nullptr ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    const sqlite3_int64 type = sqlite3_column_int64(select, 1);
    const int valueType = sqlite3_column_type(select, 2);
    if (type == static_cast<int>(Type::Int) && valueType == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(select, 2);
      const sqlite3_int64 lo = std::numeric_limits<int>::min();
      const sqlite3_int64 hi = std::numeric_limits<int>::max();
      values_.insert_or_assign(std::move(key), static_cast<int>(v < lo ? lo : (v > hi ? hi : v)));
    } else if (type == static_cast<int>(Type::Float) && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
      double d = sqlite3_column_double(select, 2);
      if (std::isnan(d)) {
        ++ignoredRows_;
        continue;
      }
      const double big = std::numeric_limits<float>::max();
      if (std::isfinite(d)) d = d < -big ? -big : (d > big ? big : d);  // out of float range: clamp
      values_.insert_or_assign(std::move(key), static_cast<float>(d));
    } else if (type == static_cast<int>(Type::String) && valueType == SQLITE_TEXT) {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
      values_.insert_or_assign(std::move(key),
                               std::string(text != nullptr ? text : "",
                                           static_cast<std::size_t>(sqlite3_column_bytes(select, 2))));
    } else {
      ++ignoredRows_;
    }
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return failWith(rc, sqlite3_errmsg(db_));

  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } prepared[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)"},
      {&delete_, "DELETE FROM settings WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM settings"},
  };
  for (auto& p : prepared) {
    rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
    if (rc != SQLITE_OK) return failWith(rc, sqlite3_errmsg(db_));
  }

  // A new file's name lives in the folder: sync that too, or a power cut could lose the whole store.
  if (created) SyncFile(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path(), O_RDONLY);
  file_ = file;
  return Attempt{};
}

void SettingsDatabase::CloseDb() {
  for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  file_.clear();
  unsynced_ = false;
}

SettingsDatabase::~SettingsDatabase() {
  Save();
  CloseDb();
}

// ---------------------------------------------------------------------------------------------
// Reads and writes

int SettingsDatabase::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

float SettingsDatabase::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

std::string SettingsDatabase::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(defaultValue);
}

void SettingsDatabase::SetInt(std::string_view key, int value) { Set(key, value); }
void SettingsDatabase::SetFloat(std::string_view key, float value) { Set(key, value); }
void SettingsDatabase::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool SettingsDatabase::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsDatabase::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // The login panel writes the name every frame: an unchanged value must cost nothing.
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  MarkDirty(key);
}

void SettingsDatabase::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  MarkDirty(key);
}

void SettingsDatabase::DeleteAll() {
  if (values_.empty() && ignoredRows_ == 0) return;
  values_.clear();
  ignoredRows_ = 0;
  if (db_ == nullptr) return;
  if (pendingWrites() == 0) pendingAge_ = 0.0;
  dirty_.clear();
  clearAll_ = true;
}

void SettingsDatabase::MarkDirty(std::string_view key) {
  if (db_ == nullptr) return;
  if (pendingWrites() == 0) pendingAge_ = 0.0;
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

// ---------------------------------------------------------------------------------------------
// Commits

bool SettingsDatabase::Step(sqlite3_stmt* stmt) {
  ++statements_;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

void SettingsDatabase::Tick(double realDeltaSeconds) {
  if (db_ == nullptr || pendingWrites() == 0) return;
  if (realDeltaSeconds > 0.0 && std::isfinite(realDeltaSeconds)) pendingAge_ += realDeltaSeconds;
  // The epsilon lets six 1/60 s frames count as the 100 ms they are.
  if (pendingAge_ + 1e-9 >= kCommitDelay) Commit();
}

bool SettingsDatabase::Commit() {
  if (db_ == nullptr || pendingWrites() == 0) return true;
  bool ok = Step(begin_);
  if (ok && clearAll_) ok = Step(deleteAll_);
  for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
    const std::string& key = *it;
    auto held = values_.find(key);
    if (held == values_.end()) {
      sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      ok = Step(delete_);
      continue;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const Value& value = held->second;
    if (const int* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(upsert_, 2, static_cast<int>(Type::Int));
      sqlite3_bind_int64(upsert_, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      sqlite3_bind_int(upsert_, 2, static_cast<int>(Type::Float));
      sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));  // exact: every float is a double
    } else {
      const std::string& s = std::get<std::string>(value);
      sqlite3_bind_int(upsert_, 2, static_cast<int>(Type::String));
      sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    ok = Step(upsert_);
  }
  if (ok) ok = Step(commit_);
  if (!ok) {
    const std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) Step(rollback_);
    pendingAge_ = 0.0;  // try again in another 100 ms; the writes stay pending and visible
    if (!commitFailing_) {
      Log::Error("SettingsStore: cannot write " + file_.string() + " (" + why + "); will keep trying");
      commitFailing_ = true;
    }
    return false;
  }
  if (commitFailing_) Log::Info("SettingsStore: writing " + file_.string() + " works again");
  commitFailing_ = false;
  dirty_.clear();
  clearAll_ = false;
  pendingAge_ = 0.0;
  unsynced_ = true;
  return true;
}

bool SettingsDatabase::Save() {
  if (db_ == nullptr) return false;  // a store living in memory has nothing it can make durable
  bool ok = Commit();
  if (unsynced_) {
    // With synchronous=NORMAL SQLite syncs the log before it checkpoints, which makes every commit so
    // far durable. Should the checkpoint not run, sync the log ourselves.
    ++statements_;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && !SyncFile(file_.string() + "-wal", O_RDWR)) {
      ok = false;  // the next Save tries again
    } else {
      unsynced_ = false;
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// The game's store

namespace {
std::unique_ptr<SettingsDatabase>& Current() {
  static std::unique_ptr<SettingsDatabase> current;  // destroyed at exit: quitting commits
  return current;
}
}  // namespace

bool SettingsStore::Open(const std::filesystem::path& dir) {
  Current().reset();
  Current() = SettingsDatabase::Open(dir);
  return Current()->persistent();
}

void SettingsStore::OpenInMemory() {
  Current().reset();
  Current() = SettingsDatabase::InMemory();
}

void SettingsStore::Close() { Current().reset(); }

SettingsDatabase& SettingsStore::Instance() {
  if (!Current()) Current() = SettingsDatabase::InMemory();
  return *Current();
}

}  // namespace engine
