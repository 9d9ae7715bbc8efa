#include "app/GameHost.h"

#include <cstdio>

#include "content/EffectPrefabs.h"
#include "content/Scenes.h"
#include "content/TractorCatalog.h"
#include "gameplay/GameKeys.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputSystem.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/SettingsStoreTicker.h"
#include "platform/ui/EventSystem.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_InitialSettings.h"
#include "vehicle/VMX_Settings.h"

namespace furrow {

GameHost::GameHost() = default;

GameHost::~GameHost() {
  // Quitting: objects get their destroy hooks first, then the store commits and closes.
  scenes_.reset();
  if (world_) {
    world_->RemoveSystem(storeTicker_.get());
    world_->RemoveSystem(input_.get());
    world_->RemoveSystem(events_.get());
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
  if (!RequiredAssetsLoad()) return false;
  world_ = std::make_unique<engine::World>();
  scenes_ = std::make_unique<engine::SceneManager>(*world_);
  game::RegisterScenes(*scenes_);
  game::RegisterEffectPrefabs();  // dust, smoke, sparks and rain, found by name as scenes build
  input_ = std::make_unique<engine::InputSystem>();
  world_->AddSystem(input_.get());
  events_ = std::make_unique<engine::EventSystem>();
  world_->AddSystem(events_.get());
  if (options.openStore) {
    engine::SettingsStore::Open(dir);
    storeOpen_ = true;
    storeTicker_ = std::make_unique<engine::SettingsStoreTicker>();
    world_->AddSystem(storeTicker_.get());
  }
  return true;
}

bool GameHost::RequiredAssetsLoad() {
  // Data every scene relies on, each read through its own loader, so a field of the wrong type or
  // out of range stops the game as surely as a missing file. The first that fails has said which
  // file and field in its one line; the game stops there rather than run without it.
  return engine::Resources::Require<game::VMX_Settings>(game::VMX_Settings::kResourcePath) &&
         engine::Resources::Require<game::VMX_GroundMaterials>(game::VMX_GroundMaterials::kResourcePath) &&
         engine::Resources::Require<game::VMX_InitialSettings>(game::VMX_InitialSettings::kResourcePath) &&
         game::TractorCatalog::Instance() != nullptr && engine::InputActionAsset::LoadDefault() != nullptr;
}

bool GameHost::LoadScene(int index) {
  // A race started straight from the command line plays the field it names: the race scene shows
  // its field only when the stored field type agrees, so the type follows the scene here, as the
  // field selection would have written it.
  if (index == game::kRiceScene && engine::SettingsStore::GetInt(game::keys::fields) != 1)
    engine::SettingsStore::SetInt(game::keys::fields, 1);
  else if (index == game::kCornScene && engine::SettingsStore::GetInt(game::keys::fields) == 1)
    engine::SettingsStore::SetInt(game::keys::fields, 2);
  return scenes_->LoadNow(index);
}

}  // namespace furrow
