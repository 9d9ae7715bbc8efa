#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::analytics {

// The analytics platform's event log. Each event is one JSON line
//   {"time": <seconds since 1970>, "name": "...", "params": {...}}
// appended to events.jsonl in the data directory. The line is queued and written (one write,
// flushed) by a writer thread, so a frame never waits on the disk. Callable from any thread.
class FirebaseAnalytics {
 public:
  static constexpr const char* kFileName = "events.jsonl";

  static void LogEvent(std::string_view name);
  static void LogEvent(std::string_view name, const nlohmann::json& params);

  // Waits until every event logged so far is in its file; false when a line could not be written
  // (that is also logged once per file).
  static bool Flush();
  // The file the next event goes to.
  static std::filesystem::path file();
};

}  // namespace engine::analytics
