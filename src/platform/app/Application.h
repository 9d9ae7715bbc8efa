#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Unity's Application, Screen.sleepTimeout and QualitySettings in one place: the services of the
// device the game runs on.
class Application {
 public:
  // Screen-sleep timeout values (Unity's SleepTimeout): never dim, or leave it to the system.
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
  static inline int sleepTimeout = SystemSetting;
  // Frames per second the frame loop aims for; -1 is the platform default (vsync / uncapped).
  static inline int targetFrameRate = -1;

  // Opens a web page in the user's browser. Only http:// and https:// addresses made of URL
  // characters are accepted; anything else is refused with a warning and returns false. The
  // browser is started as `xdg-open <url>` without a shell.
  static bool OpenURL(std::string_view url);
  // Tests (and the headless runner) see the accepted URL here instead of a browser starting.
  // An empty function restores the real opener.
  static void SetUrlOpener(std::function<void(const std::string&)> opener);
  // The rule OpenURL applies, for callers that want to check first.
  static bool IsOpenableUrl(std::string_view url);

  // Asks the frame loop to stop at the end of this frame.
  static void Quit();
  static bool quitRequested();
  static void ResetQuit();  // for tests and for a loop that is started again

  // Physical memory of the machine in MB (Unity's SystemInfo.systemMemorySize).
  static int systemMemorySize();
  // Makes systemMemorySize() report `mb` (a device of that size, for tests); 0 or less restores
  // the machine's own figure.
  static void SetSystemMemorySizeOverride(int mb) { memoryOverride_.store(mb); }

  // Graphics quality level, 0 (lowest) to qualityLevelCount() - 1; values are clamped into range.
  static void SetQualityLevel(int level);
  static int GetQualityLevel();
  static int qualityLevelCount();
  static const char* qualityLevelName(int level);

  // Unity's RuntimePlatform name of this build: "LinuxPlayer", "WindowsPlayer", "OSXPlayer",
  // "Android" or "IPhonePlayer".
  static std::string platform();

  // Where saved state lives: the --data-dir override, else $XDG_DATA_HOME/furrow, else
  // ~/.local/share/furrow. Created (mode 0700) on first use.
  static void SetDataDir(const std::filesystem::path& dir);  // empty restores the default
  static std::filesystem::path dataDir();

  // Where the data files are: the SetAssetDir override, else $FURROW_ASSETS, else the build's
  // FURROW_ASSET_DIR (the source tree's assets/), else "assets".
  static void SetAssetDir(const std::filesystem::path& dir);  // empty restores the default
  static std::filesystem::path assetDir();

 private:
  static inline std::atomic<bool> quit_{false};
  static inline std::atomic<int> memoryOverride_{0};
};

// Unity's QualitySettings names, forwarding to Application.
struct QualitySettings {
  static void SetQualityLevel(int level) { Application::SetQualityLevel(level); }
  static int GetQualityLevel() { return Application::GetQualityLevel(); }
};

}  // namespace engine
