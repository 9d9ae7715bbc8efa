/*
 * Keeps the scene tree, its cached world poses and its lookups by name or tag. Ownership moves as
 * unique_ptr between a parent's child list and the World's roots, while parent_ is a plain back
 * pointer. Pose setters write the local values and mark the subtree dirty; the next read rebuilds
 * the world pose, dirty ancestors first. Activation and re-parenting refresh the flags down the
 * tree before the World is told to sync. The destroy functions only pass live objects on to the
 * World.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/core/World.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

// Members go in reverse order of declaration, so components are destroyed before children. The
// Object base runs last, so the life token stays true until both are gone, unless markDead was
// called earlier.
SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  World* w = World::current();
  std::unique_ptr<SceneObject> obj(new SceneObject(std::move(name)));
  SceneObject* raw = obj.get();
  if (parent) {
    raw->parent_ = parent;
    raw->scene_ = parent->scene_;
    // An object created below an inactive parent starts inactive in the hierarchy, although its
    // own activeSelf_ is true.
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(obj));
  } else if (w) {
    raw->scene_ = w->activeScene();
    w->AddRoot(std::move(obj));
  } else {
    // No world: nothing can own it. Leak-free refusal.
    return nullptr;
  }
  return raw;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  // The owner is set and the component stored before the World hears of it, so code run by the two
  // calls below can already reach the object and find the component on it.
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (World* w = World::current()) {
    w->RegisterComponent(raw);
    w->SyncComponent(raw);
  }
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Starts from the parent's effective flag: switching on an object below an inactive parent sets
  // activeSelf_ but leaves activeInHierarchy_ false.
  UpdateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
  if (World* w = World::current()) w->Sync(this);
}

void SceneObject::UpdateHierarchyActive(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& ch : children_) ch->UpdateHierarchyActive(activeInHierarchy_);
}

// The walk starts at the object itself, so an object counts as its own child. SetParent relies on
// this to refuse both itself and its descendants as the new parent.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  World* w = World::current();
  // World values must be read before the links change, since a dirty pose would otherwise be
  // rebuilt against the new parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();

  std::unique_ptr<SceneObject> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& p) { return p.get() == this; });
    if (it == sib.end()) return;
    // Take ownership out of the slot before erasing it; erasing a slot that still owned this
    // object would delete it in the middle of the call.
    self = std::move(*it);
    sib.erase(it);
  } else if (w) {
    self = w->TakeRoot(this);
  }
  if (!self) return;

  parent_ = newParent;
  ++hierarchyRevision_;
  if (newParent) {
    scene_ = newParent->scene_;
    newParent->children_.push_back(std::move(self));
  } else if (w) {
    w->AddRoot(std::move(self));
  }

  // Solves the local pose that gives the old world pose under the new parent. World scale 6 below
  // a parent scale of 2 becomes local 3; on an axis where the parent's scale is 0, the world value
  // is kept as the local one. When false, the local values stay and the object moves with its new
  // parent.
  if (worldPositionStays) {
    Quaternion pr = parent_ ? parent_->rotation() : Quaternion::identity;
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one;
    localRotation_ = Quaternion::Inverse(pr) * wr;
    localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    ++localPoseRevision_;
  }
  // The reads at the top left this pose clean, so the call does not return early and reaches the
  // children too.
  InvalidatePose();
  UpdateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
  if (w) w->Sync(this);
}

// Linear scan of the parent's list, or of the World's roots. 0 also means not found, so it does
// not prove that the object comes first.
std::size_t SceneObject::siblingIndex() const {
  if (!parent_) {
    if (World* w = World::current()) {
      const auto& r = w->roots();
      for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].get() == this) return i;
    }
    return 0;
  }
  const auto& sib = parent_->children_;
  for (std::size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return i;
  return 0;
}

void SceneObject::SetSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& p) { return p.get() == this; });
  if (it == sib.end()) return;
  auto self = std::move(*it);
  sib.erase(it);
  // The index counts places after removal: moving A to 2 in A B C D gives B C A D. The clamp turns
  // the huge value from SetAsLastSibling into an append.
  index = std::min(index, sib.size());
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

// Takes one path segment per round: "a/b" matches "a", then drops two characters and matches "b".
// It commits to the first matching child and never backtracks to a later one of the same name.
// Inactive children match too; an empty path gives nullptr.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& ch : cur->children_)
      if (ch->name_ == part && !ch->destroying_) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::FindDeep(std::string_view name) const {
  for (const auto& ch : children_) {
    if (ch->name_ == name && !ch->destroying_) return ch.get();
    if (auto* f = ch->FindDeep(name)) return f;
  }
  return nullptr;
}

// --- pose ----------------------------------------------------------------------------------------

void SceneObject::InvalidateChildren() {
  for (auto& ch : children_) ch->InvalidatePose();
}

namespace {
bool SameBits(const Quaternion& a, const Quaternion& b) {
  // Compares bits because == would treat +0 and -0 as equal, and a matrix may only be reused for
  // exactly the same input.
  return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
         std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z) &&
         std::bit_cast<std::uint32_t>(a.w) == std::bit_cast<std::uint32_t>(b.w);
}
// The identity rotation to the bit (+-0 parts allowed, w exactly 1).
bool IsIdentity(const Quaternion& q) {
  // OR-ing the patterns and masking off the sign tests three parts for zero at once; 0x3f800000 is
  // 1.0f.
  return ((std::bit_cast<std::uint32_t>(q.x) | std::bit_cast<std::uint32_t>(q.y) | std::bit_cast<std::uint32_t>(q.z)) &
          0x7fffffffu) == 0 &&
         std::bit_cast<std::uint32_t>(q.w) == 0x3f800000u;
}

// No part zero, infinite or NaN. Times an identity, each part of such a rotation is itself plus or
// minus zeros, which give it back to the bit; a zero part could come back with the other sign.
bool AllPartsFiniteNonZero(const Quaternion& q) {
  // The unsigned subtraction folds two tests into one. Zero wraps to 0xffffffff and fails, the
  // largest finite value 0x7f7fffff becomes 0x7f7ffffe and passes, and infinity 0x7f800000 becomes
  // 0x7f7fffff and fails, as do the NaNs above it.
  const auto ok = [](float f) { return (std::bit_cast<std::uint32_t>(f) & 0x7fffffffu) - 1u < 0x7f7fffffu; };
  return ok(q.x) & ok(q.y) & ok(q.z) & ok(q.w);
}

bool IsUnitScale(const Vector3& s) {
  return std::bit_cast<std::uint32_t>(s.x) == 0x3f800000u && std::bit_cast<std::uint32_t>(s.y) == 0x3f800000u &&
         std::bit_cast<std::uint32_t>(s.z) == 0x3f800000u;
}
}  // namespace

void SceneObject::RecomputePose() const {
  if (parent_) {
    // The parent's cached fields are read directly below, so it must be clean first; the recursion
    // climbs until it meets a clean ancestor or the root.
    if (parent_->poseDirty_) parent_->RecomputePose();
    const Vector3 ps = parent_->worldScale_;
    // Most objects sit unturned below their parent: the product is the parent's rotation to the
    // bit, which then has the parent's matrix too, so neither is worked out again.
    if (IsIdentity(localRotation_) && AllPartsFiniteNonZero(parent_->worldRotation_)) {
      worldRotation_ = parent_->worldRotation_;
      worldTerms_ = parent_->worldTerms_;
    } else {
      worldRotation_ = parent_->worldRotation_ * localRotation_;
      // The same rotation, to the bit, has the same matrix.
      if (SameBits(worldRotation_, parent_->worldRotation_))
        worldTerms_ = parent_->worldTerms_;
      else
        worldTerms_ = RotationTerms::Of(worldRotation_);
    }
    // Scale, then turn, then shift: local (1,0,0) below an unturned parent at (10,0,0) with scale
    // 2 lands at (12,0,0).
    worldPosition_ = parent_->worldPosition_ + parent_->worldTerms_.Apply(Vector3::Scale(ps, localPosition_));
    worldScale_ = Vector3::Scale(ps, localScale_);
  } else {
    worldRotation_ = localRotation_;
    worldPosition_ = localPosition_;
    worldScale_ = localScale_;
    worldTerms_ = RotationTerms::Of(worldRotation_);
  }
  poseDirty_ = false;
}

void SceneObject::setPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  LocalPoseChanged();
}

void SceneObject::setRotation(const Quaternion& q) {
  // Chosen so that parent rotation times local rotation gives q again in RecomputePose.
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
  LocalPoseChanged();
}

static Vector3 SafeDivide(const Vector3& v, const Vector3& s);

// setPosition then setRotation, in one visit to the parent: setting this object never moves its
// parent, so both read the same parent pose.
void SceneObject::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  if (parent_) {
    // Direct field access skips the check that the getters make, so the parent is cleaned here.
    if (parent_->poseDirty_) parent_->RecomputePose();
    const Vector3 v = parent_->worldTerms_.ApplyInverse(p - parent_->worldPosition_);
    // A division by exactly 1 gives every value back, so an unscaled parent skips the three.
    localPosition_ = IsUnitScale(parent_->worldScale_) ? v : SafeDivide(v, parent_->worldScale_);
    localRotation_ = Quaternion::Inverse(parent_->worldRotation_) * q;
  } else {
    localPosition_ = p;
    localRotation_ = q;
  }
  LocalPoseChanged();
}

static Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
  // An axis with zero scale has no inverse; it yields 0 instead of infinity or NaN.
  return Vector3(s.x != 0 ? v.x / s.x : 0.0f, s.y != 0 ? v.y / s.y : 0.0f, s.z != 0 ? v.z / s.z : 0.0f);
}

Vector3 SceneObject::InverseTransformPoint(const Vector3& p) const {
  if (poseDirty_) RecomputePose();
  // Undoes TransformPoint in reverse order: shift, turn, then scale. Position (10,0,0) and scale 2
  // take (12,0,0) to (2,0,0), then to (1,0,0).
  return SafeDivide(worldTerms_.ApplyInverse(p - worldPosition_), worldScale_);
}

Vector3 SceneObject::TransformVector(const Vector3& v) const {
  if (poseDirty_) RecomputePose();
  // Applies scale and rotation but no position; TransformDirection leaves out the scale as well.
  return worldTerms_.Apply(Vector3::Scale(worldScale_, v));
}

Vector3 SceneObject::InverseTransformVector(const Vector3& v) const {
  if (poseDirty_) RecomputePose();
  return SafeDivide(worldTerms_.ApplyInverse(v), worldScale_);
}

void SceneObject::Translate(const Vector3& d, Space space) {
  // In Self space d is turned but not scaled, so its length stays in world units.
  setPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void SceneObject::Rotate(const Vector3& euler, Space space) {
  Quaternion e = Quaternion::Euler(euler);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * e);
  else
    setRotation(e * rotation());
}

void SceneObject::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Swings the offset from the point, then turns the object by the same rotation. At 180 degrees
  // about the y axis through the origin, (1,0,0) goes to (-1,0,0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void SceneObject::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - position();
  // The limit is on the squared length: a target closer than about 1e-6 gives no usable direction,
  // so the rotation stays.
  if (d.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::LookRotation(d, worldUp));
}

// --- finding -------------------------------------------------------------------------------------

template <class Pred>
static SceneObject* FindActive(SceneObject* o, Pred& pred) {
  // An inactive object has no active descendants, so its whole subtree can be skipped.
  if (!o->activeInHierarchy() || o->destroyRequested()) return nullptr;
  if (pred(o)) return o;
  for (std::size_t i = 0; i < o->childCount(); ++i)
    if (auto* f = FindActive(o->GetChild(i), pred)) return f;
  return nullptr;
}

SceneObject* SceneObject::FindObject(std::string_view name) {
  World* w = World::current();
  if (!w) return nullptr;
  if (name.find('/') != std::string_view::npos) {
    std::string_view path = name;
    // A leading slash is optional: "/Root/Arm" and "Root/Arm" search alike, while "/Root" matches
    // roots only.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (const auto& r : w->roots()) {
      // Roots may share a name, so a failed path or an inactive result moves on to the next root.
      if (r->name_ != rootName || !r->activeInHierarchy_) continue;
      SceneObject* f = slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
      if (f && f->activeInHierarchy_) return f;
    }
    return nullptr;
  }
  auto pred = [&](SceneObject* o) { return o->name_ == name; };
  for (const auto& r : w->roots())
    if (auto* f = FindActive(r.get(), pred)) return f;
  return nullptr;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  World* w = World::current();
  if (!w) return nullptr;
  auto pred = [&](SceneObject* o) { return o->tag_ == tag; };
  for (const auto& r : w->roots())
    if (auto* f = FindActive(r.get(), pred)) return f;
  return nullptr;
}

static void CollectTagged(SceneObject* o, std::string_view tag, std::vector<SceneObject*>& out) {
  if (!o->activeInHierarchy() || o->destroyRequested()) return;
  // A match does not end the descent, so tagged objects below a tagged one are collected too,
  // parents before children.
  if (o->CompareTag(tag)) out.push_back(o);
  for (std::size_t i = 0; i < o->childCount(); ++i) CollectTagged(o->GetChild(i), tag, out);
}

std::vector<SceneObject*> SceneObject::FindObjectsWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  if (World* w = World::current())
    for (const auto& r : w->roots()) CollectTagged(r.get(), tag, out);
  return out;
}

// --- free functions ------------------------------------------------------------------------------

void Destroy(SceneObject* obj, float delay) {
  // Exists also rejects null, so null and dead targets are ignored, as is any call without a
  // World.
  if (auto* w = World::current(); w && Exists(obj)) w->RequestDestroy(obj, delay);
}

void Destroy(Component* c) {
  if (auto* w = World::current(); w && Exists(c)) w->RequestDestroy(c);
}

void DestroyImmediate(SceneObject* obj) {
  // Uses DestroyNow, not a request, so treat obj as gone once this returns.
  if (auto* w = World::current(); w && Exists(obj)) w->DestroyNow(obj);
}

void DestroyImmediate(Component* c) {
  if (auto* w = World::current(); w && Exists(c)) w->DestroyNow(c);
}

void DontDestroyOnLoad(SceneObject* obj) {
  if (!Exists(obj)) return;
  // The mark covers the whole tree from the root down, so passing a child also keeps its ancestors
  // and siblings.
  SceneObject* r = obj->root();
  std::vector<SceneObject*> stack{r};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->scene_ = World::kDontDestroyOnLoadScene;
    for (std::size_t i = 0; i < o->childCount(); ++i) stack.push_back(o->GetChild(i));
  }
}

}  // namespace engine
