#pragma once

#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {

class SceneObject;

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// The built-in shapes, sized as the engine the game was designed on: a 1 m cube, a 1 m sphere, a
// cylinder and a capsule 1 m wide and 2 m tall along y, a 10 x 10 m plane facing up and a 1 m quad
// facing -z. Each is built once and shared: copy before editing one.
struct PrimitiveMesh {
  static const std::shared_ptr<Mesh>& Box();
  static const std::shared_ptr<Mesh>& Sphere();
  static const std::shared_ptr<Mesh>& Cylinder();
  static const std::shared_ptr<Mesh>& Capsule();
  static const std::shared_ptr<Mesh>& Plane();
  static const std::shared_ptr<Mesh>& Quad();
  static const std::shared_ptr<Mesh>& Get(PrimitiveType type);

  // An object with a MeshFilter holding the shape and a MeshRenderer with the material (the
  // default white one when none is given). No collider: add one where the shape must be solid.
  static SceneObject* CreateObject(PrimitiveType type, std::string name, SceneObject* parent = nullptr,
                                   std::shared_ptr<Material> material = nullptr);
};

}  // namespace engine
