#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/core/Component.h"

namespace engine {

// A sound player at its object's position. It keeps its playback state headless: the position in
// the clip advances each frame with the real frame time (sound does not slow down with the game's
// time scale) times the pitch, a clip that does not loop stops at its end, and one-shots expire
// after their clip. A backend mirrors this state onto real voices.
class AudioSource : public Component {
 public:
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1.0f;
    float time = 0.0f;     // seconds into the clip
    std::uint64_t id = 0;  // unique per source, so a backend starts each one once
  };

  // --- settings (clamped like the engine the game was written for) -----------------------------
  bool loop = false;
  // Plays the clip each time the player becomes enabled (it needs a clip by then).
  bool playOnAwake = true;
  bool mute = false;
  bool ignoreListenerPause = false;
  bool ignoreListenerVolume = false;
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A different clip stops the player (as a real voice must be restarted on new data).
  void setClip(std::shared_ptr<AudioClip> c);
  float volume() const { return volume_; }
  // Both set every frame by every engine sound, so they stay inline.
  void setVolume(float v) { volume_ = Bound(v, 0.0f, 1.0f); }  // 0..1
  float pitch() const { return pitch_; }
  void setPitch(float p) { pitch_ = std::isnan(p) ? 1.0f : Bound(p, -3.0f, 3.0f); }  // -3..3
  float spatialBlend() const { return spatialBlend_; }
  void setSpatialBlend(float b);  // 0 flat .. 1 fully positional
  float minDistance() const { return minDistance_; }
  void setMinDistance(float d);  // >= 0
  float maxDistance() const { return maxDistance_; }
  void setMaxDistance(float d);  // >= 0
  float dopplerLevel() const { return dopplerLevel_; }
  void setDopplerLevel(float d);  // 0..5
  int priority() const { return priority_; }
  void setPriority(int p);  // 0 (most important) .. 256

  // --- playback --------------------------------------------------------------------------------
  // From the start of the clip (restarting it when already playing). Nothing without a clip or
  // while the player is disabled or its object inactive.
  void Play();
  void Stop();  // also ends the one-shots; rewinds to 0
  void Pause();
  void UnPause();
  // The clip is playing (not paused, not stopped). One-shots do not count.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  // Seconds into the clip; set values are clamped into the clip.
  float time() const { return time_; }
  void setTime(float t);
  // Plays clip once over whatever else plays, at volume x volumeScale. Nothing for no clip or
  // while disabled.
  void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.0f);
  const std::vector<OneShot>& oneShots() const { return oneShots_; }
  // Counts Play calls that started the clip, so a backend sees a restart of a playing clip.
  std::uint64_t playCount() const { return playCount_; }
  // Counts Stop calls, so a backend cuts what it still plays (a clip or one-shot that ended by
  // itself may ring out its last moments instead).
  std::uint64_t stopCount() const { return stopCount_; }

  // The players that are enabled on active objects now, in the order they became so (a backend
  // walks these each frame rather than the whole scene).
  static const std::vector<AudioSource*>& Enabled();

  ~AudioSource() override;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Clamp that also turns NaN into the lower bound, so tampered or broken numbers stay harmless.
  static float Bound(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
  void WrapOrEnd(float len);  // the clip ran past an end this frame: loop round or stop
  void AdvanceOneShots(float step);

  std::shared_ptr<AudioClip> clip_;
  float clipLength_ = 0.0f;  // clip_->length(): clips never change, and players ask every frame
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  float spatialBlend_ = 0.0f;
  float minDistance_ = 1.0f;
  float maxDistance_ = 500.0f;
  float dopplerLevel_ = 1.0f;
  int priority_ = 128;

  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.0f;
  std::uint64_t playCount_ = 0;
  std::uint64_t stopCount_ = 0;
  std::uint64_t lastOneShotId_ = 0;
  std::vector<OneShot> oneShots_;
};

}  // namespace engine
