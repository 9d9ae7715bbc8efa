#include "app/GameHost.h"

#include <cstdio>

#include "content/Scenes.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputSystem.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/SettingsStoreTicker.h"

namespace furrow {

GameHost::GameHost() = default;

GameHost::~GameHost() {
  // Quitting: objects get their destroy hooks first, then the store commits and closes.
  scenes_.reset();
  if (world_) {
    world_->RemoveSystem(storeTicker_.get());
    world_->RemoveSystem(input_.get());
  }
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
  // Data every scene relies on; without it the game cannot run, so say which file and stop.
  if (!engine::Resources::CheckRequired(
          {"VMX Assets/VMX_Settings", "VMX Assets/VMX_GroundMaterials", "VMX Assets/VMX_InitialSettings"})) {
    std::fprintf(stderr, "furrow: required game data is missing (assets in %s)\n",
                 engine::Application::assetDir().c_str());
    return false;
  }
  world_ = std::make_unique<engine::World>();
  scenes_ = std::make_unique<engine::SceneManager>(*world_);
  game::RegisterScenes(*scenes_);
  input_ = std::make_unique<engine::InputSystem>();
  world_->AddSystem(input_.get());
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
