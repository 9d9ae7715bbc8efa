/*
 * Gives drawable UI components their rectangle, canvas lookup, rectangular hit test and tint
 * cross-fade. CrossFadeColor with a positive duration only records the start, target and length;
 * the tint moves when UpdateFade is called, and a fadeDuration_ of zero means no fade is running.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) sceneObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  if (RectTransform* rt = rectTransform())
    if (Canvas* c = rt->rootCanvas()) return c;
  return GetComponentInParent<Canvas>();
}

void Graphic::CrossFadeColor(const Color& target, float duration) {
  if (duration <= 0.0f) {
    tint_ = fadeTo_ = target;
    fadeDuration_ = 0.0f;
    return;
  }
  if (fadeDuration_ > 0.0f && fadeTo_ == target) return;  // already heading there
  // Starts from the tint as it stands now, so redirecting a fade half way causes no jump.
  fadeFrom_ = tint_;
  fadeTo_ = target;
  fadeTime_ = 0.0f;
  fadeDuration_ = duration;
}

void Graphic::UpdateFade(float unscaledDt) {
  if (fadeDuration_ <= 0.0f) return;
  fadeTime_ += unscaledDt;
  if (fadeTime_ >= fadeDuration_) {
    tint_ = fadeTo_;
    fadeDuration_ = 0.0f;
  } else {
    tint_ = Color::Lerp(fadeFrom_, fadeTo_, fadeTime_ / fadeDuration_);
  }
}

bool Graphic::Raycast(Vector2 screenPoint) const {
  const RectTransform* rt = rectTransform();
  return rt && rt->Contains(screenPoint);
}

}  // namespace engine
