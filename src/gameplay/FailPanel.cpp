#include "gameplay/FailPanel.h"

#include <string>

#include "gameplay/GameKeys.h"
#include "gameplay/WinnerPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
void ActivateAt(const std::vector<engine::Ref<engine::SceneObject>>& list, std::string_view key) {
  if (list.empty()) return;
  if (auto* obj = list[static_cast<std::size_t>(IndexKey(key, list.size()))].get()) obj->SetActive(true);
}
}  // namespace

void FailPanel::OnEnable() {
  AddToKey(keys::aicoins, kPayout);
  ActivateAt(AiAvatar, keys::aiavtr);
  ActivateAt(AiName, keys::ainme);
  if (AiCoins.exists()) AiCoins->text = std::to_string(GetKey(keys::aicoins));
  StartCoroutine(StartAvatr(1.0f));
}

engine::Routine FailPanel::StartAvatr(float delay) { return PulseInTurn(AnimatnObj, delay); }

}  // namespace game
