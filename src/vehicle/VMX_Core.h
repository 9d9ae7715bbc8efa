#pragma once

#include <memory>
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

// Base of the vehicle components: the factories every vehicle part uses to make its sound players
// and filters, plus the two vehicle-wide operations (building wheel colliders, imposing a preset).
// It holds no state; the operations are static so any vehicle code can call them.
class VMX_Core : public engine::Component {
 public:
  // A sound player on a new object named audioName under go's child "All Audio Sources" (created
  // when missing), placed at go's pose (and then at localPosition in the positioned forms). Spatial
  // blend is flat when both distances are 0, else fully positional. With playNow it plays at once and
  // on activation; with destroyAfterFinished its object goes once the clip has played (at once
  // without a clip). Null only when go is null.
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
