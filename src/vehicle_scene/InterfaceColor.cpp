/*
 * Paints one colour onto a list of HUD images every frame, reading it from the sliders when all
 * three exist.
 */
#include "vehicle_scene/InterfaceColor.h"

#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace game {

void InterfaceColor::Start() {
  if (huds.empty()) setEnabled(false);
  // The sliders take over hudColor first; otherwise the first Update would replace it with their
  // own initial values.
  if (SlidersExist()) {
    hudColor_R->setValue(hudColor.r);
    hudColor_G->setValue(hudColor.g);
    hudColor_B->setValue(hudColor.b);
  }
}

void InterfaceColor::Update() {
  if (SlidersExist()) hudColor = engine::Color(hudColor_R->value(), hudColor_G->value(), hudColor_B->value(), 1.0f);
  for (const engine::Ref<engine::Image>& image : huds) {
    if (!image.exists()) continue;
    image->color = engine::Color(hudColor.r, hudColor.g, hudColor.b, image->color.a);
  }
}

}  // namespace game
