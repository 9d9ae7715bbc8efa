#include "app/GameHost.h"

#include <cstdio>

#include "content/Scenes.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/SettingsStoreTicker.h"

namespace furrow {

GameHost::GameHost() = default;

GameHost::~GameHost() {
  // Quitting: objects get their destroy hooks first, then the store commits and closes.
  scenes_.reset();
  if (world_) world_->RemoveSystem(storeTicker_.get());
  world_.reset();
  if (storeOpen_) engine::SettingsStore::Close();
  engine::Log::CloseFile();
}

bool GameHost::Boot(const Options& options) {
  if (!options.dataDir.empty()) engine::Application::SetDataDir(options.dataDir);
  const auto dir = engine::Application::dataDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "furrow: cannot use data directory %s\n", dir.c_str());
    return false;
  }
  engine::Log::SetFile(dir / "furrow.log");
  world_ = std::make_unique<engine::World>();
  scenes_ = std::make_unique<engine::SceneManager>(*world_);
  game::RegisterScenes(*scenes_);
  if (options.openStore) {
    engine::SettingsStore::Open(dir);
    storeOpen_ = true;
    storeTicker_ = std::make_unique<engine::SettingsStoreTicker>();
    world_->AddSystem(storeTicker_.get());
  }
  return true;
}

bool GameHost::LoadScene(int index) { return scenes_->LoadNow(index); }

}  // namespace furrow
