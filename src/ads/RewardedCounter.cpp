/*
 * Loads the stored count when the offer is enabled, then Rewarded raises it by one, stores it and
 * redraws it before any sound or event, so listeners of _OnRewarded find the new count already
 * saved.
 */
#include "ads/RewardedCounter.h"

#include "platform/app/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

namespace game {

void RewardedCounter::OnEnable() {
  if (!_aS.exists()) _aS = GetComponent<engine::AudioSource>();
  _WatchCount = engine::SettingsStore::GetInt(_Vault);
  if (_WatchedCountText.exists()) _WatchedCountText->text = std::to_string(_WatchCount);
  if (_TotalCountText.exists()) _TotalCountText->text = std::to_string(_TotalCount);
  // With a total of 3, a stored count of 2 keeps the offer visible and 3 hides it. Rewarded does
  // not hide it, so after the last step it stays until Destroyit or the next enable.
  if (_WatchCount >= _TotalCount) sceneObject()->SetActive(false);
}

void RewardedCounter::ShowRewarded() {}

void RewardedCounter::Rewarded() {
  _WatchCount += 1;
  engine::SettingsStore::SetInt(_Vault, _WatchCount);
  // The only write the game makes durable at once: a watched advertisement is never counted twice
  // nor lost to a crash.
  engine::SettingsStore::Save();
  if (_WatchedCountText.exists()) _WatchedCountText->text = std::to_string(_WatchCount);
  if (_WatchCount < _TotalCount) {
    if (_aS.exists()) _aS->PlayOneShot(_CounterSound, 1.0f);
    else engine::Log::Error("RewardedCounter: the sound player _aS is empty");
    return;
  }
  if (_aS.exists()) _aS->PlayOneShot(_RewardSound, 1.0f);
  _OnRewarded.Invoke();
}

void RewardedCounter::Destroyit() { sceneObject()->SetActive(false); }

}  // namespace game
