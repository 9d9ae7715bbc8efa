/*
 * Builds the ads service in code as one object tree: the facade at the root, the ad manager with
 * its consent controller below it, and the countdown overlay beside the manager. Settings are
 * copied into the components first, then the overlay is laid out and its parts are handed to the
 * facade, whose countdowns switch them on and off.
 */
#include "ads/AdsPrefab.h"

#include "ads/AdUnitSettings.h"
#include "ads/AdmobManager.h"
#include "ads/AdsController.h"
#include "ads/AttPermissionRequest.h"
#include "ads/GoogleMobileAdsConsentController.h"
#include "ads/InitilizeFirebase.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
// Below the ad network's own canvas, above the game's screens.
constexpr int kOverlaySortingOrder = 31000;
}

engine::SceneObject* BuildAdsController() {
  using namespace engine;
  // Tested before anything is created, so a later scene leaves no partial tree or second manager
  // behind.
  if (AdsController::Instance.exists()) return nullptr;
  SceneObject* root = SceneObject::Create("AdsController");
  auto* facade = root->AddComponent<AdsController>();

  SceneObject* managerObj = SceneObject::Create("_admobManager", root);
  auto* manager = managerObj->AddComponent<AdmobManager>();
  SceneObject* consentObj = SceneObject::Create("_consentController", managerObj);
  manager->_consentController = consentObj->AddComponent<GoogleMobileAdsConsentController>();
  // Without settings the unit lists stay empty and TestMode keeps its default of true; the
  // facade's show methods then return early on the empty lists.
  if (auto settings = AdUnitSettings::Load()) {
    facade->TestMode = settings->testMode;
    manager->_BannerAdUnit = settings->banners;
    manager->_InterstitialAdUnit = settings->interstitials;
    manager->_RewardedAdUnit = settings->rewarded;
    manager->_RewardedInterstitalAdUnit = settings->rewardedInterstitials;
  }
  facade->_admobManager = manager;
  root->AddComponent<InitilizeFirebase>();
  root->AddComponent<AttPermissionRequest>();

  // The countdown overlay. The background sits inside the timer panel, so the panel going off
  // after a countdown takes it along; the canvas itself draws nothing and may stay on.
  SceneObject* canvasObj = SceneObject::Create("Canvas", root);
  canvasObj->AddComponent<RectTransform>();
  canvasObj->AddComponent<Canvas>()->sortingOrder = kOverlaySortingOrder;
  RectTransform* panel = RectTransform::Create("_Timer_Panel", canvasObj, true);
  RectTransform* background = RectTransform::Create("_BackGround", panel->sceneObject(), true);
  background->sceneObject()->AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 0.75f);
  RectTransform* box = RectTransform::Create("TimerBox", panel->sceneObject());
  box->sizeDelta = {640.0f, 360.0f};
  auto* boxImage = box->sceneObject()->AddComponent<Image>();
  boxImage->sprite = "panel";
  boxImage->type = ImageType::Sliced;
  boxImage->color = Color(0.11f, 0.13f, 0.17f, 1.0f);
  RectTransform* caption = RectTransform::Create("AdLoadingLabel", box->sceneObject(), true);
  // This offset and the count's split the 360-high box: the caption's lower edge rises by 250,
  // leaving 110 for it, and the count's upper edge drops by 110, leaving 250.
  caption->setOffsetMin({0.0f, 250.0f});
  auto* captionText = caption->sceneObject()->AddComponent<Text>();
  captionText->text = "Advertisement in";
  captionText->fontSize = 44.0f;
  captionText->alignment = TextAnchor::MiddleCenter;
  captionText->raycastTarget = false;
  RectTransform* count = RectTransform::Create("_CountdownDisplay", box->sceneObject(), true);
  count->setOffsetMax({0.0f, -110.0f});
  // Gets no text here, because the countdown writes the first number as soon as it has switched
  // the panel on.
  auto* countText = count->sceneObject()->AddComponent<Text>();
  countText->fontSize = 160.0f;
  countText->fontStyle = FontStyle::Bold;
  countText->alignment = TextAnchor::MiddleCenter;
  countText->raycastTarget = false;

  // Switching off the canvas hides everything below it while the panel and background keep their
  // own flags.
  canvasObj->SetActive(false);  // nothing to count down yet
  facade->_LoadingAdStuff.Canvas = canvasObj;
  facade->_LoadingAdStuff._Timer_Panel = panel->sceneObject();
  facade->_LoadingAdStuff._BackGround = background->sceneObject();
  facade->_LoadingAdStuff._CountdownDisplay = countText;
  return root;
}

}  // namespace game
