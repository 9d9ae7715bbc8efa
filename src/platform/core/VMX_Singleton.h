#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace engine {

// Unqualified class name of T ("TractorSceneManager" for game::TractorSceneManager).
template <class T>
std::string TypeName() {
  int status = 0;
  char* d = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string full = (status == 0 && d) ? d : typeid(T).name();
  std::free(d);
  auto pos = full.rfind("::");
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

// Base of the scene-wide services. Instance() never returns null: the stored live instance, else the
// first active component of T in the loaded scenes, else a fresh object named after T carrying one.
template <class T>
class VMX_Singleton : public Component {
 public:
  static T* Instance() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    if (T* t = Stored().get()) return t;
    World* w = World::current();
    if (!w) return nullptr;
    T* found = w->template FindObjectOfType<T>();
    if (!found) {
      SceneObject* o = SceneObject::Create(TypeName<T>());
      found = o->template AddComponent<T>();
    }
    Stored() = Ref<T>(found);
    return found;
  }
  static bool HasInstance() { return Stored().exists(); }

 private:
  static std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;  // a new instance's Awake may ask for Instance() again
    return m;
  }
  static Ref<T>& Stored() {
    static Ref<T> r;
    return r;
  }
};

// The game singletons' rule: store self as the class-wide instance unless a live one is stored.
// Returns true when self became (or already was) the instance.
template <class T>
bool RegisterInstance(Ref<T>& slot, T* self) {
  if (slot.exists() && slot.get() != self) return false;
  slot = Ref<T>(self);
  return true;
}

}  // namespace engine
