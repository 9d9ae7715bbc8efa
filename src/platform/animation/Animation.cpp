/*
 * Advances a playback time each frame and turns the current clip's curves into the object's local
 * position, rotation and scale. Both Play overloads go through Start, which records the rest pose
 * once, rewinds and applies the first pose at once. Update then moves the time, maps it into the
 * clip according to the wrap mode and hands it to Sample, which does the posing. Relative clips
 * are computed from the rest pose, not from the previous frame, so errors do not build up.
 */
#include "platform/animation/Animation.h"

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace engine {

void Animation::AddClip(std::shared_ptr<AnimationClip> c) {
  if (!c) return;
  if (!clip) clip = c;
  clips_.push_back(std::move(c));
}

AnimationClip* Animation::GetClip(const std::string& name) const {
  // The default clip is tested first because the public field can be set without AddClip; it also
  // wins over an added clip of the same name.
  if (clip && clip->name == name) return clip.get();
  for (const auto& c : clips_)
    if (c->name == name) return c.get();
  return nullptr;
}

bool Animation::Play() { return Start(clip); }

bool Animation::Play(const std::string& name) {
  if (clip && clip->name == name) return Start(clip);
  for (const auto& c : clips_)
    if (c->name == name) return Start(c);
  return false;
}

bool Animation::Start(std::shared_ptr<AnimationClip> c) {
  if (!c || !sceneObject()) return false;
  // Captured only the first time: replaying halfway through a motion would otherwise take the
  // displaced pose as the new rest.
  if (!hasRest_) CaptureRestPose();
  current_ = std::move(c);
  playing_ = true;
  time_ = 0.0f;
  Sample(0.0f);
  return true;
}

void Animation::Stop() {
  playing_ = false;
  time_ = 0.0f;
}

void Animation::CaptureRestPose() {
  const SceneObject* o = sceneObject();
  if (!o) return;
  restPosition_ = o->localPosition();
  restRotation_ = o->localRotation();
  restScale_ = o->localScale();
  hasRest_ = true;
}

void Animation::OnEnable() {
  // A clip interrupted by disabling still counts as playing, so it is not restarted here.
  if (playAutomatically && !playing_) Play();
}

WrapMode Animation::EffectiveWrap() const {
  // The component's mode beats the clip's; if both are Default, the clip plays once.
  if (wrapMode != WrapMode::Default) return wrapMode;
  return current_ && current_->wrapMode != WrapMode::Default ? current_->wrapMode : WrapMode::Once;
}

void Animation::Update() {
  if (!playing_ || !current_) return;
  time_ += Time::deltaTime * speed;
  // With a negative speed the time stops at the beginning instead of going below it.
  if (time_ < 0.0f) time_ = 0.0f;
  const float d = current_->duration();
  switch (EffectiveWrap()) {
    case WrapMode::Loop:
      Sample(d > 0.0f ? Mathf::Repeat(time_, d) : 0.0f);
      break;
    case WrapMode::PingPong:
      Sample(d > 0.0f ? Mathf::PingPong(time_, d) : 0.0f);
      break;
    case WrapMode::ClampForever:
      Sample(Mathf::Min(time_, d));
      break;
    case WrapMode::Once:
    case WrapMode::Default:
      // For a 2 second clip, a step from 1.99 to 2.006 samples exactly 2, then ends playback; Stop
      // leaves the pose alone.
      if (time_ >= d) {
        Sample(d);  // land exactly on the last pose
        Stop();
      } else {
        Sample(time_);
      }
      break;
  }
}

void Animation::Sample(float t) {
  SceneObject* o = sceneObject();
  if (!o || !current_) return;
  const AnimationClip& c = *current_;
  const bool rel = c.relative;
  // A channel without keys keeps the rest value (relative) or the current one (absolute).
  auto channel = [&](const AnimationCurve& curve, float base, float current, bool scale) {
    if (curve.length() == 0) return rel ? base : current;
    const float v = curve.Evaluate(t);
    if (!rel) return v;
    // With a rest value of 2 and a curve value of 1.5, a scale becomes 3 and a position 3.5.
    return scale ? base * v : base + v;
  };

  if (c.positionX.length() || c.positionY.length() || c.positionZ.length()) {
    const Vector3 cur = o->localPosition();
    o->setLocalPosition({channel(c.positionX, restPosition_.x, cur.x, false),
                         channel(c.positionY, restPosition_.y, cur.y, false),
                         channel(c.positionZ, restPosition_.z, cur.z, false)});
  }
  if (c.rotationX.length() || c.rotationY.length() || c.rotationZ.length()) {
    if (rel) {
      const Vector3 e(c.rotationX.length() ? c.rotationX.Evaluate(t) : 0.0f,
                      c.rotationY.length() ? c.rotationY.Evaluate(t) : 0.0f,
                      c.rotationZ.length() ? c.rotationZ.Evaluate(t) : 0.0f);
      // Rotations combine by multiplication, not by adding angles, so this bypasses the channel
      // helper; an axis without keys contributes no turn.
      o->setLocalRotation(restRotation_ * Quaternion::Euler(e));
    } else {
      const Vector3 cur = o->localEulerAngles();
      o->setLocalRotation(Quaternion::Euler(c.rotationX.length() ? c.rotationX.Evaluate(t) : cur.x,
                                            c.rotationY.length() ? c.rotationY.Evaluate(t) : cur.y,
                                            c.rotationZ.length() ? c.rotationZ.Evaluate(t) : cur.z));
    }
  }
  if (c.scaleX.length() || c.scaleY.length() || c.scaleZ.length()) {
    const Vector3 cur = o->localScale();
    o->setLocalScale({channel(c.scaleX, restScale_.x, cur.x, true), channel(c.scaleY, restScale_.y, cur.y, true),
                      channel(c.scaleZ, restScale_.z, cur.z, true)});
  }
}

}  // namespace engine
