/*
 * Creates interface rectangles in code and puts an image or a text on them. Place comes first, as
 * the other two add their component to the scene object of the rectangle they are given.
 */
#include "content/UiKit.h"

namespace game::ui_kit {

engine::RectTransform* Place(const std::string& name, engine::SceneObject* parent, engine::Vector2 anchor,
                             engine::Vector2 pos, engine::Vector2 size, engine::Vector2 pivot) {
  engine::RectTransform* rt = engine::RectTransform::Create(name, parent);
  // With both anchors on one point the rectangle does not stretch with its parent, so sizeDelta is
  // its real size.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

engine::Image* AddImage(engine::RectTransform* rt, const std::string& sprite, const engine::Color& color, bool sliced,
                        bool raycast) {
  auto* img = rt->sceneObject()->AddComponent<engine::Image>();
  img->sprite = sprite;
  img->color = color;
  img->raycastTarget = raycast;
  // Otherwise the image keeps its component's default type.
  if (sliced) img->type = engine::ImageType::Sliced;
  return img;
}

engine::Text* AddText(engine::RectTransform* rt, const std::string& text, float size, engine::FontStyle style,
                      const engine::Color& color, engine::TextAnchor align) {
  auto* t = rt->sceneObject()->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->fontStyle = style;
  t->color = color;
  t->alignment = align;
  t->raycastTarget = false;
  t->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  return t;
}

}  // namespace game::ui_kit
