/*
 * Each enable makes a watering step due again; updates pass this state to the shared watering
 * tick.
 */
#include "gameplay/AIWateeCheck.h"

#include "gameplay/GameKeys.h"
#include "gameplay/Watering.h"

namespace game {

void AIWateeCheck::OnEnable() {
  FaslCheck = true;
  ScndCheck = false;
  SetKey(keys::aiwater, 1);
}

void AIWateeCheck::Update() { watering::Tick(*this, Waterpart, FaslCheck, ScndCheck, Allfasl, kStepSeconds); }

}  // namespace game
