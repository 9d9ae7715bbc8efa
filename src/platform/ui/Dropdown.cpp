/*
 * Keeps a selected index with its caption, and builds the option list as a temporary object tree
 * each time it opens. Show creates a separate root canvas holding a full-screen blocker and one
 * button per option; a click on the blocker calls Hide, a click on an item calls Pick. list_
 * refers to that tree and is what tells open from closed.
 */
#include "platform/ui/Dropdown.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

void Dropdown::setValue(int v) {
  // Clamped to the options: with three of them, 7 selects index 2. An unchanged index still
  // refreshes the caption but raises no event.
  const int nv = options.empty() ? 0 : Mathf::Clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (nv == value_) {
    RefreshShownValue();
    return;
  }
  value_ = nv;
  RefreshShownValue();
  onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int v) {
  value_ = options.empty() ? 0 : Mathf::Clamp(v, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  Text* caption = captionText.get();
  if (!caption) return;
  caption->text = (value_ >= 0 && value_ < static_cast<int>(options.size())) ? options[static_cast<std::size_t>(value_)] : std::string();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

// Resets the selection to 0 without invoking onValueChanged.
void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

bool Dropdown::isExpanded() const { return list_.exists(); }

void Dropdown::Start() {
  // With no options yet, the caption keeps the text it already has.
  if (!options.empty()) RefreshShownValue();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The list lives under its own root, not below this object, so it has to be closed explicitly.
  Hide();
}

void Dropdown::OnDestroy() { Hide(); }

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (isExpanded()) Hide();
  else Show();
}

void Dropdown::Show() {
  if (isExpanded() || options.empty() || !World::current()) return;
  RectTransform* self = GetComponent<RectTransform>();
  if (!self) return;
  const Rect own = self->screenRect();
  // The click listeners belong to the list's objects, so they capture this reference and check it
  // instead of holding a bare pointer.
  Ref<Dropdown> me(this);

  ActivationBatch batch;
  // Its own root canvas far above the others, so the list and its blocker cover every HUD.
  SceneObject* root = SceneObject::Create("DropdownList");
  auto* rootCanvas = root->AddComponent<Canvas>();
  rootCanvas->sortingOrder = 30000;
  root->AddComponent<RectTransform>();
  const float scale = rootCanvas->scaleFactor();
  const Vector2 screen = Canvas::screenSize();

  RectTransform* blocker = RectTransform::Create("Blocker", root, true);
  auto* blockerImage = blocker->sceneObject()->AddComponent<Image>();
  // Invisible, but the image gives the button an area that catches clicks outside the list.
  blockerImage->color = Color::clear;
  auto* blockerButton = blocker->sceneObject()->AddComponent<Button>();
  blockerButton->transition = SelectableTransition::None;
  blockerButton->onClick.AddListener([me] {
    if (Dropdown* d = me.get()) d->Hide();
  });

  const int n = static_cast<int>(options.size());
  const float listH = itemHeight * static_cast<float>(n);
  // Item heights are canvas units while own and screen are pixels. For a dropdown spanning y 200
  // to 240 on a 1080 screen, a 300 pixel list does not fit below (200 - 300 < 0) but ends at 540
  // above, so it opens upwards. If neither side fits, it opens below.
  const float listHpx = listH * scale;
  // Below the dropdown when it fits, else above it.
  const bool below = own.yMin() - listHpx >= 0.0f || own.yMax() + listHpx > screen.y;
  RectTransform* list = RectTransform::Create("List", root);
  list->anchorMin = list->anchorMax = {0, 0};
  // The pivot is the list's corner that touches the dropdown: top left when opening down, bottom
  // left when opening up.
  list->pivot = below ? Vector2(0, 1) : Vector2(0, 0);
  list->anchoredPosition = {own.xMin() / scale, (below ? own.yMin() : own.yMax()) / scale};
  list->sizeDelta = {own.width / scale, listH};
  auto* listImage = list->sceneObject()->AddComponent<Image>();
  listImage->color = listColor;
  listImage->sprite = listSprite;
  if (!listSprite.empty()) listImage->type = ImageType::Sliced;

  for (int i = 0; i < n; ++i) {
    RectTransform* item = RectTransform::Create("Item" + std::to_string(i), list->sceneObject());
    // Anchored across the list's top edge, so a width delta of 0 means full width. Items stack
    // downwards: at height 30, item 2 starts at -60.
    item->anchorMin = {0, 1};
    item->anchorMax = {1, 1};
    item->pivot = {0.5f, 1};
    item->sizeDelta = {0, itemHeight};
    item->anchoredPosition = {0, -itemHeight * static_cast<float>(i)};
    auto* bg = item->sceneObject()->AddComponent<Image>();
    bg->color = i == value_ ? selectedItemColor : itemColor;
    auto* button = item->sceneObject()->AddComponent<Button>();
    button->onClick.AddListener([me, i] {
      if (Dropdown* d = me.get()) d->Pick(i);
    });
    RectTransform* label = RectTransform::Create("ItemLabel", item->sceneObject(), true);
    label->setOffsetMin({20, 0});
    label->setOffsetMax({-20, 0});
    auto* text = label->sceneObject()->AddComponent<Text>();
    text->text = options[static_cast<std::size_t>(i)];
    text->fontSize = itemFontSize;
    text->alignment = TextAnchor::MiddleLeft;
    text->color = itemTextColor;
    // Lets clicks on the label reach the item's own image and button.
    text->raycastTarget = false;
  }
  list_ = root;
}

void Dropdown::Hide() {
  SceneObject* root = list_.get();
  // Cleared before the teardown, so isExpanded is false at once and a second Hide does nothing.
  list_.reset();
  if (!root) return;
  root->SetActive(false);  // gone from hit tests and drawing at once; freed at the end of the frame
  Destroy(root);
}

void Dropdown::Pick(int index) {
  // Closes first, so onValueChanged listeners run with the list already gone. Picking the current
  // option just closes it.
  Hide();
  setValue(index);
}

}  // namespace engine
