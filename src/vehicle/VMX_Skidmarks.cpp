#include "vehicle/VMX_Skidmarks.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace game {

using engine::Vector3;

namespace {

// Any direction across the normal, for the first section of a strip (the next section turns it
// to face across the real travel direction).
Vector3 AnySide(const Vector3& normal) {
  Vector3 side = Vector3::Cross(normal, Vector3::forward);
  if (side.sqrMagnitude() < 1e-6f) side = Vector3::Cross(normal, Vector3::right);
  return side.normalized();
}

std::shared_ptr<engine::Material> SkidMaterial() {
  // One shared material for every strip: they draw in one batch, tinted by their vertex colours.
  static std::shared_ptr<engine::Material> material =
      engine::Material::Create("Skidmarks", engine::Color(1, 1, 1, 1), true);
  return material;
}

}  // namespace

void VMX_Skidmarks::Awake() {
  EnsureRing();
  mesh_ = std::make_shared<engine::Mesh>("Skidmarks");
  mesh_->MarkDynamic();
  auto* filter = sceneObject()->GetComponent<engine::MeshFilter>();
  if (!filter) filter = sceneObject()->AddComponent<engine::MeshFilter>();
  filter->sharedMesh = mesh_;
  auto* renderer = sceneObject()->GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = sceneObject()->AddComponent<engine::MeshRenderer>();
  if (renderer->materials.empty()) renderer->materials.push_back(SkidMaterial());
  renderer->castShadows = false;
}

void VMX_Skidmarks::EnsureRing() {
  if (maxMarks < 1) maxMarks = 1;
  if (static_cast<int>(sections_.size()) != maxMarks) {
    sections_.assign(static_cast<std::size_t>(maxMarks), Section{});
    markCount_ = 0;
    updated_ = true;
  }
}

bool VMX_Skidmarks::Joined(const Section& s) const {
  if (s.serial == 0 || s.lastIndex < 0 || s.lastIndex >= static_cast<int>(sections_.size())) return false;
  // The section joined may since have been overwritten by the ring: then the pair is gone.
  return sections_[static_cast<std::size_t>(s.lastIndex)].serial == s.lastSerial;
}

int VMX_Skidmarks::AddSkidMark(const Vector3& pos, const Vector3& normal, float intensity, float width,
                               int lastIndex) {
  EnsureRing();
  if (intensity > 1.0f) intensity = 1.0f;
  if (intensity < 0.0f || pos == Vector3::zero || normal == Vector3::zero) return -1;

  const int ring = static_cast<int>(sections_.size());
  if (lastIndex >= ring) lastIndex = -1;  // an index from another ring size starts a new strip
  const Vector3 up = normal.normalized();
  const Vector3 raised = pos + up * groundOffset;

  // Index 0 is never distance-checked: a strip continuing from section 0 always adds its point.
  if (lastIndex > 0) {
    const Section& prev = sections_[static_cast<std::size_t>(lastIndex)];
    if ((raised - prev.position).sqrMagnitude() < minDistance) return lastIndex;
  }

  const int index = static_cast<int>(markCount_ % static_cast<std::uint64_t>(ring));
  Section s;
  s.position = raised;
  s.normal = up;
  s.intensity = intensity;
  s.lastIndex = lastIndex;
  s.serial = markCount_ + 1;

  Section* prev = nullptr;
  if (lastIndex >= 0 && lastIndex != index) {
    prev = &sections_[static_cast<std::size_t>(lastIndex)];
    if (prev->serial == 0) prev = nullptr;
  }
  if (prev) {
    s.lastSerial = prev->serial;
    Vector3 side = Vector3::Cross(up, s.position - prev->position).normalized();
    if (side == Vector3::zero) side = prev->side;
    s.side = side;
    // The first section of a strip did not know the travel direction: square it up now.
    if (prev->lastIndex < 0) {
      prev->side = side;
      prev->left = prev->position - side * (width * 0.5f);
      prev->right = prev->position + side * (width * 0.5f);
    }
  } else {
    s.lastIndex = -1;
    s.side = AnySide(up);
  }
  s.left = s.position - s.side * (width * 0.5f);
  s.right = s.position + s.side * (width * 0.5f);

  sections_[static_cast<std::size_t>(index)] = s;
  ++markCount_;
  updated_ = true;
  return index;
}

void VMX_Skidmarks::Clean() {
  std::fill(sections_.begin(), sections_.end(), Section{});
  markCount_ = 0;
  updated_ = true;
  RebuildMesh();
}

void VMX_Skidmarks::LateUpdate() {
  if (updated_) RebuildMesh();
}

void VMX_Skidmarks::RebuildMesh() {
  updated_ = false;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<engine::Color> colors;
  std::vector<engine::Vector2> uv;
  std::vector<int> triangles;

  // Sections are kept in world space; the mesh lives in this object's frame.
  engine::SceneObject* self = sceneObject();
  auto local = [self](const Vector3& p) { return self ? self->InverseTransformPoint(p) : p; };
  auto localDir = [self](const Vector3& d) { return self ? self->InverseTransformDirection(d) : d; };

  segments_ = 0;
  for (const Section& s : sections_) {
    if (!Joined(s)) continue;
    const Section& prev = sections_[static_cast<std::size_t>(s.lastIndex)];
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(local(prev.left));
    vertices.push_back(local(prev.right));
    vertices.push_back(local(s.left));
    vertices.push_back(local(s.right));
    for (const Section* end : {&prev, &prev, &s, &s}) {
      normals.push_back(localDir(end->normal));
      colors.push_back(engine::Color(markColor.r, markColor.g, markColor.b, markColor.a * end->intensity));
    }
    uv.push_back({0, 0});
    uv.push_back({1, 0});
    uv.push_back({0, 1});
    uv.push_back({1, 1});
    // Clockwise seen from above the ground (the engine's front faces).
    for (int i : {0, 2, 1, 2, 3, 1}) triangles.push_back(base + i);
    ++segments_;
  }

  if (!mesh_) return;
  mesh_->Clear();
  mesh_->setVertices(std::move(vertices));
  mesh_->setNormals(std::move(normals));
  mesh_->setColors(std::move(colors));
  mesh_->setUV(std::move(uv));
  mesh_->setTriangles(std::move(triangles));
}

}  // namespace game
