#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

namespace furrow {

// One running game: the world, the scenes, the store in the data directory and the log file.
// Every subcommand (play, run, lab) boots through it.
class GameHost {
 public:
  struct Options {
    std::filesystem::path dataDir;  // empty: the default save folder
    bool openStore = true;
  };

  GameHost();
  ~GameHost();

  // Returns false (with the message already printed) when the game cannot start.
  bool Boot(const Options& options);

  engine::World& world() { return *world_; }
  engine::SceneManager& scenes() { return *scenes_; }

  bool LoadScene(int index);
  void Step(float dt) { world_->Step(dt); }

 private:
  // The data files the game cannot run without; false (their one error line written) when any fails.
  static bool RequiredAssetsLoad();

  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::SceneManager> scenes_;
  std::unique_ptr<engine::EngineSystem> storeTicker_;
  std::unique_ptr<engine::EngineSystem> input_;
  std::unique_ptr<engine::EngineSystem> events_;  // UI pointer events, after input
  bool storeOpen_ = false;
};

}  // namespace furrow
