#include "vehicle_scene/GamePause.h"

#include "platform/audio/AudioSettings.h"
#include "platform/core/Time.h"

namespace game {

void GamePause::Back() {
  if (closeTopPanel && closeTopPanel()) return;
  if (IsPaused())
    Resume();
  else
    Pause();
}

void GamePause::Pause() {
  if (IsPaused()) return;
  resumeScale_ = engine::Time::timeScale;
  engine::Time::timeScale = 0.0f;
  paused_ = true;
  pointer_ = engine::Cursor::ClaimPointer();
  // A paused game falls quiet; only sounds that ignore the listener pause (menus) go on.
  audioPausedByUs_ = !engine::AudioSettings::paused;
  engine::AudioSettings::paused = true;
}

void GamePause::ReleaseAudio() {
  if (audioPausedByUs_) engine::AudioSettings::paused = false;
  audioPausedByUs_ = false;
}

void GamePause::Resume() {
  if (!IsPaused()) return;
  engine::Time::timeScale = resumeScale_;
  paused_ = false;
  pointer_.reset();
  ReleaseAudio();
}

bool GamePause::IsPaused() {
  if (paused_ && engine::Time::timeScale != 0.0f) {
    // Time was started again behind our back: that ends our pause.
    paused_ = false;
    pointer_.reset();
    ReleaseAudio();
  }
  return paused_;
}

void GamePause::Reset() {
  paused_ = false;
  resumeScale_ = 1.0f;
  pointer_.reset();
  ReleaseAudio();
  closeTopPanel = nullptr;
}

}  // namespace game
