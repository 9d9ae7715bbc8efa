/*
 * Stores builders for the vehicles' and scenes' particle effects under fixed names, so a template
 * can later be built by name. When a builder runs, it creates a holder with a child emitter, turns
 * the emitter to the effect's aim and hands its particle system to a tuning function. Most tuning
 * functions start from a shared recipe, Cloud, Debris or Sparks, and some then overwrite single
 * values, so the recipe has to run first. RegisterEffectPrefabs only fills the registry and has to
 * run before a template is asked for.
 */
#include "content/EffectPrefabs.h"

#include <functional>
#include <string>

#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/scene/Prefab.h"

namespace game {

using engine::Color;
using engine::ParticleSystem;
using engine::Quaternion;
using engine::SceneObject;

namespace {

// Particles leave along the emitter's +z: these turn it up, or down (rain).
const Quaternion kUp = Quaternion::Euler(-90.0f, 0.0f, 0.0f);
const Quaternion kDown = Quaternion::Euler(90.0f, 0.0f, 0.0f);

// The aim sits on the child, so code that places or turns the holder does not undo it. World space
// is set before tune runs, which makes it a default that a tuning function can still replace, as
// ExhaustFlame does.
void Register(const char* name, const Quaternion& aim, const std::function<void(ParticleSystem&)>& tune) {
  // A name already taken is left alone, so whichever template was registered first under it stays.
  if (engine::Prefabs::Get(name)) return;
  // The builder outlives this call, so it captures an owned string instead of the caller's
  // pointer.
  const std::string holderName = name;
  engine::Prefabs::Register(holderName, [holderName, aim, tune](SceneObject* parent) {
    SceneObject* holder = SceneObject::Create(holderName, parent);
    SceneObject* emitter = SceneObject::Create(holderName + " Emitter", holder);
    emitter->setLocalRotation(aim);
    auto* ps = emitter->AddComponent<ParticleSystem>();
    ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    tune(*ps);
    return holder;
  });
}

// A cloud that rises a little, spreads and thins out: dust and smoke.
void Cloud(ParticleSystem& ps, const Color& c, float size, float grow, float lifetime, float rate) {
  ps.main.startColor = c;
  ps.main.startSize = size;
  ps.main.startSizeSpread = 0.4f;
  ps.main.startSpeed = 1.4f;
  ps.main.startSpeedSpread = 0.5f;
  ps.main.startLifetime = lifetime;
  ps.main.startLifetimeSpread = 0.3f;
  ps.main.startColorSpread = 0.15f;
  // Slightly negative gravity lifts the cloud while drag brakes the first push, so it hangs and
  // drifts instead of shooting away.
  ps.main.gravityModifier = -0.02f;
  ps.main.drag = 1.2f;
  // Rate times lifetime gives the number alive at once: SoilDust emits 32 a second for about 2.4
  // s, some 77 particles. Check that product against this cap before raising either value.
  ps.main.maxParticles = 160;
  ps.emission.rateOverTime = rate;
  ps.shape.angle = 40.0f;
  ps.shape.radius = 0.25f;
  ps.sizeOverLifetime.enabled = true;
  ps.sizeOverLifetime.endMultiplier = grow;
  ps.colorOverLifetime.enabled = true;
  // The end colour keeps the hue and drops only the alpha, so the cloud fades without turning
  // dark.
  ps.colorOverLifetime.endColor = Color(c.r, c.g, c.b, 0.0f);
}

// Solid bits thrown up that fall back: clods, clippings.
void Debris(ParticleSystem& ps, const Color& c, float size, float speed, float rate) {
  ps.main.startColor = c;
  ps.main.startSize = size;
  ps.main.startSizeSpread = 0.5f;
  ps.main.startSpeed = speed;
  ps.main.startSpeedSpread = 0.4f;
  ps.main.startLifetime = 1.1f;
  ps.main.startLifetimeSpread = 0.3f;
  ps.main.startColorSpread = 0.45f;
  // Full gravity brings the bits down within their 1.1 s: launched straight up at 3 m/s they are
  // back at their starting height after roughly 0.6 s.
  ps.main.gravityModifier = 1.0f;
  ps.main.drag = 0.3f;
  ps.main.maxParticles = 120;
  ps.emission.rateOverTime = rate;
  ps.shape.angle = 32.0f;
  ps.shape.radius = 0.2f;
  ps.renderer.hardness = 1.0f;
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.endColor = Color(c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 0.5f);
}

// Hot metal flying off: streaks that glow, fall and cool from yellow to red.
void Sparks(ParticleSystem& ps) {
  ps.main.startColor = Color(1.0f, 0.82f, 0.4f, 1.0f);
  ps.main.startSize = 0.045f;
  ps.main.startSpeed = 6.5f;
  ps.main.startSpeedSpread = 0.5f;
  ps.main.startLifetime = 0.45f;
  ps.main.startLifetimeSpread = 0.4f;
  ps.main.gravityModifier = 1.0f;
  ps.main.maxParticles = 80;
  // Sparks stay quiet until something plays them. The recipe sets no emission either; each effect
  // that uses it adds its own burst.
  ps.main.playOnAwake = false;
  ps.shape.angle = 75.0f;
  ps.renderer.renderMode = engine::ParticleRenderMode::Stretched;
  // Additive and unlit together make the streaks glow: they brighten what is behind them and do
  // not dim with the scene's lighting.
  ps.renderer.blendMode = engine::ParticleBlendMode::Additive;
  ps.renderer.velocityScale = 0.035f;
  ps.renderer.lit = false;
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.endColor = Color(1.0f, 0.25f, 0.05f, 0.0f);
}

}  // namespace

void RegisterEffectPrefabs() {
  // --- wheels, one per ground material ---
  Register("SoilDust", kUp, [](ParticleSystem& ps) { Cloud(ps, Color(0.56f, 0.45f, 0.32f, 0.5f), 0.8f, 3.0f, 2.4f, 32.0f); });
  Register("CropChaff", kUp, [](ParticleSystem& ps) { Cloud(ps, Color(0.80f, 0.70f, 0.42f, 0.45f), 0.7f, 3.0f, 2.0f, 30.0f); });
  Register("TyreSmoke", kUp, [](ParticleSystem& ps) {
    Cloud(ps, Color(0.86f, 0.86f, 0.86f, 0.4f), 0.7f, 3.5f, 2.6f, 26.0f);
    // Replaces the 1.4 that Cloud has just set, so this has to stay below the call.
    ps.main.startSpeed = 0.8f;
  });
  Register("GrassClippings", kUp, [](ParticleSystem& ps) { Debris(ps, Color(0.30f, 0.52f, 0.17f, 1.0f), 0.07f, 3.0f, 40.0f); });
  Register("MudSplash", kUp, [](ParticleSystem& ps) { Debris(ps, Color(0.26f, 0.18f, 0.10f, 1.0f), 0.13f, 4.2f, 36.0f); });
  Register("WheelDeflateSmoke", kUp, [](ParticleSystem& ps) {
    Cloud(ps, Color(0.55f, 0.55f, 0.55f, 0.45f), 0.4f, 3.0f, 1.6f, 18.0f);
    ps.main.startSpeed = 0.6f;
  });

  // --- contacts: a burst for a hit; a steady spray for a scrape (a burst every tenth of a second) ---
  Register("ContactSparks", kUp, [](ParticleSystem& ps) {
    Sparks(ps);
    // Without looping, one play gives one burst of 16, and the next hit has to play the system
    // again.
    ps.main.loop = false;
    ps.main.duration = 0.25f;
    ps.emission.burstCount = 16;
  });
  Register("ScratchSparks", kUp, [](ParticleSystem& ps) {
    Sparks(ps);
    // Neither this recipe nor Sparks sets loop, so the repeat rests on the particle system's
    // default. Three sparks per 0.1 s make 30 a second, about 14 alive at a time.
    ps.main.duration = 0.1f;
    ps.main.startSpeed = 4.0f;
    ps.emission.burstCount = 3;
  });

  // --- exhaust: the outlet points the way the gas leaves, so these keep the holder's aim ---
  Register("ExhaustSmoke", Quaternion::identity, [](ParticleSystem& ps) {
    ps.main.startColor = Color(0.6f, 0.6f, 0.6f, 0.25f);
    ps.main.startSize = 0.35f;
    ps.main.startSizeSpread = 0.25f;
    ps.main.startSpeed = 1.5f;
    ps.main.startSpeedSpread = 0.2f;
    // Short-lived and modest: the stack stands right below the chase camera, where every puff is
    // drawn large.
    ps.main.startLifetime = 1.7f;
    ps.main.startLifetimeSpread = 0.25f;
    ps.main.gravityModifier = -0.06f;
    ps.main.drag = 0.9f;
    ps.main.maxParticles = 64;
    ps.emission.rateOverTime = 6.0f;
    ps.shape.angle = 9.0f;
    ps.shape.radius = 0.04f;
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.endMultiplier = 3.0f;
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.endColor = Color(0.55f, 0.55f, 0.56f, 0.0f);
  });
  Register("ExhaustFlame", Quaternion::identity, [](ParticleSystem& ps) {
    ps.main.simulationSpace = engine::ParticleSystemSimulationSpace::Local;  // it stays on the pipe
    ps.main.startColor = Color(1.0f, 0.62f, 0.2f, 0.95f);
    ps.main.startSize = 0.24f;
    ps.main.startSizeSpread = 0.3f;
    ps.main.startSpeed = 3.2f;
    ps.main.startSpeedSpread = 0.3f;
    ps.main.startLifetime = 0.16f;
    ps.main.startLifetimeSpread = 0.3f;
    ps.main.maxParticles = 40;
    ps.main.playOnAwake = false;
    // At 0.16 s of life this keeps about 11 particles alive, enough overlap for a steady flame
    // well under the cap of 40.
    ps.emission.rateOverTime = 70.0f;
    ps.shape.angle = 6.0f;
    ps.renderer.blendMode = engine::ParticleBlendMode::Additive;
    ps.renderer.lit = false;
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.endMultiplier = 0.4f;
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.endColor = Color(0.9f, 0.15f, 0.02f, 0.0f);
  });

  // --- weather: streaks falling from a sheet above the view ---
  Register("Rain", kDown, [](ParticleSystem& ps) {
    ps.main.startColor = Color(0.78f, 0.82f, 0.9f, 0.38f);
    ps.main.startSize = 0.022f;
    ps.main.startSpeed = 11.0f;
    ps.main.startSpeedSpread = 0.12f;
    ps.main.startLifetime = 1.5f;
    ps.main.gravityModifier = 0.3f;
    // 3600 drops a second living 1.5 s make 5400 alive, so the cap leaves little room: a higher
    // rate or a longer life needs a higher cap too.
    ps.main.maxParticles = 6000;
    ps.main.playOnAwake = false;
    ps.emission.rateOverTime = 3600.0f;
    ps.shape.type = engine::ParticleShapeType::Box;
    ps.shape.angle = 3.0f;
    // Zero depth makes the box a flat sheet, which the downward aim lays level. A drop covers
    // about 16.5 m at 11 m/s in 1.5 s, plus what gravity adds, and that limits how high the sheet
    // can hang.
    ps.shape.boxSize = engine::Vector3(44.0f, 44.0f, 0.0f);
    ps.renderer.renderMode = engine::ParticleRenderMode::Stretched;
    ps.renderer.velocityScale = 0.04f;
    ps.renderer.hardness = 0.5f;
  });
}

}  // namespace game
