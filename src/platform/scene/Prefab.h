#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector3.h"

namespace engine {

// A scene-object template: a named factory that builds a fresh object tree and returns its root.
struct Prefab {
  std::string name;
  std::function<SceneObject*(SceneObject* parent)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

// Named prefabs that content registers at start-up and scenes instantiate by name.
class Prefabs {
 public:
  static void Register(const std::string& name, std::function<SceneObject*(SceneObject* parent)> build);
  static Prefab Get(const std::string& name);  // empty prefab when unknown
  static void Clear();

 private:
  static std::map<std::string, Prefab>& Table();
};

// Builds the prefab's tree under parent at the given world pose; hooks run once it is complete.
SceneObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent = nullptr);
SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent = nullptr);

}  // namespace engine
