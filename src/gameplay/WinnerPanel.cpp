/*
 * Credits the payout and fills in the avatar, coin total and name whenever the panel is enabled,
 * then starts the coroutine that pulses its objects in turn.
 */
#include "gameplay/WinnerPanel.h"

#include <string>

#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

namespace game {

// The list is taken by value so that the coroutine owns it across its waits.
engine::Routine PulseInTurn(std::vector<engine::Ref<engine::SceneObject>> objects, float delay) {
  co_await engine::WaitForSeconds{delay};
  for (const auto& obj : objects) {
    // Checked again after the wait, since the object may be destroyed in between.
    if (obj.exists()) obj->setLocalScale({1.3f, 1.3f, 1.3f});
    co_await engine::WaitForSeconds{0.2f};
    if (obj.exists()) obj->setLocalScale({1.0f, 1.0f, 1.0f});
    co_await engine::WaitForSeconds{0.1f};
  }
}

void WinnerPanel::OnEnable() {
  // Paid before the total is read below, so the text includes the payout.
  AddToKey(keys::ucoins, kPayout);
  ShowEntryAt(Avatar, keys::avatar);
  if (Totlcoins.exists()) Totlcoins->text = std::to_string(GetKey(keys::ucoins));
  if (Name.exists()) Name->text = engine::SettingsStore::GetString(keys::name);
  StartCoroutine(StartAvatr(1.0f));
}

engine::Routine WinnerPanel::StartAvatr(float delay) { return PulseInTurn(AnimatnObj, delay); }

}  // namespace game
