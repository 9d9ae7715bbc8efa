/*
 * Turns each event into one line of JSON and appends it to a file on a background thread. LogEvent
 * builds the line on the calling thread and pushes it with its target path onto a queue guarded by
 * a mutex; the writer thread takes entries in order and does the disk work with the mutex
 * released. Flush blocks until that queue has drained and reports whether a write failed.
 */
#include "platform/analytics_sdk/FirebaseAnalytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "platform/app/Application.h"
#include "platform/app/Log.h"

namespace engine::analytics {

namespace {

// Appends queued lines to their files on a thread of its own.
class Writer {
 public:
  Writer() : thread_([this] { Run(); }) {}
  ~Writer() {
    {
      // Set under the mutex so the change cannot fall between the writer's test of its condition
      // and its sleep, which would lose the wake-up.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Push(std::filesystem::path file, std::string line) {
    {
      std::lock_guard lock(mutex_);
      queue_.emplace_back(std::move(file), std::move(line));
    }
    wake_.notify_one();
  }

  bool Flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last line may have been popped and still be on its way to
    // disk, which busy_ covers.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    // Reading the result clears it, so each failure is reported by one Flush.
    return std::exchange(failed_, false) == false;
  }

 private:
  void Run() {
    int fd = -1;
    std::filesystem::path open;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      // Checked after the wait, so lines queued before the stop are still written.
      if (queue_.empty()) break;  // stopping with nothing left
      auto [file, line] = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      // The descriptor is kept between lines for the same path; after a failed open, the next line
      // tries again.
      if (file != open || fd < 0) {
        if (fd >= 0) ::close(fd);
        open = file;
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      }
      bool ok = fd >= 0;
      // One write per line: the line is in the file (flushed to the system) before the next.
      for (std::size_t done = 0; ok && done < line.size();) {
        // A write may be partial: if 60 of 100 bytes go out, the next pass sends the remaining 40.
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
      }
      if (!ok && warned_.insert(file.string()).second)
        Log::Warning("analytics: cannot write events to " + file.string() + ": " + std::strerror(errno));
      lock.lock();
      if (!ok) failed_ = true;
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
    if (fd >= 0) ::close(fd);
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::pair<std::filesystem::path, std::string>> queue_;
  bool busy_ = false;
  bool stop_ = false;
  bool failed_ = false;
  std::set<std::string> warned_;  // writer thread only
  // Declared last so the members above exist before the thread starts using them.
  std::thread thread_;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

}  // namespace

void FirebaseAnalytics::LogEvent(std::string_view name) { LogEvent(name, nlohmann::json::object()); }

void FirebaseAnalytics::LogEvent(std::string_view name, const nlohmann::json& params) {
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  nlohmann::ordered_json line;
  // Rounds to milliseconds: 12.34567 becomes 12346 after scaling and rounding, then 12.346.
  line["time"] = std::round(now * 1000.0) / 1000.0;
  line["name"] = std::string(name);
  line["params"] = params.is_object() ? params : nlohmann::json::object();
  // Replace rather than throw on text that is not UTF-8: an event is never worth a crash.
  TheWriter().Push(file(), line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

bool FirebaseAnalytics::Flush() { return TheWriter().Flush(); }

std::filesystem::path FirebaseAnalytics::file() { return Application::dataDir() / kFileName; }

}  // namespace engine::analytics
