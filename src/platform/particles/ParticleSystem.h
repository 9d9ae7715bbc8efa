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
enum class ParticleShapeType { Cone, Box };
// Billboards face the camera; stretched ones are drawn as streaks along their velocity (sparks, rain).
enum class ParticleRenderMode { Billboard, Stretched };
// Alpha blending for dust and smoke; additive for things that glow (sparks, flames).
enum class ParticleBlendMode { Alpha, Additive };

// A point-particle effect (dust, smoke, sparks, water) simulated headless: particles are born
// from the emission rate while the system emits, fly from the object along its forward axis in a
// cone (or from anywhere in a box), fall with gravity, slow down with drag, fade and grow over their
// lifetime and die at its end. A backend only draws them.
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
    // Air drag: the share of its speed a particle loses per second (smoke slows, sparks fly on).
    float drag = 0.0f;
    // Per-particle spread around the start values, as a share: 0.3 gives 70..130 % of the value.
    float startSpeedSpread = 0.0f;
    float startSizeSpread = 0.0f;
    float startLifetimeSpread = 0.0f;
    // Darkens each particle's start colour by up to this share, so clods and dust are not one flat tone.
    float startColorSpread = 0.0f;
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  };

  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;     // particles per second
    float rateOverDistance = 0.0f;  // particles per metre the object moves
    int burstCount = 0;             // particles emitted at once at the start of each cycle
    // For a constant rate the multiplier is the rate itself, as in the engine the game was
    // written for: setting it sets the rate.
    float rateOverTimeMultiplier() const { return rateOverTime; }
    void setRateOverTimeMultiplier(float m) { rateOverTime = m; }
  };

  struct ShapeModule {
    ParticleShapeType type = ParticleShapeType::Cone;
    float angle = 25.0f;  // half-angle of the emission cone, degrees
    float radius = 0.0f;  // cone: particles start within this distance of the object, metres
    Vector3 boxSize{1.0f, 1.0f, 0.0f};  // box: particles start anywhere inside it (object space)
  };

  // Both fade linearly from the particle's start value at birth to the end value at death.
  struct ColorOverLifetimeModule {
    bool enabled = false;
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  };
  struct SizeOverLifetimeModule {
    bool enabled = false;
    float endMultiplier = 1.0f;  // of the start size
  };

  // How a backend draws the particles; the simulation ignores it.
  struct RendererModule {
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    ParticleBlendMode blendMode = ParticleBlendMode::Alpha;
    float velocityScale = 0.04f;  // stretched: streak length in metres per m/s of speed
    bool lit = true;              // takes the scene's sun and ambient light (smoke) or glows (sparks)
    float hardness = 0.0f;        // 0 a soft puff, 1 a solid round blob (clods, drops)
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  ColorOverLifetimeModule colorOverLifetime;
  SizeOverLifetimeModule sizeOverLifetime;
  RendererModule renderer;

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
  // A particle's colour and size now, after the over-lifetime modules.
  Color CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;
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
  bool burstDue_ = false;
  bool hasLastPosition_ = false;
  Vector3 lastPosition_;
  std::minstd_rand rng_{12345u};
};

}  // namespace engine
