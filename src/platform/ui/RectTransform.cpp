/*
 * Turns anchors, pivot, sizeDelta and anchoredPosition into a local rectangle and a map to screen
 * pixels, and solves back for those fields when a size, an offset or a screen position is asked
 * for. Nothing is cached: each geometry query recurses through Compute up the parents and combines
 * their maps on the way back, so a changed field, parent or screen size shows in the next query.
 * Rotation and scale live in the scene object.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Canvas.h"

namespace engine {

namespace {

// A root canvas covers the screen: its rect is the screen in canvas units around its centre.
Canvas* RootCanvasOn(const SceneObject* obj) {
  if (!obj) return nullptr;
  Canvas* c = obj->GetComponent<Canvas>();
  return (c && c->isRootCanvas()) ? c : nullptr;
}

Vector2 ScreenPixels() {
  const auto& in = InputDevices::current();
  return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

struct PresetAnchors {
  Vector2 min, max, pivot;
};

// y runs upwards, so 1 is the top edge. The pivot matches a point anchor and takes the middle of a
// stretched axis, so TopLeft with a zero anchoredPosition lies flush in the parent's corner.
PresetAnchors AnchorsOf(AnchorPreset p) {
  switch (p) {
    case AnchorPreset::TopLeft: return {{0, 1}, {0, 1}, {0, 1}};
    case AnchorPreset::TopCenter: return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
    case AnchorPreset::TopRight: return {{1, 1}, {1, 1}, {1, 1}};
    case AnchorPreset::MiddleLeft: return {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};
    case AnchorPreset::MiddleCenter: return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    case AnchorPreset::MiddleRight: return {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}};
    case AnchorPreset::BottomLeft: return {{0, 0}, {0, 0}, {0, 0}};
    case AnchorPreset::BottomCenter: return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}};
    case AnchorPreset::BottomRight: return {{1, 0}, {1, 0}, {1, 0}};
    case AnchorPreset::HorStretchTop: return {{0, 1}, {1, 1}, {0.5f, 1}};
    case AnchorPreset::HorStretchMiddle: return {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}};
    case AnchorPreset::HorStretchBottom: return {{0, 0}, {1, 0}, {0.5f, 0}};
    case AnchorPreset::VertStretchLeft: return {{0, 0}, {0, 1}, {0, 0.5f}};
    case AnchorPreset::VertStretchCenter: return {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}};
    case AnchorPreset::VertStretchRight: return {{1, 0}, {1, 1}, {1, 0.5f}};
    case AnchorPreset::StretchAll: return {{0, 0}, {1, 1}, {0.5f, 0.5f}};
  }
  return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
}

}  // namespace

RectTransform* RectTransform::Create(std::string name, SceneObject* parent, bool stretch) {
  SceneObject* obj = SceneObject::Create(std::move(name), parent);
  auto* rt = obj->AddComponent<RectTransform>();
  if (stretch) rt->Stretch();
  return rt;
}

RectTransform* RectTransform::Of(const SceneObject* obj) { return obj ? obj->GetComponent<RectTransform>() : nullptr; }

// Without a scene object the rotation and scale getters return neutral values (zero, identity,
// one) and the setters do nothing.
float RectTransform::localEulerZ() const { return sceneObject() ? sceneObject()->localEulerAngles().z : 0.0f; }

void RectTransform::setLocalEulerZ(float degrees) {
  if (!sceneObject()) return;
  Vector3 e = sceneObject()->localEulerAngles();
  e.z = degrees;
  sceneObject()->setLocalEulerAngles(e);
}

Quaternion RectTransform::localRotation() const { return sceneObject() ? sceneObject()->localRotation() : Quaternion::identity; }

void RectTransform::setLocalRotation(const Quaternion& q) {
  if (sceneObject()) sceneObject()->setLocalRotation(q);
}

Vector3 RectTransform::localEulerAngles() const { return sceneObject() ? sceneObject()->localEulerAngles() : Vector3::zero; }

void RectTransform::setLocalEulerAngles(const Vector3& e) {
  if (sceneObject()) sceneObject()->setLocalEulerAngles(e);
}

Vector3 RectTransform::localScale() const { return sceneObject() ? sceneObject()->localScale() : Vector3::one; }

void RectTransform::setLocalScale(const Vector3& s) {
  if (sceneObject()) sceneObject()->setLocalScale(s);
}

void RectTransform::SetAnchorPreset(AnchorPreset preset, bool setPivot) {
  const PresetAnchors a = AnchorsOf(preset);
  anchorMin = a.min;
  anchorMax = a.max;
  if (setPivot) pivot = a.pivot;
  for (int axis = 0; axis < 2; ++axis) {
    // Only a stretched axis is reset: HorStretchTop zeroes x to span the parent but keeps
    // sizeDelta.y as the height.
    if (anchorMin[axis] != anchorMax[axis]) {
      sizeDelta[axis] = 0.0f;
      anchoredPosition[axis] = 0.0f;
    }
  }
}

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1.0f - pivot.x), anchoredPosition.y + sizeDelta.y * (1.0f - pivot.y)};
}

void RectTransform::setOffsetMin(Vector2 v) {
  // Moves the lower-left corner alone; the pivot shifts by just the share of o that keeps
  // offsetMax in place. With pivot 0.5, sizeDelta 100 and anchoredPosition 0, moving offsetMin
  // from -50 to -30 gives sizeDelta 80 and anchoredPosition 10, so offsetMax stays 50.
  const Vector2 o = v - offsetMin();
  sizeDelta -= o;
  anchoredPosition += Vector2(o.x * (1.0f - pivot.x), o.y * (1.0f - pivot.y));
}

void RectTransform::setOffsetMax(Vector2 v) {
  const Vector2 o = v - offsetMax();
  sizeDelta += o;
  anchoredPosition += Vector2(o.x * pivot.x, o.y * pivot.y);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const int i = axis == RectAxis::Horizontal ? 0 : 1;
  const Vector2 parentSize = parentRect().size();
  // Compute adds sizeDelta to the span between the anchors, so that span is taken off here. In a
  // parent 800 wide with anchors 0 and 1, a size of 600 stores -200; with equal anchors sizeDelta
  // is the size itself.
  sizeDelta[i] = size - parentSize[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::setSize(Vector2 size) {
  SetSizeWithCurrentAnchors(RectAxis::Horizontal, size.x);
  SetSizeWithCurrentAnchors(RectAxis::Vertical, size.y);
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

RectTransform* RectTransform::parentRectTransform() const {
  SceneObject* o = sceneObject();
  // Looks one level up only: a plain parent object ends the chain and the rectangle lays out
  // against the screen, whereas rootCanvas() walks past such objects.
  return (o && o->parent()) ? o->parent()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::rootCanvas() const {
  for (const SceneObject* o = sceneObject(); o; o = o->parent())
    if (Canvas* c = RootCanvasOn(o)) return c;
  return nullptr;
}

// One walk from the root down gives both the rectangle and its map to the screen; every geometry
// query goes through here, so it is linear in the depth.
void RectTransform::Compute(UiAffine& toScreen, Rect& r, Vector2* localPos) const {
  SceneObject* o = sceneObject();
  // A root canvas ignores its own anchors, rotation and scale. Its origin is its centre, so the
  // map scales first and then moves the origin to the middle of the screen: (0, 0) lands on (960,
  // 540) at 1920 by 1080.
  if (Canvas* c = RootCanvasOn(o)) {
    const Vector2 screen = ScreenPixels();
    const Vector2 s = c->canvasSize();
    r = {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    toScreen = UiAffine::Translate({screen.x * 0.5f, screen.y * 0.5f}) * UiAffine::Scale(c->scaleFactor());
    if (localPos) *localPos = Vector2::zero;
    return;
  }
  UiAffine parentMap;
  Rect pr;
  if (const RectTransform* p = parentRectTransform()) {
    p->Compute(parentMap, pr, nullptr);
  } else {
    const Vector2 s = ScreenPixels();
    pr = {0, 0, s.x, s.y};  // against the screen itself, one unit per pixel
  }
  // Anchors are fractions of the parent's rectangle, turned here into points in its local space.
  // With a parent from x -400 to 400, anchors 0 and 1, sizeDelta.x -200 and pivot 0.5, size.x is
  // 600, r starts at -300 and lp.x is 0.
  const Vector2 aMin{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
  const Vector2 aMax{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
  const Vector2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
  r = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  const Vector2 lp{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x, aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
  if (localPos) *localPos = lp;
  UiAffine local = UiAffine::Translate(lp);
  if (o) {
    // Only the in-plane part of the rotation shows: project the rotated axes onto the screen.
    const Quaternion& q = o->localRotation();
    const Vector3& sc = o->localScale();
    // The z parts of both axes are dropped, so a turn of 60 degrees about x shows the rectangle at
    // half its height.
    const Vector3 ax = q * Vector3(sc.x, 0, 0);
    const Vector3 ay = q * Vector3(0, sc.y, 0);
    local = local * UiAffine{ax.x, ax.y, ay.x, ay.y, 0, 0};
  }
  // A point is scaled and turned about the pivot, moved to lp, and only then carried through the
  // parent's map.
  toScreen = parentMap * local;
}

Rect RectTransform::parentRect() const {
  if (const RectTransform* p = parentRectTransform()) return p->rect();
  const Vector2 s = ScreenPixels();
  return {0, 0, s.x, s.y};
}

Rect RectTransform::rect() const {
  UiAffine m;
  Rect r;
  Compute(m, r, nullptr);
  return r;
}

Vector2 RectTransform::localPosition2D() const {
  UiAffine m;
  Rect r;
  Vector2 lp;
  Compute(m, r, &lp);
  return lp;
}

UiAffine RectTransform::parentToScreen() const {
  if (const RectTransform* p = parentRectTransform()) return p->localToScreen();
  return {};
}

UiAffine RectTransform::localToScreen() const {
  UiAffine m;
  Rect r;
  Compute(m, r, nullptr);
  return m;
}

// The determinant is the area factor, so its root is the mean scale: 2 by 2 gives 4, then 2.
// Mirrored widgets have a negative one, hence fabs.
float RectTransform::screenScale() const { return std::sqrt(std::fabs(localToScreen().determinant())); }

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  UiAffine m;
  Rect r;
  Compute(m, r, nullptr);
  const Vector2 p[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
                        m.Apply({r.xMax(), r.yMin()})};
  for (int i = 0; i < 4; ++i) corners[i] = Vector3(p[i].x, p[i].y, 0.0f);
}

Rect RectTransform::screenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  // Once the widget is turned any corner can be the outermost: a square of side 100 turned 45
  // degrees gives a box about 141 wide.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = Mathf::Min(x0, c[i].x);
    x1 = Mathf::Max(x1, c[i].x);
    y0 = Mathf::Min(y0, c[i].y);
    y1 = Mathf::Max(y1, c[i].y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

Vector3 RectTransform::position() const {
  const Vector2 p = localToScreen().Apply({0, 0});
  return {p.x, p.y, 0.0f};
}

void RectTransform::setPosition(const Vector3& screen) {
  if (RootCanvasOn(sceneObject())) return;  // a root canvas always covers the screen
  // Both points are in the parent's local space, where anchoredPosition is a plain added term, so
  // their difference can be added to it whatever the anchors and pivot are.
  const Vector2 want = parentToScreen().Inverse().Apply({screen.x, screen.y});
  anchoredPosition += want - localPosition2D();
}

bool RectTransform::Contains(Vector2 screenPoint) const {
  UiAffine m;
  Rect r;
  Compute(m, r, nullptr);
  // A zero scale on either axis leaves the map without an inverse, so such a widget is never hit.
  if (m.determinant() == 0.0f) return false;
  const Vector2 local = m.Inverse().Apply(screenPoint);
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine
