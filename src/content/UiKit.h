#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector2.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game::ui_kit {

// The small vocabulary the race's screens are laid out in, on the 1920x1080 reference canvas.

// A rectangle anchored at `anchor` of its parent, placed `pos` from it, its pivot at `pivot`.
engine::RectTransform* Place(const std::string& name, engine::SceneObject* parent, engine::Vector2 anchor,
                             engine::Vector2 pos, engine::Vector2 size, engine::Vector2 pivot = {0.5f, 0.5f});

// An image filling the rectangle; `sliced` keeps a panel sprite's corners, `raycast` lets it take touches.
engine::Image* AddImage(engine::RectTransform* rt, const std::string& sprite, const engine::Color& color,
                        bool sliced = false, bool raycast = false);

// A text filling the rectangle. Labels never take touches meant for what lies under them, and a
// line runs on past its box rather than wrapping in the middle of a word.
engine::Text* AddText(engine::RectTransform* rt, const std::string& text, float size, engine::FontStyle style,
                      const engine::Color& color, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);

}  // namespace game::ui_kit
