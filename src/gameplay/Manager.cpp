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

engine::SceneObject* Manager::StoredTractor() const {
  if (TractorPly.empty()) return nullptr;
  return TractorPly[static_cast<std::size_t>(IndexKey(keys::tractor, TractorPly.size()))].get();
}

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
  if (!ainame.empty()) SetActive(ainame[static_cast<std::size_t>(IndexKey(keys::ainme, ainame.size()))], true);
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
void Manager::RightLeftBtn() {
  SetKey(keys::controlss, 1);
  engine::Ref<Manager> self(this);
  if (AdsController* ads = Ads())
    ads->ShowRewardedAd_Admob([self] { if (self) self->ControlTractor(); },
                              [self] { if (self) self->SecondInterReward(); });
}

void Manager::StearingBtn() {
  SetKey(keys::controlss, 2);
  engine::Ref<Manager> self(this);
  if (AdsController* ads = Ads())
    ads->ShowRewardedAd_Admob([self] { if (self) self->ControlTractor(); },
                              [self] { if (self) self->SecondInterReward(); });
}

void Manager::SecondInterReward() {
  engine::Ref<Manager> self(this);
  if (AdsController* ads = Ads())
    ads->ShowRewardedInterstitialAd_Admob([self] { if (self) self->ControlTractor(); }, [] {});
}

void Manager::WeatherControll(int wth) {
  SetKey(keys::weather, wth);
  engine::Ref<Manager> self(this);
  if (AdsController* ads = Ads())
    ads->ShowRewardedAd_Admob([self] { if (self) self->RewardBtnAds(); },
                              [self] { if (self) self->InterRewardAds(); });
}

void Manager::InterRewardAds() {
  engine::Ref<Manager> self(this);
  if (AdsController* ads = Ads())
    ads->ShowRewardedInterstitialAd_Admob([self] { if (self) self->RewardBtnAds(); }, [] {});
}

// --- music ----------------------------------------------------------------------------------------

void Manager::MusicControl() {
  switch (music) {
    case 0:
      SetActive(mone, true);
      SetActive(mtwo, false);
      SetActive(mthree, false);
      music = 1;
      break;
    case 1:
      SetActive(mtwo, true);
      SetActive(mone, false);
      SetActive(mthree, false);
      music = 2;
      break;
    case 2:
      SetActive(mthree, true);
      SetActive(mone, false);
      SetActive(mtwo, false);
      music = 0;
      break;
    default:
      break;
  }
}

// --- leaving the race -------------------------------------------------------------------------------

void Manager::NextBtn() {
  if (leaving) return;
  leaving = true;
  SetActive(LoadingPanel, true);
  int target;
  if (IsRiceField()) {
    if (RiceLevel() > kRiceLastLevel - 1) {
      // The new field's level goes in before "fields", so the field and its level never disagree.
      SetKey(keys::cornlevel, 0);
      SetKey(keys::fields, 2);
      target = kCornScene;
    } else {
      SetKey(keys::chonelevel, RiceLevel() + 1);
      target = kRiceScene;
    }
  } else {
    if (CornLevel() > kCornLastLevel - 1) {
      SetKey(keys::chonelevel, 0);
      SetKey(keys::fields, 1);
      target = kRiceScene;
    } else {
      SetKey(keys::cornlevel, CornLevel() + 1);
      target = kCornScene;
    }
  }
  StartCoroutine(LoadScene(target, kLoadingSeconds));
}

void Manager::RestartBtn() {
  if (leaving) return;
  leaving = true;
  SetActive(LoadingPanel, true);
  SetKey(keys::aicoins, 900);
  engine::Time::timeScale = 1.0f;
  StartCoroutine(LoadScene(RaceScene(), kLoadingSeconds));
}

void Manager::HomeBtn() {
  if (leaving) return;
  leaving = true;
  engine::Time::timeScale = 1.0f;
  SetActive(LoadingPanel, true);
  StartCoroutine(LoadScene(kMenuScene, kLoadingSeconds));
}

void Manager::PracticeModd() {
  if (leaving) return;
  leaving = true;
  SetActive(LoadingPanel, true);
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
