/*
 * Keeps object factories in a table by name and runs them to build scene objects. Both Instantiate
 * overloads end in Build, which returns null for an empty prefab or without a current World. Get
 * returns a copy, so a fetched prefab still works after Clear().
 */
#include "platform/scene/Prefab.h"

#include "platform/core/World.h"

namespace engine {

std::map<std::string, Prefab>& Prefabs::Table() {
  static std::map<std::string, Prefab> t;
  return t;
}

void Prefabs::Register(const std::string& name, std::function<SceneObject*(SceneObject* parent)> build) {
  // Registering a name again replaces its factory.
  Table()[name] = Prefab{name, std::move(build)};
}

Prefab Prefabs::Get(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? Prefab{} : it->second;
}

void Prefabs::Clear() { Table().clear(); }

static SceneObject* Build(const Prefab& prefab, SceneObject* parent, const Vector3* pos, const Quaternion* rot) {
  if (!prefab.build || !World::current()) return nullptr;
  SceneObject* root = nullptr;
  {
    ActivationBatch batch;
    root = prefab.build(parent);
    if (root) {
      // Attach before posing: the pose is in world space, and changing the parent afterwards could
      // shift it.
      if (parent && root->parent() != parent) root->SetParent(parent, false);
      if (pos) root->setPosition(*pos);
      if (rot) root->setRotation(*rot);
    }
  }
  return root;
}

SceneObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, SceneObject* parent) {
  return Build(prefab, parent, &position, &rotation);
}

SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent) { return Build(prefab, parent, nullptr, nullptr); }

}  // namespace engine
