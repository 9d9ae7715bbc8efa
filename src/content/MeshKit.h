#pragma once

#include <string>
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace game {

// One box of a merged mesh: centre and size in the mesh's space, turned about y by yaw degrees.
struct BoxPart {
  engine::Vector3 centre;
  engine::Vector3 size;
  float yaw = 0.0f;
};

// One placed copy of a mesh inside a merged mesh: scaled, then turned, then moved.
struct MeshPart {
  engine::MeshRef mesh;
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity;
  engine::Vector3 scale{1, 1, 1};
  engine::Color color = engine::Color::white;  // per vertex; multiplies the material's colour
};

// Many placed meshes as one, for scenery that never moves: a fence line, a wood, a house's walls
// cost one draw and one object instead of one of each per part.
engine::MeshRef MergedMesh(const std::string& name, const std::vector<MeshPart>& parts);

// Many boxes as one mesh, so a prop of several parts costs one draw and every copy of it shares
// one instanced batch.
engine::MeshRef BoxesMesh(const std::string& name, const std::vector<BoxPart>& parts);
// The same boxes as parts of a larger merge.
void AppendBoxes(std::vector<MeshPart>& out, const std::vector<BoxPart>& parts, const engine::Vector3& position = {0, 0, 0},
                 const engine::Quaternion& rotation = engine::Quaternion::identity,
                 const engine::Color& color = engine::Color::white);

// An object drawing `mesh` with `material` at a local position (and scale); shadows optional.
engine::SceneObject* MeshObject(const std::string& name, engine::SceneObject* parent, const engine::MeshRef& mesh,
                                const engine::MaterialRef& material, const engine::Vector3& localPosition,
                                const engine::Vector3& localScale = engine::Vector3(1, 1, 1), bool castShadows = true);

// A material by name from one table shared by the race scenes, so equal looks batch together.
engine::MaterialRef SharedMaterial(const std::string& name, const engine::Color& color, bool transparent = false);

}  // namespace game
