#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace engine {

// A service the frame loop drives at fixed points: physics, input, audio, rendering, the store.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void FrameBegin() {}                  // after time advances, before Start (input snapshot)
  virtual void PhysicsStep(float /*dt*/) {}     // after FixedUpdate hooks: wheels and bodies
  virtual void PhysicsCallbacks() {}            // trigger and contact hooks of that step
  virtual void Render() {}                      // after LateUpdate
  virtual void FrameEnd() {}                    // after deferred destruction (store commit, scene load)
  virtual void ObjectDestroyed(SceneObject* /*obj*/) {}
};

// Open while a scene builder or prefab factory runs: components added meanwhile get their creation
// and enable hooks only when the outermost batch closes, after the whole tree and its editor-set
// values exist.
class ActivationBatch {
 public:
  ActivationBatch();
  ~ActivationBatch();
  ActivationBatch(const ActivationBatch&) = delete;
  ActivationBatch& operator=(const ActivationBatch&) = delete;
};

// The running game: loaded objects, the frame order, routines and delayed calls.
// Frame order: (1) time  (2) Start  (3) fixed steps: FixedUpdate, physics, contacts, fixed-step
// routines  (4) Update  (5) frame and timed routines, delayed calls  (6) LateUpdate  (7) render
// (8) end-of-frame routines  (9) deferred destruction  (10) end-of-frame services (scene load).
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* current() { return current_; }

  // Runs one frame of unscaledDt seconds of real time.
  void Step(float unscaledDt);

  void AddSystem(EngineSystem* s);
  void RemoveSystem(EngineSystem* s);

  // --- scenes ----------------------------------------------------------------------------------
  static constexpr int kDontDestroyOnLoadScene = -1;
  int activeScene() const { return activeScene_; }
  // Destroys every root that is not marked to survive and makes `index` the active scene.
  void UnloadScene(int nextIndex);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  // --- queries ---------------------------------------------------------------------------------
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_)
      if (c && !c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->sceneObject()->activeInHierarchy())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c && !c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->sceneObject()->activeInHierarchy())) out.push_back(t);
    return out;
  }
  std::size_t componentCount() const { return liveComponents_; }

  // --- used by SceneObject / Component ---------------------------------------------------------
  void RegisterComponent(Component* c);
  void Sync(SceneObject* obj);  // deliver Awake/OnEnable/OnDisable as the flags now require
  void SyncComponent(Component* c);
  // The running hook pass stops after the call in progress, looks again at where it is and goes on.
  void InterruptPass() { pass_.limit = 0; }
  // A component whose per-frame hook has nothing to do for now leaves that hook's list, and comes
  // back to its place in creation order when woken (or switched off and on again).
  void SleepHook(Component* c, int hook);
  void WakeHook(Component* c, int hook);
  bool batching() const { return batchDepth_ > 0; }
  void RequestDestroy(SceneObject* obj, float delay);
  void RequestDestroy(Component* c);
  void DestroyNow(SceneObject* obj);
  void DestroyNow(Component* c);
  void AddRoot(std::unique_ptr<SceneObject> obj);
  std::unique_ptr<SceneObject> TakeRoot(SceneObject* obj);

  RoutineId StartRoutine(Component* owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const Component* owner);
  void ScheduleInvoke(Component* owner, const Component::InvokeKey& key, std::function<void()> fn, float delay, float rate);
  void CancelInvokes(const Component* owner, const Component::InvokeKey* key);
  bool IsInvoking(const Component* owner, const Component::InvokeKey* key) const;

 private:
  friend class ActivationBatch;
  struct RoutineEntry {
    std::uint64_t id;
    Component* owner;
    std::shared_ptr<LifeToken> ownerLife;
    Routine::Handle handle;
    bool running = false;
    bool cancelled = false;
  };
  struct InvokeEntry {
    Component* owner;
    std::shared_ptr<LifeToken> ownerLife;
    Component::InvokeKey key;
    std::function<void()> fn;
    double due;
    float rate;  // < 0: once
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Ref<SceneObject> obj;
    double due;
  };

  // The passes most frames find empty test that inline and call out only when there is work.
  void RunStarts() {
    if (!startQueue_.empty()) RunQueuedStarts();
  }
  void RunQueuedStarts();
  void RunFixedSteps();
  template <class F>
  void ForEachRunning(int hook, unsigned char bit, F&& call);
  void Park(Component* c, int hook);
  void Relist(Component* c, unsigned char hooks = 0xff);
  void Unlist(Component* c);
  bool TakeOut(Component* c, int hook);  // out of one hook list, if there
  void TouchInBatch(SceneObject* root);  // note a root to sync when the batch ends
  void ResumeRoutines(WaitKind kind) {
    if (!routines_.empty()) ResumeWaiting(kind);
  }
  void ResumeWaiting(WaitKind kind);
  void Resume(RoutineEntry& e);
  void Finish(RoutineEntry& e);
  void CompactRoutines();
  void RunInvokes() {
    if (!invokes_.empty()) RunDueInvokes();
  }
  void RunDueInvokes();
  void RunDeferredDestruction() {
    if (!delayedDestroys_.empty() || !destroyComponents_.empty() || !destroyObjects_.empty()) DestroyDue();
  }
  void DestroyDue();
  void Compact() {
    if (needsCompact_) CompactLists();
  }
  void CompactLists();
  void DisableTree(SceneObject* obj);
  void DestroyHooksTree(SceneObject* obj);
  static std::vector<Ref<Component>> ComponentsOf(const SceneObject* obj);
  static std::vector<Ref<SceneObject>> ChildrenOf(const SceneObject* obj);
  static void CollectTree(SceneObject* obj, std::vector<Ref<SceneObject>>& out);
  void UnregisterTree(SceneObject* obj);
  void EndBatch();

  static World* current_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Component*> components_;
  // Per frame hook (FixedUpdate, Update, LateUpdate), the components that may override it, in
  // creation order like components_: one that turns out not to is dropped after its first call.
  // A component switched off is taken out of these lists when a pass meets it, so the many that
  // stay off (lamps, idle effects) cost nothing frame after frame; enabled again, it goes back to
  // its place in creation order.
  // An empty slot holds EmptySlot() rather than null, so a pass tests one byte for both an empty
  // slot and a component that is not running.
  std::array<std::vector<Component*>, Component::kFrameHooks> hookLists_;
  static Component emptySlot_;
  static Component* EmptySlot() { return &emptySlot_; }
  // The hook pass running now (hook -1: none): where it is and where it stops. The pass writes the
  // cursor here before each call; Relist moves both when a component goes back into the list
  // mid-pass. The pass runs up to `limit`, which is `end` until something during a call needs the
  // pass to look again (a base hook ran, a list moved): it is zeroed then, so the usual call costs
  // no test of its own.
  struct HookPass {
    int hook = -1;
    std::size_t cursor = 0, end = 0, limit = 0;
    // Creation index (worldIndex_) of the component under the cursor, noted only when that one
    // leaves the list during its own call (destroyed); otherwise read from the list itself.
    std::size_t current = 0;
  };
  std::size_t PassCurrent() const;
  HookPass pass_;
  std::size_t liveComponents_ = 0;
  bool needsCompact_ = false;
  std::vector<Ref<Component>> startQueue_;
  std::vector<EngineSystem*> systems_;
  int activeScene_ = 0;

  int batchDepth_ = 0;
  std::vector<Ref<SceneObject>> batchTouched_;

  std::vector<Ref<SceneObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::vector<DelayedDestroy> delayedDestroys_;

  std::uint64_t lastRoutineId_ = 0;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  double accumulator_ = 0.0;
  bool tearingDown_ = false;
};

}  // namespace engine
