/*
 * Keeps playback positions moving with elapsed time and produces no sound itself. Play and
 * PlayOneShot wake the per-frame Update, which advances the clip and the one-shots and goes back
 * to sleep once both have finished. Enabled players share one list, joined in OnEnable and left in
 * OnDisable or the destructor.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSettings.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
std::vector<AudioSource*>& EnabledList() {
  static std::vector<AudioSource*> list;
  return list;
}

void Unlist(AudioSource* s) { std::erase(EnabledList(), s); }
}  // namespace

const std::vector<AudioSource*>& AudioSource::Enabled() { return EnabledList(); }

// Unlists here as well, so the shared list holds no dangling pointer even if OnDisable did not run
// first.
AudioSource::~AudioSource() { Unlist(this); }

void AudioSource::setClip(std::shared_ptr<AudioClip> c) {
  // Setting the same clip again leaves playback and position untouched.
  if (c == clip_) return;
  clip_ = std::move(c);
  clipLength_ = clip_ ? clip_->length() : 0.0f;
  playing_ = paused_ = false;
  time_ = 0.0f;
}

void AudioSource::setSpatialBlend(float b) { spatialBlend_ = Bound(b, 0.0f, 1.0f); }
void AudioSource::setMinDistance(float d) { minDistance_ = Bound(d, 0.0f, Mathf::Infinity); }
void AudioSource::setMaxDistance(float d) { maxDistance_ = Bound(d, 0.0f, Mathf::Infinity); }
void AudioSource::setDopplerLevel(float d) { dopplerLevel_ = Bound(d, 0.0f, 5.0f); }
void AudioSource::setPriority(int p) { priority_ = p < 0 ? 0 : (p > 256 ? 256 : p); }

void AudioSource::Play() {
  if (!clip_ || !isActiveAndEnabled()) return;
  playing_ = true;
  paused_ = false;
  time_ = 0.0f;
  ++playCount_;
  WakeUpdate();
}

void AudioSource::Stop() {
  ++stopCount_;
  playing_ = paused_ = false;
  time_ = 0.0f;
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::setTime(float t) { time_ = clip_ ? Bound(t, 0.0f, clip_->length()) : 0.0f; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  if (!c || !isActiveAndEnabled()) return;
  oneShots_.push_back({std::move(c), Bound(volumeScale, 0.0f, Mathf::Infinity), 0.0f, ++lastOneShotId_});
  WakeUpdate();
}

void AudioSource::OnEnable() {
  // Removing first keeps a repeated enable from listing the player twice.
  Unlist(this);
  EnabledList().push_back(this);
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
  Unlist(this);
}

void AudioSource::Update() {
  // Returning before the sleep check keeps a paused player awake, which is why UnPause needs no
  // WakeUpdate.
  if (paused_ || (AudioSettings::paused && !ignoreListenerPause)) return;
  // Real time: the mixer keeps playing through a paused or slowed game.
  const float step = Time::unscaledDeltaTime * pitch_;
  if (playing_ && clip_) {
    const float len = clipLength_;
    time_ += step;
    if (time_ >= len || time_ < 0.0f) WrapOrEnd(len);
  }
  if (!oneShots_.empty()) AdvanceOneShots(step);
  // Stopped with nothing left to ring out: nothing to advance until Play or PlayOneShot, which
  // are the only ways out of this state.
  if (!playing_ && oneShots_.empty()) SleepUpdate();
}

// Kept out of Update, which every player runs every frame: most frames neither happens.
void AudioSource::WrapOrEnd(float len) {
  if (loop && len > 0.0f) {
    // Handles steps longer than the clip and backward play: with a length of 2, a time of -0.5
    // stays -0.5 after fmod and becomes 1.5 below.
    time_ = std::fmod(time_, len);
    if (time_ < 0.0f) time_ += len;
  } else {
    playing_ = false;
    time_ = 0.0f;
  }
}

void AudioSource::AdvanceOneShots(float step) {
  // One-shots age forward even at negative pitch: 0.1 s at pitch -2 adds 0.2. Otherwise they would
  // never reach their end.
  for (OneShot& s : oneShots_) s.time += std::fabs(step);
  std::erase_if(oneShots_, [](const OneShot& s) { return s.time >= s.clip->length(); });
}

}  // namespace engine
