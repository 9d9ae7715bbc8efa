/*
 * Each opening starts two independent timers, a coroutine for the ad and a delayed call for the
 * outcome, so the outcome does not depend on an ads controller.
 */
#include "gameplay/FInishFinal.h"

#include "ads/AdsController.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "platform/core/SceneObject.h"

namespace game {

void FInishFinal::OnEnable() {
  Invoke(&FInishFinal::FinishP, kOutcomeSeconds);
  StartCoroutine(FinishPanel());
}

engine::Routine FInishFinal::FinishPanel() {
  co_await engine::WaitForSeconds{kAdSeconds};
  if (AdsController* ads = AdsController::Instance.get()) ads->ShowInterstitialAd_Admob();
}

void FInishFinal::FinishP() {
  // Read here and not in OnEnable, so a winner stored just after the display opens still counts; a
  // value other than kWinnerPlayer shows Lost.
  auto& shown = GetKey(keys::WinnerCheck) == kWinnerPlayer ? Win : Lost;
  if (shown.exists()) shown->SetActive(true);
  if (Manager* m = Manager::Instance.get())
    if (engine::SceneObject* tractor = m->StoredTractor()) tractor->SetActive(false);
}

}  // namespace game
