#pragma once

#include "platform/backend/GLProgram.h"

namespace engine {

class ParticleQueue;

// Vehicle lamps in the lit shader: each spot lamp lays its cone of light on whatever it meets (the
// ground ahead of the headlamps), each point lamp a pool of its colour (brake, reverse and
// indicator lamps). The lamps come from the particle queue's nearest ones.
class LampLighting {
 public:
  // GLSL declarations and `vec3 LampLight(vec3 worldPos, vec3 normal)`, the light the lamps throw
  // on a surface; goes into the lit fragment shader before its main().
  static const char* ShaderChunk();
  // Inserts the chunk into a fragment shader's source in front of its main().
  static std::string WithLamps(const char* fragmentSource);
  // Sets the lamp uniforms of the bound program.
  static void Upload(GLProgram& program, const ParticleQueue& lamps);
};

}  // namespace engine
