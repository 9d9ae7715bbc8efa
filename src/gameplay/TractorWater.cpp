#include "gameplay/TractorWater.h"

#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/animation/Animation.h"
#include "platform/core/SceneObject.h"

namespace game {

namespace {
void SetButtonAnimation(const engine::Ref<engine::SceneObject>& btn, bool on) {
  if (engine::SceneObject* o = btn.get())
    if (auto* anim = o->GetComponent<engine::Animation>()) anim->setEnabled(on);
}
}  // namespace

void TractorWater::Awake() {
  if (!instance.exists()) instance = this;
}

void TractorWater::Start() {
  Check = false;
  ScndCheck = false;
  fields::SetActive(Waterpart, false);
  SetKey(keys::aiwater, 1);
  SetButtonAnimation(Btn, true);  // draws the eye to the button until it is used
}

void TractorWater::WaterFun() {
  Check = true;
  ScndCheck = false;
  SetButtonAnimation(Btn, false);
}

void TractorWater::Wateroff() {
  Check = false;
  ScndCheck = true;
  fields::SetActive(Waterpart, false);
  SetButtonAnimation(Btn, true);
}

void TractorWater::Update() {
  if (GetKey(keys::aiwater) != 1 || !Check) return;
  fields::SetActive(Waterpart, true);
  StartCoroutine(WaterStep());
  Check = false;
}

engine::Routine TractorWater::WaterStep() {
  if (GetKey(keys::aiwater) != 1 || !Check) co_return;
  co_await engine::WaitForSeconds{kStepSeconds};
  // A stop while the step waited lets this crop finish and starts no further step.
  if (!ScndCheck) Check = true;
  while (!Allfasl.empty()) {
    engine::Ref<engine::SceneObject> crop = Allfasl.front();
    Allfasl.erase(Allfasl.begin());
    // A crop gone from the scene is passed over rather than costing a step.
    if (crop.exists()) {
      fields::SetStage(crop.get(), 2, true);
      break;
    }
  }
}

}  // namespace game
