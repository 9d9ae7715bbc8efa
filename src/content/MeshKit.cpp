#include "content/MeshKit.h"

#include <map>

#include "platform/core/Quaternion.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"

namespace game {

using engine::Vector3;

engine::MeshRef BoxesMesh(const std::string& name, const std::vector<BoxPart>& parts) {
  const engine::Mesh& cube = *engine::PrimitiveMesh::Box();
  std::vector<Vector3> v, n;
  std::vector<engine::Vector2> uv;
  std::vector<int> t;
  for (const BoxPart& p : parts) {
    const engine::Quaternion turn = engine::Quaternion::Euler(0.0f, p.yaw, 0.0f);
    const int base = static_cast<int>(v.size());
    for (std::size_t i = 0; i < cube.vertices().size(); ++i) {
      const Vector3 c = cube.vertices()[i];
      v.push_back(p.centre + turn * Vector3(c.x * p.size.x, c.y * p.size.y, c.z * p.size.z));
      // Axis-aligned faces keep their normal under a scale; the turn applies as to the points.
      n.push_back(turn * cube.normals()[i]);
      uv.push_back(i < cube.uv().size() ? cube.uv()[i] : engine::Vector2(0, 0));
    }
    for (int i : cube.triangles()) t.push_back(base + i);
  }
  auto mesh = std::make_shared<engine::Mesh>(name);
  mesh->setVertices(std::move(v));
  mesh->setNormals(std::move(n));
  mesh->setUV(std::move(uv));
  mesh->setTriangles(std::move(t));
  return mesh;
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
  if (!m) m = engine::Material::Create(name, color, transparent);
  return m;
}

}  // namespace game
