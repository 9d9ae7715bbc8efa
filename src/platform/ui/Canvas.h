#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"

namespace engine {

class RectTransform;

// A screen-space overlay canvas. Its object's RectTransform covers the screen; children lay out in
// canvas units. scaleFactor = min(screenW / 1920, screenH / 1080) with the default reference, so
// the reference rectangle always fits and anchors stretch the rest. Root canvases draw and take
// pointers in sortingOrder (higher on top; equal orders in scene order). A canvas nested in
// another only groups: it draws with its root canvas.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Vector2 referenceResolution{1920.0f, 1080.0f};

  Canvas();
  ~Canvas() override;
  void Awake() override;  // adds the RectTransform when missing
  void OnEnable() override;
  void OnDisable() override;

  // Screen pixels per canvas unit, from the current screen size (InputDevices).
  float scaleFactor() const;
  // The same for a screen of screenW x screenH pixels and a reference resolution.
  static float ScaleFactorFor(float screenW, float screenH, Vector2 reference = {1920.0f, 1080.0f});
  // The canvas size in canvas units (screen / scaleFactor).
  Vector2 canvasSize() const;
  // Screen size in pixels.
  static Vector2 screenSize();
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  RectTransform* rectTransform() const;

  // Active and enabled root canvases in draw order (lowest sortingOrder first; ties in creation
  // order). Canvases keep a list of themselves, so this never walks the 3D scene.
  static std::vector<Canvas*> ActiveRootCanvases();
  // The same list written into `out` (cleared first), so a caller that keeps its vector between
  // frames makes no allocation.
  static void ActiveRootCanvases(std::vector<Canvas*>& out);

 private:
  std::uint64_t serial_;
};

}  // namespace engine
