#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class SceneObject;
class Text;

// A choice among options. A click opens a list below it (its own canvas on top of everything:
// "DropdownList/Blocker" covers the screen and closes it, "DropdownList/List/Item<i>" picks option
// i); a pick sets value, runs onValueChanged and closes the list. captionText shows the option.
class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;
  UiEvent<int> onValueChanged;

  // Look of the list (canvas units; sprites are atlas names, empty = plain).
  float itemHeight = 64.0f;
  float itemFontSize = 32.0f;
  std::string listSprite;
  Color listColor{0.12f, 0.14f, 0.18f, 0.96f};
  Color itemColor{1.0f, 1.0f, 1.0f, 0.0f};
  Color itemTextColor = Color::white;
  Color selectedItemColor{1.0f, 1.0f, 1.0f, 0.18f};

  int value() const { return value_; }
  void setValue(int v);               // clamped to the options; notifies when it changes
  void SetValueWithoutNotify(int v);
  void RefreshShownValue();           // caption = options[value]
  void AddOptions(const std::vector<std::string>& more);
  void ClearOptions();

  bool isExpanded() const;
  void Show();
  void Hide();

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(const PointerEventData&) override;

 private:
  void Pick(int index);
  int value_ = 0;
  Ref<SceneObject> list_;
};

}  // namespace engine
