#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/ui/UiAffine.h"

namespace engine {

class Canvas;
class SceneObject;

// The nine corner/edge/centre presets and the stretch presets of the editor's anchor picker.
enum class AnchorPreset {
  TopLeft, TopCenter, TopRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  BottomLeft, BottomCenter, BottomRight,
  HorStretchTop, HorStretchMiddle, HorStretchBottom,
  VertStretchLeft, VertStretchCenter, VertStretchRight,
  StretchAll,
};

enum class RectAxis { Horizontal, Vertical };

// The layout rectangle of a UI object. Sizes and positions are canvas units (reference pixels);
// the screen is pixels with the origin bottom-left, y up. Rotation and scale are the scene
// object's own local rotation and scale (so code that turns a needle through its scene object
// turns the widget); only the in-plane part of the rotation matters.
//
// The parent rectangle is the parent's RectTransform, or for a root canvas the whole screen in
// canvas units (screen / scaleFactor). A RectTransform without any RectTransform or canvas above
// it lays out against the screen at scale 1.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100.0f, 100.0f};
  Vector2 anchoredPosition{0.0f, 0.0f};

  // A new scene object with a RectTransform under parent (stretched over it when stretch).
  static RectTransform* Create(std::string name, SceneObject* parent, bool stretch = false);
  // The RectTransform of obj, or nullptr.
  static RectTransform* Of(const SceneObject* obj);

  // --- rotation and scale (the scene object's) ----------------------------------------------------
  float localEulerZ() const;
  void setLocalEulerZ(float degrees);  // keeps the x and y angles
  Quaternion localRotation() const;
  void setLocalRotation(const Quaternion& q);
  Vector3 localEulerAngles() const;
  void setLocalEulerAngles(const Vector3& e);
  Vector3 localScale() const;
  void setLocalScale(const Vector3& s);
  void setLocalScale(Vector2 s) { setLocalScale(Vector3(s.x, s.y, 1.0f)); }

  // --- anchors and size ---------------------------------------------------------------------------
  // Sets the anchors (and the pivot too when setPivot) to the preset, keeping sizeDelta and
  // anchoredPosition; a stretched axis gets its sizeDelta zeroed so it fills the parent.
  void SetAnchorPreset(AnchorPreset preset, bool setPivot = true);
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void setOffsetMin(Vector2 v);
  void setOffsetMax(Vector2 v);
  // Makes the rectangle `size` long along axis with the current anchors.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  void setSize(Vector2 size);  // both axes
  // Fills the parent (anchors 0..1, no offsets), keeping the pivot.
  void Stretch();

  // --- geometry -----------------------------------------------------------------------------------
  // The local rectangle: (-pivot * size, size), canvas units.
  Rect rect() const;
  Vector2 size() const { return rect().size(); }
  // The parent's rectangle in the parent's local space.
  Rect parentRect() const;
  // The pivot's place in the parent's local space.
  Vector2 localPosition2D() const;
  // Local space (rect() coordinates) to screen pixels and back.
  UiAffine localToScreen() const;
  Vector2 LocalToScreen(Vector2 local) const { return localToScreen().Apply(local); }
  Vector2 ScreenToLocal(Vector2 screen) const { return localToScreen().Inverse().Apply(screen); }
  // Screen pixels per canvas unit here (canvas scale times the local scales), for sharp text.
  float screenScale() const;
  // Corners in screen pixels (z 0): bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 corners[4]) const;
  // The axis-aligned screen rectangle around the corners.
  Rect screenRect() const;
  // The pivot in screen pixels; setting it moves anchoredPosition so the pivot lands there.
  Vector3 position() const;
  void setPosition(const Vector3& screen);
  Vector2 screenCenter() const { return LocalToScreen(rect().center()); }
  // Whether a screen point lies inside the rectangle, rotation and scale honoured.
  bool Contains(Vector2 screenPoint) const;

  // The RectTransform of the parent object (nullptr at a root or under a plain object).
  RectTransform* parentRectTransform() const;
  // The root canvas this rectangle is drawn by (nullptr when none).
  Canvas* rootCanvas() const;

 private:
  UiAffine parentToScreen() const;
  void Compute(UiAffine& toScreen, Rect& r, Vector2* localPos) const;
};

}  // namespace engine
