#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Vector2.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

namespace engine {
class EventSystem;
}

namespace test {

// A headless game for tests: a world with a scene manager, a fixed frame time, a captured log and a
// private data directory. Build a scene in code, step frames, change the time scale, read the log.
class HeadlessWorld {
 public:
  explicit HeadlessWorld(float frameTime = 1.0f / 60.0f);
  ~HeadlessWorld();

  engine::World& world() { return *world_; }
  engine::SceneManager& scenes() { return *scenes_; }
  engine::Log::Capture& log() { return *log_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  float frameTime() const { return frameTime_; }
  void setFrameTime(float dt) { frameTime_ = dt; }
  void setTimeScale(float s) { engine::Time::timeScale = s; }

  void Step(int frames = 1);
  // Steps whole frames until at least `seconds` of real (unscaled) time have passed.
  void StepSeconds(double seconds);
  // Steps until pred() holds or maxFrames pass; returns whether it held.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames);

  // A root object built with its hooks deferred until the builder returns, like a scene builder.
  engine::SceneObject* Build(const std::string& name, const std::function<void(engine::SceneObject*)>& fill);

  // Registers scene `index` and loads it at once.
  void LoadScene(int index, std::function<void()> builder);

  // Opens the settings store in this world's data directory.
  void OpenStore();

  // --- pointers on widgets --------------------------------------------------------------------
  // Pointer 0 is the mouse (left button), pointer n > 0 is finger n - 1; screen pixels, origin
  // bottom-left. Each call writes the device snapshot; the UI sees it at the next Step.
  engine::EventSystem& events() { return *events_; }
  void PointerDown(int pointer, engine::Vector2 screen);
  void PointerMove(int pointer, engine::Vector2 screen);
  void PointerUp(int pointer);
  // The screen centre of the first active object whose path of names ends with `path`.
  bool ScreenPointOf(const std::string& path, engine::Vector2& out) const;
  // Down, a frame, up, a frame: at a point, or at the centre of an object by path (false when
  // there is no such active object).
  void ClickAt(engine::Vector2 screen, int pointer = 0);
  bool Click(const std::string& path, int pointer = 0);
  // Down on the object, then `frames` frames moving evenly by delta, then up and a frame.
  bool Drag(const std::string& path, engine::Vector2 delta, int frames, int pointer = 0);
  // Down on the object and a frame; the pointer stays down (release with PointerUp + Step).
  bool PressOn(const std::string& path, int pointer = 0);

 private:
  float frameTime_;
  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Log::Capture> log_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::SceneManager> scenes_;
  std::unique_ptr<engine::EngineSystem> storeTicker_;
  std::unique_ptr<engine::EngineSystem> input_;
  std::unique_ptr<engine::EventSystem> events_;
  bool storeOpen_ = false;
};

// A fresh empty directory under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test
