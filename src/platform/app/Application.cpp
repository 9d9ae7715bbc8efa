/*
 * Provides the game's device services: opening web pages, the quit flag, memory size, quality
 * level, and the data and asset folders. Settings that need more than an atomic live in one shared
 * state behind a mutex, while the quit flag and memory override are atomics. OpenURL validates an
 * address before passing it to either an installed opener or a child process. Both folder lookups
 * prefer an override, then the environment, then a fallback, and are worked out again on each
 * call.
 */
#include "platform/app/Application.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/app/Log.h"

#ifndef FURROW_ASSET_DIR
#define FURROW_ASSET_DIR "assets"
#endif

extern char** environ;

namespace engine {

namespace {

constexpr std::size_t kMaxUrlLength = 8192;

struct AppState {
  std::mutex mutex;
  std::function<void(const std::string&)> urlOpener;
  std::filesystem::path dataDirOverride;
  std::filesystem::path assetDirOverride;
  // Remembers only the latest failing path, so repeated calls for the same folder do not repeat
  // the warning.
  std::filesystem::path warnedDataDir;  // a data dir we could not create and said so
  int qualityLevel = 2;
};

AppState& State() {
  static AppState* state = new AppState();  // leaked: usable from static destructors
  return *state;
}

constexpr const char* kQualityNames[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
constexpr int kQualityCount = static_cast<int>(sizeof(kQualityNames) / sizeof(kQualityNames[0]));

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// RFC 3986: unreserved, gen-delims, sub-delims and '%' (checked as a percent-escape).
bool IsUrlChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of the list, so a zero byte inside the address has to
  // be excluded separately.
  return std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr && c != '\0';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

// Why a URL is refused, or empty when it is fine.
std::string UrlProblem(std::string_view url) {
  if (url.empty()) return "empty address";
  if (url.size() > kMaxUrlLength) return "address too long";
  std::size_t rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (StartsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return "only http and https addresses are opened";
  }
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '%') {
      // Both digits must lie inside the text: in an address ending in "%4", i + 2 equals the size
      // and it is refused.
      if (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])) return "bad percent-escape";
      // Skips the two digits; the loop's own increment then steps past the last of them.
      i += 2;
      continue;
    }
    if (!IsUrlChar(c)) return "character not allowed in a URL";
  }
  const std::size_t end = url.find_first_of("/?#", rest);
  std::string_view authority = url.substr(rest, end == std::string_view::npos ? std::string_view::npos : end - rest);
  // User information ends at the last '@': "u@h:80" leaves "h:80", while "u@:80" leaves ":80",
  // which has no host.
  const std::size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host.empty() || host.front() == ':') return "no host";
  return {};
}

// The real opener: xdg-open as a child process, reaped by a small waiter so no zombie is left.
bool SpawnBrowser(const std::string& url) {
  // The address is a single argument that no shell parses, so '&' or ';' in it has no special
  // effect. Having passed the scheme check, it cannot begin with a dash and be taken for an
  // option.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, which is why the warning uses
  // rc.
  const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (rc != 0) {
    Log::Warning(std::string("OpenURL: cannot start xdg-open: ") + std::strerror(rc));
    return false;
  }
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // True means the child process was started, not that a page was shown.
  return true;
}

std::filesystem::path HomeDir() {
  // A relative HOME is ignored and the user database is asked instead; an empty path means neither
  // gave an absolute folder.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
    return pw->pw_dir;
  return {};
}

std::filesystem::path DefaultDataDir() {
  // The XDG spec says to ignore a relative XDG_DATA_HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::filesystem::path(xdg) / "furrow";
  std::filesystem::path home = HomeDir();
  if (!home.empty()) return home / ".local" / "share" / "furrow";
  return std::filesystem::current_path() / "furrow-data";
}

}  // namespace

bool Application::IsOpenableUrl(std::string_view url) { return UrlProblem(url).empty(); }

bool Application::OpenURL(std::string_view url) {
  const std::string problem = UrlProblem(url);
  if (!problem.empty()) {
    Log::Warning("OpenURL refused " + Log::Quote(url) + ": " + problem);
    return false;
  }
  std::function<void(const std::string&)> opener;
  {
    std::lock_guard lock(State().mutex);
    // Copied under the lock and called after it is released, so an opener may itself call
    // SetUrlOpener or other locked methods here without deadlock.
    opener = State().urlOpener;
  }
  const std::string address(url);
  if (opener) {
    opener(address);
    return true;
  }
  return SpawnBrowser(address);
}

void Application::SetUrlOpener(std::function<void(const std::string&)> opener) {
  std::lock_guard lock(State().mutex);
  State().urlOpener = std::move(opener);
}

void Application::Quit() { quit_.store(true); }
bool Application::quitRequested() { return quit_.load(); }
void Application::ResetQuit() { quit_.store(false); }

int Application::systemMemorySize() {
  if (const int mb = memoryOverride_.load(); mb > 0) return mb;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) {
    // Widened before multiplying so the byte count does not overflow a 32-bit long: 4194304 pages
    // of 4096 bytes give 16384 MB. The result is capped at the largest int.
    return static_cast<int>(std::min<long long>(static_cast<long long>(pages) * pageSize / (1024 * 1024), 0x7fffffff));
  }
  // Used only when sysconf gives no usable figures. Each pass reads a label and a number, then
  // drops the rest of the line; 16384000 kB becomes 16000 MB. Zero means the size is unknown.
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  long long kb = 0;
  while (meminfo >> name >> kb) {
    if (name == "MemTotal:") return static_cast<int>(std::min<long long>(kb / 1024, 0x7fffffff));
    meminfo.ignore(256, '\n');
  }
  return 0;
}

void Application::SetQualityLevel(int level) {
  std::lock_guard lock(State().mutex);
  // Out-of-range levels move to the nearest end: 9 becomes 5 and -1 becomes 0.
  State().qualityLevel = std::clamp(level, 0, kQualityCount - 1);
}

int Application::GetQualityLevel() {
  std::lock_guard lock(State().mutex);
  return State().qualityLevel;
}

int Application::qualityLevelCount() { return kQualityCount; }

const char* Application::qualityLevelName(int level) {
  return kQualityNames[std::clamp(level, 0, kQualityCount - 1)];
}

std::string Application::platform() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__)
  return "OSXPlayer";
#elif defined(_WIN32)
  return "WindowsPlayer";
#else
  return "LinuxPlayer";
#endif
}

void Application::SetDataDir(const std::filesystem::path& dir) {
  std::lock_guard lock(State().mutex);
  State().dataDirOverride = dir;
}

std::filesystem::path Application::dataDir() {
  AppState& s = State();
  std::lock_guard lock(s.mutex);
  // The lock is held to the end because the override and the remembered warning path are both
  // shared.
  const std::filesystem::path dir = s.dataDirOverride.empty() ? DefaultDataDir() : s.dataDirOverride;
  // Made sure of on every call: a test or the player may have removed it since.
  std::error_code ec;
  // Missing parents get the ordinary default permissions; only the last folder is created as
  // private. The error code is ignored because the mkdir below then fails and reports it.
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  // Saved state is the player's own business: the folder we create is private.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (dir != s.warnedDataDir) {
      Log::Warning("cannot create data directory " + dir.string() + ": " + std::strerror(errno));
      s.warnedDataDir = dir;
    }
  }
  // Returned even when creation failed, so callers must still handle a file that cannot be opened.
  return dir;
}

void Application::SetAssetDir(const std::filesystem::path& dir) {
  std::lock_guard lock(State().mutex);
  State().assetDirOverride = dir;
}

std::filesystem::path Application::assetDir() {
  {
    std::lock_guard lock(State().mutex);
    // An empty path counts as no override, which is how SetAssetDir restores the default.
    if (!State().assetDirOverride.empty()) return State().assetDirOverride;
  }
  // A variable that is set but empty is treated as unset.
  if (const char* env = std::getenv("FURROW_ASSETS"); env != nullptr && env[0] != '\0') return env;
  return FURROW_ASSET_DIR;
}

}  // namespace engine
