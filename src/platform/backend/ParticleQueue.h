#pragma once

#include <cstddef>
#include <vector>

#include "platform/backend/RenderQueue.h"
#include "platform/core/Vector3.h"

namespace engine {

class World;

// One camera-facing sprite: a particle, or the glow of a lit lamp. Four vec4 attributes.
struct ParticleInstance {
  float position[3];
  float size;      // metres across
  float color[4];  // straight (not premultiplied) colour and opacity
  float axis[3];   // streaks: half the streak along the velocity, world metres; zero for billboards
  float lit;       // 1 takes the scene's light, 0 glows in its own colour
  float hardness;  // 0 a soft puff, 1 a solid blob
  float pad[3];
};

// The lamps near the camera that light the scene this frame: spot lights throw their cone of light
// on the ground, point lights a pool of colour around the lamp.
struct SpotLamp {
  Vector3 position, direction;  // direction: where the cone points (unit)
  Vector3 color;                // colour times intensity
  float cosOuter = 0.0f, cosInner = 0.0f, range = 0.0f;
};
struct PointLamp {
  Vector3 position;
  Vector3 color;
  float range = 0.0f;
};

// Walks the world once a frame for particle systems and lit lamps and lays them out for drawing:
// alpha-blended sprites sorted back to front over every system at once (so the dust of one wheel
// blends over the smoke behind it), glowing ones unsorted, and the nearest lamps whose reach meets the
// view for the lit shader.
// No graphics calls happen here, so it runs (and is tested) without a window.
class ParticleQueue {
 public:
  static constexpr int kMaxSpots = 8;
  static constexpr int kMaxPoints = 8;
  // The most of the screen's height one sprite covers; nearer ones shrink to it and fade.
  static constexpr float kMaxScreenShare = 0.3f;

  // Reads the view and the render poses (interpolated bodies) of the frame the render queue holds.
  void Collect(const World& world, const RenderQueue& queue);

  const std::vector<ParticleInstance>& blended() const { return blended_; }
  const std::vector<ParticleInstance>& glowing() const { return glowing_; }
  const std::vector<SpotLamp>& spots() const { return spots_; }
  const std::vector<PointLamp>& points() const { return points_; }
  int systems() const { return systems_; }

 private:
  std::vector<ParticleInstance> blended_, glowing_, unsorted_;
  std::vector<std::pair<float, std::size_t>> order_;
  std::vector<SpotLamp> spots_;
  std::vector<PointLamp> points_;
  std::vector<std::pair<float, SpotLamp>> spotScratch_;  // every lit lamp with its distance, per frame
  std::vector<std::pair<float, PointLamp>> pointScratch_;
  int systems_ = 0;
};

}  // namespace engine
