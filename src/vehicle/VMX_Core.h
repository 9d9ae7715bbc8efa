#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Vector3.h"

namespace engine {
class AudioClip;
class AudioHighPassFilter;
class AudioLowPassFilter;
class AudioMixerGroup;
class AudioSource;
class SceneObject;
}  // namespace engine

namespace game {

class TractorController;

// Everything a vehicle sound player is made with, for VMX_Core::NewAudioSource. Name only what
// differs from a silent, flat, one-shot player kept after it ends:
//   NewAudioSource(go, {.audioName = "Wind Sound AudioSource", .minDistance = 1, .maxDistance = 10,
//                       .audioClip = clip, .loop = true, .playNow = true});
struct AudioSourceDef {
  std::shared_ptr<engine::AudioMixerGroup> audioMixer{};///< output group; none = straight to the listener
  std::optional<engine::Vector3> localPosition{};       ///< place relative to the owner (m); none = at the owner
  std::string audioName{};                              ///< name of the player's scene object
  float minDistance = 0.0f;                             ///< full volume inside this (m), >= 0
  float maxDistance = 0.0f;                             ///< silent beyond this (m), >= minDistance; both 0 = flat
  float volume = 0.0f;                                  ///< 0..1
  std::shared_ptr<engine::AudioClip> audioClip{};       ///< none = silent until a clip is given
  bool loop = false;                                    ///< plays the clip over and over
  bool playNow = false;                                 ///< plays at once and whenever its object is activated
  bool destroyAfterFinished = false;                    ///< its object goes once the clip has played
};

// Base of the vehicle components: the factories every vehicle part uses to make its sound players
// and filters, plus the two vehicle-wide operations (building wheel colliders, imposing a preset).
// It holds no state; the operations are static so any vehicle code can call them.
class VMX_Core : public engine::Component {
 public:
  // A sound player on a new object named def.audioName under go's child "All Audio Sources" (created
  // when missing), placed at go's pose (and then at def.localPosition when one is given). Spatial
  // blend is flat when both distances are 0, else fully positional. With playNow it plays at once and
  // on activation; with destroyAfterFinished its object goes once the clip has played (at once
  // without a clip). Null only when go is null.
  static engine::AudioSource* NewAudioSource(engine::SceneObject* go, const AudioSourceDef& def);

  // The four argument-list forms: with a mixer group and a local position; with a mixer group and no
  // position; with neither; with a local position and no mixer group.
  static engine::AudioSource* NewAudioSource(std::shared_ptr<engine::AudioMixerGroup> audioMixer, engine::SceneObject* go,
                                             const engine::Vector3& localPosition, const std::string& audioName,
                                             float minDistance, float maxDistance, float volume,
                                             std::shared_ptr<engine::AudioClip> audioClip, bool loop, bool playNow,
                                             bool destroyAfterFinished);
  static engine::AudioSource* NewAudioSource(std::shared_ptr<engine::AudioMixerGroup> audioMixer, engine::SceneObject* go,
                                             const std::string& audioName, float minDistance, float maxDistance,
                                             float volume, std::shared_ptr<engine::AudioClip> audioClip, bool loop,
                                             bool playNow, bool destroyAfterFinished);
  static engine::AudioSource* NewAudioSource(engine::SceneObject* go, const std::string& audioName, float minDistance,
                                             float maxDistance, float volume,
                                             std::shared_ptr<engine::AudioClip> audioClip, bool loop, bool playNow,
                                             bool destroyAfterFinished);
  static engine::AudioSource* NewAudioSource(engine::SceneObject* go, const engine::Vector3& localPosition,
                                             const std::string& audioName, float minDistance, float maxDistance,
                                             float volume, std::shared_ptr<engine::AudioClip> audioClip, bool loop,
                                             bool playNow, bool destroyAfterFinished);

  // Filters on the player's object; nothing for a missing player.
  static engine::AudioLowPassFilter* NewLowPassFilter(engine::AudioSource* source, float freq);
  static engine::AudioHighPassFilter* NewHighPassFilter(engine::AudioSource* source, float freq, int level);

  // Builds "Wheel Colliders" under the vehicle with one wheel collider + Wheel_Colliders per wheel
  // model, sized from the model's render bounds and tuned from VMX_InitialSettings, and stores them in
  // the controller's wheel slots. Logs an error and does nothing when a wheel model is missing.
  static void CreateWheelColliders(TractorController* carController);

  // Imposes the active behaviour preset on one vehicle: flags, steering type, COM assister and curve
  // replaced, every tuning value clamped into the preset's range. Idempotent; nothing without a preset.
  static void SetBehavior(TractorController* carController);
};

}  // namespace game
