#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Vector2.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

class Canvas;
class RectTransform;

// Base of everything the UI draws (Image, Text). `color` is the designer's colour; a Selectable's
// transition writes a separate tint (so game code that sets `color` is never overwritten), and
// the draw colour is color * tint * the canvas groups' alpha. Needs a RectTransform on its object
// (added on creation when missing).
class Graphic : public Component {
 public:
  Color color = Color::white;
  bool raycastTarget = true;

  void Awake() override;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  // The transition tint (white when no Selectable drives it).
  const Color& tint() const { return tint_; }
  void setTint(const Color& c) { tint_ = c; }
  // Moves the tint to target over duration seconds of unscaled time (0: at once).
  void CrossFadeColor(const Color& target, float duration);
  // Advances a running cross-fade (the renderer and the event system call this once a frame).
  void UpdateFade(float unscaledDt);

  // color * tint (before canvas-group alpha).
  Color drawColor() const { return color * tint_; }

  // Whether a pointer at this screen point hits this graphic (inside its rectangle by default).
  virtual bool Raycast(Vector2 screenPoint) const;
  // Writes its geometry in local rectangle space; the renderer sets the builder's transform and
  // colour first. rasterScale is screen pixels per canvas unit (for crisp glyphs).
  virtual void Populate(UiMeshBuilder& builder, float rasterScale) = 0;

 private:
  Color tint_ = Color::white;
  Color fadeFrom_ = Color::white;
  Color fadeTo_ = Color::white;
  float fadeTime_ = 0.0f;
  float fadeDuration_ = 0.0f;
};

}  // namespace engine
