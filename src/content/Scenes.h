#pragma once

#include "platform/scene/SceneManager.h"

namespace game {

constexpr int kSplashScene = 0;
constexpr int kMenuScene = 1;
constexpr int kRiceFieldScene = 2;
constexpr int kCornFieldScene = 3;
constexpr int kSceneCount = 4;

// Registers the builders of the game's four scenes.
void RegisterScenes(engine::SceneManager& scenes);

}  // namespace game
