/*
 * Reads the list of ground types from JSON, checks it and keeps one shared instance. The cache
 * owns the asset while current_ mirrors it as a plain pointer for the inline Instance, so
 * LoadInstance and SetInstance set both together. SurfaceMaterial hands out one object per name,
 * which lets the asset and the colliders agree on a ground by pointer.
 */
#include "vehicle/VMX_GroundMaterials.h"

#include <map>

#include "platform/app/Resources.h"
#include "vehicle/FieldTableJson.h"
#include "vehicle/VMX_Settings.h"

namespace game {

namespace {

std::shared_ptr<VMX_GroundMaterials>& Cache() {
  static std::shared_ptr<VMX_GroundMaterials> cache;
  return cache;
}

engine::Prefab ReadPrefab(const engine::FieldReader& r, std::string_view key) {
  engine::Prefab p;
  p.name = r.Read<std::string>(key, "");
  return p;
}

}  // namespace

// When the load yields nothing, current_ stays null and the next Instance call tries again.
VMX_GroundMaterials* VMX_GroundMaterials::LoadInstance() {
  auto& cache = Cache();
  if (!cache) cache = engine::Resources::Load<VMX_GroundMaterials>(kResourcePath);
  current_ = cache.get();
  return current_;
}

void VMX_GroundMaterials::SetInstance(std::shared_ptr<VMX_GroundMaterials> materials) {
  // The cache lets go of the previous asset here, so pointers taken from Instance earlier must not
  // be used afterwards.
  Cache() = std::move(materials);
  current_ = Cache().get();
}

engine::PhysicMaterialRef VMX_GroundMaterials::SurfaceMaterial(const std::string& name) {
  if (name.empty()) return nullptr;
  static std::map<std::string, engine::PhysicMaterialRef> table;
  // A new name inserts an empty slot, filled through the reference. Entries are not removed, so
  // each name keeps its object for the whole run.
  auto& slot = table[name];
  if (!slot) {
    slot = std::make_shared<engine::PhysicMaterial>();
    slot->name = name;
  }
  return slot;
}

void VMX_GroundMaterials::ResolveClips() {
  if (!VMX_Settings::clipLibrary) return;
  for (auto& f : frictions)
    f.groundSound = f.groundSoundName.empty() ? nullptr : VMX_Settings::clipLibrary(f.groundSoundName);
}

FieldTable<GroundMaterialFrictions> GroundMaterialFrictions::Fields() {
  using G = GroundMaterialFrictions;
  // Grip is a factor on the tyre curve; past 10 it is no ground but glue, and below 0 it pushes.
  static constexpr Field<G> fields[] = {
      Checked("forwardStiffness", &G::forwardStiffness, "", 0.0, 10.0),
      Checked("sidewaysStiffness", &G::sidewaysStiffness, "", 0.0, 10.0),
      Checked("slip", &G::slip, "", 0.0, 10.0),
      Checked("damp", &G::damp, "1/s", 0.0, 100000.0),
      Checked("volume", &G::volume, "", 0.0, 1.0),
      Flag("deflate", &G::deflate),
  };
  return fields;
}

std::optional<VMX_GroundMaterials> VMX_GroundMaterials::FromJson(const nlohmann::json& json,
                                                                 engine::ResourceContext& context) {
  engine::FieldReader r(json, context);
  VMX_GroundMaterials m;
  for (const auto& e : r.Objects("frictions")) {
    GroundMaterialFrictions f;
    // An entry without a name gets a null material, which IndexOf never matches.
    f.groundMaterial = SurfaceMaterial(e.Read<std::string>("groundMaterial", ""));
    ReadFields(e, GroundMaterialFrictions::Fields(), f);
    f.groundParticles = ReadPrefab(e, "groundParticles");
    e.ReadInto("groundSound", f.groundSoundName);
    f.skidmark = ReadPrefab(e, "skidmark");
    m.frictions.push_back(std::move(f));
  }
  for (const auto& e : r.Objects("terrainFrictions")) {
    TerrainFrictions t;
    t.groundMaterial = SurfaceMaterial(e.Read<std::string>("groundMaterial", ""));
    // Each layer's entry may be written as {"index": n} or as the bare number.
    if (e.Has("splatmapIndexes")) {
      const nlohmann::json& list = e.json()["splatmapIndexes"];
      if (!list.is_array()) {
        e.Error("splatmapIndexes", "expected an array");
      } else {
        // [0, {"index": 2}] maps layer 0 to entry 0 and layer 1 to entry 2. Position is the layer
        // number, so reading stops at a bad element; skipping it would shift the later layers.
        for (std::size_t k = 0; k < list.size(); ++k) {
          SplatmapIndexes s;
          const nlohmann::json& item = list[k];
          if (item.is_number_integer()) {
            s.index = item.get<int>();
          } else if (item.is_object() && item.contains("index") && item["index"].is_number_integer()) {
            s.index = item["index"].get<int>();
          } else {
            e.Error("splatmapIndexes[" + std::to_string(k) + "]", "expected an index");
            break;
          }
          t.splatmapIndexes.push_back(s);
        }
      }
    }
    m.terrainFrictions.push_back(std::move(t));
  }
  // The wheels index straight into these lists, so an asset that breaks the rules is refused
  // rather than trusted.
  if (m.frictions.empty()) r.Error("frictions", "needs at least one ground material");
  // Indexes can only be checked once the friction list is complete: with three entries, 0 to 2
  // pass and 3 is refused.
  for (std::size_t i = 0; i < m.terrainFrictions.size() && !context.failed(); ++i)
    for (const auto& s : m.terrainFrictions[i].splatmapIndexes)
      if (s.index < 0 || s.index >= static_cast<int>(m.frictions.size())) {
        r.Error("terrainFrictions[" + std::to_string(i) + "].splatmapIndexes",
                "index " + std::to_string(s.index) + " is not a ground material");
        break;
      }
  if (context.failed()) return std::nullopt;
  // Clips are looked up only for an asset that passed the checks.
  m.ResolveClips();
  return m;
}

}  // namespace game
