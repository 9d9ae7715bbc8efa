#pragma once

#include <string>

#include "platform/core/Component.h"

namespace game {

// A button target that shows a rewarded advertisement and pays for it: 200 coins for the type
// "coins", nothing for any other.
class Rewarded : public engine::Component {
 public:
  static constexpr int kCoinReward = 200;

  std::string RewardType;  // the kind of reward of the pending request

  void Rewardedshow(const std::string& type);
  void GiveRewards();
  // The failure path: one more try with a rewarded interstitial.
  void ShowRewaInter();
};

}  // namespace game
