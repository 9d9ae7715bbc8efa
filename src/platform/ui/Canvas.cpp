/*
 * Keeps a list of enabled canvases and derives from it the sorted root canvases to draw. Sizes are
 * computed from the current screen on each call, so nothing has to be refreshed after a resize.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> list;
  return list;
}
// Numbers canvases in creation order. The serial breaks sorting ties, so disabling and enabling a
// canvas again, which moves it to the end of the list, does not change its place in the draw
// order.
std::uint64_t nextSerial = 0;
}  // namespace

Canvas::Canvas() : serial_(++nextSerial) {}

Canvas::~Canvas() { std::erase(Enabled(), this); }

void Canvas::OnEnable() {
  auto& list = Enabled();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) sceneObject()->AddComponent<RectTransform>();
}

Vector2 Canvas::screenSize() {
  const auto& in = InputDevices::current();
  return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

float Canvas::ScaleFactorFor(float screenW, float screenH, Vector2 reference) {
  if (reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  // The smaller ratio wins: a 2560 x 1080 screen with the default reference gives min(1.33, 1) =
  // 1, so the canvas is 2560 units wide. A zero screen size falls back to 1, which keeps
  // canvasSize from dividing by zero.
  const float f = Mathf::Min(screenW / reference.x, screenH / reference.y);
  return f > 0.0f ? f : 1.0f;
}

float Canvas::scaleFactor() const {
  const Vector2 s = screenSize();
  return ScaleFactorFor(s.x, s.y, referenceResolution);
}

Vector2 Canvas::canvasSize() const {
  const float f = scaleFactor();
  const Vector2 s = screenSize();
  return {s.x / f, s.y / f};
}

bool Canvas::isRootCanvas() const {
  // A Canvas component on an ancestor counts even when it is disabled.
  for (const SceneObject* o = sceneObject() ? sceneObject()->parent() : nullptr; o; o = o->parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  // Climbs to the top without stopping at the first match, so the outermost canvas wins.
  for (const SceneObject* o = sceneObject() ? sceneObject()->parent() : nullptr; o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

std::vector<Canvas*> Canvas::ActiveRootCanvases() {
  std::vector<Canvas*> out;
  ActiveRootCanvases(out);
  return out;
}

void Canvas::ActiveRootCanvases(std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : Enabled())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->serial_ < b->serial_;
  });
}

}  // namespace engine
