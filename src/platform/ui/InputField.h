#pragma once

#include <string>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class Image;
class SceneObject;
class Text;

enum class UiKey { Backspace, Delete, Enter, Escape, Left, Right, Home, End };

// A one-line text entry. A click focuses it (the event system then sends it typed text and keys);
// Enter submits and ends the edit, Escape restores the text it had when focused and ends the
// edit, a press elsewhere ends the edit. characterLimit counts characters (code points), 0 = none.
// textComponent shows the text, placeholder shows while it is empty; a caret is drawn while
// focused.
class InputField : public Selectable {
 public:
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<Text> placeholder;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  UiEvent<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void setText(std::string_view t);  // clipped to the limit; notifies when it changes
  void SetTextWithoutNotify(std::string_view t);

  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }  // in characters
  void setCaretPosition(int pos);
  void ActivateInputField();
  void DeactivateInputField();

  // Typing (UTF-8; control characters are dropped) and editing keys, while focused.
  void ProcessText(std::string_view utf8);
  void ProcessKey(UiKey key);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void OnPointerClick(const PointerEventData&) override;

 private:
  void Changed(bool notify);
  void UpdateLabel();
  void UpdateCaret();
  int CharCount() const;
  std::size_t ByteOfChar(int index) const;
  std::string text_;
  std::string original_;
  bool focused_ = false;
  int caret_ = 0;
  Ref<Image> caretImage_;
};

}  // namespace engine
