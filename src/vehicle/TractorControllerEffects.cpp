/*
 * Turns collision events into listener calls, damage, sound and sparks. A new contact has to pass
 * a speed test and then a layer filter before it reaches the damage component, the crash sound and
 * one spark emitter. A lasting contact feeds a second spark pool, which goes dark when the contact
 * slows or ends. Both pools are filled on first need by FillSparkPool, and their emitters are then
 * reused for later contacts.
 */
#include "platform/app/Random.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Prefab.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Damage.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"

// Contacts: the camera's collision event, the damage hand-off, the crash sound and the spark pools.

namespace game {

namespace {

// The result is used as a bit index into the damage filter, so a contact with no scene object to
// ask counts as layer 0 and passes only if bit 0 is set.
int LayerOf(const engine::Collision& c) {
  if (c.sceneObject) return c.sceneObject->layer();
  if (c.collider && c.collider->sceneObject()) return c.collider->sceneObject()->layer();
  return 0;
}

}  // namespace

// Callers pass an empty pool, since this appends without looking at what is there. A failed copy
// is skipped, so the pool can end up shorter than maximumContactSparkle. Emitters start with
// emission off and stay dark until a contact picks them.
void TractorController::FillSparkPool(std::vector<engine::Ref<engine::ParticleSystem>>& pool, const engine::Prefab& prefab) {
  if (!prefab || !allContactParticles) return;
  for (int i = 0; i < maximumContactSparkle; ++i) {
    engine::SceneObject* spark =
        engine::Instantiate(prefab, sceneObject()->position(), engine::Quaternion::identity, allContactParticles.get());
    if (!spark) continue;
    engine::ParticleSystem* ps = spark->GetComponentInChildren<engine::ParticleSystem>(true);
    if (!ps) {
      // A template without a particle system can never fill the pool: keep no copies of it.
      engine::DestroyImmediate(spark);
      return;
    }
    ps->emission.enabled = false;
    pool.emplace_back(ps);
  }
}

void TractorController::OnCollisionEnter(const engine::Collision& collision) {
  const float impact = collision.relativeVelocity.magnitude();
  // The spark step below reads contacts.front(), which is undefined on an empty list, so this test
  // must stay ahead of it.
  if (collision.contacts.empty() || impact < 5.0f) return;

  // Raised before the layer filter, so listeners also hear of hits that cause no damage, sound or
  // sparks.
  if (OnVMXPlayerCollision.count() > 0 && VehicleServices::ActivePlayerVehicle() == this)
    OnVMXPlayerCollision.Raise(this, collision);

  // Without a damage component every layer passes. With one, an object on layer 3 needs bit 8 (1
  // << 3) set in damageFilter.
  const int filter = damage ? damage->damageFilter : engine::LayerMask::kAllLayers;
  if ((filter & (1 << LayerOf(collision))) == 0) return;

  if (useDamage && damage) {
    // The damage component is set up on the first hit that gets this far, and must be before it
    // handles one.
    if (!damage->initialized()) damage->Initialize(this);
    damage->OnCollision(collision);
  }

  VMX_Settings* settings = VMX_Settings::Instance();
  const float impulse = collision.impulse.magnitude();
  const auto crashClips = CrashClips();
  if (useCollisionAudio && !crashClips.empty()) {
    const auto& clip = crashClips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(crashClips.size())))];
    // Volume grows with the impulse: 5000 at a maximum of 1 gives 0.5. Each crash makes its own
    // player, so crashSound refers only to the latest one.
    crashSound = engine::Ref<engine::AudioSource>(
        NewAudioSource(sceneObject(), {.audioMixer = settings ? settings->audioMixer : nullptr,
                                       .audioName = "Crash Sound AudioSource",
                                       .minDistance = 5.0f,
                                       .maxDistance = 20.0f,
                                       .volume = (settings ? settings->maxCrashSoundVolume : 1.0f) * impulse / 10000.0f,
                                       .audioClip = clip,
                                       .playNow = true,
                                       .destroyAfterFinished = true}));
  }

  if (useCollisionParticles) {
    const engine::Prefab prefab = contactSparkle();
    if (prefab && contactSparkeList.empty()) FillSparkPool(contactSparkeList, prefab);
    // One hit lights one emitter, the first idle one. When all are still playing, the hit gets no
    // sparks.
    for (auto& ref : contactSparkeList) {
      engine::ParticleSystem* ps = ref.get();
      if (!ps || ps->isPlaying()) continue;
      ps->sceneObject()->setPosition(collision.contacts.front().point);
      ps->emission.setRateOverTimeMultiplier(impulse / 500.0f);
      ps->emission.enabled = true;
      ps->Play();
      break;
    }
  }
}

void TractorController::OnCollisionStay(const engine::Collision& collision) {
  const float relative = collision.relativeVelocity.magnitude();
  if (!collision.contacts.empty() && relative >= 2.0f) {
    const int filter = damage ? damage->damageFilter : engine::LayerMask::kAllLayers;
    if ((filter & (1 << LayerOf(collision))) == 0 || !useCollisionParticles) return;
    const engine::Prefab prefab = scratchSparkle();
    if (prefab && scratchSparkeList.empty()) FillSparkPool(scratchSparkeList, prefab);
    // Contact i is paired with emitter i, so contacts beyond the pool's size get no sparks. An
    // emitter still playing keeps its old place and rate until it finishes.
    for (std::size_t i = 0; i < collision.contacts.size() && i < scratchSparkeList.size(); ++i) {
      engine::ParticleSystem* ps = scratchSparkeList[i].get();
      if (!ps || ps->isPlaying()) continue;
      ps->sceneObject()->setPosition(collision.contacts[i].point);
      ps->emission.enabled = true;
      ps->emission.setRateOverTimeMultiplier(relative);
      ps->Play();
    }
    return;
  }
  // Too slow to scrape: the sparks go out.
  for (auto& ref : scratchSparkeList)
    if (engine::ParticleSystem* ps = ref.get()) ps->emission.enabled = false;
}

void TractorController::OnCollisionExit(const engine::Collision&) {
  for (auto& ref : scratchSparkeList)
    if (engine::ParticleSystem* ps = ref.get()) {
      ps->emission.enabled = false;
      ps->Stop();
    }
}

}  // namespace game
