/*
 * Formats each message as one tagged line and hands it, under a single mutex, to the live
 * captures, to stderr and to the log file if one is open. The state behind that mutex is created
 * on first use and shared by the static log functions and the captures. A capture registers itself
 * when constructed and unregisters when destroyed, and its queries take the same mutex because
 * logging threads append to its entries.
 */
#include "platform/app/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

struct LogState {
  std::mutex mutex;
  // -1 means no file is open; `file` is then empty too.
  int fd = -1;
  std::filesystem::path file;
  // Not owned: each pointer stays valid because the capture's destructor removes it under the
  // mutex.
  std::vector<Log::Capture*> captures;
};

LogState& State() {
  // Leaked on purpose: lines logged from static destructors must still find a live state.
  static LogState* state = new LogState();
  return *state;
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may accept only part of the data: if 60 of 100 bytes go out, the next pass sends the
    // remaining 40.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a full disk must not take the game down with it
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  std::string line;
  // The longest tag, "[warning] ", takes 10 characters and the newline one more, so 12 spares a
  // reallocation.
  line.reserve(text.size() + 12);
  line += '[';
  line += ToString(level);
  line += "] ";
  line.append(text);
  line += '\n';

  LogState& s = State();
  // Held across the captures and both writes, so concurrent lines arrive in the same order
  // everywhere.
  std::lock_guard lock(s.mutex);
  bool silenced = false;
  for (Capture* c : s.captures) {
    c->entries_.push_back(LogEntry{level, std::string(text)});
    silenced = silenced || c->silence_;
  }
  if (!silenced) WriteAll(STDERR_FILENO, line.data(), line.size());
  // One write(2) per line on an O_APPEND descriptor: lines never interleave and a crash right
  // after a line still leaves it in the file.
  if (s.fd >= 0) WriteAll(s.fd, line.data(), line.size());
}

bool Log::SetFile(const std::filesystem::path& file) {
  LogState& s = State();
  int fd = -1;
  if (!file.empty()) {
    fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Copied first, since building and logging the warning may change errno.
      std::string why = std::strerror(errno);
      // Must run before the lock below: Write takes the same non-recursive mutex. The previous
      // file is still open and receives this warning.
      Warning("cannot open log file " + file.string() + ": " + why);
      return false;
    }
  }
  std::lock_guard lock(s.mutex);
  if (s.fd >= 0) ::close(s.fd);
  s.fd = fd;
  s.file = fd >= 0 ? file : std::filesystem::path();
  return true;
}

void Log::CloseFile() { SetFile({}); }

std::string Log::Quote(std::string_view text, std::size_t maxLength) {
  std::string out = "\"";
  // Unsigned, so byte 0xE9 prints as \xe9; a negative char would be sign-extended to \xffffffe9.
  for (unsigned char c : text.substr(0, maxLength)) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  // The limit counts input bytes, and each may grow to four characters, so 200 bytes can yield 800
  // plus quotes and dots.
  if (text.size() > maxLength) out += "...";
  out += '"';
  return out;
}

std::filesystem::path Log::file() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.file;
}

Log::Capture::Capture(bool silenceStderr) : silence_(silenceStderr) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

Log::Capture::~Capture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Removal is by address, so captures may end in any order.
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

std::vector<LogEntry> Log::Capture::entries() const {
  std::lock_guard lock(State().mutex);
  return entries_;
}

std::vector<LogEntry> Log::Capture::Take() {
  std::lock_guard lock(State().mutex);
  std::vector<LogEntry> out;
  // Swapping empties the capture without copying the entries while writers wait.
  out.swap(entries_);
  return out;
}

void Log::Capture::Clear() {
  std::lock_guard lock(State().mutex);
  entries_.clear();
}

std::size_t Log::Capture::size() const {
  std::lock_guard lock(State().mutex);
  return entries_.size();
}

std::size_t Log::Capture::Count(LogLevel level) const {
  std::lock_guard lock(State().mutex);
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [&](const LogEntry& e) { return e.level == level; }));
}

std::size_t Log::Capture::CountContaining(std::string_view fragment) const {
  std::lock_guard lock(State().mutex);
  // An empty fragment is found at position 0 of any text, so it counts every entry.
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.text.find(fragment) != std::string::npos;
  }));
}

std::size_t Log::Capture::CountContaining(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(State().mutex);
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.text.find(fragment) != std::string::npos;
  }));
}

}  // namespace engine
