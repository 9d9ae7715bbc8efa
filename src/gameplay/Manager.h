#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {
class SceneObject;
class Slider;
class Text;
class Material;
class SkyMaterial;
}  // namespace engine

namespace game {

// The race scene's controller (rice scene 2 and corn scene 3 alike): sets the scene up from the
// stored keys, runs the opening up to the rival's start, holds what the field tasks, the rival and
// the result panels reach through Instance, and carries out the race screen's buttons. It moves no
// vehicle and decides no winner.
class Manager : public engine::Component {
 public:
  static inline engine::Ref<Manager> Instance;

  static constexpr float kIntroSeconds = 6.0f;    // intro panel on a field's first level
  static constexpr float kVersusSeconds = 6.0f;   // versus panel before the rival starts
  static constexpr float kLoadingSeconds = 10.0f; // loading overlay before a scene load
  static constexpr int kRestartRivalCoins = 900;  // the rival's coins when a level is replayed

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> Positions;  // the player's start pose
  engine::Ref<engine::SceneObject> Normallvl;  // rice race content, on when "fields" is 1
  std::vector<engine::Ref<engine::SceneObject>> ainame;      // rival name labels, by "ainme"
  std::vector<engine::Ref<engine::SceneObject>> PlyrFasl;    // the player's field patches
  std::vector<engine::Ref<engine::SceneObject>> AiFasl;      // the rival's field patches
  std::vector<engine::Ref<engine::SceneObject>> TractorPly;  // player tractors, by "tractor"
  engine::Ref<engine::SceneObject> AiPlayer;      // the rival, switched on when the versus panel closes
  engine::Ref<engine::SceneObject> Complete;      // level-complete panel
  engine::Ref<engine::SceneObject> FailLevel;     // level-failed panel
  engine::Ref<engine::SceneObject> DisplayP;      // finish display
  engine::Ref<engine::SceneObject> ControlerBtn;  // on-screen driving controls
  engine::Ref<engine::SceneObject> LoadingPanel;
  engine::Ref<engine::SceneObject> PausePanel;
  engine::Ref<engine::SceneObject> StartLoading;  // intro panel
  engine::Ref<engine::SceneObject> VSp;           // versus panel
  engine::Ref<engine::SceneObject> Rains;         // rain effect
  engine::Ref<engine::Slider> Progress;           // player's worked patches
  engine::Ref<engine::Slider> AiProgress;         // rival's worked patches
  std::shared_ptr<engine::Material> NewMat;       // crop material shared with the patches
  std::vector<std::shared_ptr<engine::SkyMaterial>> skyboxes;  // 0 rain sky, 1 sunny sky
  engine::Ref<engine::Text> pnametxt;             // player's name during the race
  engine::Ref<engine::Text> Stagesin;             // level number
  engine::Ref<engine::SceneObject> mone, mtwo, mthree;  // music objects
  engine::Ref<engine::SceneObject> Stering;       // "to steering wheel" button (touch controls in use)
  engine::Ref<engine::SceneObject> Rightlft;      // "to touch buttons" button (steering wheel in use)
  engine::Ref<engine::SceneObject> RainsBtn;      // "to rain" button (sunny)
  engine::Ref<engine::SceneObject> DayBtn;        // "to sunny" button (rain)

  // --- state ------------------------------------------------------------------------------------
  int music = 0;
  // A scene load is on its way: the leaving buttons (next, restart, home, practice) do nothing
  // more, so a second tap during the loading wait cannot skip a level or pay the rival twice.
  bool leaving = false;

  // --- buttons ----------------------------------------------------------------------------------
  void RightLeftBtn();
  void StearingBtn();
  void WeatherControll(int wth);
  void MusicControl();
  void NextBtn();
  void RestartBtn();
  void HomeBtn();
  void PauseBtnFun();
  void ResumeBtn();
  void PracticeModd();

  // --- internal steps (public so delayed calls and advertisement callbacks can name them) -------
  void RewardBtnAds();   // applies the stored weather
  void ControlTractor(); // applies the stored controls
  void SecondInterReward();
  void InterRewardAds();
  void VSPanel();
  void VSActiveoff();
  engine::Routine LoadScene(int scene, float delay);

  // The tractor at "tractor" (entry 0 for a stored index past the list); nullptr when absent.
  engine::SceneObject* StoredTractor() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool BeginLeaving();
  std::function<void()> Later(void (Manager::*op)());
  void OfferReward(void (Manager::*apply)(), void (Manager::*secondChance)());
  void OfferRewardedInterstitial(void (Manager::*apply)());
};

}  // namespace game
