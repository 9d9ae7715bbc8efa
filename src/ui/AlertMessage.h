#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {
class Canvas;
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

// The game's modal message box: a panel with an optional title bar, a message, and no buttons
// (closed by a tap on the panel or by a timer), an OK button, or Yes and No buttons. The message
// box is sized to the message, bounded by the canvas less the paddings. One per scene, reached
// through `instance`; a second one removes its own object.
class AlertMessage : public engine::Component {
 public:
  static inline engine::Ref<AlertMessage> instance;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::Canvas> alertCanvasGroup;     // held for the editor; the dialog does not use it
  engine::Ref<engine::SceneObject> alertPanel;      // shown and hidden as a unit; takes the close-on-tap
  engine::Ref<engine::RectTransform> titleBoxRect;  // held for the editor
  engine::Ref<engine::Text> titleText;              // its parent object is the title bar
  engine::Ref<engine::RectTransform> dialogueBoxRect;  // resized to the message on every show
  engine::Ref<engine::Text> messageText;
  float paddingForCanvasHorizontal = 250.0f;
  float paddingForCanvasVertical = 50.0f;
  engine::Ref<engine::SceneObject> yesButton;
  engine::Ref<engine::SceneObject> noButton;
  engine::Ref<engine::SceneObject> okayButton;
  engine::Ref<engine::RectTransform> canvasRect;  // the canvas whose size bounds the dialog

  // --- state ------------------------------------------------------------------------------------
  std::function<void()> Yes;
  std::function<void()> No;
  engine::RoutineId alertCoroutine;
  bool showAlertCalled = false;  // an alert that stays until it is closed is on screen
  engine::Ref<engine::Text> tempText;  // hidden, measures wrapped messages

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // A message closed by a tap on the panel.
  void ShowAlert(const std::string& title, const std::string& message);
  // A message with an OK button; taps elsewhere do nothing.
  void ShowOkAlert(const std::string& title, const std::string& message);
  // Yes and No buttons; each runs its callback (when set) and closes the dialog.
  void ShowYesNoAlert(const std::string& title, const std::string& message, std::function<void()> yes,
                      std::function<void()> no);
  // A tap-to-close message that also goes away after displayTime seconds of game time, unless an
  // alert that must stay replaced it meanwhile.
  void ShowAutoHideAlert(float displayTime, const std::string& title, const std::string& message);
  void HideAlert();
  void OnClick_YesButton();
  void OnClick_NoButton();

  float GetCanvasMaxWidth() const;
  float GetCanvasMaxHeight() const;

 private:
  void RegisterCloseEvent();
  void UnregisterCloseEvent();
  void SetAlertPanelTexts(const std::string& title, const std::string& message);
  void SetAlertPanelButtons(bool showYesButton, bool showNoButton, bool showOkayButton);
  void ShowAlertPanel();
  engine::Routine ShowAndHideAlert(float displayTime);
  // The hidden measuring label: the message's font settings, wrapping, free to overflow.
  engine::Text* MakeMeasuringText();
};

}  // namespace game
