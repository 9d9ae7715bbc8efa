/*
 * Keeps an editable UTF-8 string and a caret counted in characters, and mirrors both onto a label
 * and a caret image. ProcessText and ProcessKey act only while the field is focused; text edits
 * end in Changed, which refreshes the label, then the caret, then notifies listeners. Activation
 * stores the text in original_ so that Escape can bring it back, and deactivation releases the
 * focus and fires onEndEdit.
 */
#include "platform/ui/InputField.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/core/Text.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {

// Re-encodes text as clean UTF-8 without control characters, at most `limit` characters (0 = all).
std::string Clean(std::string_view text, int limit) {
  std::string out;
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = DecodeUtf8(text, i);
    // Skipped before counting, so line breaks and tabs use up none of the limit.
    if (cp < 0x20 || cp == 0x7F) continue;
    if (limit > 0 && count >= limit) break;
    AppendUtf8(out, cp);
    ++count;
  }
  return out;
}

int CountChars(std::string_view text) {
  int n = 0;
  for (std::size_t i = 0; i < text.size();) {
    DecodeUtf8(text, i);
    ++n;
  }
  return n;
}

}  // namespace

int InputField::CharCount() const { return CountChars(text_); }

// Converts a caret index to a byte offset by decoding from the start. In "aéb" character 2 is byte
// 3, because é takes two bytes; an index past the end gives the text's size.
std::size_t InputField::ByteOfChar(int index) const {
  std::size_t i = 0;
  for (int n = 0; n < index && i < text_.size(); ++n) DecodeUtf8(text_, i);
  return i;
}

void InputField::setText(std::string_view t) {
  std::string clean = Clean(t, characterLimit);
  // Compared after cleaning and before the move, so input that cleans to the current text does not
  // raise onValueChanged.
  const bool changed = clean != text_;
  text_ = std::move(clean);
  caret_ = Mathf::Clamp(caret_, 0, CharCount());
  Changed(changed);
}

void InputField::SetTextWithoutNotify(std::string_view t) {
  text_ = Clean(t, characterLimit);
  caret_ = Mathf::Clamp(caret_, 0, CharCount());
  Changed(false);
}

void InputField::setCaretPosition(int pos) {
  caret_ = Mathf::Clamp(pos, 0, CharCount());
  UpdateCaret();
}

void InputField::Changed(bool notify) {
  // The label must hold the new text before UpdateCaret reads its layout. Listeners come last,
  // when field, label and caret agree.
  UpdateLabel();
  UpdateCaret();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent.get()) t->text = text_;
  if (Text* p = placeholder.get()) p->setEnabled(text_.empty());
}

void InputField::Awake() {
  Selectable::Awake();
  // Text set on the label in a builder is the field's starting text.
  if (text_.empty())
    if (Text* t = textComponent.get()) text_ = Clean(t->text, characterLimit);
  UpdateLabel();
}

void InputField::ActivateInputField() {
  if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
  focused_ = true;
  original_ = text_;
  caret_ = CharCount();
  if (EventSystem* es = EventSystem::current()) es->SetFocus(this);
  UpdateCaret();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared first, so a nested call from SetFocus or an onEndEdit listener returns at the guard
  // and the event is not raised twice.
  focused_ = false;
  // Focus that has already moved to another field is left alone.
  if (EventSystem* es = EventSystem::current(); es && es->focusedInputField() == this) es->SetFocus(nullptr);
  UpdateCaret();
  onEndEdit.Invoke(text_);
}

void InputField::ProcessText(std::string_view utf8) {
  if (!focused_) return;
  std::string insert;
  // With limit 10 and 8 characters present, room is 2 and the rest of a longer paste is dropped.
  // Room of zero or less inserts nothing.
  int room = characterLimit > 0 ? characterLimit - CharCount() : 1 << 30;
  int added = 0;
  for (std::size_t i = 0; i < utf8.size() && added < room;) {
    const char32_t cp = DecodeUtf8(utf8, i);
    if (cp < 0x20 || cp == 0x7F) continue;
    AppendUtf8(insert, cp);
    ++added;
  }
  if (insert.empty()) return;
  text_.insert(ByteOfChar(caret_), insert);
  caret_ += added;
  Changed(true);
}

void InputField::ProcessKey(UiKey key) {
  if (!focused_) return;
  const int count = CharCount();
  switch (key) {
    case UiKey::Backspace:
      if (caret_ > 0) {
        // Erases from one character boundary to the next, so a multi-byte character goes as a
        // whole.
        const std::size_t from = ByteOfChar(caret_ - 1), to = ByteOfChar(caret_);
        text_.erase(from, to - from);
        --caret_;
        Changed(true);
      }
      break;
    case UiKey::Delete:
      if (caret_ < count) {
        const std::size_t from = ByteOfChar(caret_), to = ByteOfChar(caret_ + 1);
        text_.erase(from, to - from);
        Changed(true);
      }
      break;
    case UiKey::Left: setCaretPosition(caret_ - 1); break;
    case UiKey::Right: setCaretPosition(caret_ + 1); break;
    case UiKey::Home: setCaretPosition(0); break;
    case UiKey::End: setCaretPosition(count); break;
    case UiKey::Enter: {
      // Copied because onEndEdit listeners run first and may change text_; onSubmit still gets
      // what was entered.
      const std::string submitted = text_;
      DeactivateInputField();
      onSubmit.Invoke(submitted);
      break;
    }
    case UiKey::Escape:
      // Restoring before deactivating makes onEndEdit report the original text.
      if (text_ != original_) {
        text_ = original_;
        caret_ = Mathf::Clamp(caret_, 0, CharCount());
        Changed(true);
      }
      DeactivateInputField();
      break;
  }
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
  // Disabling a focused field ends the edit, so onEndEdit still fires.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::OnDestroy() {
  if (EventSystem* es = EventSystem::current(); es && es->focusedInputField() == this) es->SetFocus(nullptr);
}

void InputField::LateUpdate() {
  // Lit for the first half of each second while focused: on at 12.3, off at 12.7.
  if (Image* c = caretImage_.get()) {
    // Blinks on unscaled time, so it still blinks in a paused menu.
    const bool on = focused_ && std::fmod(Time::unscaledTime, 1.0) < 0.5;
    if (c->enabled() != on) c->setEnabled(on);
  }
}

void InputField::UpdateCaret() {
  Text* label = textComponent.get();
  if (!label) return;
  if (!focused_) {
    if (Image* c = caretImage_.get()) c->setEnabled(false);
    return;
  }
  // Made on the first focus, so a field that is never edited has no caret object.
  if (!caretImage_) {
    RectTransform* rt = RectTransform::Create("Caret", label->sceneObject());
    auto* img = rt->sceneObject()->AddComponent<Image>();
    img->raycastTarget = false;
    caretImage_ = img;
  }
  Image* caret = caretImage_.get();
  RectTransform* crt = caret ? caret->rectTransform() : nullptr;
  RectTransform* lrt = label->rectTransform();
  if (!crt || !lrt) return;
  Font& font = Font::Default();
  const float lineH = font.LineHeight(label->fontSize);
  const Vector2 size = lrt->size();
  float x = 0.0f, top = 0.0f;
  const std::size_t byte = ByteOfChar(caret_);
  const TextLayout& layout = label->layout();
  bool placed = false;
  for (const TextLine& line : layout.lines) {
    // endByte is included so the caret can stand after a line's last character. If one line ends
    // at the byte where the next starts, both match and the later one wins.
    if (byte >= line.firstByte && byte <= line.endByte) {
      const std::string_view lineText = std::string_view(label->text).substr(line.firstByte, line.endByte - line.firstByte);
      x = line.x + font.PrefixWidth(lineText, byte - line.firstByte, label->fontSize, label->fontStyle);
      top = line.top;
      placed = true;
    }
  }
  if (!placed) {
    // Empty text: where the alignment would start a line.
    const int a = static_cast<int>(label->alignment);
    // The anchors are declared in rows of three: MiddleRight is 5, so col is 2 and row is 1.
    const int col = a % 3, row = a / 3;
    x = col == 0 ? 0.0f : (col == 1 ? size.x * 0.5f : size.x);
    top = row == 0 ? 0.0f : (row == 1 ? (size.y - lineH) * 0.5f : size.y - lineH);
  }
  crt->anchorMin = crt->anchorMax = {0, 1};
  crt->pivot = {0, 1};
  // At least 2 units wide: size 14 gives 1.12 and is raised to 2, size 50 gives 4.
  crt->sizeDelta = {Mathf::Max(2.0f, label->fontSize * 0.08f), lineH};
  // The layout measures top downwards from the label's upper edge, while y here grows upwards,
  // hence the minus sign.
  crt->anchoredPosition = {x, -top};
  caret->color = label->color;
  caret->setEnabled(true);
}

}  // namespace engine
