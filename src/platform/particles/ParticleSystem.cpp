/*
 * Simulates particles on the CPU, one step per Update. Each step ages and moves the living ones,
 * removes the expired, then turns bursts, rate and distance travelled into a whole number of
 * births for Spawn. Two flags drive the life cycle: emitting_ ends with Stop or a finished cycle,
 * while playing_ lasts until the particle list is empty. Colour and size over lifetime are
 * computed on request and are not stored back in the particle.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
// Lower bound that also maps NaN to it.
float AtLeast(float v, float lo) { return v >= lo ? v : lo; }
}  // namespace

void ParticleSystem::Play() {
  // Calling Play while already emitting keeps the cycle clock and triggers no second burst.
  if (!playing_ || !emitting_) {
    time_ = 0.0f;
    burstDue_ = true;
  }
  playing_ = emitting_ = true;
  // Forgets the old position, so a jump made before the next Update does not count as distance
  // travelled.
  hasLastPosition_ = false;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
  emitting_ = false;
  pending_ = 0.0f;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
  // With particles still alive playing_ stays true, and Update clears it once the last one dies.
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::OnEnable() {
  if (main.playOnAwake && !playing_) Play();
}

float ParticleSystem::Random01() {
  // The generator's smallest value is not 0, so it is subtracted to make the result span 0 to 1,
  // both ends included.
  return static_cast<float>(rng_() - std::minstd_rand::min()) /
         static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  const SceneObject* o = sceneObject();
  if (!o || main.simulationSpace == ParticleSystemSimulationSpace::World) return p.position;
  return o->TransformPoint(p.position);
}

void ParticleSystem::Spawn(int count) {
  const SceneObject* o = sceneObject();
  // Room turns negative if maxParticles was lowered below the living count; the test below then
  // spawns nothing and leaves the living alone.
  const int room = Mathf::Max(main.maxParticles, 0) - particleCount();
  count = Mathf::Min(count, room);
  if (count <= 0 || !o) return;
  const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
  const float halfAngle = Mathf::Clamp(AtLeast(shape.angle, 0.0f), 0.0f, 90.0f) * Mathf::Deg2Rad;
  const float radius = AtLeast(shape.radius, 0.0f);
  // 1 +- spread, drawn afresh for each particle and value.
  auto spread = [this](float share) {
    // A share of 0.3 gives 0.7 for a draw of 0 and 1.3 for a draw of 1. A zero share draws no
    // number, so switching a spread on shifts the random sequence for a given seed.
    const float s = Mathf::Clamp01(AtLeast(share, 0.0f));
    return s > 0.0f ? 1.0f + s * (2.0f * Random01() - 1.0f) : 1.0f;
  };
  for (int i = 0; i < count; ++i) {
    // A direction inside the cone around +z and a start point on the disc across it (or in the box).
    const float spin = 2.0f * Mathf::PI * Random01();
    const float tilt = halfAngle * std::sqrt(Random01());
    const Vector3 dir(std::sin(tilt) * std::cos(spin), std::sin(tilt) * std::sin(spin), std::cos(tilt));
    Vector3 start;
    if (shape.type == ParticleShapeType::Box) {
      start = Vector3((Random01() - 0.5f) * shape.boxSize.x, (Random01() - 0.5f) * shape.boxSize.y,
                      (Random01() - 0.5f) * shape.boxSize.z);
    } else {
      // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
      // which encloses a quarter of the area. Reusing spin starts each particle on the side it
      // flies towards, so the cone opens outwards.
      const float r = radius * std::sqrt(Random01());
      start = Vector3(r * std::cos(spin), r * std::sin(spin), 0.0f);
    }
    Particle p;
    p.position = world ? o->TransformPoint(start) : start;
    p.velocity = (world ? o->TransformDirection(dir) : dir) * (main.startSpeed * spread(main.startSpeedSpread));
    p.color = main.startColor;
    if (main.startColorSpread > 0.0f) {
      // One factor for all three channels keeps the hue; alpha is untouched. A spread of 0.4 with
      // a draw of 0.5 gives k = 0.8.
      const float k = 1.0f - Mathf::Clamp01(main.startColorSpread) * Random01();
      p.color = Color(p.color.r * k, p.color.g * k, p.color.b * k, p.color.a);
    }
    p.size = main.startSize * spread(main.startSizeSpread);
    p.lifetime = AtLeast(main.startLifetime * spread(main.startLifetimeSpread), 0.0f);
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  const float dt = Time::deltaTime;
  const SceneObject* o = sceneObject();

  // Age and move what exists.
  if (!particles_.empty() && o) {
    Vector3 g = Vector3::down * (kGravity * main.gravityModifier);
    // Local particles store velocity in the object's space, so world down must be rotated into it
    // or a tilted object would make them fall sideways.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local) g = o->InverseTransformDirection(g);
    // Drag 2 at dt 0.1 keeps 0.8 of the velocity. The clamp stops a particle when drag * dt
    // exceeds 1, where it would otherwise reverse.
    const float keep = Mathf::Clamp01(1.0f - AtLeast(main.drag, 0.0f) * dt);
    for (Particle& p : particles_) {
      p.age += dt;
      p.velocity = (p.velocity + g * dt) * keep;
      p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  }

  if (playing_ && emitting_ && o) {
    float births = 0.0f;
    if (burstDue_) {
      // Cleared even when emission is disabled, so a burst due then is dropped, not postponed.
      burstDue_ = false;
      if (emission.enabled) Spawn(emission.burstCount);
    }
    if (emission.enabled) {
      births += AtLeast(emission.rateOverTime, 0.0f) * dt;
      if (hasLastPosition_) births += AtLeast(emission.rateOverDistance, 0.0f) * Vector3::Distance(o->position(), lastPosition_);
    }
    // No more than the system can hold is ever owed, so an enormous rate cannot overflow the count.
    const float cap = static_cast<float>(std::max(main.maxParticles, 0));
    pending_ = std::isfinite(pending_ + births) ? std::min(pending_ + births, cap) : cap;
    // At 10 per second and dt 0.016 each frame adds 0.16; the seventh reaches 1.12, so one
    // particle is born and 0.12 carries over. Births that Spawn has no room for are not owed
    // again.
    const int n = static_cast<int>(std::floor(pending_));
    pending_ -= static_cast<float>(n);
    Spawn(n);

    time_ += dt;
    const float duration = AtLeast(main.duration, 0.05f);
    if (time_ >= duration) {
      if (main.loop) {
        // Keeps the overshoot so cycles do not drift: 5.02 s in a 5 s cycle restarts at 0.02. The
        // minimum duration above keeps the divisor from being zero.
        time_ = std::fmod(time_, duration);
        burstDue_ = true;
      } else
        emitting_ = false;  // the cycle is over; playing ends with the last particle
    }
  }
  if (o) {
    lastPosition_ = o->position();
    hasLastPosition_ = true;
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  if (!colorOverLifetime.enabled) return p.color;
  // A zero lifetime counts as fully aged, which avoids dividing by zero.
  const float t = p.lifetime > 0.0f ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
  return Color::Lerp(p.color, colorOverLifetime.endColor, t);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  if (!sizeOverLifetime.enabled) return p.size;
  const float t = p.lifetime > 0.0f ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
  return p.size * Mathf::Lerp(1.0f, sizeOverLifetime.endMultiplier, t);
}

}  // namespace engine
