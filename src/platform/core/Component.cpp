/*
 * Forwards a component's requests for routines, delayed calls and hook changes to the current
 * World, after checking the component's own state. With no current World, requests are dropped and
 * queries give an empty id or false. Callers therefore have to look at the returned id to learn
 * whether a routine was started.
 */
#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace engine {

const std::string& Component::name() const {
  // Static, so the returned reference stays valid when there is no scene object.
  static const std::string empty;
  return object_ ? object_->name() : empty;
}

const std::string& Component::tag() const {
  static const std::string untagged = "Untagged";
  return object_ ? object_->tag() : untagged;
}

bool Component::CompareTag(const std::string& t) const { return tag() == t; }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  // Set before the World is told, so SyncComponent already sees the new state. It also sticks when
  // there is no World or object.
  enabled_ = e;
  if (auto* w = World::current(); w && object_) w->SyncComponent(this);
}

bool Component::isActiveAndEnabled() const { return enabledState(); }

void Component::NoteBaseHook(unsigned char bit) {
  // Bits only accumulate here, so a noted hook stays noted.
  hooksNotOverridden_ |= bit;
  if (auto* w = World::current()) w->InterruptPass();
}

void Component::Update() { NoteBaseHook(kUpdateHook); }

void Component::SleepUpdate() {
  if (auto* w = World::current()) w->SleepHook(this, 1);
}

void Component::WakeUpdate() {
  // Does nothing unless Update is parked, so it can be called repeatedly.
  if (hooksParked_ & kUpdateHook)
    if (auto* w = World::current()) w->WakeHook(this, 1);
}
void Component::LateUpdate() { NoteBaseHook(kLateUpdateHook); }
void Component::FixedUpdate() { NoteBaseHook(kFixedUpdateHook); }

RoutineId Component::StartCoroutine(Routine r) {
  auto* w = World::current();
  if (!w || !r.valid()) return {};
  // A routine needs a live, active owner; otherwise it is dropped, as the engine does.
  if (destroyed_ || !object_ || !object_->activeInHierarchy()) return {};
  return w->StartRoutine(this, std::move(r));
}

void Component::StopCoroutine(RoutineId id) {
  if (auto* w = World::current()) w->StopRoutine(id);
}

void Component::StopAllCoroutines() {
  if (auto* w = World::current()) w->StopRoutinesOf(this);
}

void Component::ScheduleInvoke(const InvokeKey& key, std::function<void()> fn, float delay, float rate) {
  auto* w = World::current();
  // Dropped silently, under the same owner conditions as a routine. enabled_ is not tested, so a
  // disabled component can still schedule calls.
  if (!w || destroyed_ || !object_ || !object_->activeInHierarchy()) return;
  w->ScheduleInvoke(this, key, std::move(fn), delay, rate);
}

void Component::CancelInvokeKey(const InvokeKey& key) {
  if (auto* w = World::current()) w->CancelInvokes(this, &key);
}

void Component::CancelInvoke() {
  // A null key stands for all of this component's delayed calls, where CancelInvokeKey passes one.
  if (auto* w = World::current()) w->CancelInvokes(this, nullptr);
}

bool Component::IsInvokingKey(const InvokeKey& key) const {
  auto* w = World::current();
  return w && w->IsInvoking(this, &key);
}

bool Component::IsInvoking() const {
  auto* w = World::current();
  return w && w->IsInvoking(this, nullptr);
}

}  // namespace engine
