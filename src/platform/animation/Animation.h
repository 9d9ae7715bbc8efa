#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace engine {

// Plays an AnimationClip on its own object. The enabled flag is the switch designers use: while
// enabled a playing clip advances with the game time and poses the object in Update; disabling
// holds the motion where it is, and enabling continues it (or starts the default clip again when
// it had finished).
class Animation : public Component {
 public:
  std::shared_ptr<AnimationClip> clip;  // the default clip
  WrapMode wrapMode = WrapMode::Default;  // Default: each clip's own mode
  bool playAutomatically = true;         // play the default clip when enabled
  float speed = 1.0f;

  // Makes a clip playable by name (the first added one becomes the default when there is none).
  void AddClip(std::shared_ptr<AnimationClip> c);
  AnimationClip* GetClip(const std::string& name) const;

  // Starts the default (or named) clip from its beginning; false when there is no such clip.
  bool Play();
  bool Play(const std::string& name);
  // Ends playback where the object is now and rewinds.
  void Stop();
  bool isPlaying() const { return playing_; }
  const AnimationClip* current() const { return current_.get(); }
  float time() const { return time_; }
  void setTime(float t) { time_ = t >= 0.0f ? t : 0.0f; }

  // The relative clips move the object from this pose. Taken when a clip first plays; take it
  // again after moving the object for good.
  void CaptureRestPose();

  void OnEnable() override;
  void Update() override;

 private:
  bool Start(std::shared_ptr<AnimationClip> c);
  WrapMode EffectiveWrap() const;
  void Sample(float t);

  std::vector<std::shared_ptr<AnimationClip>> clips_;
  std::shared_ptr<AnimationClip> current_;
  bool playing_ = false;
  float time_ = 0.0f;
  bool hasRest_ = false;
  Vector3 restPosition_;
  Quaternion restRotation_;
  Vector3 restScale_{1, 1, 1};
};

}  // namespace engine
