#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/core/World.h"

namespace engine {

// Progress of an asynchronous scene load; the load itself happens at the end of a frame.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0.0f;
  bool allowSceneActivation = true;
};

// Scene builders by index. A load replaces the current scene at the end of the frame in which it was
// asked for; objects marked DontDestroyOnLoad survive.
class SceneManager : public EngineSystem {
 public:
  using Builder = std::function<void()>;

  explicit SceneManager(World& world);
  ~SceneManager() override;

  static SceneManager* current() { return current_; }

  void Register(int index, Builder builder);
  bool HasScene(int index) const { return builders_.count(index) != 0; }

  // Unknown indices are refused (false) and nothing changes.
  static bool LoadScene(int index);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
  static int GetActiveSceneIndex();
  static int loadCount();

  // Loads at once (start-up and tests).
  bool LoadNow(int index);

  void FrameEnd() override;

 private:
  static SceneManager* current_;
  World& world_;
  std::map<int, Builder> builders_;
  int pending_ = -1;
  std::shared_ptr<AsyncOperation> pendingOp_;
  int loads_ = 0;
};

}  // namespace engine
