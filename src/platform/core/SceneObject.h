#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace engine {

class SceneObject;
void DontDestroyOnLoad(SceneObject* obj);

enum class Space { World, Self };

// A node of the scene graph: name, tag, layer, active flag, pose, children and components.
// Roots are owned by the World, children by their parent, components by their object.
class SceneObject : public Object {
 public:
  // Creates an object under parent (or as a root of the active scene). Hooks of components added
  // to it run at once, unless an ActivationBatch is open (scene builders and prefabs open one, so
  // editor-set values can be filled in before Awake).
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  ~SceneObject() override;

  // --- identity --------------------------------------------------------------------------------
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = (l < 0 || l > 31) ? 0 : l; }
  int sceneHandle() const { return scene_; }

  // --- activation ------------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool destroyRequested() const { return destroyRequested_; }

  // --- hierarchy -------------------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  SceneObject* root();
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  // Counts every change of parent anywhere, so systems that group objects by their ancestors (the
  // physics world's bodies and their colliders) know when to look again.
  static std::uint64_t hierarchyRevision() { return hierarchyRevision_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* GetChild(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Direct child by name, or a path "a/b/c" below this object; nullptr when absent.
  SceneObject* Find(std::string_view path) const;
  // Depth-first search below this object (not including it).
  SceneObject* FindDeep(std::string_view name) const;
  bool IsChildOf(const SceneObject* ancestor) const;
  std::size_t siblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(static_cast<std::size_t>(-1)); }

  // --- components ------------------------------------------------------------------------------
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // --- pose ------------------------------------------------------------------------------------
  // The world pose is kept with the object and rebuilt on the first query after a move above it.
  Vector3 position() const {
    if (poseDirty_) RecomputePose();
    return worldPosition_;
  }
  void setPosition(const Vector3& p);
  Quaternion rotation() const {
    if (poseDirty_) RecomputePose();
    return worldRotation_;
  }
  void setRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vector3& e) { setRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const {
    if (poseDirty_) RecomputePose();
    return worldScale_;
  }

  const Vector3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    LocalPoseChanged();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    LocalPoseChanged();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::Euler(e)); }
  const Vector3& localScale() const { return localScale_; }
  void setLocalScale(const Vector3& s) {
    localScale_ = s;
    LocalPoseChanged();
  }
  // Goes up on every change of this object's local position, rotation or scale (a move through
  // the world setters included). Values worked out from the local poses along a parent chain stay
  // good while the chain (hierarchyRevision) and each link's count stay the same.
  std::uint64_t localPoseRevision() const { return localPoseRevision_; }

  Vector3 forward() const { return Turn(Vector3::forward); }
  Vector3 right() const { return Turn(Vector3::right); }
  Vector3 up() const { return Turn(Vector3::up); }
  void setForward(const Vector3& f) { setRotation(Quaternion::LookRotation(f)); }

  Vector3 TransformPoint(const Vector3& p) const {
    if (poseDirty_) RecomputePose();
    return worldPosition_ + worldTerms_.Apply(Vector3::Scale(worldScale_, p));
  }
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return Turn(d); }
  Vector3 InverseTransformDirection(const Vector3& d) const { return TurnBack(d); }
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& d, Space space = Space::Self);
  void Rotate(const Vector3& euler, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up);

  // --- finding ---------------------------------------------------------------------------------
  // Active objects only, like the engine the game was designed on. A name with '/' is a path from a root.
  static SceneObject* FindObject(std::string_view name);
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);

 private:
  static inline std::uint64_t hierarchyRevision_ = 0;
  friend class World;
  friend class Component;
  friend void DontDestroyOnLoad(SceneObject* obj);
  SceneObject(std::string name);

  void Attach(std::unique_ptr<Component> c);
  void UpdateHierarchyActive(bool parentActive);
  // Marks this object's world pose, and its subtree's, out of date. Most moves land on an object
  // that is out of date already or has no children, so those return here without a call.
  void InvalidatePose() {
    if (poseDirty_) return;  // a dirty node's whole subtree is dirty already
    poseDirty_ = true;
    if (!children_.empty()) InvalidateChildren();
  }
  void InvalidateChildren();
  void LocalPoseChanged() {
    ++localPoseRevision_;
    InvalidatePose();
  }
  // Rebuilds the world pose of a dirty object (its dirty parents first). Callers test the flag.
  void RecomputePose() const;

  // The world rotation as the matrix the quaternion's vector rotation works out on every call, made
  // once per pose instead: the same products and sums in the same order, so a turn through it is
  // the same to the bit. Turning back uses its transpose, which is exactly the matrix of the
  // conjugate (negating x, y and z only flips the signs of the w terms).
  struct RotationTerms {
    float m00 = 1, m01 = 0, m02 = 0, m10 = 0, m11 = 1, m12 = 0, m20 = 0, m21 = 0, m22 = 1;
    static RotationTerms Of(const Quaternion& q) {
      const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
      const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
      const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
      const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
      return {1.0f - (yy + zz), xy - wz, xz + wy, xy + wz, 1.0f - (xx + zz), yz - wx, xz - wy, yz + wx, 1.0f - (xx + yy)};
    }
    Vector3 Apply(const Vector3& p) const {
      return {m00 * p.x + m01 * p.y + m02 * p.z, m10 * p.x + m11 * p.y + m12 * p.z, m20 * p.x + m21 * p.y + m22 * p.z};
    }
    Vector3 ApplyInverse(const Vector3& p) const {
      return {m00 * p.x + m10 * p.y + m20 * p.z, m01 * p.x + m11 * p.y + m21 * p.z, m02 * p.x + m12 * p.y + m22 * p.z};
    }
  };
  Vector3 Turn(const Vector3& v) const {
    if (poseDirty_) RecomputePose();
    return worldTerms_.Apply(v);
  }
  Vector3 TurnBack(const Vector3& v) const {
    if (poseDirty_) RecomputePose();
    return worldTerms_.ApplyInverse(v);
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (const auto& ch : children_) ch->template CollectInChildren<T>(out, includeInactive);
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int scene_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool destroying_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_ = Quaternion::identity;
  Vector3 localScale_{1, 1, 1};
  std::uint64_t localPoseRevision_ = 0;
  mutable bool poseDirty_ = true;
  mutable Vector3 worldPosition_{0, 0, 0};
  mutable Quaternion worldRotation_ = Quaternion::identity;
  mutable Vector3 worldScale_{1, 1, 1};
  mutable RotationTerms worldTerms_;  // of worldRotation_
};

template <class T>
T* Component::GetComponent() const {
  return object_ ? object_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_ ? object_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return object_ ? object_->GetComponentInParent<T>() : nullptr;
}

// Engine-level operations on objects, as free functions.
void Destroy(SceneObject* obj, float delay = 0.0f);
void Destroy(Component* c);
void DestroyImmediate(SceneObject* obj);
void DestroyImmediate(Component* c);
void DontDestroyOnLoad(SceneObject* obj);

}  // namespace engine
