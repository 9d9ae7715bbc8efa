#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/backend/GLProgram.h"
#include "platform/core/Vector3.h"

namespace engine {

class ParticleQueue;
struct ViewInfo;

// Draws the particle queue as camera-facing quads, one instanced call per blend mode: the sorted
// alpha-blended sprites first, then the glowing ones added on top. It draws into the finished
// opaque scene, testing depth without writing it, so sprites hide behind walls but not each other.
class ParticleRenderer {
 public:
  ParticleRenderer() = default;
  ~ParticleRenderer();
  ParticleRenderer(const ParticleRenderer&) = delete;
  ParticleRenderer& operator=(const ParticleRenderer&) = delete;

  bool Init(std::string& error);

  // What lit sprites are lit by: the scene's ambient plus some of the sun, and the fog they sink into.
  struct Lighting {
    Vector3 ambient, sun;
    bool fog = false;
    Vector3 fogColor;
    float fogDensity = 0.0f;
  };
  // Returns the number of draw calls made.
  int Draw(const ParticleQueue& queue, const ViewInfo& view, const Lighting& lighting);

 private:
  GLProgram program_;
  GLuint vao_ = 0, cornerVbo_ = 0, instanceVbo_ = 0;
  GLsizeiptr capacity_ = 0;
};

}  // namespace engine
