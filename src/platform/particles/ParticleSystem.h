#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Vector3.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

// A point-particle effect (dust, smoke, sparks, water) simulated headless: particles are born
// from the emission rate while the system emits, fly from the object along its forward axis in a
// cone, fall with gravity and die at the end of their lifetime. A backend only draws them.
class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position;  // world space, or the object's space for a local simulation
    Vector3 velocity;  // metres per second, same space
    Color color;
    float size = 1.0f;
    float age = 0.0f;  // seconds
    float lifetime = 1.0f;
  };

  struct MainModule {
    float duration = 5.0f;  // seconds of emission per cycle
    bool loop = true;
    bool playOnAwake = true;
    Color startColor = Color::white;
    float startSize = 1.0f;
    float startSpeed = 5.0f;
    float startLifetime = 5.0f;
    float gravityModifier = 0.0f;  // times 9.81 m/s^2 downwards
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  };

  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;     // particles per second
    float rateOverDistance = 0.0f;  // particles per metre the object moves
    // For a constant rate the multiplier is the rate itself, as in the engine the game was
    // written for: setting it sets the rate.
    float rateOverTimeMultiplier() const { return rateOverTime; }
    void setRateOverTimeMultiplier(float m) { rateOverTime = m; }
  };

  struct ShapeModule {
    float angle = 25.0f;  // half-angle of the emission cone, degrees
    float radius = 0.0f;  // particles start within this distance of the object, metres
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;

  void Play();
  void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear();
  // Emits count particles now, whether or not the system plays.
  void Emit(int count);
  // Playing lasts until the last particle dies after a stop or the end of a non-looping cycle.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isStopped() const { return !playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Seconds into the current cycle.
  float time() const { return time_; }
  // Where a particle is in the world, whichever space it is simulated in.
  Vector3 WorldPosition(const Particle& p) const;
  // Makes the random spread repeatable.
  void SetRandomSeed(std::uint32_t seed) { rng_.seed(seed); }

  void OnEnable() override;
  void Update() override;

 private:
  void Spawn(int count);
  float Random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0.0f;
  float pending_ = 0.0f;  // fractional particles carried to the next frame
  bool hasLastPosition_ = false;
  Vector3 lastPosition_;
  std::minstd_rand rng_{12345u};
};

}  // namespace engine
