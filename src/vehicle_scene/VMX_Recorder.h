#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/core/Component.h"
#include "vehicle/FieldTable.h"

namespace game {

class TractorController;

// Records one vehicle's drive (driver inputs and body pose, once per physics step) and plays it back:
// during playback the vehicle is externally controlled, gets the recorded inputs and is held on the
// recorded pose and velocities, so the replay follows the recorded path whatever the physics does.
class VMX_Recorder : public engine::Component {
 public:
  enum class Mode { Neutral = 0, Play = 1, Record = 2 };

  // One physics step of a drive: the driver's side of the vehicle (named as the controller names
  // those fields, and copied through the two field tables) and the body's pose.
  struct Sample {
    float throttleInput = 0.0f;   ///< 0..1
    float brakeInput = 0.0f;      ///< 0..1
    float steerInput = 0.0f;      ///< -1..1
    float handbrakeInput = 0.0f;  ///< 0..1
    float clutchInput = 0.0f;     ///< 0..1, 1 = disengaged
    float boostInput = 0.0f;      ///< 0..1
    int currentGear = 0;          ///< gear index, 0-based
    int direction = 1;            ///< 1 forward, -1 reverse, 0 neutral
    bool NGear = false;           ///< neutral
    engine::Vector3 position;                                    ///< body position (m)
    engine::Quaternion rotation = engine::Quaternion::identity;  ///< body rotation
    engine::Vector3 velocity;                                    ///< body velocity (m/s)
    engine::Vector3 angularVelocity;                             ///< body spin (rad/s)

    // The driver fields above; each is the controller field of the same name.
    static FieldTable<Sample> Fields();
  };

  struct RecordedClip {
    std::string recordName;
    float stepLength = 0.02f;  // physics step the clip was taken at
    std::vector<Sample> samples;
  };

  engine::Ref<TractorController> carController;
  Mode mode = Mode::Neutral;

  // The last finished recording (none before the first one ends) and the one being taken.
  std::shared_ptr<RecordedClip> recorded;
  std::vector<Sample> samples;
  std::size_t playhead = 0;  // next sample to play

  // Toggles recording: entering clears the previous samples, leaving stores the clip.
  void Record();
  // Nothing without a stored clip; otherwise toggles playback from the first recorded pose.
  void Play();
  // Back to neutral, external control released.
  void Stop();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void Capture(TractorController& vehicle);
  void Apply(TractorController& vehicle, const Sample& sample);
  void EndPlayback();

  bool wasExternal_ = false;  // the vehicle's own external-control flag, given back after playback
  engine::Event<>::Token recordToken_ = 0;
  engine::Event<>::Token replayToken_ = 0;
};

}  // namespace game
