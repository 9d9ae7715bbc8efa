#pragma once

#include <string>
#include <vector>

#include "platform/backend/GLProgram.h"
#include "platform/backend/RenderQueue.h"

namespace engine {

// The lowest quality levels' stand-in for the sun's shadow map: a soft dark oval on the ground
// under each vehicle, sized to the box its parts fill and turned with it. Costs a few hundred
// pixels per vehicle instead of a shadow pass and a lookup on every lit pixel.
class BlobShadows {
 public:
  BlobShadows() = default;
  ~BlobShadows();
  BlobShadows(const BlobShadows&) = delete;
  BlobShadows& operator=(const BlobShadows&) = delete;

  bool Init(std::string& error);
  // Darkens the ground under each body (multiplied over what is drawn; the depth buffer keeps the
  // vehicle's own parts in front), shifted a little the way the sun's light travels (unit vector).
  // Returns the draw calls made.
  int Draw(const std::vector<BodyShade>& bodies, const Matrix4x4& viewProj, const Vector3& sunDirection, float strength);

 private:
  GLProgram program_;
  GLuint vao_ = 0;
};

}  // namespace engine
