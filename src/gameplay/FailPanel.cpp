/*
 * Pays the rival first and then fills the panel from the stored keys, so the coin text already
 * includes the payout.
 */
#include "gameplay/FailPanel.h"

#include <string>

#include "gameplay/GameKeys.h"
#include "gameplay/WinnerPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace game {

void FailPanel::OnEnable() {
  AddToKey(keys::aicoins, kPayout);
  // A stored index outside the list shows entry 0; an empty list shows nothing.
  ShowEntryAt(AiAvatar, keys::aiavtr);
  ShowEntryAt(AiName, keys::ainme);
  if (AiCoins.exists()) AiCoins->text = std::to_string(GetKey(keys::aicoins));
  StartCoroutine(StartAvatr(1.0f));
}

engine::Routine FailPanel::StartAvatr(float delay) { return PulseInTurn(AnimatnObj, delay); }

}  // namespace game
