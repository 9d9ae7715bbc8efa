/*
 * Polls the ads facade every frame and turns what it finds into label text and on/off marks.
 * Update reads everything afresh, so the only state kept here is the two run counters, which the
 * callbacks raise and a later Update shows. The callbacks reach the panel through a checked
 * reference, so they may outlive it.
 */
#include "content/AdsTestPanel.h"

#include <cstdio>
#include <string>

#include "ads/AdsController.h"
#include "platform/ads_sdk/SimulatedAdNetwork.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
// Update calls this every frame, so SetActive runs only when the state really changes.
void SetActive(const engine::Ref<engine::SceneObject>& obj, bool active) {
  if (obj.exists() && obj->activeSelf() != active) obj->SetActive(active);
}
const char* YesNo(bool b) { return b ? "yes" : "no"; }
}  // namespace

std::function<void()> AdsTestPanel::RewardCallback() {
  engine::Ref<AdsTestPanel> self(this);
  return [self] {
    if (self.exists()) ++self->rewardCalls;
  };
}

std::function<void()> AdsTestPanel::FailedCallback() {
  engine::Ref<AdsTestPanel> self(this);
  return [self] {
    if (self.exists()) ++self->failedCalls;
  };
}

void AdsTestPanel::Update() {
  if (coinsText.exists()) coinsText->text = "Coins: " + std::to_string(engine::SettingsStore::GetInt("ucoins"));
  if (callbacksText.exists())
    callbacksText->text = "Callbacks: reward " + std::to_string(rewardCalls) + ", failed " + std::to_string(failedCalls);

  // With no facade alive m is null, and the && in the calls below then switches the marks off.
  AdmobManager* m = AdsController::Instance.exists() ? AdsController::Instance->_admobManager.get() : nullptr;
  SetActive(readyInterstitial, m && m->InterstitialReady(0));
  SetActive(readyRewarded, m && m->RewardedReady(0));
  SetActive(readyRewardedInterstitial, m && m->RewardedInterstitialReady(0));
  if (!stateText.exists()) return;
  if (!m) {
    stateText->text = "No ads facade";
    return;
  }
  const auto& init = AdmobManager::_isInitialized;
  // init is tested first for being set and then for its value: unset reads "not started", a held
  // false reads "initialising".
  std::string s = std::string("SDK: ") + (!init ? "not started" : *init ? "initialised" : "initialising") +
                  (m->lowRam ? " (low memory: ads off)" : "") + (m->_TestMode ? ", test mode" : "") + "\n";
  // The view count bounds the loop, so the loaded and wanted lists need at least as many entries.
  for (std::size_t i = 0; i < m->_bannerViews.size(); ++i)
    s += "Banner " + std::to_string(i) + ": " + (m->_bannerViews[i] ? "view" : "no view") + ", loaded " +
         YesNo(m->_bannerLoaded[i]) + ", wanted " + YesNo(m->_bannerShowing[i]) + "\n";
  s += std::string("Ready: interstitial ") + YesNo(m->InterstitialReady(0)) + ", rewarded " + YesNo(m->RewardedReady(0)) +
       ", rewarded interstitial " + YesNo(m->RewardedInterstitialReady(0)) + "\n";
  char scale[32];
  std::snprintf(scale, sizeof scale, "%.2f", engine::Time::timeScale);
  s += std::string("Time scale ") + scale +
       (engine::ads::SimulatedAdNetwork::Instance().showing() ? ", full-screen ad showing" : "");
  stateText->text = s;
}

}  // namespace game
