#pragma once

#include <cstdint>
#include <vector>

#include "content/audio/SoundDesign.h"

// The diesel's voice: a firing-frequency model. A four-stroke engine with C cylinders fires
// C/2 times a revolution (rpm/60*2 Hz for four cylinders); each firing is a pressure pulse with a
// burst of combustion noise and the metallic knock of injection, rung through the resonances of
// exhaust and block. Pitching a loop by p then sounds like the engine at p times its rpm.

namespace game::sound {

// Firing frequency of an engine turning at rpm.
double FiringHz(double rpm, int cylinders);

struct EngineLoopShape {
  int firings = 0;        // whole firing cycles in the loop
  int samples = 0;        // loop length
  double firingHz = 0.0;  // exact firing frequency the loop repeats at (a hair off rpm's)
};

// The loop length for an rpm: about loopSeconds long, a whole number of firings that is a
// multiple of the cylinder count (so the lope of uneven cylinders repeats too).
EngineLoopShape ShapeOfLoop(const EngineDesign& design, double rpm);

// A seamless loop of the engine at a steady rpm, on or off the throttle.
std::vector<float> MakeEngineLoop(const EngineDesign& design, const EngineLoop& loop, bool onThrottle,
                                  std::uint32_t seed);

// Starter motor, cranking, the engine catching, a flare of revs and the settle to idle.
std::vector<float> MakeEngineStart(const EngineDesign& design);

}  // namespace game::sound
