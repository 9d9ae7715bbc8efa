#pragma once

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsTypes.h"

namespace game {

// Test grounds for the lab and the tests: "flat" (3 km of asphalt across, 10 km ahead), "hill" (flat ground with a
// 10-degree ramp 40 m ahead of the start, up and over a plateau) and "terrain" (a rolling heightfield
// whose texture layers are soil, grass, mud and crop (the ground table's "FieldTerrain")). Each is walled
// round its edge, so a long run ends at a wall rather than off the ground.
enum class TrackKind { Flat, Hill, Terrain };

bool ParseTrackKind(const std::string& name, TrackKind& out);

struct TrackInfo {
  engine::SceneObject* root = nullptr;
  engine::Vector3 start{0, 0, 0};  // ground point where a vehicle starts, facing +z
  float rampAngle = 0.0f;          // degrees (hill)
  float rampStartZ = 0.0f;         // where the ramp begins along +z (hill)
};

// The surface material of a ground by its name in the ground table ("Asphalt", "Soil", "FieldTerrain"...).
engine::PhysicMaterialRef TrackMaterial(const std::string& name);

// `flatGround` names the flat track's surface in the ground table (its walls stay asphalt).
TrackInfo BuildTrack(TrackKind kind, const std::string& flatGround = "Asphalt");

}  // namespace game
