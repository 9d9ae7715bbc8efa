#pragma once

#include <string>

#include "platform/backend/GLProgram.h"

namespace engine {

class ParticleQueue;

// Vehicle lamps in the lit shader: each spot lamp lays its cone of light on whatever it meets (the
// ground ahead of the headlamps), each point lamp a pool of its colour (brake, reverse and
// indicator lamps). The lamps come from the particle queue's nearest ones.
//
// The lamp count is built into the shader rather than looped over at run time: a software
// rasteriser pays dearly for a loop bound it cannot see, on every lit pixel, even with no lamp on.
// So there is one build per number of lamp slots; Slots() rounds a count up to the next one
// (0, 2, 4 or 8) and Upload() fills the spare slots with lamps that light nothing.
class LampLighting {
 public:
  // The slot count for `lamps` lit lamps of one kind.
  static int Slots(int lamps);
  // The fragment shader's source with `vec3 LampLight(vec3 worldPos, vec3 normal)`, the light the
  // lamps throw on a surface, inserted in front of its main(). With no slots it returns no light.
  static std::string WithLamps(const char* fragmentSource, int spotSlots, int pointSlots);
  // Sets the lamp uniforms of the bound program built for these slot counts.
  static void Upload(GLProgram& program, const ParticleQueue& lamps, int spotSlots, int pointSlots);
};

}  // namespace engine
