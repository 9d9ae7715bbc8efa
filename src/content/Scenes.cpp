#include "content/Scenes.h"

#include "content/AdsTestScene.h"
#include "content/RaceScene.h"
#include "platform/core/SceneObject.h"

namespace game {

namespace {
const char* const kSceneNames[kSceneCount] = {"Splash", "Menu", "RiceField", "CornField"};
}

void RegisterScenes(engine::SceneManager& scenes) {
  // The splash and menu start as their root object until their builders exist.
  for (int i : {kSplashScene, kMenuScene}) {
    const char* name = kSceneNames[i];
    scenes.Register(i, [name] { engine::SceneObject::Create(name); });
  }
  scenes.Register(kRiceScene, [] { BuildRaceScene(RaceField::Rice); });
  scenes.Register(kCornScene, [] { BuildRaceScene(RaceField::Corn); });
  RegisterAdsTestScene(scenes);
}

}  // namespace game
