/*
 * Builds a whole screen in code for driving the ads facade by hand or from a scenario.
 * BuildAdsTestScene makes the ads controller first, then one canvas whose children are placed in
 * absolute units from the lower left corner. Clicks reach the facade through small closures that
 * look it up at the moment of the click, and the reward and failure callbacks feed the counters of
 * AdsTestPanel, which displays them. Closures that refer to scene objects hold checked references,
 * so one that fires after its target is gone does nothing. Panels that open on demand are built
 * complete and then deactivated.
 */
#include "content/AdsTestScene.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdEventController.h"
#include "ads/AdsController.h"
#include "ads/AdsPrefab.h"
#include "ads/NextAdsScreen.h"
#include "ads/RectangleAds.h"
#include "ads/Rewarded.h"
#include "ads/RewardedCounter.h"
#include "content/AdsTestPanel.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

using engine::Color;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;

// A rectangle anchored bottom-left at (x, y) canvas units.
RectTransform* Box(const std::string& name, SceneObject* parent, float x, float y, float w, float h) {
  RectTransform* rt = RectTransform::Create(name, parent);
  // Putting both anchors and the pivot on one corner makes the position the rectangle's own lower
  // left corner and sizeDelta its full size.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
  rt->anchoredPosition = {x, y};
  rt->sizeDelta = {w, h};
  return rt;
}

engine::Text* Label(const std::string& name, SceneObject* parent, float x, float y, float w, float h,
                    const std::string& text, float size, engine::TextAnchor align = engine::TextAnchor::UpperLeft) {
  RectTransform* rt = Box(name, parent, x, y, w, h);
  auto* t = rt->sceneObject()->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = align;
  // Text takes no touches, so a label lying over a control cannot block it.
  t->raycastTarget = false;
  return t;
}

// The name serves both as the object's name and as the visible caption, so renaming a button also
// changes how it is found. Pass a null onClick when the listener needs something that can only be
// made after the button, and add it to the returned button.
engine::Button* MakeButton(const std::string& name, SceneObject* parent, float x, float y, float w, float h,
                           std::function<void()> onClick) {
  RectTransform* rt = Box(name, parent, x, y, w, h);
  auto* image = rt->sceneObject()->AddComponent<engine::Image>();
  image->sprite = "button";
  image->type = engine::ImageType::Sliced;
  image->pixelsPerUnitMultiplier = 2.0f;
  auto* button = rt->sceneObject()->AddComponent<engine::Button>();
  button->targetGraphic = image;
  // An empty std::function is left out because calling one throws std::bad_function_call.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  RectTransform* text = RectTransform::Create(name + "Label", rt->sceneObject(), true);
  auto* t = text->sceneObject()->AddComponent<engine::Text>();
  t->text = name;
  t->fontSize = 22.0f;
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->color = Color(0.1f, 0.1f, 0.12f, 1.0f);
  return button;
}

// Synthesises a mono sine tone, so the scene needs no sound asset. The sample count is rate times
// seconds, cut to a whole number: 0.15 s at 22050 gives 3307 samples, and 0.4 s gives 8820.
std::shared_ptr<engine::AudioClip> Beep(const std::string& name, float hz, float seconds) {
  const int rate = 22050;
  std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    // Falls in a straight line from 1 at the first sample to almost 0 at the last, so the tone
    // does not stop with a click. With the 0.4 factor below, the peak stays well inside the range
    // of -1 to 1.
    const float fade = 1.0f - t / seconds;
    samples[i] = 0.4f * fade * std::sin(6.2831853f * hz * t);
  }
  return engine::AudioClip::Create(name, std::move(samples), rate);
}

// Calls op on the facade when one lives.
std::function<void()> OnFacade(std::function<void(AdsController&)> op) {
  // The operation is moved into the closure, which owns it from then on. Instance is read on each
  // click rather than captured, so a button built before the facade was replaced still reaches the
  // current one.
  return [op = std::move(op)] {
    if (AdsController::Instance.exists()) op(*AdsController::Instance);
  };
}

}  // namespace

void RegisterAdsTestScene(engine::SceneManager& scenes) { scenes.Register(kAdsTestScene, [] { BuildAdsTestScene(); }); }

void BuildAdsTestScene() {
  SceneObject* sceneRoot = SceneObject::Create("AdsTest");
  BuildAdsController();

  SceneObject* canvasObj = SceneObject::Create("AdsTestCanvas", sceneRoot);
  canvasObj->AddComponent<RectTransform>();
  canvasObj->AddComponent<engine::Canvas>();
  // Created before the other children of the canvas, so they draw over it.
  RectTransform* backdrop = RectTransform::Create("Backdrop", canvasObj, true);
  backdrop->sceneObject()->AddComponent<engine::Image>()->color = Color(0.20f, 0.32f, 0.22f, 1.0f);

  // The panel has to exist before the labels below, because their pointers are stored in its
  // fields. Its Update checks each reference, so a field that is not yet filled does no harm.
  auto* panel = canvasObj->AddComponent<AdsTestPanel>();
  Label("Title", canvasObj, 20, 960, 500, 100, "Ads test", 56.0f)->fontStyle = engine::FontStyle::Bold;
  panel->stateText = Label("AdsState", canvasObj, 20, 740, 790, 200, "", 22.0f);
  panel->coinsText = Label("CoinBalance", canvasObj, 20, 700, 390, 36, "", 28.0f);
  panel->callbacksText = Label("CallbackCount", canvasObj, 410, 700, 400, 36, "", 24.0f);

  // Readiness marks of slot 0 per full-screen format.
  const char* readyNames[] = {"Ready_Interstitial", "Ready_Rewarded", "Ready_RewardedInterstitial"};
  // Runs parallel to readyNames: entry i of both must mean the same format. The entries point at
  // the panel's own fields, so the assignment in the loop wires the panel directly.
  engine::Ref<SceneObject>* readySlots[] = {&panel->readyInterstitial, &panel->readyRewarded,
                                            &panel->readyRewardedInterstitial};
  for (int i = 0; i < 3; ++i) {
    // A step of 262 with a width of 254 leaves gaps of 8: the marks start at 20, 282 and 544, and
    // the last ends at 798, left of the button columns at 830.
    RectTransform* mark = Box(readyNames[i], canvasObj, 20.0f + i * 262.0f, 662, 254, 32);
    auto* img = mark->sceneObject()->AddComponent<engine::Image>();
    img->color = Color(0.35f, 0.8f, 0.35f, 1.0f);
    img->raycastTarget = false;
    RectTransform* l = RectTransform::Create(std::string(readyNames[i]) + "Label", mark->sceneObject(), true);
    auto* t = l->sceneObject()->AddComponent<engine::Text>();
    // Adding 6 skips the "Ready_" prefix, so "Ready_Rewarded" is captioned "Rewarded ready". A
    // prefix of another length would need another offset.
    t->text = std::string(readyNames[i] + 6) + " ready";
    t->fontSize = 20.0f;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    *readySlots[i] = mark->sceneObject();
    mark->sceneObject()->SetActive(false);  // until the panel has seen an ad
  }

  // One button per facade operation, two columns on the right.
  auto reward = panel->RewardCallback();
  // Both callbacks are copied into several entries below. The copies refer to the same panel, so
  // every button that uses them adds to the same two totals.
  auto failed = panel->FailedCallback();
  // Position in this list decides the place on screen: entries fill the grid from left to right,
  // then downwards. The 22 entries take rows 0 to 10, and the buttons made further down use rows
  // 11 and 12 by hand, so adding a 23rd means moving those too.
  const std::vector<std::pair<std::string, std::function<void()>>> ops = {
      {"ShowBannerTop", OnFacade([](AdsController& a) { a.ShowBannerTop(); })},
      {"HideBannerTop", OnFacade([](AdsController& a) { a.HideBannerTop(); })},
      {"ShowAdaptive_Top", OnFacade([](AdsController& a) { a.ShowAdaptive_Top(); })},
      {"HideAdaptive_Top", OnFacade([](AdsController& a) { a.HideAdaptive_Top(); })},
      {"ShowRectangleBottomLeft", OnFacade([](AdsController& a) { a.ShowRectangleBottomLeft(); })},
      {"HideRectangleBottomLeft", OnFacade([](AdsController& a) { a.HideRectangleBottomLeft(); })},
      {"HideAllBanners", OnFacade([](AdsController& a) { a.HideAllBanners(); })},
      {"HideBanner_Admob0", OnFacade([](AdsController& a) { a.HideBanner_Admob(0); })},
      {"HideBanner_Admob1", OnFacade([](AdsController& a) { a.HideBanner_Admob(1); })},
      {"DestroyBanner_Admob0", OnFacade([](AdsController& a) { a.DestroyBanner_Admob(0); })},
      {"DestroyBanner_Admob1", OnFacade([](AdsController& a) { a.DestroyBanner_Admob(1); })},
      {"ShowInterstitialAd_Admob", OnFacade([](AdsController& a) { a.ShowInterstitialAd_Admob(); })},
      {"ShowInterstitialAd_Loading_Admob", OnFacade([](AdsController& a) { a.ShowInterstitialAd_Loading_Admob(); })},
      {"ShowRewardedAd_Admob", OnFacade([reward](AdsController& a) { a.ShowRewardedAd_Admob(reward); })},
      {"ShowRewardedAd_AdmobOrFailed",
       OnFacade([reward, failed](AdsController& a) { a.ShowRewardedAd_Admob(reward, failed); })},
      {"ShowRewardedAd_Loading_Admob", OnFacade([reward](AdsController& a) { a.ShowRewardedAd_Loading_Admob(reward); })},
      {"ShowRewardedAd_Loading_AdmobOrFailed",
       OnFacade([reward, failed](AdsController& a) { a.ShowRewardedAd_Loading_Admob(reward, failed); })},
      {"ShowRewardedInterstitialAd_Admob",
       OnFacade([reward](AdsController& a) { a.ShowRewardedInterstitialAd_Admob(reward); })},
      {"ShowRewardedInterstitialAd_AdmobOrFailed",
       OnFacade([reward, failed](AdsController& a) { a.ShowRewardedInterstitialAd_Admob(reward, failed); })},
      {"Test_ShowReward", OnFacade([](AdsController& a) { a.Test_ShowReward(); })},
      {"Test_ShowRewardLoading", OnFacade([](AdsController& a) { a.Test_ShowRewardLoading(); })},
      {"Test_ShowRewardInter", OnFacade([](AdsController& a) { a.Test_ShowRewardInter(); })},
  };
  // Starts at the canvas origin, so the coordinates of its children read the same as those of
  // objects placed directly on the canvas.
  SceneObject* grid = Box("FacadeButtons", canvasObj, 0, 0, 1920, 1080)->sceneObject();
  for (std::size_t i = 0; i < ops.size(); ++i) {
    // The remainder picks the column and the whole-number division the row. Entry 5 gets column 1
    // and row 2, so x is 830 + 540 = 1370 and y is 850 - 128 = 722.
    const float x = 830.0f + static_cast<float>(i % 2) * 540.0f;
    const float y = 850.0f - static_cast<float>(i / 2) * 64.0f;
    MakeButton(ops[i].first, grid, x, y, 530, 56, ops[i].second);
  }

  // Coins for a rewarded advertisement.
  engine::Button* coins = MakeButton("RewardedCoins", canvasObj, 830, 850.0f - 11 * 64.0f, 530, 56, nullptr);
  // The component sits on the button's own object, which is why the button is made with no
  // listener and gets one only after the component exists.
  auto* rewarded = coins->sceneObject()->AddComponent<Rewarded>();
  engine::Ref<Rewarded> rewardedRef(rewarded);
  coins->onClick.AddListener([rewardedRef] {
    if (rewardedRef.exists()) rewardedRef->Rewardedshow("coins");
  });
  engine::Button* nothing = MakeButton("RewardedNothing", canvasObj, 1370, 850.0f - 11 * 64.0f, 530, 56, nullptr);
  // A separate component on this button's own object; it differs from the one beside it only in
  // the name passed to Rewardedshow.
  auto* rewardedNothing = nothing->sceneObject()->AddComponent<Rewarded>();
  engine::Ref<Rewarded> nothingRef(rewardedNothing);
  nothing->onClick.AddListener([nothingRef] {
    if (nothingRef.exists()) nothingRef->Rewardedshow("tractor");
  });

  // A counter of three watched advertisements.
  SceneObject* counterObj = Box("RewardedCounter", canvasObj, 20, 500, 560, 140)->sceneObject();
  counterObj->AddComponent<engine::Image>()->color = Color(0.12f, 0.2f, 0.14f, 0.9f);
  auto* source = counterObj->AddComponent<engine::AudioSource>();
  // Keeps the source from starting by itself when the object wakes.
  source->playOnAwake = false;
  auto* counter = counterObj->AddComponent<RewardedCounter>();
  counter->_Vault = kAdsCounterKey;
  counter->_TotalCount = 3;
  counter->_CounterSound = Beep("CounterBeep", 660.0f, 0.15f);
  counter->_RewardSound = Beep("RewardBeep", 990.0f, 0.4f);
  Label("CounterCaption", counterObj, 10, 90, 300, 44, "Watched", 28.0f);
  // The two number labels start blank and are handed to the counter. They are placed between the
  // fixed words so that the line reads as "Watched", a number, "of", a number.
  counter->_WatchedCountText = Label("_WatchedCountText", counterObj, 150, 90, 60, 44, "", 28.0f);
  Label("CounterOf", counterObj, 200, 90, 40, 44, "of", 28.0f);
  counter->_TotalCountText = Label("_TotalCountText", counterObj, 250, 90, 60, 44, "", 28.0f);
  engine::Ref<RewardedCounter> counterRef(counter);
  // The counter owns this event, and the listener calls back into the same counter, so it goes
  // through a checked reference instead of a raw pointer.
  counter->_OnRewarded.AddListener([counterRef] {
    if (counterRef.exists()) counterRef->Destroyit();
  });
  // The counter is checked twice: on the click, so that no advertisement is requested for a
  // counter that is gone, and again in the reward callback, because the counter may be destroyed
  // between the request and the reward.
  MakeButton("CounterRewardedAd", counterObj, 10, 12, 540, 64, [counterRef] {
    if (!counterRef.exists() || !AdsController::Instance.exists()) return;
    AdsController::Instance->ShowRewardedAd_Admob([counterRef] {
      if (counterRef.exists()) counterRef->Rewarded();
    });
  });

  // A panel that swaps the top banner for the rectangle while it is open.
  SceneObject* rectPanel = Box("RectanglePanel", canvasObj, 20, 360, 560, 120)->sceneObject();
  rectPanel->AddComponent<engine::Image>()->color = Color(0.15f, 0.15f, 0.3f, 0.9f);
  Label("RectanglePanelCaption", rectPanel, 10, 10, 540, 100, "Rectangle panel open", 30.0f,
        engine::TextAnchor::MiddleCenter);
  rectPanel->AddComponent<RectangleAds>();
  auto* events = rectPanel->AddComponent<AdEventController>();
  engine::Ref<AdEventController> eventsRef(events);
  events->onEnable.AddListener([eventsRef] {
    if (eventsRef.exists()) eventsRef->Show_SimpleBanner_Top();
  });
  events->onDisable.AddListener([eventsRef] {
    if (eventsRef.exists()) eventsRef->Hide_SimpleBanner_Top();
  });
  rectPanel->SetActive(false);
  engine::Ref<SceneObject> rectRef(rectPanel);
  // Reads the panel's state on each click instead of keeping a flag, so the toggle stays right
  // when something else opens or closes the panel.
  MakeButton("ToggleRectanglePanel", canvasObj, 830, 850.0f - 12 * 64.0f, 530, 56, [rectRef] {
    if (rectRef.exists()) rectRef->SetActive(!rectRef->activeSelf());
  });

  // The 3-2-1 countdown before an interstitial, in the middle of the screen.
  RectTransform* next = RectTransform::Create("NextAdsScreen", canvasObj);
  next->sizeDelta = {600.0f, 400.0f};
  next->sceneObject()->AddComponent<engine::Image>()->color = Color(0.05f, 0.05f, 0.08f, 0.92f);
  auto* nextAds = next->sceneObject()->AddComponent<NextAdsScreen>();
  // Digit fields and names share one index, counted down by 3 - i: index 0 puts "3" into thre and
  // index 3 puts "0" into zero. The order of both arrays must match.
  engine::Ref<SceneObject>* digits[] = {&nextAds->thre, &nextAds->two, &nextAds->one, &nextAds->zero};
  const char* digitNames[] = {"thre", "two", "one", "zero"};
  for (int i = 0; i < 4; ++i) {
    engine::Text* d = Label(digitNames[i], next->sceneObject(), 0, 0, 600, 400, std::to_string(3 - i), 220.0f,
                            engine::TextAnchor::MiddleCenter);
    d->fontStyle = engine::FontStyle::Bold;
    // All four digits fill the same 600 by 400 area, so they would draw on top of one another if
    // they started active.
    d->sceneObject()->SetActive(false);
    *digits[i] = d->sceneObject();
  }
  next->sceneObject()->SetActive(false);
  engine::Ref<SceneObject> nextRef(next->sceneObject());
  // This button only activates the screen and never hides it, so a click while it is already open
  // changes nothing here.
  MakeButton("ShowNextAdsScreen", canvasObj, 1370, 850.0f - 12 * 64.0f, 530, 56, [nextRef] {
    if (nextRef.exists()) nextRef->SetActive(true);
  });
}

}  // namespace game
