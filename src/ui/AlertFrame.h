#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

// The alert dialog's frame. The dialog sizes only its message box; the frame (a child of that box,
// drawn behind the message) grows around it each frame to make room for the title bar and the
// buttons that are showing, and is never narrower than those need. `chrome` (a sibling drawn over
// the message, holding the title bar and the buttons) gets the same rectangle; the buttons are
// spread evenly along its bottom. The frame never leaves the area the box lies in: a message too
// long for the screen still leaves its title and buttons on screen, over the overflowing text.
class AlertFrame : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> chrome;
  engine::Ref<engine::SceneObject> titleBar;
  engine::Ref<engine::Text> titleText;
  std::vector<engine::Ref<engine::SceneObject>> buttons;  // in order, left to right
  float padding = 48.0f;         // frame edge to message, each side
  float titleHeight = 84.0f;     // room the title bar takes above the message
  float titleInset = 14.0f;      // the title bar's inset from the frame's edges
  float titlePadding = 40.0f;    // kept free either side of the title text, inside the bar
  float buttonsHeight = 128.0f;  // room the button row takes below the message
  float buttonSpacing = 40.0f;
  float screenMargin = 16.0f;    // kept free between the frame and the edges of the box's area

  void LateUpdate() override;
  // Lays the frame out now (the prefab calls it too, so the first frame draws in place).
  void Fit();
};

}  // namespace game
