/*
 * Sizes the dialog's frame and chrome around the message box and places the visible buttons. Fit
 * first finds the width that title and button row need, turns it into growth beyond each box edge,
 * limits that growth to the surrounding area, and then writes the anchors and offsets. It reads
 * the box's current size but never changes it, so running it every frame does not accumulate
 * growth.
 */
#include "ui/AlertFrame.h"

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

using engine::Mathf;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;

void AlertFrame::LateUpdate() { Fit(); }

void AlertFrame::Fit() {
  RectTransform* frame = RectTransform::Of(sceneObject());
  RectTransform* box = frame ? frame->parentRectTransform() : nullptr;
  if (!box) return;

  std::vector<RectTransform*> shown;
  float rowWidth = 0.0f;
  for (const auto& b : buttons)
    if (SceneObject* o = b.get(); o && o->activeSelf())
      if (RectTransform* rt = RectTransform::Of(o)) {
        // Spacing goes before each button but the first: two 200 wide buttons 40 apart need 440.
        rowWidth += rt->size().x + (shown.empty() ? 0.0f : buttonSpacing);
        shown.push_back(rt);
      }
  const bool hasTitle = titleBar && titleBar->activeSelf();
  float contentWidth = box->size().x;
  contentWidth = Mathf::Max(contentWidth, rowWidth);
  // padding is added to each side later, so it is taken off here: with the defaults the title
  // needs its own width plus 2 * (40 + 14 - 48) = 12.
  if (hasTitle && titleText)
    contentWidth = Mathf::Max(contentWidth, titleText->preferredWidth() + 2.0f * (titlePadding + titleInset - padding));

  // The extra width is split evenly: content 100 wider than the box adds 50 to each side.
  float side = padding + (contentWidth - box->size().x) * 0.5f;
  float top = padding + (hasTitle ? titleHeight : 0.0f);
  float bottom = padding + (shown.empty() ? 0.0f : buttonsHeight);
  // Kept inside the area the box lies in (the dialog's full-screen panel), never inside the box.
  if (const RectTransform* area = box->parentRectTransform()) {
    const engine::Rect a = area->rect();
    const Vector2 at = box->localPosition2D();
    const engine::Rect b = box->rect();
    // The outer Max wins when the box itself already crosses the margin: growth stops at 0 rather
    // than turning negative and cutting into the box.
    top = Mathf::Max(0.0f, Mathf::Min(top, a.yMax() - screenMargin - (at.y + b.yMax())));
    bottom = Mathf::Max(0.0f, Mathf::Min(bottom, (at.y + b.yMin()) - (a.yMin() + screenMargin)));
    side = Mathf::Max(0.0f, Mathf::Min(side, Mathf::Min(a.xMax() - screenMargin - (at.x + b.xMax()),
                                                        (at.x + b.xMin()) - (a.xMin() + screenMargin))));
  }
  for (RectTransform* rt : {frame, chrome.get()}) {
    if (!rt) continue;
    // With anchors on the parent's corners the offsets count from its edges, so a negative minimum
    // and positive maximum grow outwards.
    rt->anchorMin = {0.0f, 0.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->setOffsetMin({-side, -bottom});
    rt->setOffsetMax({side, top});
  }

  // Buttons centred in a row, evenly apart, in the lower band of the frame.
  float x = -rowWidth * 0.5f;
  for (RectTransform* rt : shown) {
    const float w = rt->size().x;
    rt->anchorMin = rt->anchorMax = {0.5f, 0.0f};
    rt->pivot = {0.5f, 0.5f};
    // The height is measured from the parent's bottom edge to the button's centre: 24 + 64 = 88
    // with the defaults.
    rt->anchoredPosition = {x + w * 0.5f, padding * 0.5f + buttonsHeight * 0.5f};
    x += w + buttonSpacing;
  }
}

}  // namespace game
