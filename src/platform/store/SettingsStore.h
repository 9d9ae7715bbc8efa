#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// One open settings store: integers, floats and strings by key, one type per key, kept in memory
// and written behind to an SQLite file (table `settings`: key TEXT PRIMARY KEY, type INTEGER, value;
// WAL journal). Main thread only.
//  - Reads come from memory. A write is visible at once; a write of the value already held does
//    nothing at all; other writes are committed together in one transaction once the oldest of them
//    is 100 ms old (Tick), on Save() and on close.
//  - Save() returns once everything is on disk for good (a kill or power cut afterwards loses nothing).
//  - A file SQLite reports corrupt or not a database is renamed to settings.db.corrupt-<time> with one
//    log line, and a fresh store starts. A file that cannot be opened for any other reason (its -wal
//    unreachable, no file descriptors left, a read-only disk) is left untouched: the store lives in
//    memory for this run, with one error line, and Save() says false. So does a corrupt file that
//    cannot be moved aside.
//  - The file is kept 0600. Reached through a symbolic link, the file the link points to is the store:
//    it is the one kept 0600, and the link stays.
class SettingsDatabase {
 public:
  enum class Type : int { Int = 1, Float = 2, String = 3 };
  using Value = std::variant<int, float, std::string>;

  static constexpr double kCommitDelay = 0.1;  // seconds a write may wait for its commit
  static constexpr const char* kFileName = "settings.db";

  // Opens <dir>/settings.db (creating dir and file, mode 0700 and 0600). Never null: falls back to
  // memory when no file can be used (persistent() then says false).
  static std::unique_ptr<SettingsDatabase> Open(const std::filesystem::path& dir);
  static std::unique_ptr<SettingsDatabase> InMemory();
  ~SettingsDatabase();  // commits and syncs
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;

  // A Get of a key held with another type returns the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // A Set of another type than the key holds replaces the key's type.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  std::size_t size() const { return values_.size(); }

  // Commits pending writes now and makes them durable. False when the disk refused (logged once) or
  // the store lives in memory.
  bool Save();
  // The frame loop's call, every frame, with the real (unscaled) seconds since the last call.
  void Tick(double realDeltaSeconds);
  // Commits pending writes now (durable against a crash of the process, not yet a power cut).
  bool Commit();

  // Keys written or deleted since the last commit.
  std::size_t pendingWrites() const { return dirty_.size() + (clearAll_ ? 1 : 0); }
  // Every statement stepped and checkpoint run on the database since open: tests use it to see
  // that an unchanged write costs nothing.
  std::uint64_t statementsExecuted() const { return statements_; }
  bool persistent() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

 private:
  SettingsDatabase() = default;
  struct Attempt;
  Attempt TryOpen(const std::filesystem::path& file);
  void CloseDb();
  void Set(std::string_view key, Value value);
  void MarkDirty(std::string_view key);
  bool Step(sqlite3_stmt* stmt);  // runs a statement to completion; resets it

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  std::filesystem::path file_;

  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  // keys to write (held) or delete (not held)
  bool clearAll_ = false;                     // DeleteAll since the last commit
  double pendingAge_ = 0.0;                   // real seconds the oldest pending write has waited
  bool unsynced_ = false;                     // committed but not yet synced to disk
  bool commitFailing_ = false;                // a commit failure is logged once per streak
  std::size_t ignoredRows_ = 0;               // unreadable rows still in the file
  std::uint64_t statements_ = 0;
};

// The game's store (Unity's PlayerPrefs): static calls on the store the app opened. Until Open is
// called (and after Close) it is an in-memory store, so tests and tools never touch the player's
// saved state by accident.
class SettingsStore {
 public:
  // Closes (committing) any open store, then opens <dir>/settings.db. False when the store had to
  // fall back to memory.
  static bool Open(const std::filesystem::path& dir);
  static void OpenInMemory();
  static void Close();  // commits, syncs and closes; the quitting path
  static SettingsDatabase& Instance();

  static int GetInt(std::string_view key, int defaultValue = 0) { return Instance().GetInt(key, defaultValue); }
  static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
    return Instance().GetFloat(key, defaultValue);
  }
  static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
    return Instance().GetString(key, defaultValue);
  }
  static void SetInt(std::string_view key, int value) { Instance().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Instance().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Instance().SetString(key, value); }
  static bool HasKey(std::string_view key) { return Instance().HasKey(key); }
  static void DeleteKey(std::string_view key) { Instance().DeleteKey(key); }
  static void DeleteAll() { Instance().DeleteAll(); }
  static bool Save() { return Instance().Save(); }
  static void Tick(double realDeltaSeconds) { Instance().Tick(realDeltaSeconds); }
};

}  // namespace engine
