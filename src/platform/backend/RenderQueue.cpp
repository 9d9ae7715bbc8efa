#include "platform/backend/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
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

void RenderQueue::FlatIndex::Clear() {
  std::fill(slots.begin(), slots.end(), 0u);
  used = 0;
}

template <class Same, class HashOf>
std::uint32_t& RenderQueue::FlatIndex::Find(std::size_t hash, Same&& same, HashOf&& hashOf) {
  if ((used + 1) * 2 > slots.size()) {
    std::vector<std::uint32_t> old = std::move(slots);
    slots.assign(std::max<std::size_t>(64, old.size() * 2), 0u);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t v : old)
      if (v) {
        std::size_t i = hashOf(v - 1) & mask;
        while (slots[i]) i = (i + 1) & mask;
        slots[i] = v;
      }
  }
  const std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  while (slots[i] && !same(slots[i] - 1)) i = (i + 1) & mask;
  return slots[i];
}

namespace {

std::size_t PointerHash(const void* p) {
  auto v = reinterpret_cast<std::uintptr_t>(p);
  v ^= v >> 17;
  v *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(v ^ (v >> 29));
}

// The one candidate the walk met, or, of several, the first in the world's creation order. The
// usual case, the world's first of the type qualifying, is found without building a list.
template <class T, class Qualifies>
T* FirstInWorldOrder(const World& world, Component* only, int count, Qualifies qualifies) {
  if (count <= 1) return static_cast<T*>(only);
  if (T* first = world.FindObjectOfType<T>(); qualifies(first)) return first;
  for (T* c : world.FindObjectsOfType<T>())
    if (qualifies(c)) return c;
  return nullptr;
}

}  // namespace

std::size_t RenderQueue::BatchKeyHash::operator()(const BatchKey& k) const {
  std::size_t h = PointerHash(k.mesh);
  h = h * 31 + PointerHash(k.material);
  h = h * 31 + PointerHash(k.texture);
  return h * 4 + (k.cast ? 2 : 0) + (k.receive ? 1 : 0);
}

std::uint8_t RenderQueue::KindsOf(const Component& c) {
  const std::type_info* type = &typeid(c);
  std::uint32_t& slot = classIndex_.Find(
      PointerHash(type), [&](std::uint32_t i) { return classes_[i].type == type; },
      [&](std::uint32_t i) { return PointerHash(classes_[i].type); });
  if (slot) return classes_[slot - 1].kinds;
  std::uint8_t kinds = 0;
  if (dynamic_cast<const Rigidbody*>(&c)) kinds |= kBody;
  if (dynamic_cast<const MeshRenderer*>(&c)) kinds |= kRenderer;
  if (dynamic_cast<const MeshFilter*>(&c)) kinds |= kFilter;
  if (dynamic_cast<const Terrain*>(&c)) kinds |= kTerrain;
  if (dynamic_cast<const ParticleSystem*>(&c)) kinds |= kParticles;
  if (dynamic_cast<const Light*>(&c)) kinds |= kLight;
  if (dynamic_cast<const Camera*>(&c)) kinds |= kCamera;
  classes_.push_back({type, kinds});
  slot = static_cast<std::uint32_t>(classes_.size());
  ++classIndex_.used;
  return kinds;
}

std::vector<DrawInstance> RenderQueue::FreshInstances() {
  if (spareInstances_.empty()) return {};
  std::vector<DrawInstance> v = std::move(spareInstances_.back());
  spareInstances_.pop_back();
  return v;
}

void RenderQueue::Collect(const World& world, float alpha, int pixelWidth, int pixelHeight) {
  // Last frame's instance lists go back to the pool with their capacity, so a steady scene reuses them.
  for (auto* list : {&opaque_, &transparent_})
    for (DrawBatch& b : *list) {
      b.instances.clear();
      spareInstances_.push_back(std::move(b.instances));
    }
  opaque_.clear();
  transparent_.clear();
  opaqueIndex_.Clear();
  transparentIndex_.Clear();
  poseIndex_.Clear();
  poses_.clear();
  bodies_.clear();
  bodyInverse_.clear();
  particleSystems_.clear();
  lights_.clear();
  instanceCount_ = 0;
  for (auto& [key, cache] : terrains_) cache.seen = false;
  for (auto& [key, named] : surfaces_) named.seen = false;
  drawables_.clear();
  mainCamera_ = {};
  sunLight_ = {};

  if (!std::isfinite(alpha)) alpha = 1.0f;
  alpha = Mathf::Clamp01(alpha);
  for (const auto& root : world.roots())
    if (root) Visit(root.get(), Matrix4x4::identity, alpha, -1);

  // The main camera is the first enabled one on an active object tagged "MainCamera", first in the
  // world's creation order. The walk has met every such camera: when there is just one, that is it;
  // only several need the world's order.
  auto isMain = [](const Camera* c) { return c && c->enabled() && c->CompareTag("MainCamera"); };
  Camera* cam = FirstInWorldOrder<Camera>(world, mainCamera_.first, mainCamera_.count, isMain);
  cameraObject_ = cam ? cam->sceneObject() : nullptr;
  cullingMask_ = cam ? cam->cullingMask : -1;

  for (const Drawable& d : drawables_) {
    if ((cullingMask_ & (1 << d.obj->layer())) == 0) continue;
    const MeshRenderer* mr = d.renderer;
    if (mr && mr->enabled()) {
      const MeshFilter* mf = d.filter;
      if (mf && mf->sharedMesh && mf->sharedMesh->triangleCount() > 0) {
        const auto material = mr->material() ? mr->material() : Material::Default();
        Add(mf->sharedMesh, material, nullptr, mr->castShadows, mr->receiveShadows, d.world, d.body);
      }
    }
    const Terrain* terrain = d.terrain;
    if (terrain && terrain->enabled() && terrain->terrainData) {
      if (const TerrainSurface* s = SurfaceFor(terrain->terrainData); s && s->mesh->triangleCount() > 0) {
        // Terrains are placed by position only: their data already carries the size.
        static const auto ground = Material::Create("Terrain");
        Add(s->mesh, ground, s->colors, true, true, Matrix4x4::Translate(d.world.GetPosition()), -1);
      }
    }
  }

  // Terrains whose data went away release their meshes.
  std::erase_if(terrains_, [](const auto& kv) { return !kv.second.seen; });
  std::erase_if(surfaces_, [](const auto& kv) { return !kv.second.seen; });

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
  // Found like the main camera: the walk's one candidate, or the world's first of several.
  auto isSun = [](const Light* l) { return l && l->enabled() && l->type == LightType::Directional; };
  Light* sunLight = FirstInWorldOrder<Light>(world, sunLight_.first, sunLight_.count, isSun);
  if (Light* l = sunLight) {
    Matrix4x4 m;
    const Quaternion rot = RenderMatrix(l->sceneObject(), m) ? m.rotation() : l->sceneObject()->rotation();
    sun_.fromScene = true;
    sun_.direction = (rot * Vector3::forward).normalized();
    sun_.color = l->color;
    sun_.intensity = std::isfinite(l->intensity) ? std::max(0.0f, l->intensity) : 1.0f;
    sun_.shadows = l->shadows;
  }
  if (sun_.direction == Vector3::zero) sun_.direction = Vector3::down;

  // Back to front, so see-through things blend over each other in a plausible order.
  // An insertion sort: stable, in place (no scratch buffer), and the list is short.
  if (view_.valid && transparent_.size() > 1) {
    const Vector3 eye = view_.position;
    depthScratch_.clear();
    for (const DrawBatch& b : transparent_) {
      float d = 0;
      for (const DrawInstance& i : b.instances) d = std::max(d, (i.center - eye).sqrMagnitude());
      depthScratch_.push_back(d);
    }
    for (std::size_t i = 1; i < transparent_.size(); ++i)
      for (std::size_t j = i; j > 0 && depthScratch_[j - 1] < depthScratch_[j]; --j) {
        std::swap(depthScratch_[j - 1], depthScratch_[j]);
        std::swap(transparent_[j - 1], transparent_[j]);
      }
  }
  // Bodies whose parts all went unseen shade nothing.
  std::erase_if(bodies_, [](const BodyShade& b) { return !(b.localMin.x <= b.localMax.x); });
}

void RenderQueue::Visit(const SceneObject* obj, const Matrix4x4& parent, float alpha, int body) {
  if (!obj->activeSelf()) return;
  if (obj->destroyRequested()) {
    // Not drawn, but it stays in the world (and active) until the end of the frame.
    NoteViewAndSunBelow(obj);
    return;
  }

  // One look at each component does what GetComponent<T> would for each T: the first of its kind
  // whose destroy hook has not run.
  const Rigidbody* rb = nullptr;
  const MeshRenderer* mr = nullptr;
  const MeshFilter* mf = nullptr;
  const Terrain* terrain = nullptr;
  for (const auto& held : obj->components()) {
    Component* c = held.get();
    if (!c) continue;
    const std::uint8_t kinds = KindsOf(*c);
    if (!kinds) continue;
    if (!c->destroyed()) {
      if ((kinds & kBody) && !rb) rb = static_cast<const Rigidbody*>(c);
      if ((kinds & kRenderer) && !mr) mr = static_cast<const MeshRenderer*>(c);
      if ((kinds & kFilter) && !mf) mf = static_cast<const MeshFilter*>(c);
      if ((kinds & kTerrain) && !terrain) terrain = static_cast<const Terrain*>(c);
      if (kinds & (kCamera | kLight)) NoteViewAndSun(obj, c, kinds);
    }
    if (!c->destroyRequested()) {
      if (kinds & kParticles)
        particleSystems_.push_back(static_cast<const ParticleSystem*>(c));
      else if (kinds & kLight)
        lights_.push_back(static_cast<const Light*>(c));
    }
  }

  Matrix4x4 world;
  Vector3 pos;
  Quaternion rot;
  if (rb && rb->ShownPose(alpha, pos, rot)) {
    world = Matrix4x4::TRS(pos, rot, obj->lossyScale());
  } else {
    world = parent * Matrix4x4::TRS(obj->localPosition(), obj->localRotation(), obj->localScale());
  }
  std::uint32_t& slot = poseIndex_.Find(
      PointerHash(obj), [&](std::uint32_t i) { return poses_[i].obj == obj; },
      [&](std::uint32_t i) { return PointerHash(poses_[i].obj); });
  if (slot) {
    poses_[slot - 1].world = world;
  } else {
    poses_.push_back({obj, world});
    slot = static_cast<std::uint32_t>(poses_.size());
    ++poseIndex_.used;
  }
  // The outermost moving body owns the shade of everything drawn below it.
  if (body < 0 && rb && !rb->isKinematic()) {
    BodyShade shade;
    shade.body = Matrix4x4::TRS(world.GetPosition(), world.rotation(), Vector3::one);
    shade.localMin = Vector3(1e30f, 1e30f, 1e30f);
    shade.localMax = Vector3(-1e30f, -1e30f, -1e30f);
    body = static_cast<int>(bodies_.size());
    bodies_.push_back(shade);
    bodyInverse_.push_back(shade.body.inverse());
  }

  if (mr || terrain) drawables_.push_back({obj, mr, mf, terrain, world, body});

  for (std::size_t i = 0; i < obj->childCount(); ++i) Visit(obj->GetChild(i), world, alpha, body);
}

// A camera or light counts as the world's search would count it: not destroyed (a destroy still
// pending leaves it in), on an object active in the hierarchy.
void RenderQueue::NoteViewAndSun(const SceneObject* obj, Component* c, std::uint8_t kinds) {
  if (!obj->activeInHierarchy() || !c->enabled()) return;
  if ((kinds & kCamera) && obj->CompareTag("MainCamera")) mainCamera_.Note(c);
  if ((kinds & kLight) && static_cast<const Light*>(c)->type == LightType::Directional) sunLight_.Note(c);
}

void RenderQueue::NoteViewAndSunBelow(const SceneObject* obj) {
  for (const auto& held : obj->components())
    if (Component* c = held.get(); c && !c->destroyed())
      if (const std::uint8_t kinds = KindsOf(*c) & (kCamera | kLight)) NoteViewAndSun(obj, c, kinds);
  for (std::size_t i = 0; i < obj->childCount(); ++i)
    if (const SceneObject* child = obj->GetChild(i); child->activeSelf()) NoteViewAndSunBelow(child);
}

void RenderQueue::Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                      const std::shared_ptr<TextureImage>& texture, bool cast, bool receive, const Matrix4x4& model,
                      int body) {
  const bool see = material->transparent;
  auto& list = see ? transparent_ : opaque_;
  auto& index = see ? transparentIndex_ : opaqueIndex_;
  DrawInstance inst;
  inst.model = model;
  const Bounds& bounds = mesh->bounds();
  inst.center = model.MultiplyPoint3x4(bounds.center);
  inst.radius = bounds.extents.magnitude() * MaxScale(model);
  if (!Finite(inst.center) || !std::isfinite(inst.radius)) return;  // a broken pose draws nothing

  // See-through surfaces neither throw shadows nor darken under them: they are marks and glass.
  const BatchKey key{mesh.get(), material.get(), texture.get(), cast && !see, receive};
  auto keyOf = [&list](std::uint32_t i) {
    const DrawBatch& b = list[i];
    return BatchKey{b.mesh.get(), b.material.get(), b.texture.get(), b.castShadows, b.receiveShadows};
  };
  std::uint32_t& slot = index.Find(
      BatchKeyHash()(key), [&](std::uint32_t i) { return keyOf(i) == key; },
      [&](std::uint32_t i) { return BatchKeyHash()(keyOf(i)); });
  if (!slot) {
    DrawBatch b;
    b.mesh = mesh;
    b.material = material;
    b.texture = texture;
    b.castShadows = key.cast;
    b.receiveShadows = receive;
    b.surface = texture ? SurfaceKind::Terrain : SurfaceKindFor(*material);
    // Terrains, and big slabs that throw no shadow: the ground under a track or a yard.
    b.ground = !see && (texture != nullptr || (!key.cast && inst.radius > 40.0f));
    b.instances = FreshInstances();
    list.push_back(std::move(b));
    slot = static_cast<std::uint32_t>(list.size());
    ++index.used;
  }
  list[slot - 1].instances.push_back(inst);
  ++instanceCount_;

  if (body >= 0 && !see) {
    // The part's box in the body's axes: the centre moved over, the extents through |rotation|.
    const Matrix4x4 local = bodyInverse_[static_cast<std::size_t>(body)] * model;
    const Vector3 c = local.MultiplyPoint3x4(bounds.center), e = bounds.extents;
    Vector3 half;
    for (int r = 0; r < 3; ++r)
      half[r] = std::fabs(local.m[r]) * e.x + std::fabs(local.m[4 + r]) * e.y + std::fabs(local.m[8 + r]) * e.z;
    BodyShade& s = bodies_[static_cast<std::size_t>(body)];
    s.localMin = Vector3::Min(s.localMin, c - half);
    s.localMax = Vector3::Max(s.localMax, c + half);
  }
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

// The name's search for surface words runs again only when the name changes (a material made anew
// at a freed one's address is told apart by its name too, and the same name means the same surface).
SurfaceKind RenderQueue::SurfaceKindFor(const Material& material) {
  auto [it, added] = surfaces_.try_emplace(&material);
  NamedSurface& named = it->second;
  if (added || named.name != material.name) {
    named.name = material.name;
    named.kind = SurfaceKindOf(material.name);
  }
  named.seen = true;
  return named.kind;
}

bool RenderQueue::RenderMatrix(const SceneObject* obj, Matrix4x4& out) const {
  const auto& slots = poseIndex_.slots;
  if (slots.empty()) return false;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = PointerHash(obj) & mask; slots[i]; i = (i + 1) & mask)
    if (poses_[slots[i] - 1].obj == obj) {
      out = poses_[slots[i] - 1].world;
      return true;
    }
  return false;
}

}  // namespace engine
