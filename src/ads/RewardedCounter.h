#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiEvent.h"

namespace engine {
class AudioClip;
class AudioSource;
class Text;
}  // namespace engine

namespace game {

// Counts the rewarded advertisements watched for one offer, kept in the store under its own key;
// the last one required plays the reward sound and raises _OnRewarded. A used-up offer hides
// itself whenever it is enabled.
class RewardedCounter : public engine::Component {
 public:
  std::string _Vault;  // the store key of this counter
  engine::Ref<engine::Text> _WatchedCountText;
  engine::Ref<engine::Text> _TotalCountText;
  int _WatchCount = 0;
  int _TotalCount = 0;
  std::shared_ptr<engine::AudioClip> _RewardSound;
  std::shared_ptr<engine::AudioClip> _CounterSound;
  engine::UiEvent<> _OnRewarded;
  engine::Ref<engine::AudioSource> _aS;

  void OnEnable() override;
  void ShowRewarded();
  // The counting step, run as the reward of a watched advertisement (bound where the offer's
  // button asks for one).
  void Rewarded();
  void Destroyit();
};

}  // namespace game
