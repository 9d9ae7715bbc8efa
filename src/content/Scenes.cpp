#include "content/Scenes.h"

#include "content/AdsTestScene.h"
#include "platform/core/SceneObject.h"

namespace game {

namespace {
const char* const kSceneNames[kSceneCount] = {"Splash", "Menu", "RiceField", "CornField"};
}

void RegisterScenes(engine::SceneManager& scenes) {
  // Each scene starts as its root object; the splash, menu and race builders fill them in.
  for (int i = 0; i < kSceneCount; ++i) {
    const char* name = kSceneNames[i];
    scenes.Register(i, [name] { engine::SceneObject::Create(name); });
  }
  RegisterAdsTestScene(scenes);
}

}  // namespace game
