/*
 * The buttons set two flags, and Update passes them by reference with the crop list to
 * watering::Tick, which starts the timed steps.
 */
#include "gameplay/TractorWater.h"

#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Watering.h"

namespace game {

void TractorWater::Awake() {
  if (!instance.exists()) instance = this;
}

void TractorWater::Start() {
  Check = false;
  ScndCheck = false;
  fields::SetActive(Waterpart, false);
  SetKey(keys::aiwater, 1);
  fields::EnableAnimation(Btn, true);  // draws the eye to the button until it is used
}

void TractorWater::WaterFun() {
  Check = true;
  // Must be false for a finished step to make the next one due; Wateroff sets it to break that
  // chain.
  ScndCheck = false;
  fields::EnableAnimation(Btn, false);
}

void TractorWater::Wateroff() {
  Check = false;
  ScndCheck = true;
  fields::SetActive(Waterpart, false);
  fields::EnableAnimation(Btn, true);
}

void TractorWater::Update() { watering::Tick(*this, Waterpart, Check, ScndCheck, Allfasl, kStepSeconds); }

}  // namespace game
