/*
 * Bakes many placed meshes into one and sets up objects and materials to draw them. Boxes take the
 * same path as other shapes: BoxesMesh has AppendBoxes turn them into mesh parts, and MergedMesh
 * then moves every vertex into the common space. The material table lives as long as the program,
 * so it keeps its materials across scenes.
 */
#include "content/MeshKit.h"

#include <map>

#include "platform/core/Quaternion.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"

namespace game {

using engine::Vector3;

engine::MeshRef MergedMesh(const std::string& name, const std::vector<MeshPart>& parts) {
  std::vector<Vector3> v, n;
  std::vector<engine::Vector2> uv;
  std::vector<engine::Color> colors;
  std::vector<int> t;
  for (const MeshPart& p : parts) {
    if (!p.mesh) continue;
    const engine::Mesh& m = *p.mesh;
    // Indices count from a part's own first vertex, so they shift by what is already stored: after
    // a 24-vertex part, index 3 of the next becomes 27.
    const int base = static_cast<int>(v.size());
    const bool hasNormals = m.normals().size() == m.vertices().size();
    for (std::size_t i = 0; i < m.vertices().size(); ++i) {
      const Vector3 c = m.vertices()[i];
      v.push_back(p.position + p.rotation * Vector3(c.x * p.scale.x, c.y * p.scale.y, c.z * p.scale.z));
      // Normals take the inverse scale, so a squashed sphere still shades round.
      const Vector3 k = hasNormals ? m.normals()[i] : Vector3(0, 1, 0);
      // No scale axis may be zero here. With scale (2, 1, 1) a normal along (1, 1, 0) becomes
      // (0.5, 1, 0) before it is brought back to length one.
      n.push_back((p.rotation * Vector3(k.x / p.scale.x, k.y / p.scale.y, k.z / p.scale.z)).normalized());
      uv.push_back(i < m.uv().size() ? m.uv()[i] : engine::Vector2(0, 0));
      colors.push_back(p.color);
    }
    for (int i : m.triangles()) t.push_back(base + i);
  }
  auto mesh = std::make_shared<engine::Mesh>(name);
  mesh->setVertices(std::move(v));
  mesh->setNormals(std::move(n));
  mesh->setUV(std::move(uv));
  mesh->setColors(std::move(colors));
  mesh->setTriangles(std::move(t));
  return mesh;
}

// A box's own yaw applies first, then the group's rotation, then the move: centre (1, 0, 0) under
// a half turn about y with position (10, 0, 0) lands at x = 9.
void AppendBoxes(std::vector<MeshPart>& out, const std::vector<BoxPart>& parts, const Vector3& position,
                 const engine::Quaternion& rotation, const engine::Color& color) {
  for (const BoxPart& p : parts)
    out.push_back({engine::PrimitiveMesh::Box(), position + rotation * p.centre,
                   rotation * engine::Quaternion::Euler(0.0f, p.yaw, 0.0f), p.size, color});
}

engine::MeshRef BoxesMesh(const std::string& name, const std::vector<BoxPart>& parts) {
  std::vector<MeshPart> merged;
  AppendBoxes(merged, parts);
  return MergedMesh(name, merged);
}

engine::SceneObject* MeshObject(const std::string& name, engine::SceneObject* parent, const engine::MeshRef& mesh,
                                const engine::MaterialRef& material, const Vector3& localPosition,
                                const Vector3& localScale, bool castShadows) {
  engine::SceneObject* o = engine::SceneObject::Create(name, parent);
  o->setLocalPosition(localPosition);
  o->setLocalScale(localScale);
  o->AddComponent<engine::MeshFilter>()->setMesh(mesh);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->setMaterial(material);
  r->castShadows = castShadows;
  return o;
}

engine::MaterialRef SharedMaterial(const std::string& name, const engine::Color& color, bool transparent) {
  static std::map<std::string, engine::MaterialRef> table;
  auto& m = table[name];
  // The first call for a name settles colour and transparency; later calls get that material
  // whatever they pass, so a different look needs a different name.
  if (!m) m = engine::Material::Create(name, color, transparent);
  return m;
}

}  // namespace game
