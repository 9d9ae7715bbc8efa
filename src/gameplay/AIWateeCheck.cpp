#include "gameplay/AIWateeCheck.h"

#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"

namespace game {

void AIWateeCheck::OnEnable() {
  FaslCheck = true;
  ScndCheck = false;
  SetKey(keys::aiwater, 1);
}

void AIWateeCheck::Update() {
  if (GetKey(keys::aiwater) != 1 || !FaslCheck) return;
  fields::SetActive(Waterpart, true);
  StartCoroutine(WaterStep());
  FaslCheck = false;
}

engine::Routine AIWateeCheck::WaterStep() {
  if (GetKey(keys::aiwater) != 1 || !FaslCheck) co_return;
  co_await engine::WaitForSeconds{kStepSeconds};
  if (!ScndCheck) FaslCheck = true;
  while (!Allfasl.empty()) {
    engine::Ref<engine::SceneObject> crop = Allfasl.front();
    Allfasl.erase(Allfasl.begin());
    if (crop.exists()) {
      fields::SetStage(crop.get(), 2, true);
      break;
    }
  }
}

}  // namespace game
