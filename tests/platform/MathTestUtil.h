#pragma once

#include <gtest/gtest.h>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

// Component-wise closeness checks for the math tests (gtest prints the vectors on failure).
inline testing::AssertionResult Vec3Near(const engine::Vector3& a, const engine::Vector3& b, float tol) {
  const engine::Vector3 d = a - b;
  if (std::fabs(d.x) <= tol && std::fabs(d.y) <= tol && std::fabs(d.z) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure() << a << " vs " << b << " (tolerance " << tol << ")";
}

// Same rotation: compares the images of three independent vectors, so q and -q are equal and the
// check is about what the rotation does, not its Euler angles or sign.
inline testing::AssertionResult SameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                                             float tol = 1e-4f) {
  using engine::Vector3;
  const Vector3 probes[] = {Vector3::right, Vector3::up, Vector3::forward, Vector3(0.3f, -0.5f, 0.8f)};
  for (const Vector3& p : probes) {
    if (!Vec3Near(a * p, b * p, tol))
      return testing::AssertionFailure() << a << " and " << b << " move " << p << " to " << (a * p) << " and "
                                         << (b * p);
  }
  return testing::AssertionSuccess();
}

#define EXPECT_VEC3_NEAR(a, b, tol) EXPECT_TRUE(Vec3Near((a), (b), (tol)))
#define EXPECT_SAME_ROTATION(a, b) EXPECT_TRUE(SameRotation((a), (b)))
