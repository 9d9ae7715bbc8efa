#pragma once

#include <btBulletDynamicsCommon.h>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace engine {

// Our quaternions and Bullet's use the same component order and the same Hamilton product, so the
// conversions are plain copies; handedness only matters for how axes are named, not for the maths.
inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// A world pose without scale, as physics sees a scene object.
struct PhysicsPose {
  Vector3 position;
  Quaternion rotation;
  btTransform bt() const { return ToBt(position, rotation); }
  static PhysicsPose From(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }
  bool SameAs(const PhysicsPose& o) const {
    return position.x == o.position.x && position.y == o.position.y && position.z == o.position.z &&
           rotation.x == o.rotation.x && rotation.y == o.rotation.y && rotation.z == o.rotation.z &&
           rotation.w == o.rotation.w;
  }
};

inline bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace engine
