#pragma once

namespace engine {

// What the user pointer of a Bullet collision object refers to: a collider with an object of its
// own (static colliders and triggers) or a rigid body whose compound holds several colliders.
struct PhysicsHandle {
  enum class Kind { Collider, Body };
  explicit PhysicsHandle(Kind k) : kind(k) {}
  Kind kind;
};

}  // namespace engine
