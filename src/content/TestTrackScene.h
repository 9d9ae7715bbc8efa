#pragma once

#include <string>

#include "content/TestTracks.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/SceneManager.h"

namespace game {

// The driving test scenes: a test track with one tractor, the sun, the sky and the chase camera,
// with the scene manager and the input manager, so the tractor can be driven from the keyboard or
// a pad. Loaded by index like the game's scenes, beside them.
constexpr int kTestTrackSceneBase = 100;  // + TrackKind: flat, hill, terrain

int TestTrackSceneIndex(TrackKind kind);
// Registers the three test-track scenes (each with the named tractor).
void RegisterTestTrackScenes(engine::SceneManager& scenes, const std::string& tractorName = "Meadow 60");

// Builds the scene into the current world. An unknown tractor name leaves the track without one
// (with one error naming it).
void BuildTestTrackScene(TrackKind kind, const std::string& tractorName = "Meadow 60");

// Colours the track's ground and ramps and paints reference marks on the flat ground (grid lines,
// lane posts and a block of crop patches), so speed and turning are easy to read on screen.
void AddTrackLook(const TrackInfo& track, TrackKind kind);

}  // namespace game
