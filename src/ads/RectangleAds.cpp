/*
 * Swaps banner slots as a panel opens and closes, hiding one before showing the other, and does
 * nothing without an ads service.
 */
#include "ads/RectangleAds.h"

#include "ads/AdsController.h"

namespace game {

void RectangleAds::OnEnable() {
  if (!AdsController::Instance.exists()) return;
  AdsController::Instance->HideBannerTop();
  AdsController::Instance->ShowRectangleBottomLeft();
}

void RectangleAds::OnDisable() {
  if (!AdsController::Instance.exists()) return;
  AdsController::Instance->HideRectangleBottomLeft();
  AdsController::Instance->ShowBannerTop();
}

}  // namespace game
