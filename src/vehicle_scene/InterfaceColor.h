#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class Image;
class Slider;
}  // namespace engine

namespace game {

// Tints a set of HUD images with one colour, picked with three sliders (red, green, blue) when
// they are there. Each image keeps its own alpha.
class InterfaceColor : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Image>> huds;
  engine::Color hudColor = engine::Color::white;
  engine::Ref<engine::Slider> hudColor_R;
  engine::Ref<engine::Slider> hudColor_G;
  engine::Ref<engine::Slider> hudColor_B;

  void Start() override;
  void Update() override;

 private:
  bool SlidersExist() const { return hudColor_R.exists() && hudColor_G.exists() && hudColor_B.exists(); }
};

}  // namespace game
