#pragma once

#include "gameplay/GameKeys.h"
#include "platform/scene/SceneManager.h"

namespace game {

// The scene indices live with the store keys (kSplashScene ... kCornScene).
constexpr int kSceneCount = 4;

// Registers the builders of the game's four scenes.
void RegisterScenes(engine::SceneManager& scenes);

}  // namespace game
