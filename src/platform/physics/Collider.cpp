/*
 * Turns collider components into Bullet collision shapes and answers bounds and closest-point
 * queries about them. Setters mark the shape dirty; Impl::BuildShape later runs Build and takes
 * over its result, recording the scale and terrain state it was built from. Scale is baked into
 * the shape and its offset, so the world transform needs just the object's position and rotation.
 * Enabling hands the Impl to the current physics world, while disabling, destroying or destructing
 * takes it out again.
 */
#include "platform/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/ColliderImpl.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/terrain/TerrainData.h"

namespace engine {

namespace {

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// A freshly built shape with what goes with it.
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  // Height samples that a heightfield shape reads through a raw pointer; they must live as long as
  // the shape.
  std::vector<float> heights;
  // Places the shape's centre relative to the object, with scale already applied.
  btTransform offset = btTransform::getIdentity();
  float volume = 0.0f;
  bool terrain = false;
  std::uint64_t terrainVersion = 0;
  Vector3 terrainSize{0, 0, 0};
};

// Builds a shape from the collider's current settings without changing the collider. The shape
// stays null for a mesh with no finite points or a terrain without usable data, so callers must
// check it.
BuiltShape Build(const Collider* c) {
  BuiltShape out;
  const SceneObject* o = c->sceneObject();
  // Sizes use the absolute scale, since a mirrored object still needs positive extents. Centres
  // below use the signed scale, so they move to the mirrored side.
  const Vector3 scale = o ? Abs(o->lossyScale()) : Vector3::one;
  if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
    Vector3 half = Vector3::Scale(Abs(box->size()), scale) * 0.5f;
    // Keeps a flat box, such as one with a zero size on an axis, from becoming degenerate.
    half = Vector3::Max(half, Vector3(1e-4f, 1e-4f, 1e-4f));
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet keeps a margin inside boxes; thin floors need a thinner one.
    shape->setMargin(std::min(0.04f, 0.2f * std::min(half.x, std::min(half.y, half.z))));
    out.shape = std::move(shape);
    out.offset.setOrigin(ToBt(Vector3::Scale(box->center(), o ? o->lossyScale() : Vector3::one)));
    out.volume = 8.0f * half.x * half.y * half.z;
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 2, 1) becomes
    // 1.
    const float r = std::max(1e-4f, std::fabs(sphere->radius()) * MaxOf(scale));
    out.shape = std::make_unique<btSphereShape>(r);
    out.offset.setOrigin(ToBt(Vector3::Scale(sphere->center(), o ? o->lossyScale() : Vector3::one)));
    out.volume = 4.0f / 3.0f * Mathf::PI * r * r * r;
  } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
    const int dir = std::clamp(cap->direction(), 0, 2);
    const float axisScale = scale[dir];
    const float radialScale = std::max(scale[(dir + 1) % 3], scale[(dir + 2) % 3]);
    const float r = std::max(1e-4f, std::fabs(cap->radius()) * radialScale);
    // Bullet wants the length between the cap centres, while height() includes both caps: height 2
    // with radius 0.5 gives 1. A height below the diameter gives 0, in effect a sphere.
    const float cyl = std::max(0.0f, std::fabs(cap->height()) * axisScale - 2.0f * r);
    if (dir == 0)
      out.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
    else if (dir == 1)
      out.shape = std::make_unique<btCapsuleShape>(r, cyl);
    else
      out.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
    out.offset.setOrigin(ToBt(Vector3::Scale(cap->center(), o ? o->lossyScale() : Vector3::one)));
    out.volume = Mathf::PI * r * r * cyl + 4.0f / 3.0f * Mathf::PI * r * r * r;
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
    // Every mesh collider is its convex hull: that is all the game's meshes need.
    if (mesh->vertices().size() < 1) return out;
    const Vector3 s = o ? o->lossyScale() : Vector3::one;
    auto hull = std::make_unique<btConvexHullShape>();
    Vector3 lo = Vector3::positiveInfinity, hi = Vector3::negativeInfinity;
    for (const Vector3& v : mesh->vertices()) {
      const Vector3 p = Vector3::Scale(v, s);
      // One infinite or NaN point would spoil the hull's bounds, so such points are skipped.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      hull->addPoint(ToBt(p), false);
      lo = Vector3::Min(lo, p);
      hi = Vector3::Max(hi, p);
    }
    if (hull->getNumPoints() == 0) return out;
    // The points were added with bounds updates turned off, which makes this single recalculation
    // necessary.
    hull->recalcLocalAabb();
    hull->setMargin(0.005f);  // hull margins grow outwards; keep them small
    const Vector3 ext = Vector3::Max(hi - lo, Vector3(1e-3f, 1e-3f, 1e-3f));
    // An estimate: half the volume of the points' bounding box, with each side at least 1 mm so
    // that a flat mesh does not give zero.
    out.volume = 0.5f * ext.x * ext.y * ext.z;
    out.shape = std::move(hull);
  } else if (auto* tc = dynamic_cast<const TerrainCollider*>(c)) {
    auto data = tc->terrainData();
    if (!data || data->heightmapResolution() < 2) return out;
    const int res = data->heightmapResolution();
    const Vector3 size = data->size;
    out.heights.resize(static_cast<std::size_t>(res) * res);
    float lo = Mathf::Infinity, hi = Mathf::NegativeInfinity;
    for (int z = 0; z < res; ++z)
      for (int x = 0; x < res; ++x) {
        const float h = data->GetHeight(x, z);
        // Row by row along z with x running fastest, the layout Bullet expects for a heightfield
        // with y up.
        out.heights[static_cast<std::size_t>(z) * res + x] = h;
        lo = std::min(lo, h);
        hi = std::max(hi, h);
      }
    // A perfectly flat terrain would have an empty height range, so it gets a thin one.
    if (hi - lo < 1e-3f) hi = lo + 1e-3f;
    auto hf = std::make_unique<btHeightfieldTerrainShape>(res, res, out.heights.data(), lo, hi, 1, false);
    // There is one cell fewer than samples per side: 513 samples over 1024 m give 2 m cells.
    // Heights are used as they come, hence the y scale of 1.
    const float sx = std::max(1e-3f, size.x) / float(res - 1), sz = std::max(1e-3f, size.z) / float(res - 1);
    hf->setLocalScaling(btVector3(sx, 1.0f, sz));
    hf->buildAccelerator();
    // Bullet centres a heightfield on its bounds; ours has its corner at the object.
    out.offset.setOrigin(btVector3(0.5f * sx * (res - 1), 0.5f * (lo + hi), 0.5f * sz * (res - 1)));
    out.shape = std::move(hf);
    out.terrain = true;
    out.terrainVersion = data->version();
    out.terrainSize = size;
  }
  return out;
}

}  // namespace

// --- Collider::Impl ------------------------------------------------------------------------------

Collider::Impl::~Impl() {
  if (world) world->RemoveCollider(this);
}

void Collider::Impl::BuildShape() {
  shapeDirty = false;
  BuiltShape b = Build(owner);
  // The shape must be replaced before heights: this destroys the old shape while the samples it
  // points to still exist. Moving the vector keeps its buffer, so the new shape's pointer stays
  // valid.
  shape = std::move(b.shape);
  heights = std::move(b.heights);
  shapeOffset = b.offset;
  volume = b.volume;
  isTerrain = b.terrain;
  builtTerrainVersion = b.terrainVersion;
  builtTerrainSize = b.terrainSize;
  const SceneObject* o = sceneObject();
  builtScale = o ? o->lossyScale() : Vector3::one;
  // Lets code that holds just the Bullet shape find its way back to this Impl.
  if (shape) shape->setUserPointer(this);
}

bool Collider::Impl::TerrainOutOfDate() const {
  // The cast is unchecked, so call this for terrain colliders alone.
  auto* tc = static_cast<const TerrainCollider*>(owner);
  const auto& data = tc->terrainData();
  // Missing data also counts as out of date. Size is compared separately from the version because
  // it is a plain public field.
  return !data || data->version() != builtTerrainVersion || !SameVector(data->size, builtTerrainSize);
}

btTransform Collider::Impl::ShapeWorldTransform() const {
  const SceneObject* o = sceneObject();
  if (!o) return shapeOffset;
  // The offset applies first, in the object's frame, and then the object's pose.
  return ToBt(o->position(), o->rotation()) * shapeOffset;
}

// --- Bounds --------------------------------------------------------------------------------------

bool Bounds::Contains(const Vector3& p) const {
  const Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// --- Collider ------------------------------------------------------------------------------------

Collider::Collider() : impl_(std::make_unique<Impl>(this)) {}

Collider::~Collider() = default;

void Collider::setIsTrigger(bool t) {
  if (isTrigger_ == t) return;
  isTrigger_ = t;
  // A trigger change goes through the same path as a shape change, so the world is told that its
  // structure is out of date.
  MarkShapeDirty();
}

void Collider::MarkShapeDirty() {
  impl_->shapeDirty = true;
  if (impl_->world) impl_->world->structureDirty = true;
}

Rigidbody* Collider::attachedRigidbody() const {
  // Once placed, the body the world assigned is the answer. Before that, the loop walks from this
  // object up through its parents and takes the first active Rigidbody.
  if (impl_->placed) return impl_->body ? impl_->body->owner : nullptr;
  for (const SceneObject* o = sceneObject(); o; o = o->parent())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  const SceneObject* o = sceneObject();
  if (!o) return {};
  btVector3 lo, hi;
  if (impl_->shape && !impl_->shapeDirty) {
    impl_->shape->getAabb(impl_->ShapeWorldTransform(), lo, hi);
  } else {
    // The stored shape is missing or stale, so a temporary one is measured and thrown away. For a
    // terrain this copies every height, so repeated calls before the rebuild are costly.
    BuiltShape b = Build(this);
    if (!b.shape) return {o->position(), Vector3::zero};
    b.shape->getAabb(ToBt(o->position(), o->rotation()) * b.offset, lo, hi);
  }
  const Vector3 l = FromBt(lo), h = FromBt(hi);
  return {(l + h) * 0.5f, (h - l) * 0.5f};
}

Vector3 Collider::ClosestPoint(const Vector3& p) const {
  const SceneObject* o = sceneObject();
  if (!o) return p;
  const Vector3 scale = o->lossyScale();
  // Into the collider's frame (unscaled), clamp, and back.
  auto toLocal = [&](const Vector3& center) {
    // Removes position, rotation and centre but keeps world lengths, which is why the half sizes
    // and radii below carry the scale.
    return Quaternion::Inverse(o->rotation()) * (p - o->position()) - Vector3::Scale(center, scale);
  };
  auto toWorld = [&](const Vector3& local, const Vector3& center) {
    return o->position() + o->rotation() * (local + Vector3::Scale(center, scale));
  };
  if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
    const Vector3 half = Vector3::Scale(Abs(box->size()), Abs(scale)) * 0.5f;
    Vector3 l = toLocal(box->center());
    // A point inside the box is unchanged by the clamp, so it comes back as itself apart from
    // rounding.
    l = Vector3(std::clamp(l.x, -half.x, half.x), std::clamp(l.y, -half.y, half.y), std::clamp(l.z, -half.z, half.z));
    return toWorld(l, box->center());
  }
  if (auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
    const float r = std::fabs(sphere->radius()) * MaxOf(Abs(scale));
    const Vector3 l = toLocal(sphere->center());
    // A point inside is returned as it is; one outside is pulled along its direction from the
    // centre to the surface.
    return l.magnitude() <= r ? p : toWorld(l.normalized() * r, sphere->center());
  }
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(this)) {
    const int dir = std::clamp(cap->direction(), 0, 2);
    const Vector3 as = Abs(scale);
    const float r = std::fabs(cap->radius()) * std::max(as[(dir + 1) % 3], as[(dir + 2) % 3]);
    // Half the capsule's core segment: height 2 and radius 0.5 give 0.5, and a short capsule gives
    // 0.
    const float halfSeg = std::max(0.0f, 0.5f * std::fabs(cap->height()) * as[dir] - r);
    const Vector3 l = toLocal(cap->center());
    Vector3 axisPoint;
    // Finds the nearest point on the core segment; from there the capsule is handled like a sphere
    // of radius r.
    axisPoint[dir] = std::clamp(l[dir], -halfSeg, halfSeg);
    const Vector3 d = l - axisPoint;
    return d.magnitude() <= r ? p : toWorld(axisPoint + d.normalized() * r, cap->center());
  }
  // Hulls and terrains: the nearest point of their bounds is close enough for the game's uses.
  const Bounds b = bounds();
  const Vector3 lo = b.min(), hi = b.max();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
}

void Collider::Awake() {}

void Collider::OnEnable() {
  impl_->active = true;
  // Without a current world the collider is marked active but not registered here.
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().AddCollider(impl_.get());
}

void Collider::OnDisable() {
  impl_->active = false;
  if (impl_->world) impl_->world->RemoveCollider(impl_.get());
}

void Collider::OnDestroy() {
  impl_->active = false;
  if (impl_->world) impl_->world->RemoveCollider(impl_.get());
}

}  // namespace engine
