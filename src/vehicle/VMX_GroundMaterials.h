#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Prefab.h"
#include "vehicle/FieldTable.h"

namespace engine {
class AudioClip;
class ResourceContext;
}  // namespace engine

namespace game {

// Tyre behaviour and effects on one kind of ground.
struct GroundMaterialFrictions {
  engine::PhysicMaterialRef groundMaterial;  ///< the surface material that identifies this ground
  float forwardStiffness = 1.0f;   ///< forward grip multiplier, 0..10
  float sidewaysStiffness = 1.0f;  ///< sideways grip multiplier, 0..10
  float slip = 0.25f;              ///< total slip above which the wheel skids here, 0..10
  float damp = 1.0f;               ///< wheel damping rate on this ground (1/s), 0..100000
  float volume = 1.0f;             ///< full-scale skid-sound volume, 0..1
  engine::Prefab groundParticles;  ///< wheel effect (resolve with VMX_Settings::Resolve)
  std::shared_ptr<engine::AudioClip> groundSound;  ///< skid sound, resolved from groundSoundName
  std::string groundSoundName;     ///< clip name in the asset, resolved through VMX_Settings::clipLibrary
  engine::Prefab skidmark;         ///< skid-mark strip template
  bool deflate = false;            ///< driving onto this ground flattens the tyre

  // The numbers and the flag above, as the asset names them.
  static FieldTable<GroundMaterialFrictions> Fields();
};

struct SplatmapIndexes {
  int index = 0;  ///< entry of VMX_GroundMaterials::frictions for this texture layer
};

// Maps the texture layers of the terrains with this surface material to entries of `frictions`.
struct TerrainFrictions {
  engine::PhysicMaterialRef groundMaterial;      ///< the terrain collider's surface material
  std::vector<SplatmapIndexes> splatmapIndexes;  ///< element k: texture layer k
};

// The ground-material asset ("VMX Assets/VMX_GroundMaterials"), loaded on first use and kept.
// Entry 0 of `frictions` is the default ground (airborne wheels, unlisted materials).
class VMX_GroundMaterials {
 public:
  // Asked many times a step by every wheel: the loaded asset is answered inline.
  static VMX_GroundMaterials* Instance() { return current_ ? current_ : LoadInstance(); }
  static void SetInstance(std::shared_ptr<VMX_GroundMaterials> materials);
  static constexpr const char* kResourcePath = "VMX Assets/VMX_GroundMaterials";

  std::vector<GroundMaterialFrictions> frictions;
  std::vector<TerrainFrictions> terrainFrictions;

  // Position in `frictions` of the first entry for this surface material; -1 when none. Asked by
  // every wheel every step: inline, it is a short loop.
  int IndexOf(const engine::PhysicMaterial* material) const {
    if (!material) return -1;
    const std::size_t entries = frictions.size();
    for (std::size_t i = 0; i < entries; ++i)
      if (frictions[i].groundMaterial.get() == material) return static_cast<int>(i);
    return -1;
  }

  // The one surface material of a given name for the whole run. Ground is recognised by material
  // identity, so colliders and terrains built by content must take theirs from here to match the
  // asset ("Soil", "Grass", ...). An empty name gives null (the default surface).
  static engine::PhysicMaterialRef SurfaceMaterial(const std::string& name);

  void ResolveClips();  // groundSound from groundSoundName through VMX_Settings::clipLibrary

  static std::optional<VMX_GroundMaterials> FromJson(const nlohmann::json& json, engine::ResourceContext& context);

 private:
  static VMX_GroundMaterials* LoadInstance();
  static inline VMX_GroundMaterials* current_ = nullptr;  // what the loaded or installed asset is, null before
};

}  // namespace game
