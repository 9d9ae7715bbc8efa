/*
 * Opening the panel picks its buttons from the stored field and level and schedules the payout,
 * which goes to the balance named by WinnerCheck. Update reads both balances back from the store,
 * so the payout shows without a further call.
 */
#include "gameplay/MissionFinish.h"

#include <string>

#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace game {

void MissionFinish::OnEnable() {
  const bool rice = IsRiceField();
  const bool lastLevel = rice ? RiceLevel() > kRiceLastLevel - 1 : CornLevel() > kCornLastLevel - 1;
  if (lastLevel) {
    if (PlayAgian.exists()) PlayAgian->SetActive(true);
  } else {
    if (NextBtn.exists()) NextBtn->SetActive(true);
    if (Pagt.exists()) Pagt->SetActive(true);
  }
  Invoke(&MissionFinish::AnimationOn, kPayoutSeconds);
}

void MissionFinish::AnimationOn() {
  // Read when the delay ends, not when the panel opens; a value other than 2 or 1 pays neither
  // side.
  const int winner = GetKey(keys::WinnerCheck);
  if (winner == kWinnerPlayer) {
    if (Winner.exists()) Winner->SetActive(true);
    AddToKey(keys::ucoins, kPayout);
  } else if (winner == kWinnerRival) {
    if (Looser.exists()) Looser->SetActive(true);
    AddToKey(keys::aicoins, kPayout);
  }
}

void MissionFinish::Update() {
  if (UserCoins.exists()) UserCoins->text = std::to_string(GetKey(keys::ucoins));
  if (AiCoins.exists()) AiCoins->text = std::to_string(GetKey(keys::aicoins));
}

}  // namespace game
