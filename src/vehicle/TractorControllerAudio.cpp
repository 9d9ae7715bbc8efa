/*
 * Creates the vehicle's audio players and, on later calls, steers them by volume and pitch alone
 * wherever a loop can simply keep running. CreateAudios builds the set that audioType, useNOS and
 * useTurbo ask for; the two Ensure methods add the boost and turbo players on demand and do
 * nothing for a player that exists. Audio, ReversingSoundUpdate and TurboSoundUpdate then derive
 * levels from shared vehicle state such as engineRPM, throttleInput, direction, speed and
 * turboBoost. A player may be missing in any mode, so the code tests for null before touching one.
 */
#include "platform/app/Random.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Mathf.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/Wheel_Colliders.h"

// Every sound the vehicle itself makes: the layered engine, idle, reverse beep, wind, brake hiss,
// boost, turbo and blow-off. Clips come from the vehicle and the settings; a null clip is a silent
// player, so all of this runs before any sound exists.

namespace game {

using engine::AudioSource;
using engine::Mathf;

namespace {

// Without a settings instance the mixer is null, and players are still created with that null
// group.
std::shared_ptr<engine::AudioMixerGroup> Mixer() {
  VMX_Settings* s = VMX_Settings::Instance();
  return s ? s->audioMixer : nullptr;
}

void SetLevel(AudioSource* source, float volume, float pitch) {
  if (!source) return;
  source->setVolume(volume);
  source->setPitch(pitch);
}

// The index relies on Range's integer form leaving out its upper bound: three clips must give 0, 1
// or 2. The empty test comes first because there is no valid index to draw.
template <class Clips>
std::shared_ptr<engine::AudioClip> PickOne(const Clips& clips) {
  if (clips.empty()) return nullptr;
  return clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

}  // namespace

bool TractorController::IsPlaying(AudioSource* source) { return source && source->isPlaying(); }

// Can be called on each update: a loop that is already sounding is not restarted from its
// beginning.
void TractorController::PlayIfIdle(AudioSource* source) {
  if (source && !source->isPlaying()) source->Play();
}

void TractorController::StopPlaying(AudioSource* source) {
  if (source && source->isPlaying()) source->Stop();
}

// Picks a fresh random clip for each blow-off, since EnsureBoostSounds creates this player without
// one. It does not test whether an earlier blow-off is still sounding; TurboSoundUpdate makes that
// test itself before calling.
void TractorController::PlayBlowOff() {
  AudioSource* blow = blowSound.get();
  if (!blow) return;
  auto clip = PickOne(BlowClip());
  if (!clip) return;
  blow->setClip(clip);
  blow->Play();
}

void TractorController::CreateAudios() {
  const auto mixer = Mixer();
  engine::SceneObject* go = sceneObject();
  // Engine layers loop and start at creation, so the mix is made by fading running loops in Audio
  // rather than by starting and stopping them as the revs change.
  auto layer = [&](const char* name, float maxDistance, const std::shared_ptr<engine::AudioClip>& clip) {
    return engine::Ref<AudioSource>(
        NewAudioSource(go, {.audioMixer = mixer,
                            .localPosition = engineSoundPosition,
                            .audioName = name,
                            .minDistance = 5.0f,
                            .maxDistance = maxDistance,
                            .audioClip = clip,
                            .loop = true,
                            .playNow = true}));
  };
  // Off-throttle layers made from the on-throttle clips are muffled to tell them apart.
  auto offLayer = [&](const char* name, float maxDistance, const std::shared_ptr<engine::AudioClip>& onClip,
                      const std::shared_ptr<engine::AudioClip>& offClip) {
    // With autoCreateEngineOffSounds set, the off-throttle clip is ignored and the on-throttle
    // clip plays through the low-pass filter; otherwise the recorded clip plays unfiltered.
    auto source = layer(name, maxDistance, autoCreateEngineOffSounds ? onClip : offClip);
    if (autoCreateEngineOffSounds) NewLowPassFilter(source.get(), 3000.0f);
    return source;
  };

  // Layers that the chosen mode does not use are not created here. SetLevel and PlayIfIdle skip
  // null players, which lets Audio run the same calls without asking what exists.
  switch (audioType) {
    case AudioType::OneSource:
      engineSoundHigh = layer("Engine Sound High AudioSource", 50.0f, engineClipHigh);
      engineSoundHighOff = offLayer("Engine Sound High Off AudioSource", 50.0f, engineClipHigh, engineClipHighOff);
      break;
    case AudioType::TwoSource:
      engineSoundHigh = layer("Engine Sound High AudioSource", 50.0f, engineClipHigh);
      engineSoundLow = layer("Engine Sound Low AudioSource", 25.0f, engineClipLow);
      engineSoundHighOff = offLayer("Engine Sound High Off AudioSource", 50.0f, engineClipHigh, engineClipHighOff);
      engineSoundLowOff = offLayer("Engine Sound Low Off AudioSource", 25.0f, engineClipLow, engineClipLowOff);
      break;
    case AudioType::ThreeSource:
      engineSoundHigh = layer("Engine Sound High AudioSource", 50.0f, engineClipHigh);
      engineSoundMed = layer("Engine Sound Medium AudioSource", 50.0f, engineClipMed);
      engineSoundLow = layer("Engine Sound Low AudioSource", 25.0f, engineClipLow);
      engineSoundHighOff = offLayer("Engine Sound High Off AudioSource", 50.0f, engineClipHigh, engineClipHighOff);
      engineSoundMedOff = offLayer("Engine Sound Medium Off AudioSource", 50.0f, engineClipMed, engineClipMedOff);
      engineSoundLowOff = offLayer("Engine Sound Low Off AudioSource", 25.0f, engineClipLow, engineClipLowOff);
      break;
    case AudioType::Off:
      break;
  }

  // Made for AudioType::Off too; Audio mutes and stops it in that mode.
  engineSoundIdle = layer("Engine Sound Idle AudioSource", 25.0f, engineClipIdle);
  // Has no playNow, unlike the engine and wind loops: ReversingSoundUpdate starts it when
  // direction becomes -1.
  reversingSound = engine::Ref<AudioSource>(NewAudioSource(go, {.audioMixer = mixer,
                                                                .localPosition = gearSoundPosition,
                                                                .audioName = "Reverse Sound AudioSource",
                                                                .minDistance = 10.0f,
                                                                .maxDistance = 50.0f,
                                                                .audioClip = ReversingClip(),
                                                                .loop = true}));
  windSound = engine::Ref<AudioSource>(NewAudioSource(go, {.audioMixer = mixer,
                                                           .localPosition = windSoundPosition,
                                                           .audioName = "Wind Sound AudioSource",
                                                           .minDistance = 1.0f,
                                                           .maxDistance = 10.0f,
                                                           .audioClip = WindClip(),
                                                           .loop = true,
                                                           .playNow = true}));
  brakeSound = engine::Ref<AudioSource>(NewAudioSource(go, {.audioMixer = mixer,
                                                            .audioName = "Brake Sound AudioSource",
                                                            .minDistance = 1.0f,
                                                            .maxDistance = 10.0f,
                                                            .audioClip = BrakeClip(),
                                                            .loop = true,
                                                            .playNow = true}));
  // Turbo alone also needs this call, because the blow-off player is made there. NOSSound stays
  // unmade unless useNOS is set.
  if (useNOS || useTurbo) EnsureBoostSounds();
  if (useTurbo) EnsureTurboSound();
}

// Boost calls this on each pass, so both players are guarded by their own null test and are built
// once.
void TractorController::EnsureBoostSounds() {
  const auto mixer = Mixer();
  if (useNOS && !NOSSound)
    NOSSound = engine::Ref<AudioSource>(NewAudioSource(sceneObject(), {.audioMixer = mixer,
                                                                       .localPosition = exhaustSoundPosition,
                                                                       .audioName = "NOS Sound AudioSource",
                                                                       .minDistance = 5.0f,
                                                                       .maxDistance = 10.0f,
                                                                       .volume = 0.5f,
                                                                       .audioClip = NOSClip(),
                                                                       .loop = true}));
  // No clip and no loop: this is a one-shot whose clip PlayBlowOff sets just before playing.
  if (!blowSound)
    blowSound = engine::Ref<AudioSource>(
        NewAudioSource(sceneObject(), {.audioMixer = mixer,
                                       .localPosition = exhaustSoundPosition,
                                       .audioName = "NOS Blow",
                                       .minDistance = 1.0f,
                                       .maxDistance = 10.0f,
                                       .volume = 0.5f}));
}

void TractorController::EnsureTurboSound() {
  if (!turboSound) {
    turboSound = engine::Ref<AudioSource>(NewAudioSource(sceneObject(), {.audioMixer = Mixer(),
                                                                         .localPosition = turboSoundPosition,
                                                                         .audioName = "Turbo Sound AudioSource",
                                                                         .minDistance = 0.1f,
                                                                         .maxDistance = 0.5f,
                                                                         .audioClip = TurboClip(),
                                                                         .loop = true,
                                                                         .playNow = true}));
    NewHighPassFilter(turboSound.get(), 10000.0f, 10);
  }
  // TurboSoundUpdate triggers the blow-off, so a turbo needs that player even when boost is not
  // fitted.
  if (!blowSound) EnsureBoostSounds();
}

void TractorController::Audio() {
  // The clamp matters because EngineSpeed lets engineRPM run up to 500 above maxEngineRPM;
  // unclamped, the idle volume below would turn negative.
  const float m = Mathf::Clamp01(engineRPM / maxEngineRPM);
  const float t = Mathf::Clamp01(throttleInput);

  // Weights of the medium and low layers over the rev range. At a quarter of maxEngineRPM, q is
  // 0.5, giving medium 0.25 and low 0.5; at full revs they are 0.5 and 0.25. The medium weight is
  // negative while q is under a third, and the clamp below turns that into silence.
  float mediumWeight, lowWeight;
  if (engineRPM < maxEngineRPM * 0.5f) {
    const float q = Mathf::Clamp01(engineRPM / (maxEngineRPM * 0.5f));
    mediumWeight = 1.5f * q - 0.5f;
    lowWeight = q;
  } else {
    mediumWeight = 1.0f - 0.5f * m;
    lowWeight = 1.0f - 0.75f * m;
  }
  // The high layer is silent up to half revs and then rises evenly: at 75% of maxEngineRPM it has
  // half of maxEngineSoundVolume.
  const float H = Mathf::Clamp01(2.0f * m - 1.0f) * maxEngineSoundVolume;
  const float M = maxEngineSoundVolume * Mathf::Clamp01(mediumWeight);
  const float L = maxEngineSoundVolume * Mathf::Clamp01(lowWeight);
  // A stopped engine gets pitch 0; a running one goes in a straight line from the minimum to the
  // maximum pitch.
  const float P = engineRunning ? minEngineSoundPitch + (maxEngineSoundPitch - minEngineSoundPitch) * m : 0.0f;

  // Each player looked up once: setting and starting them destroys none.
  AudioSource* const high = engineSoundHigh.get();
  AudioSource* const med = engineSoundMed.get();
  AudioSource* const low = engineSoundLow.get();
  AudioSource* const idle = engineSoundIdle.get();
  AudioSource* const highOff = engineSoundHighOff.get();
  AudioSource* const medOff = engineSoundMedOff.get();
  AudioSource* const lowOff = engineSoundLowOff.get();
  switch (audioType) {
    case AudioType::OneSource:
      // On- and off-throttle players share one level, split by the pedal. With
      // maxEngineSoundVolume at 1 and throttle at 0.3 they get 0.3 and 0.7, so the sum stays
      // constant while the character changes.
      SetLevel(high, maxEngineSoundVolume * t, P);
      SetLevel(highOff, maxEngineSoundVolume * (1.0f - t), P);
      break;
    case AudioType::TwoSource:
      SetLevel(high, H * t, P);
      SetLevel(low, L * t, P);
      SetLevel(highOff, H * (1.0f - t), P);
      SetLevel(lowOff, L * (1.0f - t), P);
      // Only the layers particular to the mode are started in the switch; high and idle are common
      // to the audible modes and are started after it.
      PlayIfIdle(low);
      break;
    case AudioType::ThreeSource:
      SetLevel(high, H * t, P);
      SetLevel(med, M * t, P);
      SetLevel(low, L * t, P);
      SetLevel(highOff, H * (1.0f - t), P);
      SetLevel(medOff, M * (1.0f - t), P);
      SetLevel(lowOff, L * (1.0f - t), P);
      PlayIfIdle(low);
      PlayIfIdle(med);
      break;
    case AudioType::Off:
      break;
  }
  if (audioType != AudioType::Off) {
    PlayIfIdle(high);
    PlayIfIdle(idle);
  }

  // Idle fades out as revs rise: at 20% of maxEngineRPM it keeps 80% of its volume, at full revs
  // none.
  SetLevel(idle, (engineRunning ? idleEngineSoundVolume : 0.0f) * (1.0f - m), P);

  // Must follow the idle level set above, or idle would be given a volume again. The off-throttle
  // loops are muted but not stopped, so leaving this mode needs no restart for them.
  if (audioType == AudioType::Off) {
    for (auto* s : {high, med, low, idle, highOff, medOff, lowOff}) SetLevel(s, 0.0f, 1.0f);
    for (auto* s : {low, med, high, idle}) StopPlaying(s);
  }

  VMX_Settings* settings = VMX_Settings::Instance();
  // Wind grows linearly with speed and is full from 300 upward; at 150 it has half the settings
  // volume. The pitch is redrawn on each call, which makes it flutter slightly.
  if (AudioSource* wind = windSound.get()) {
    wind->setVolume(Mathf::Clamp01(speed / 300.0f) * (settings ? settings->maxWindSoundVolume : 0.0f));
    wind->setPitch(engine::Random::Range(0.9f, 1.0f));
  }

  if (AudioSource* hiss = brakeSound.get()) {
    float volume = 0.0f;
    Wheel_Colliders* const frontLeft = FrontLeftWheelCollider.get();
    Wheel_Colliders* const frontRight = FrontRightWheelCollider.get();
    engine::WheelCollider* fl = frontLeft ? frontLeft->WheelCollider() : nullptr;
    engine::WheelCollider* fr = frontRight ? frontRight->WheelCollider() : nullptr;
    // Needs forward drive and both front colliders; brakeTorque above zero also keeps the division
    // valid. With brakeTorque 1200 and 600 on each front wheel, pressure is 0.5; at 25 rpm the
    // second factor halves it to 0.25 of the settings volume. The hiss therefore dies away as the
    // left wheel stops.
    if (direction == 1 && fl && fr && brakeTorque > 0.0f) {
      const float pressure = Mathf::Clamp01((fl->brakeTorque + fr->brakeTorque) / (brakeTorque * 2.0f));
      volume = (settings ? settings->maxBrakeSoundVolume : 0.0f) *
               Mathf::Clamp01(pressure * Mathf::Clamp01(fl->rpm() / 50.0f));
    }
    hiss->setVolume(volume);
  }
}

void TractorController::ReversingSoundUpdate() {
  AudioSource* beep = reversingSound.get();
  if (!beep) return;
  if (direction == -1) {
    PlayIfIdle(beep);
    // Volume and pitch share one level, speed against the top speed of the first gear: 10 against
    // 40 gives 0.25. An empty table or a zero top speed gives silence instead of a division by
    // zero.
    const float first = gears.empty() ? 0.0f : static_cast<float>(gears[0].maxSpeed);
    const float level = first > 0.0f ? Mathf::Clamp01(speed / first) : 0.0f;
    beep->setVolume(level);
    beep->setPitch(level);
  } else {
    StopPlaying(beep);
    beep->setVolume(0.0f);
    beep->setPitch(0.0f);
  }
}

void TractorController::TurboSoundUpdate(float dt) {
  AudioSource* turbo = turboSound.get();
  if (!turbo) return;
  // The player's volume trails turboBoost / 30, so boost below volume times 30 means boost is
  // falling. At volume 0.95, a boost of 28 is under 28.5 and fires. Testing before the volume
  // moves keeps that gap at its widest.
  if (turboBoost >= 25.0f && turboBoost < turbo->volume() * 30.0f && !IsPlaying(blowSound.get())) PlayBlowOff();
  const float k = Mathf::Clamp01(dt * 5.0f);
  turbo->setVolume(Mathf::Lerp(turbo->volume(), turboBoost / 30.0f, k));
  // The old pitch is brought into 2 to 3 before blending towards a target of 0 to 2. From pitch 2
  // with boost 15 and k 0.1 the result is 1.9, which the next call lifts back to 2 first.
  turbo->setPitch(Mathf::Lerp(Mathf::Clamp(turbo->pitch(), 2.0f, 3.0f), turboBoost / 30.0f * 2.0f, k));
}

}  // namespace game
