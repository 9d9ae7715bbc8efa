/*
 * Steps a panel through its countdown images with a coroutine while a separate timer closes it;
 * each opening starts both.
 */
#include "ads/NextAdsScreen.h"

#include "ads/AdsController.h"
#include "platform/core/SceneObject.h"

namespace game {

namespace {
void SetActive(const engine::Ref<engine::SceneObject>& obj, bool active) {
  if (obj.exists()) obj->SetActive(active);
}
}  // namespace

void NextAdsScreen::OnEnable() {
  Invoke(&NextAdsScreen::PanlOff, 4.0f);
  SetActive(thre, true);
  StartCoroutine(Textbtn());
}

engine::Routine NextAdsScreen::Textbtn() {
  co_await engine::WaitForSeconds{1.0f};
  SetActive(thre, false);
  SetActive(two, true);
  co_await engine::WaitForSeconds{1.0f};
  SetActive(two, false);
  SetActive(one, true);
  if (AdsController::Instance.exists()) AdsController::Instance->ShowInterstitialAd_Admob();
  co_await engine::WaitForSeconds{1.0f};
  SetActive(one, false);
  SetActive(zero, true);
}

// The first image is not touched here: the coroutine hid it after one second, and OnEnable shows
// it again.
void NextAdsScreen::PanlOff() {
  sceneObject()->SetActive(false);
  SetActive(two, false);
  SetActive(one, false);
  SetActive(zero, false);
}

}  // namespace game
