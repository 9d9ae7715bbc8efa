#include "gameplay/Manager.h"

#include <string>

#include "ads/AdsController.h"
#include "gameplay/GameKeys.h"
#include "platform/analytics_sdk/FirebaseAnalytics.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkyMaterial.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "vehicle_scene/MainAllController.h"

namespace game {

namespace {

void SetActive(const engine::Ref<engine::SceneObject>& obj, bool on) {
  if (obj.exists()) obj->SetActive(on);
}

AdsController* Ads() { return AdsController::Instance.get(); }

}  // namespace

engine::SceneObject* Manager::StoredTractor() const { return EntryAt(TractorPly, keys::tractor); }

void Manager::Awake() {
  if (!Instance.exists()) Instance = engine::Ref<Manager>(this);
  if (IsRiceField()) SetActive(Normallvl, true);
  if (engine::SceneObject* t = StoredTractor()) t->SetActive(true);
  RewardBtnAds();
  ControlTractor();
}

void Manager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void Manager::Start() {
  music = 0;
  if (engine::SceneObject* t = StoredTractor(); t && Positions.exists())
    t->SetPositionAndRotation(Positions->position(), Positions->rotation());
  const int level = CurrentLevel();
  if (level != 0) {
    VSPanel();
  } else {
    SetActive(StartLoading, true);
    Invoke(&Manager::VSPanel, kIntroSeconds);
  }
  if (Stagesin.exists()) Stagesin->text = std::to_string(level + 1);
  if (AdsController* ads = Ads()) ads->ShowBannerTop();
  engine::analytics::FirebaseAnalytics::LogEvent("GameStart");
}

// --- opening ----------------------------------------------------------------------------------------

void Manager::VSPanel() {
  SetActive(VSp, true);
  SetActive(StartLoading, false);
  Invoke(&Manager::VSActiveoff, kVersusSeconds);
}

void Manager::VSActiveoff() {
  SetActive(VSp, false);
  SetActive(AiPlayer, true);
  if (pnametxt.exists()) pnametxt->text = engine::SettingsStore::GetString(keys::name);
  ShowEntryAt(ainame, keys::ainme);
}

// --- weather and controls -----------------------------------------------------------------------------

void Manager::RewardBtnAds() {
  const bool rain = WeatherIsRain();
  const std::size_t sky = rain ? 0 : 1;
  if (sky < skyboxes.size() && skyboxes[sky]) engine::RenderSettings::skybox = skyboxes[sky];
  if (rain) {
    SetActive(Rains, true);
    SetActive(DayBtn, true);
    SetActive(RainsBtn, false);
  } else {
    SetActive(DayBtn, false);
    SetActive(RainsBtn, true);
    SetActive(Rains, false);
  }
}

void Manager::ControlTractor() {
  if (ControlsAreTouch()) {
    MainAllController::SetMobileController(MobileController::TouchScreen);
    SetActive(Stering, true);
    SetActive(Rightlft, false);
  } else {
    MainAllController::SetMobileController(MobileController::SteeringWheel);
    SetActive(Stering, false);
    SetActive(Rightlft, true);
  }
}

// The callbacks hold a Ref, not `this`: an advertisement may report after this scene is gone.
std::function<void()> Manager::Later(void (Manager::*op)()) {
  engine::Ref<Manager> self(this);
  return [self, op] {
    if (Manager* m = self.get()) (m->*op)();
  };
}

// A rewarded advertisement pays for the choice; without one `secondChance` tries a rewarded
// interstitial.
void Manager::OfferReward(void (Manager::*apply)(), void (Manager::*secondChance)()) {
  if (AdsController* ads = Ads()) ads->ShowRewardedAd_Admob(Later(apply), Later(secondChance));
}

// The last try: when no rewarded interstitial can be shown either, the choice waits for the next start.
void Manager::OfferRewardedInterstitial(void (Manager::*apply)()) {
  if (AdsController* ads = Ads()) ads->ShowRewardedInterstitialAd_Admob(Later(apply), [] {});
}

void Manager::RightLeftBtn() {
  SetKey(keys::controlss, 1);
  OfferReward(&Manager::ControlTractor, &Manager::SecondInterReward);
}

void Manager::StearingBtn() {
  SetKey(keys::controlss, 2);
  OfferReward(&Manager::ControlTractor, &Manager::SecondInterReward);
}

void Manager::SecondInterReward() { OfferRewardedInterstitial(&Manager::ControlTractor); }

void Manager::WeatherControll(int wth) {
  SetKey(keys::weather, wth);
  OfferReward(&Manager::RewardBtnAds, &Manager::InterRewardAds);
}

void Manager::InterRewardAds() { OfferRewardedInterstitial(&Manager::RewardBtnAds); }

// --- music ----------------------------------------------------------------------------------------

// Each press plays the next of the three pieces (the first press the first) and silences the others.
void Manager::MusicControl() {
  if (music < 0 || music > 2) return;
  const engine::Ref<engine::SceneObject>* pieces[] = {&mone, &mtwo, &mthree};
  SetActive(*pieces[music], true);
  for (int i = 0; i < 3; ++i)
    if (i != music) SetActive(*pieces[i], false);
  music = (music + 1) % 3;
}

// --- leaving the race -------------------------------------------------------------------------------

// A scene load is on its way: the leaving buttons do nothing more.
bool Manager::BeginLeaving() {
  if (leaving) return false;
  leaving = true;
  SetActive(LoadingPanel, true);
  return true;
}

void Manager::NextBtn() {
  if (!BeginLeaving()) return;
  const bool rice = IsRiceField();
  const int level = rice ? RiceLevel() : CornLevel();
  int target;
  if (level >= LastLevelOf(rice)) {
    // Past the field's last level play moves over to the other field, from its first level. The
    // new field's level goes in before "fields", so the field and its level never disagree.
    SetKey(rice ? keys::cornlevel : keys::chonelevel, 0);
    SetKey(keys::fields, rice ? 2 : 1);
    target = rice ? kCornScene : kRiceScene;
  } else {
    SetKey(rice ? keys::chonelevel : keys::cornlevel, level + 1);
    target = rice ? kRiceScene : kCornScene;
  }
  StartCoroutine(LoadScene(target, kLoadingSeconds));
}

void Manager::RestartBtn() {
  if (!BeginLeaving()) return;
  SetKey(keys::aicoins, kRestartRivalCoins);
  engine::Time::timeScale = 1.0f;
  StartCoroutine(LoadScene(RaceScene(), kLoadingSeconds));
}

void Manager::HomeBtn() {
  if (!BeginLeaving()) return;
  engine::Time::timeScale = 1.0f;
  StartCoroutine(LoadScene(kMenuScene, kLoadingSeconds));
}

void Manager::PracticeModd() {
  if (!BeginLeaving()) return;
  StartCoroutine(LoadScene(kRiceScene, kLoadingSeconds));
}

void Manager::PauseBtnFun() {
  SetActive(PausePanel, true);
  engine::Time::timeScale = 0.0f;
}

void Manager::ResumeBtn() {
  engine::Time::timeScale = 1.0f;
  SetActive(PausePanel, false);
}

engine::Routine Manager::LoadScene(int scene, float delay) {
  co_await engine::WaitForSeconds{delay};
  auto op = engine::SceneManager::LoadSceneAsync(scene);
  // A refused load is already done: let the buttons work again rather than leave the race stuck.
  if (op && op->isDone) leaving = false;
}

}  // namespace game
