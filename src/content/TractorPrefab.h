#pragma once

#include <string>

#include "content/TractorCatalog.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Prefab.h"

namespace game {

class TractorController;

// Builds a drivable tractor from a catalogue entry: rigid body, body collider, centre-of-mass marker,
// wheel models and one wheel collider per wheel, and a TractorController wired to them. The root sits
// at ground level under the body's centre, facing +z; drop it a little above the ground and it settles.
engine::SceneObject* BuildTractor(const TractorSpec& spec, engine::SceneObject* parent = nullptr);

// A prefab for one catalogue entry ("Tractor/<name>"), registered on first request; empty when unknown.
engine::Prefab TractorPrefab(const std::string& name);

}  // namespace game
