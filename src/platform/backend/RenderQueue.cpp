#include "platform/backend/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/terrain/Terrain.h"

namespace engine {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float MaxScale(const Matrix4x4& m) {
  const Vector3 s = m.lossyScale();
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

}  // namespace

std::size_t RenderQueue::BatchKeyHash::operator()(const BatchKey& k) const {
  std::size_t h = std::hash<const void*>()(k.mesh);
  h = h * 31 + std::hash<const void*>()(k.material);
  h = h * 31 + std::hash<const void*>()(k.texture);
  return h * 4 + (k.cast ? 2 : 0) + (k.receive ? 1 : 0);
}

void RenderQueue::Collect(const World& world, float alpha, int pixelWidth, int pixelHeight) {
  opaque_.clear();
  transparent_.clear();
  opaqueIndex_.clear();
  transparentIndex_.clear();
  poses_.clear();
  instanceCount_ = 0;
  for (auto& [key, cache] : terrains_) cache.seen = false;

  Camera* cam = nullptr;
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->enabled() && c->CompareTag("MainCamera")) {
      cam = c;
      break;
    }
  cameraObject_ = cam ? cam->sceneObject() : nullptr;
  cullingMask_ = cam ? cam->cullingMask : -1;

  if (!std::isfinite(alpha)) alpha = 1.0f;
  alpha = Mathf::Clamp01(alpha);
  for (const auto& root : world.roots())
    if (root) Visit(root.get(), Matrix4x4::identity, alpha);

  // Terrains whose data went away release their meshes.
  std::erase_if(terrains_, [](const auto& kv) { return !kv.second.seen; });

  // --- view ---
  view_ = ViewInfo{};
  if (cam) {
    Matrix4x4 m;
    if (!RenderMatrix(cameraObject_, m))
      m = Matrix4x4::TRS(cameraObject_->position(), cameraObject_->rotation(), Vector3::one);
    view_.valid = true;
    view_.position = m.GetPosition();
    view_.rotation = m.rotation();
    view_.view = Matrix4x4::WorldToCamera(view_.position, view_.rotation);
    cam->SetPixelSize(pixelWidth, pixelHeight);
    view_.projection = cam->projectionMatrix();
    view_.nearClip = cam->nearClipPlane;
    view_.farClip = std::max(cam->farClipPlane, cam->nearClipPlane + 0.01f);
    view_.fieldOfView = cam->fieldOfView;
    view_.orthographic = cam->orthographic;
    view_.orthographicSize = cam->orthographicSize;
    view_.aspect = cam->aspect();
    view_.clearFlags = cam->clearFlags;
    view_.background = cam->backgroundColor;
    view_.cullingMask = cam->cullingMask;
  }

  // --- sun ---
  sun_ = SunInfo{};
  sun_.direction = sun_.direction.normalized();
  for (Light* l : world.FindObjectsOfType<Light>()) {
    if (!l->enabled() || l->type != LightType::Directional) continue;
    Matrix4x4 m;
    const Quaternion rot = RenderMatrix(l->sceneObject(), m) ? m.rotation() : l->sceneObject()->rotation();
    sun_.fromScene = true;
    sun_.direction = (rot * Vector3::forward).normalized();
    sun_.color = l->color;
    sun_.intensity = std::isfinite(l->intensity) ? std::max(0.0f, l->intensity) : 1.0f;
    sun_.shadows = l->shadows;
    break;
  }
  if (sun_.direction == Vector3::zero) sun_.direction = Vector3::down;

  // Back to front, so see-through things blend over each other in a plausible order.
  if (view_.valid && transparent_.size() > 1) {
    const Vector3 eye = view_.position;
    auto depth = [&eye](const DrawBatch& b) {
      float d = 0;
      for (const DrawInstance& i : b.instances) d = std::max(d, (i.center - eye).sqrMagnitude());
      return d;
    };
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [&](const DrawBatch& a, const DrawBatch& b) { return depth(a) > depth(b); });
  }
}

void RenderQueue::Visit(const SceneObject* obj, const Matrix4x4& parent, float alpha) {
  if (!obj->activeSelf() || obj->destroyRequested()) return;

  Matrix4x4 world;
  Vector3 pos;
  Quaternion rot;
  const Rigidbody* rb = obj->GetComponent<Rigidbody>();
  if (rb && rb->ShownPose(alpha, pos, rot)) {
    world = Matrix4x4::TRS(pos, rot, obj->lossyScale());
  } else {
    world = parent * Matrix4x4::TRS(obj->localPosition(), obj->localRotation(), obj->localScale());
  }
  poses_[obj] = world;

  const bool layerVisible = (cullingMask_ & (1 << obj->layer())) != 0;
  if (layerVisible) {
    const MeshRenderer* mr = obj->GetComponent<MeshRenderer>();
    if (mr && mr->enabled()) {
      const MeshFilter* mf = obj->GetComponent<MeshFilter>();
      if (mf && mf->sharedMesh && mf->sharedMesh->triangleCount() > 0) {
        const auto material = mr->material() ? mr->material() : Material::Default();
        Add(mf->sharedMesh, material, nullptr, mr->castShadows, mr->receiveShadows, world);
      }
    }
    const Terrain* terrain = obj->GetComponent<Terrain>();
    if (terrain && terrain->enabled() && terrain->terrainData) {
      if (const TerrainSurface* s = SurfaceFor(terrain->terrainData); s && s->mesh->triangleCount() > 0) {
        // Terrains are placed by position only: their data already carries the size.
        static const auto ground = Material::Create("Terrain");
        Add(s->mesh, ground, s->colors, true, true, Matrix4x4::Translate(world.GetPosition()));
      }
    }
  }

  for (std::size_t i = 0; i < obj->childCount(); ++i) Visit(obj->GetChild(i), world, alpha);
}

void RenderQueue::Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                      const std::shared_ptr<TextureImage>& texture, bool cast, bool receive, const Matrix4x4& model) {
  const bool see = material->transparent;
  auto& list = see ? transparent_ : opaque_;
  auto& index = see ? transparentIndex_ : opaqueIndex_;
  // See-through surfaces neither throw shadows nor darken under them: they are marks and glass.
  const BatchKey key{mesh.get(), material.get(), texture.get(), cast && !see, receive};
  auto [it, fresh] = index.try_emplace(key, list.size());
  if (fresh) {
    DrawBatch b;
    b.mesh = mesh;
    b.material = material;
    b.texture = texture;
    b.castShadows = key.cast;
    b.receiveShadows = receive;
    list.push_back(std::move(b));
  }
  DrawInstance inst;
  inst.model = model;
  const Bounds& bounds = mesh->bounds();
  inst.center = model.MultiplyPoint3x4(bounds.center);
  inst.radius = bounds.extents.magnitude() * MaxScale(model);
  if (!Finite(inst.center) || !std::isfinite(inst.radius)) return;  // a broken pose draws nothing
  list[it->second].instances.push_back(inst);
  ++instanceCount_;
}

const TerrainSurface* RenderQueue::SurfaceFor(const std::shared_ptr<TerrainData>& data) {
  auto& cache = terrains_[data.get()];
  const std::uint64_t fp = TerrainMesher::Fingerprint(*data);
  const bool sameData = !cache.data.owner_before(data) && !data.owner_before(cache.data) && !cache.data.expired();
  if (!sameData || fp != cache.fingerprint || !cache.surface.mesh) {
    cache.data = data;
    cache.fingerprint = fp;
    cache.surface = TerrainMesher::Build(*data);
  }
  cache.seen = true;
  return &cache.surface;
}

bool RenderQueue::RenderMatrix(const SceneObject* obj, Matrix4x4& out) const {
  auto it = poses_.find(obj);
  if (it == poses_.end()) return false;
  out = it->second;
  return true;
}

}  // namespace engine
