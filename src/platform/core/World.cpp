#include "platform/core/World.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Time.h"

namespace engine {

World* World::current_ = nullptr;
Component World::emptySlot_;  // never registered, so never enabled or started

namespace detail {
double ScaledClock() { return Time::time; }
double RealClock() { return Time::unscaledTime; }
long long CurrentFrame() { return Time::frameCount; }
}  // namespace detail

World::World() {
  current_ = this;
  Time::Reset();
}

World::~World() {
  tearingDown_ = true;
  // Quitting: every object gets its disable and destroy hooks, surviving ones included.
  while (!roots_.empty()) DestroyNow(roots_.back().get());
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  if (current_ == this) current_ = nullptr;
}

void World::AddSystem(EngineSystem* s) {
  if (s && std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}

void World::RemoveSystem(EngineSystem* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

// --- activation ----------------------------------------------------------------------------------

ActivationBatch::ActivationBatch() {
  if (auto* w = World::current()) ++w->batchDepth_;
}

ActivationBatch::~ActivationBatch() {
  if (auto* w = World::current()) w->EndBatch();
}

void World::EndBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // Sync every root touched (its whole tree) once, in the order they were first touched: a scene
  // built in one batch touches its root once per component.
  auto touched = std::move(batchTouched_);
  batchTouched_.clear();
  std::unordered_set<const SceneObject*> seen;
  seen.reserve(touched.size());
  for (auto& r : touched)
    if (r.exists() && seen.insert(r.get()).second) Sync(r.get());
}

void World::TouchInBatch(SceneObject* root) {
  if (!batchTouched_.empty() && batchTouched_.back().get() == root) return;
  batchTouched_.emplace_back(root);
}

void World::RegisterComponent(Component* c) {
  c->worldIndex_ = components_.size();
  components_.push_back(c);
  for (int h = 0; h < Component::kFrameHooks; ++h) {
    c->hookIndex_[h] = hookLists_[h].size();
    hookLists_[h].push_back(c);
  }
  if (pass_.hook >= 0) InterruptPass();  // the running pass's list may have moved
  ++liveComponents_;
}

void World::Unlist(Component* c) {
  if (c->worldIndex_ < components_.size() && components_[c->worldIndex_] == c) {
    components_[c->worldIndex_] = nullptr;
    --liveComponents_;
    needsCompact_ = true;
  }
  for (int h = 0; h < Component::kFrameHooks; ++h) TakeOut(c, h);
}

bool World::TakeOut(Component* c, int hook) {
  auto& list = hookLists_[hook];
  const std::size_t i = c->hookIndex_[hook];
  if (i >= list.size() || list[i] != c) return false;
  // The one running leaves during its own call: Relist still needs to know where it stood.
  if (pass_.hook == hook && i == pass_.cursor) pass_.current = c->worldIndex_;
  list[i] = EmptySlot();
  return true;
}

void World::SleepHook(Component* c, int hook) {
  if (!TakeOut(c, hook)) return;
  c->hooksParked_ |= static_cast<unsigned char>(1u << hook);
  needsCompact_ = true;
}

void World::WakeHook(Component* c, int hook) {
  const auto bit = static_cast<unsigned char>(1u << hook);
  // A component switched off goes back into every list when it is switched on again.
  if (c->enabledState() && (c->hooksParked_ & bit)) Relist(c, bit);
}

void World::SyncComponent(Component* c) {
  if (c->destroyed_) return;
  SceneObject* o = c->sceneObject();
  if (batching()) {
    TouchInBatch(o->root());
    return;
  }
  if (!o->activeInHierarchy()) {
    if (c->enabledState()) {
      c->SetEnabledState(false);
      c->OnDisable();
    }
    return;
  }
  if (!c->awoken_) {
    c->awoken_ = true;
    // Awake is set-up code and may destroy its component or object at once.
    const Ref<Component> self(c);
    const Ref<SceneObject> holder(o);
    c->Awake();
    if (!self.exists() || !holder.exists() || c->destroyed_ || !o->activeInHierarchy()) return;
  }
  bool want = c->enabled_ && o->activeInHierarchy() && !c->destroyed_;
  if (want && !c->enabledState()) {
    c->SetEnabledState(true);
    if (c->hooksParked_) Relist(c);
    if (!c->started() && !c->startQueued_) {
      c->startQueued_ = true;
      startQueue_.push_back(c);
    }
    c->OnEnable();
  } else if (!want && c->enabledState()) {
    c->SetEnabledState(false);
    c->OnDisable();
  }
}

void World::Sync(SceneObject* obj) {
  if (!obj || !obj->alive()) return;
  if (batching()) {
    TouchInBatch(obj->root());
    return;
  }
  Ref<SceneObject> keep(obj);
  const bool active = obj->activeInHierarchy();
  // Leaving the hierarchy stops routines and delayed calls of every component here.
  if (!active)
    for (std::size_t i = 0; i < obj->components_.size(); ++i) {
      Component* c = obj->components_[i].get();
      StopRoutinesOf(c);
      CancelInvokes(c, nullptr);
    }
  // Hooks may add or remove components and children: walk what was there, skipping what went.
  for (const Ref<Component>& c : ComponentsOf(obj)) {
    if (!keep.exists()) return;
    if (Component* live = c.get(); live && live->sceneObject() == obj) SyncComponent(live);
  }
  for (const Ref<SceneObject>& ch : ChildrenOf(obj)) {
    if (!keep.exists()) return;
    if (SceneObject* live = ch.get(); live && live->parent_ == obj) Sync(live);
  }
}

// --- roots ---------------------------------------------------------------------------------------

void World::AddRoot(std::unique_ptr<SceneObject> obj) { roots_.push_back(std::move(obj)); }

std::unique_ptr<SceneObject> World::TakeRoot(SceneObject* obj) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [obj](const auto& p) { return p.get() == obj; });
  if (it == roots_.end()) return nullptr;
  auto out = std::move(*it);
  roots_.erase(it);
  return out;
}

void World::UnloadScene(int nextIndex) {
  // Destroy hooks may destroy other roots or make new objects (a service asked for on the way out):
  // whatever is not kept across loads goes, new objects included. A few passes settle any hook that
  // creates while it is destroyed.
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<Ref<SceneObject>> doomed;
    for (const auto& r : roots_)
      if (r->scene_ != kDontDestroyOnLoadScene) doomed.emplace_back(r.get());
    if (doomed.empty()) break;
    for (const Ref<SceneObject>& r : doomed)
      if (SceneObject* live = r.get()) DestroyNow(live);
  }
  activeScene_ = nextIndex;
  Time::timeSinceLevelLoad = 0.0;
}

// --- destruction ---------------------------------------------------------------------------------

void World::RequestDestroy(SceneObject* obj, float delay) {
  if (delay > 0.0f) {
    delayedDestroys_.push_back({obj, Time::time + delay});
    return;
  }
  if (obj->destroyRequested_) return;
  obj->destroyRequested_ = true;
  destroyObjects_.push_back(obj);
}

void World::RequestDestroy(Component* c) {
  if (c->destroyRequested_) return;
  c->destroyRequested_ = true;
  destroyComponents_.push_back(c);
}

// The two hook passes of a destruction walk snapshots: a hook may destroy a sibling, add a
// component, or take a child out of the tree, and what it took out is left alone.
void World::DisableTree(SceneObject* obj) {
  for (const Ref<SceneObject>& ch : ChildrenOf(obj))
    if (SceneObject* live = ch.get(); live && live->parent_ == obj) DisableTree(live);
  for (const Ref<Component>& ref : ComponentsOf(obj)) {
    Component* c = ref.get();
    if (!c || c->sceneObject() != obj) continue;
    StopRoutinesOf(c);
    CancelInvokes(c, nullptr);
    if (c->enabledState()) {
      c->SetEnabledState(false);
      c->OnDisable();
    }
  }
}

void World::DestroyHooksTree(SceneObject* obj) {
  for (const Ref<SceneObject>& ch : ChildrenOf(obj))
    if (SceneObject* live = ch.get(); live && live->parent_ == obj) DestroyHooksTree(live);
  for (const Ref<Component>& ref : ComponentsOf(obj)) {
    Component* c = ref.get();
    if (!c || c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
  }
}

void World::CollectTree(SceneObject* obj, std::vector<Ref<SceneObject>>& out) {
  for (const auto& ch : obj->children_) {
    out.emplace_back(ch.get());
    CollectTree(ch.get(), out);
  }
}

std::vector<Ref<Component>> World::ComponentsOf(const SceneObject* obj) {
  std::vector<Ref<Component>> out;
  out.reserve(obj->components_.size());
  for (const auto& c : obj->components_) out.emplace_back(c.get());
  return out;
}

std::vector<Ref<SceneObject>> World::ChildrenOf(const SceneObject* obj) {
  std::vector<Ref<SceneObject>> out;
  out.reserve(obj->children_.size());
  for (const auto& ch : obj->children_) out.emplace_back(ch.get());
  return out;
}

void World::UnregisterTree(SceneObject* obj) {
  for (auto& ch : obj->children_) UnregisterTree(ch.get());
  for (auto& c : obj->components_) {
    Unlist(c.get());
    c->markDead();
  }
  for (EngineSystem* s : systems_) s->ObjectDestroyed(obj);
  obj->markDead();
}

void World::DestroyNow(SceneObject* obj) {
  if (!obj || !obj->alive() || obj->destroying_) return;
  obj->destroying_ = true;
  obj->destroyRequested_ = true;
  std::vector<Ref<SceneObject>> tree;
  CollectTree(obj, tree);
  DisableTree(obj);
  DestroyHooksTree(obj);
  // Hooks may have added children or components; they go too, with their own hooks.
  DisableTree(obj);
  DestroyHooksTree(obj);
  UnregisterTree(obj);
  // A hook may have taken an object out of the tree to keep it (an effect left to finish): it was
  // switched off with the rest, so it comes back on where it now lives.
  for (const Ref<SceneObject>& r : tree)
    if (SceneObject* kept = r.get()) Sync(kept);
  if (SceneObject* p = obj->parent_) {
    auto& sib = p->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [obj](const auto& q) { return q.get() == obj; });
    if (it != sib.end()) {
      auto hold = std::move(*it);
      sib.erase(it);
    }
  } else {
    auto hold = TakeRoot(obj);
  }
}

void World::DestroyNow(Component* c) {
  if (!c || !c->alive() || c->destroyed_) return;
  SceneObject* o = c->sceneObject();
  const Ref<Component> self(c);  // a hook may destroy the whole object, this component with it
  StopRoutinesOf(c);
  CancelInvokes(c, nullptr);
  if (c->enabledState()) {
    c->SetEnabledState(false);
    c->OnDisable();
    if (!self.exists() || c->destroyed_) return;
  }
  c->destroyed_ = true;
  if (c->awoken_) c->OnDestroy();
  if (!self.exists()) return;
  Unlist(c);
  c->markDead();
  auto& list = o->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) {
    auto hold = std::move(*it);
    list.erase(it);
  }
}

void World::DestroyDue() {
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (!it->obj.exists()) {
      it = delayedDestroys_.erase(it);
    } else if (Time::time >= it->due) {
      RequestDestroy(it->obj.get(), 0.0f);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  // Destroy hooks may request more destruction; keep going until nothing is left.
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& c : comps)
      if (c.exists()) DestroyNow(c.get());
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& o : objs)
      if (o.exists()) DestroyNow(o.get());
  }
}

void World::CompactLists() {
  std::size_t j = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c) continue;
    c->worldIndex_ = j;
    components_[j++] = c;
  }
  components_.resize(j);
  Component* const empty = EmptySlot();
  for (int h = 0; h < Component::kFrameHooks; ++h) {
    auto& list = hookLists_[h];
    std::size_t k = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (c == empty) continue;
      c->hookIndex_[h] = k;
      list[k++] = c;
    }
    list.resize(k);
  }
  needsCompact_ = false;
}

// --- routines ------------------------------------------------------------------------------------

RoutineId World::StartRoutine(Component* owner, Routine r) {
  auto e = std::make_unique<RoutineEntry>();
  e->id = ++lastRoutineId_;
  e->owner = owner;
  e->ownerLife = owner->lifeToken();
  e->handle = r.release();
  RoutineEntry& ref = *e;
  routines_.push_back(std::move(e));
  Resume(ref);  // runs up to its first wait, like the engine the game was designed on
  return RoutineId{ref.id};
}

void World::Resume(RoutineEntry& e) {
  if (e.cancelled || !e.handle) return;
  e.handle.promise().wait = {};
  e.running = true;
  e.handle.resume();
  e.running = false;
  if (e.cancelled || e.handle.done()) Finish(e);
}

void World::Finish(RoutineEntry& e) {
  e.cancelled = true;
  if (e.handle && !e.running) {
    e.handle.destroy();
    e.handle = {};
  }
}

void World::StopRoutine(RoutineId id) {
  for (auto& e : routines_)
    if (e->id == id.value) Finish(*e);
}

void World::StopRoutinesOf(const Component* owner) {
  for (auto& e : routines_)
    if (e->owner == owner && !e->cancelled) Finish(*e);
}

void World::CompactRoutines() {
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& e) { return e->cancelled && !e->handle; }),
                  routines_.end());
}

void World::ResumeWaiting(WaitKind kind) {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.cancelled || !e.handle) continue;
    if (!e.ownerLife->alive) {
      Finish(e);
      continue;
    }
    const WaitState& w = e.handle.promise().wait;
    bool due = false;
    switch (kind) {
      case WaitKind::FixedUpdate:
        due = w.kind == WaitKind::FixedUpdate;
        break;
      case WaitKind::EndOfFrame:
        due = w.kind == WaitKind::EndOfFrame;
        break;
      default:
        // Frame waits resume no earlier than the frame after they began.
        if (w.queuedFrame >= Time::frameCount) break;
        if (w.kind == WaitKind::NextFrame) due = true;
        if (w.kind == WaitKind::Seconds) due = Time::time >= w.until;
        if (w.kind == WaitKind::SecondsRealtime) due = Time::unscaledTime >= w.until;
        if (w.kind == WaitKind::None) due = true;  // a routine that returned without waiting
        break;
    }
    if (due) Resume(e);
  }
  CompactRoutines();
}

// --- delayed calls -------------------------------------------------------------------------------

void World::ScheduleInvoke(Component* owner, const Component::InvokeKey& key, std::function<void()> fn, float delay,
                           float rate) {
  auto e = std::make_unique<InvokeEntry>();
  e->owner = owner;
  e->ownerLife = owner->lifeToken();
  e->key = key;
  e->fn = std::move(fn);
  e->due = Time::time + std::max(0.0f, delay);
  e->rate = rate;
  invokes_.push_back(std::move(e));
}

void World::CancelInvokes(const Component* owner, const Component::InvokeKey* key) {
  for (auto& e : invokes_)
    if (e->owner == owner && (!key || e->key == *key)) e->cancelled = true;
}

bool World::IsInvoking(const Component* owner, const Component::InvokeKey* key) const {
  for (const auto& e : invokes_)
    if (!e->cancelled && e->owner == owner && (!key || e->key == *key)) return true;
  return false;
}

void World::RunDueInvokes() {
  const std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    InvokeEntry& e = *invokes_[i];
    if (e.cancelled) continue;
    if (!e.ownerLife->alive) {
      e.cancelled = true;
      continue;
    }
    if (Time::time < e.due) continue;
    if (e.rate > 0.0f)
      e.due += e.rate;
    else
      e.cancelled = true;
    auto fn = e.fn;  // the call may schedule more delayed calls and grow the list
    fn();
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& e) { return e->cancelled; }), invokes_.end());
}

// --- the frame -----------------------------------------------------------------------------------

template <class F>
void World::ForEachRunning(int hook, unsigned char bit, F&& call) {
  auto& list = hookLists_[hook];
  // Components made by a hook wait for the next pass; ones enabled again by a hook run in this
  // pass when they come after the one running (Relist moves the cursor and the end).
  pass_ = {hook, 0, list.size(), list.size(), 0};
  Component* const* slots = list.data();
  Component* const empty = EmptySlot();
  std::size_t cursor = 0;
  for (;;) {
    Component* c = empty;
    for (; cursor < pass_.limit; ++cursor) {
      c = slots[cursor];
      // An empty slot is not running either: one test covers both.
      if (c->runState_ != Component::kRunning) {
        if (!c->enabledState() && c != empty) Park(c, hook);
        continue;
      }
      pass_.cursor = cursor;
      call(c);
    }
    if (pass_.limit == pass_.end) break;
    // Interrupted during the call at pass_.cursor (c): pick up the list, the cursor and the end.
    slots = list.data();
    cursor = pass_.cursor;
    pass_.limit = pass_.end;
    // Still here (not destroyed by its own hook) and only the base hook ran: never call it again.
    if (slots[cursor] == c && (c->hooksNotOverridden_ & bit)) {
      list[cursor] = empty;
      needsCompact_ = true;
    }
    ++cursor;
  }
  pass_.hook = -1;
}

void World::Park(Component* c, int hook) {
  hookLists_[hook][c->hookIndex_[hook]] = EmptySlot();
  c->hooksParked_ |= static_cast<unsigned char>(1u << hook);
  needsCompact_ = true;
}

void World::Relist(Component* c, unsigned char hooks) {
  for (int h = 0; h < Component::kFrameHooks; ++h) {
    const auto bit = static_cast<unsigned char>(1u << h);
    if (!(c->hooksParked_ & hooks & bit)) continue;
    c->hooksParked_ &= static_cast<unsigned char>(~bit);
    auto& list = hookLists_[h];
    Component* const empty = EmptySlot();
    // Just after the last listed component made before it (the lists keep creation order).
    std::size_t p = list.size();
    while (p > 0 && !(list[p - 1] != empty && list[p - 1]->worldIndex_ < c->worldIndex_)) --p;
    if (pass_.hook == h) {
      const bool ahead = c->worldIndex_ > PassCurrent();
      // Only empty slots lie between p and the cursor when the running component has gone.
      if (ahead && p <= pass_.cursor) p = pass_.cursor + 1;
      if (p <= pass_.cursor) ++pass_.cursor;
      ++pass_.end;
      InterruptPass();
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(p), c);
    for (std::size_t i = p; i < list.size(); ++i)
      if (list[i] != empty) list[i]->hookIndex_[h] = i;
  }
}

std::size_t World::PassCurrent() const {
  const Component* running = hookLists_[pass_.hook][pass_.cursor];
  return running != EmptySlot() ? running->worldIndex_ : pass_.current;
}

void World::RunQueuedStarts() {
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Ref<Component> r = startQueue_[i];
    Component* c = r.get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started() || !c->enabledState()) continue;
    c->runState_ |= Component::kStarted;
    c->Start();
  }
  startQueue_.clear();
}

void World::RunFixedSteps() {
  const double dt = Time::fixedDeltaTime;
  if (dt <= 0.0) return;
  accumulator_ += Time::deltaTime;
  const float frameDelta = Time::deltaTime;
  // Guard against float residue leaving a step behind when the frame time is a multiple of dt.
  while (accumulator_ + 1e-7 >= dt) {
    accumulator_ -= dt;
    Time::inFixedTimeStep = true;
    Time::deltaTime = static_cast<float>(dt);
    ForEachRunning(0, Component::kFixedUpdateHook, [](Component* c) { c->FixedUpdate(); });
    for (EngineSystem* s : systems_) s->PhysicsStep(static_cast<float>(dt));
    for (EngineSystem* s : systems_) s->PhysicsCallbacks();
    Time::fixedTime += dt;
    ResumeRoutines(WaitKind::FixedUpdate);
    Time::inFixedTimeStep = false;
    Time::deltaTime = frameDelta;
  }
  if (accumulator_ < 0.0) accumulator_ = 0.0;
}

void World::Step(float unscaledDt) {
  if (unscaledDt < 0.0f) unscaledDt = 0.0f;
  // (1) time
  ++Time::frameCount;
  Time::unscaledDeltaTime = unscaledDt;
  Time::unscaledTime += unscaledDt;
  const float capped = std::min(unscaledDt, Time::maximumDeltaTime);
  const float scale = std::max(0.0f, Time::timeScale);
  Time::deltaTime = capped * scale;
  Time::time += Time::deltaTime;
  Time::timeSinceLevelLoad += Time::deltaTime;
  for (EngineSystem* s : systems_) s->FrameBegin();
  // (2) Start
  RunStarts();
  // (3) physics steps
  RunFixedSteps();
  // (4) Update
  ForEachRunning(1, Component::kUpdateHook, [](Component* c) { c->Update(); });
  // (5) frame and timed routines, delayed calls
  ResumeRoutines(WaitKind::NextFrame);
  RunInvokes();
  // (6) LateUpdate
  ForEachRunning(2, Component::kLateUpdateHook, [](Component* c) { c->LateUpdate(); });
  // (7) render
  for (EngineSystem* s : systems_) s->Render();
  // (8) end of frame
  ResumeRoutines(WaitKind::EndOfFrame);
  // (9) deferred destruction
  RunDeferredDestruction();
  Compact();
  // (10) services at the end of the frame (scene loads, store commits)
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FrameEnd();
}

}  // namespace engine
