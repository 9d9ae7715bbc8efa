#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {

class SceneObject;
class World;
class Collider;
struct Collision;

// A behaviour attached to a scene object. The World calls its hooks in the frame order; see World.h.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // --- hooks -----------------------------------------------------------------------------------
  virtual void Awake() {}      // first time the object is active in the hierarchy
  virtual void OnEnable() {}   // active in hierarchy and enabled
  virtual void OnDisable() {}
  virtual void Start() {}      // once, before the first Update or FixedUpdate
  // The base per-frame hooks note that they ran: the World then stops calling a hook the
  // component's class does not override. An override must not call these.
  // Out of line, so that the frame passes make a plain virtual call rather than first testing for
  // these (the usual component overrides them).
  virtual void Update();
  virtual void LateUpdate();
  virtual void FixedUpdate();
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnDestroy() {}

  // --- state -----------------------------------------------------------------------------------
  SceneObject* sceneObject() const { return object_; }
  SceneObject* transform() const { return object_; }  // pose lives on the scene object
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;
  bool awoken() const { return awoken_; }
  bool started() const { return runState_ & kStarted; }
  bool destroyRequested() const { return destroyRequested_; }
  // Its destroy hook has run: lookups by type pass over it, though it may still sit in the list.
  bool destroyed() const { return destroyed_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // --- timed routines and delayed calls --------------------------------------------------------
  // Both stop when this component is destroyed or its object becomes inactive; disabling the
  // component alone does not stop them.
  RoutineId StartCoroutine(Routine r);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  template <class T>
  void Invoke(void (T::*op)(), float delay) {
    ScheduleInvoke(KeyOf(op), [this, op] { (static_cast<T*>(this)->*op)(); }, delay, -1.0f);
  }
  template <class T>
  void InvokeRepeating(void (T::*op)(), float delay, float rate) {
    ScheduleInvoke(KeyOf(op), [this, op] { (static_cast<T*>(this)->*op)(); }, delay, rate);
  }
  template <class T>
  void CancelInvoke(void (T::*op)()) {
    CancelInvokeKey(KeyOf(op));
  }
  void CancelInvoke();
  template <class T>
  bool IsInvoking(void (T::*op)()) const {
    return IsInvokingKey(KeyOf(op));
  }
  bool IsInvoking() const;

  using InvokeKey = std::array<unsigned char, 16>;

 protected:
  // For a component whose Update has nothing to do until something calls on it (a sound player
  // that is not playing): it leaves the Update pass until WakeUpdate. Call SleepUpdate only when
  // the skipped Updates would really change nothing; woken during the Update pass, a component
  // after the one running still gets this frame's Update.
  void SleepUpdate();
  void WakeUpdate();

 private:
  friend class SceneObject;
  friend class World;

  template <class F>
  static InvokeKey KeyOf(F op) {
    static_assert(sizeof(F) <= 16, "member pointer too large");
    InvokeKey k{};
    std::memcpy(k.data(), &op, sizeof(F));
    return k;
  }
  void ScheduleInvoke(const InvokeKey& key, std::function<void()> fn, float delay, float rate);
  void CancelInvokeKey(const InvokeKey& key);
  bool IsInvokingKey(const InvokeKey& key) const;

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  // OnEnable delivered and not yet matched by OnDisable (kEnabledState), Start run (kStarted): one
  // byte, so that the frame passes test both at once.
  enum : unsigned char { kEnabledState = 1, kStarted = 2, kRunning = kEnabledState | kStarted };
  unsigned char runState_ = 0;
  bool enabledState() const { return runState_ & kEnabledState; }
  void SetEnabledState(bool on) {
    runState_ = static_cast<unsigned char>(on ? runState_ | kEnabledState : runState_ & ~kEnabledState);
  }
  bool startQueued_ = false;
  bool destroyRequested_ = false;
  bool destroyed_ = false;     // OnDestroy delivered
  std::size_t worldIndex_ = 0;

  // Per-frame hooks, each with its own list in the World of the components that override it.
  enum : unsigned char { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };
  static constexpr int kFrameHooks = 3;
  unsigned char hooksNotOverridden_ = 0;
  void NoteBaseHook(unsigned char bit);  // and has the running pass look at it after the call
  // Hooks whose list this component was taken out of while switched off (the same bits): the World
  // puts it back, in creation order, when it is enabled again.
  unsigned char hooksParked_ = 0;
  std::array<std::size_t, kFrameHooks> hookIndex_{};
};

}  // namespace engine
