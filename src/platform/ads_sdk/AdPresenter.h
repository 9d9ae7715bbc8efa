#pragma once

#include <cstdint>
#include <map>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace engine::ads {

// What the ad network puts on screen, drawn with the UI widgets on a canvas above everything else
// (so windowed and headless runs have the same objects): the banners at their positions and sizes,
// and a full-screen ad as a labelled test overlay with its format, a countdown and a close button
// ("CloseAdBtn"). It also runs the network's main-thread deliveries each frame. It lives on its
// own object ("AdsSdk") that survives scene loads; the network makes it on first use.
class AdPresenter : public Component {
 public:
  static constexpr int kSortingOrder = 32000;  // above the game's canvases and their drop-downs

  static AdPresenter* Create();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Lays the widgets out for the network's current state (Update calls it after the deliveries).
  void Sync();

 private:
  void BuildOverlay();
  SceneObject* BannerWidget(std::uint64_t id);

  Ref<SceneObject> banners_;
  Ref<SceneObject> overlay_;
  Ref<Text> formatLabel_;
  Ref<Text> unitLabel_;
  Ref<Text> countdownLabel_;
  Ref<Button> closeButton_;
  std::map<std::uint64_t, Ref<SceneObject>> bannerWidgets_;
};

}  // namespace engine::ads
