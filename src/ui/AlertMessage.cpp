/*
 * Runs a single shared alert dialog that can close on a tap, on its buttons or after a time. Each
 * Show method sets up the tap listener, texts and buttons before ShowAlertPanel activates the
 * panel and fits the box to the message. The timed form does this from a coroutine, and
 * showAlertCalled tells that coroutine when an untimed alert has taken over the panel. The
 * instance reference decides which component may manage the listener when it is enabled or
 * disabled.
 */
#include "ui/AlertMessage.h"

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

using engine::EventTrigger;
using engine::RectTransform;
using engine::SceneObject;
using engine::Text;

namespace {

// Calls SetActive only on a real change, so showing an open dialog or hiding a closed one does
// nothing to the object.
void SetActiveIfPresent(const engine::Ref<SceneObject>& obj, bool on) {
  if (SceneObject* o = obj.get(); o && o->activeSelf() != on) o->SetActive(on);
}

// The live (not about to be destroyed) event trigger on obj, if any.
EventTrigger* LiveTrigger(SceneObject* obj) {
  for (EventTrigger* t : obj->GetComponents<EventTrigger>())
    if (!t->destroyRequested()) return t;
  return nullptr;
}

}  // namespace

void AlertMessage::Awake() {
  // The first live component keeps the role. A later one leaves before it claims instance or
  // creates a measuring text, so the instance checks in the other callbacks fail for it.
  if (AlertMessage* live = instance.get(); live && live != this) {
    engine::Destroy(sceneObject());
    return;
  }
  instance = engine::Ref<AlertMessage>(this);
  if (Text* t = MakeMeasuringText()) {
    tempText = engine::Ref<Text>(t);
    t->sceneObject()->SetActive(false);
  }
}

void AlertMessage::OnEnable() {
  if (instance.get() == this) RegisterCloseEvent();
}

void AlertMessage::OnDisable() {
  if (instance.get() == this) UnregisterCloseEvent();
}

void AlertMessage::OnDestroy() {
  // The measuring text may hang under the canvas rather than under this object, so it has to be
  // destroyed explicitly.
  if (Text* t = tempText.get()) engine::Destroy(t->sceneObject());
  if (instance.get() == this) instance.reset();
}

Text* AlertMessage::MakeMeasuringText() {
  // It hangs under the canvas so it measures at the scale the message is drawn at.
  SceneObject* parent = canvasRect ? canvasRect->sceneObject() : sceneObject();
  RectTransform* rt = RectTransform::Create("TempTextObject", parent);
  auto* t = rt->sceneObject()->AddComponent<Text>();
  // Line breaks and height depend on these settings, so the measurement is useful only if they
  // match the message's.
  if (const Text* m = messageText.get()) {
    t->fontSize = m->fontSize;
    t->fontStyle = m->fontStyle;
    t->lineSpacing = m->lineSpacing;
  }
  t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  t->verticalOverflow = engine::VerticalWrapMode::Overflow;
  t->raycastTarget = false;
  rt->setSize({GetCanvasMaxWidth(), GetCanvasMaxHeight()});
  return t;
}

float AlertMessage::GetCanvasMaxWidth() const {
  // Padding comes off both sides: a canvas 1000 wide with padding 50 leaves 900. Without a canvas
  // the limit is 0, which also makes the dialog box 0 wide.
  return canvasRect ? canvasRect->size().x - 2.0f * paddingForCanvasHorizontal : 0.0f;
}

float AlertMessage::GetCanvasMaxHeight() const {
  return canvasRect ? canvasRect->size().y - 2.0f * paddingForCanvasVertical : 0.0f;
}

// --- close on tap ---------------------------------------------------------------------------------

void AlertMessage::RegisterCloseEvent() {
  SceneObject* panel = alertPanel.get();
  if (!panel) return;
  EventTrigger* trigger = LiveTrigger(panel);
  if (!trigger) trigger = panel->AddComponent<EventTrigger>();
  // The listener captures a bare this, so it must not outlive the component; OnDisable takes it
  // off for the current instance.
  trigger->AddListener(engine::EventTriggerType::PointerClick, [this](const engine::PointerEventData&) { HideAlert(); });
}

void AlertMessage::UnregisterCloseEvent() {
  SceneObject* panel = alertPanel.get();
  if (!panel) return;
  // Destruction waits for the end of the frame, so the entries go now: a show in the same frame
  // must not find a dying trigger still closing the dialog (Register then adds a fresh one).
  for (EventTrigger* t : panel->GetComponents<EventTrigger>()) {
    t->RemoveAll();
    if (!t->destroyRequested()) engine::Destroy(t);
  }
}

// --- showing --------------------------------------------------------------------------------------

void AlertMessage::SetAlertPanelTexts(const std::string& title, const std::string& message) {
  if (Text* t = titleText.get()) {
    t->text = title;
    // The title's parent object is shown exactly when there is a title, so an empty string hides
    // the whole bar and not just the text.
    if (SceneObject* bar = t->sceneObject()->parent(); bar && bar->activeSelf() != !title.empty())
      bar->SetActive(!title.empty());
  }
  if (Text* m = messageText.get()) m->text = message;
}

void AlertMessage::SetAlertPanelButtons(bool showYesButton, bool showNoButton, bool showOkayButton) {
  SetActiveIfPresent(yesButton, showYesButton);
  SetActiveIfPresent(noButton, showNoButton);
  SetActiveIfPresent(okayButton, showOkayButton);
}

void AlertMessage::ShowAlert(const std::string& title, const std::string& message) {
  // Makes a running ShowAndHideAlert end without hiding the panel, which now belongs to this
  // alert.
  showAlertCalled = true;
  RegisterCloseEvent();
  SetAlertPanelTexts(title, message);
  SetAlertPanelButtons(false, false, false);
  ShowAlertPanel();
}

void AlertMessage::ShowOkAlert(const std::string& title, const std::string& message) {
  showAlertCalled = true;
  // An alert with buttons must be answered through them, so the tap listener left by OnEnable or
  // an earlier alert is removed.
  UnregisterCloseEvent();
  SetAlertPanelTexts(title, message);
  SetAlertPanelButtons(false, false, true);
  ShowAlertPanel();
}

void AlertMessage::ShowYesNoAlert(const std::string& title, const std::string& message, std::function<void()> yes,
                                  std::function<void()> no) {
  showAlertCalled = true;
  UnregisterCloseEvent();
  SetAlertPanelTexts(title, message);
  SetAlertPanelButtons(true, true, false);
  Yes = std::move(yes);
  No = std::move(no);
  ShowAlertPanel();
}

void AlertMessage::ShowAutoHideAlert(float displayTime, const std::string& title, const std::string& message) {
  // Must be cleared before the coroutine starts: a flag left true by an earlier alert would end
  // the wait at once and leave the panel open with no timer.
  showAlertCalled = false;
  RegisterCloseEvent();
  SetAlertPanelTexts(title, message);
  SetAlertPanelButtons(false, false, false);
  // Without this the previous timer would go on: with 0.5 seconds left, it would close the new
  // message after half a second.
  if (alertCoroutine) StopCoroutine(alertCoroutine);
  alertCoroutine = StartCoroutine(ShowAndHideAlert(displayTime));
}

// Callers set the texts first, because the box size is computed from the message as it stands now.
// With no message text the panel still opens, but the box keeps its old size.
void AlertMessage::ShowAlertPanel() {
  SetActiveIfPresent(alertPanel, true);
  const float maxWidth = GetCanvasMaxWidth();
  const float maxHeight = GetCanvasMaxHeight();
  Text* message = messageText.get();
  if (!message) return;
  message->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  message->verticalOverflow = engine::VerticalWrapMode::Overflow;
  // lineCount and the preferred sizes are read just below, so the layout must first catch up with
  // the newly assigned text.
  message->ForceLayoutUpdate();

  float width, height;
  // A message of at most one line takes its own preferred size up to the limits: 300 wide under a
  // maximum of 900 gives 300.
  if (message->lineCount() < 2) {
    width = engine::Mathf::Min(message->preferredWidth(), maxWidth);
    height = engine::Mathf::Min(message->preferredHeight(), maxHeight);
  } else {
    // Wrapped in the box as it is now, the message says nothing about the size it wants: measure
    // it wrapped at the widest box the canvas allows.
    Text* measure = tempText.get();
    if (!measure) {
      measure = MakeMeasuringText();
      tempText = engine::Ref<Text>(measure);
      measure->sceneObject()->SetActive(false);
    }
    // Copied on each measurement, since the message's style may have changed after the measuring
    // text was created.
    measure->fontSize = message->fontSize;
    measure->fontStyle = message->fontStyle;
    measure->lineSpacing = message->lineSpacing;
    measure->text = message->text;
    // Set again each time because the canvas, and with it the widest allowed box, may have changed
    // size.
    if (RectTransform* rt = measure->rectTransform()) rt->setSize({maxWidth, maxHeight});
    measure->ForceLayoutUpdate();
    const float tempWidth = measure->preferredWidth();
    const float tempHeight = measure->preferredHeight();
    measure->text.clear();
    message->ForceLayoutUpdate();
    height = engine::Mathf::Min(tempHeight, maxHeight);
    if (message->preferredHeight() > height) message->ForceLayoutUpdate();
    width = engine::Mathf::Min(tempWidth, maxWidth);
  }
  // This is the message's size alone; AlertFrame adds the room for title, buttons and padding
  // around it.
  if (RectTransform* box = dialogueBoxRect.get()) box->setSize({width, height});
}

engine::Routine AlertMessage::ShowAndHideAlert(float displayTime) {
  ShowAlertPanel();
  float elapsed = 0.0f;
  // Time is added before the wait, so the current frame's delta counts. With displayTime 0.25 and
  // steps of 0.1, elapsed reaches 0.3 and the panel hides on the third resume; a displayTime of 0
  // hides it without waiting.
  while (elapsed < displayTime && !showAlertCalled) {
    elapsed += engine::Time::deltaTime;
    co_await engine::NextFrame{};
  }
  // The loop also ends when another alert takes over, and that alert must stay open.
  if (!showAlertCalled) HideAlert();
}

void AlertMessage::HideAlert() {
  showAlertCalled = false;
  SetActiveIfPresent(alertPanel, false);
}

void AlertMessage::OnClick_YesButton() {
  // An empty callback is allowed; the button then only closes the dialog.
  if (Yes) Yes();
  HideAlert();
}

void AlertMessage::OnClick_NoButton() {
  if (No) No();
  HideAlert();
}

}  // namespace game
