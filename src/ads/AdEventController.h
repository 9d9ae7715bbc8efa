#pragma once

#include "platform/core/Component.h"
#include "platform/ui/UiEvent.h"

namespace game {

// A placement: its enable and disable raise editor-set events (bound to banner operations or
// anything else), and it offers the banner operations to bind.
class AdEventController : public engine::Component {
 public:
  engine::UiEvent<> onEnable;
  engine::UiEvent<> onDisable;

  void OnEnable() override;
  void OnDisable() override;

  // The simple banners are gone from the game: these only say that they were asked for.
  void Show_SimpleBanner_Top();
  void Show_SimpleBanner_TopRight();
  void Show_SimpleBanner_TopLeft();
  void Hide_SimpleBanner_Top();
  void Hide_SimpleBanner_TopRight();
  void Hide_SimpleBanner_TopLeft();
  void Show_MrectBanner_BottomLeft();
  void Hide_MrectBanner_BottomLeft();
};

}  // namespace game
