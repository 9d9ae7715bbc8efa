#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// "info", "warning", "error": the tag each line carries.
const char* ToString(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
};

// The game's log (Unity's Debug.Log family). Every line goes to stderr as "[info] text" and, once a
// file is set, is appended to it too. Safe to call from any thread: the analytics check logs from
// its worker.
class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Appends to `file` from now on (created 0600 if absent). An empty path stops writing to a file.
  // Returns false, with one warning, when the file cannot be opened.
  static bool SetFile(const std::filesystem::path& file);
  static void CloseFile();
  static std::filesystem::path file();

  // Untrusted text made safe for a log line: in double quotes, control, quote, backslash and
  // non-ASCII bytes as \xNN, cut after `maxLength` bytes.
  static std::string Quote(std::string_view text, std::size_t maxLength = 200);

  // Collects every line written while it lives (tests read the log through it). Captures nest; each
  // sees all lines. While any silencing capture is alive nothing reaches stderr (the file still gets
  // its lines).
  class Capture {
   public:
    explicit Capture(bool silenceStderr = true);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<LogEntry> entries() const;
    std::vector<LogEntry> Take();  // the entries so far, leaving the capture empty
    void Clear();
    std::size_t size() const;
    std::size_t Count(LogLevel level) const;
    // Lines (of any level, or of one level) whose text contains `fragment`.
    std::size_t CountContaining(std::string_view fragment) const;
    std::size_t CountContaining(LogLevel level, std::string_view fragment) const;
    bool Contains(std::string_view fragment) const { return CountContaining(fragment) > 0; }

   private:
    friend class Log;
    bool silence_;
    std::vector<LogEntry> entries_;  // guarded by the log's mutex
  };
};

}  // namespace engine
