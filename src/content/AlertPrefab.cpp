/*
 * Assembles the alert dialog's object tree in code and connects it to the two components that run
 * it. AlertMessage sits on the root and receives the panel, texts and buttons; AlertFrame sits on
 * the box's frame and receives the title and the buttons. Children of the box are created in
 * drawing order: frame, message, then the chrome with title bar and buttons. Clicks go from the
 * buttons to AlertMessage through checked references.
 */
#include "content/AlertPrefab.h"

#include <string>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/AlertFrame.h"
#include "ui/AlertMessage.h"

namespace game {

using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::SceneObject;
using engine::Text;
using engine::Vector2;

namespace {

const Color kAmber{1.0f, 0.69f, 0.13f, 1.0f};
const Color kGreen{0.29f, 0.80f, 0.50f, 1.0f};
const Color kRed{0.93f, 0.33f, 0.33f, 1.0f};
// Dark text for the title and button captions, which lie on the bright tints above.
const Color kInk{0.08f, 0.10f, 0.13f, 1.0f};

// Fills its parent and centres the text in it, so the caption follows when the parent is resized.
// It takes no touches, which leaves them to the button or panel behind it.
Text* Label(SceneObject* parent, const std::string& name, const std::string& s, float size, engine::FontStyle style,
            const Color& color) {
  RectTransform* rt = RectTransform::Create(name, parent, true);
  auto* t = rt->sceneObject()->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->fontStyle = style;
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->color = color;
  t->raycastTarget = false;
  return t;
}

// Sets a size but no position, so the three buttons start on the same spot. The caller adds the
// click listener to the returned button.
engine::Button* DialogButton(SceneObject* parent, const std::string& name, const std::string& caption, const Color& tint) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->sizeDelta = {240.0f, 96.0f};
  auto* img = rt->sceneObject()->AddComponent<Image>();
  img->sprite = "button";
  img->type = engine::ImageType::Sliced;
  img->color = tint;
  auto* button = rt->sceneObject()->AddComponent<engine::Button>();
  Label(rt->sceneObject(), "Label", caption, 40.0f, engine::FontStyle::Bold, kInk);
  return button;
}

}  // namespace

SceneObject* BuildAlertDialog(SceneObject* parent) {
  engine::ActivationBatch batch;  // every field is wired before the dialog's creation hook runs

  RectTransform* rootRect = RectTransform::Create("alertCanvasGroup", parent, true);
  SceneObject* root = rootRect->sceneObject();
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kAlertSortingOrder;

  // Modal: the dimmer covers the screen, so nothing under the dialog takes a touch while it shows.
  RectTransform* panelRect = RectTransform::Create("alertPanel", root, true);
  SceneObject* panel = panelRect->sceneObject();
  panel->AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 0.55f);

  RectTransform* box = RectTransform::Create("dialogueBoxRect", panel);
  // Only a starting size. The frame, message and chrome are stretched over the box, so they follow
  // when its size changes.
  box->sizeDelta = {600.0f, 80.0f};

  RectTransform* frameRect = RectTransform::Create("Frame", box->sceneObject(), true);
  // An opaque backing under the HUD panel art, so the HUD behind does not show through the words.
  auto* backing = frameRect->sceneObject()->AddComponent<Image>();
  backing->sprite = "panel";
  backing->type = engine::ImageType::Sliced;
  backing->color = Color(0.09f, 0.11f, 0.15f, 1.0f);
  auto* frameImage = frameRect->sceneObject()->AddComponent<Image>();
  frameImage->sprite = "panel_dark";
  frameImage->type = engine::ImageType::Sliced;
  // Must be added before the title bar is laid out, because the offsets there are read from this
  // component's titleInset and titleHeight.
  auto* frame = frameRect->sceneObject()->AddComponent<AlertFrame>();

  Text* message = Label(box->sceneObject(), "messageText", "", 40.0f, engine::FontStyle::Normal, Color::white);
  // Lines break at the box's width, while extra lines run past its height instead of being cut
  // off.
  message->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  message->verticalOverflow = engine::VerticalWrapMode::Overflow;

  // Title bar and buttons draw over the message, so even a message too long for the screen cannot
  // bury them.
  RectTransform* chrome = RectTransform::Create("Chrome", box->sceneObject(), true);
  frame->chrome = engine::Ref<RectTransform>(chrome);
  RectTransform* titleBar = RectTransform::Create("titleBoxRect", chrome->sceneObject());
  titleBar->anchorMin = {0.0f, 1.0f};
  titleBar->anchorMax = {1.0f, 1.0f};
  titleBar->pivot = {0.5f, 1.0f};
  // Both offsets are measured from the parent's top edge, so the inset cancels out of the height.
  // With an inset of 10 and a height of 70, say, the bar runs from -80 to -10 and is 70 high.
  titleBar->setOffsetMin({frame->titleInset, -frame->titleHeight - frame->titleInset});
  titleBar->setOffsetMax({-frame->titleInset, -frame->titleInset});
  auto* titleImage = titleBar->sceneObject()->AddComponent<Image>();
  titleImage->sprite = "panel";
  titleImage->type = engine::ImageType::Sliced;
  titleImage->color = kAmber;
  titleImage->raycastTarget = false;
  Text* title = Label(titleBar->sceneObject(), "titleText", "", 44.0f, engine::FontStyle::Bold, kInk);

  SceneObject* chromeObj = chrome->sceneObject();
  engine::Button* yes = DialogButton(chromeObj, "yesButton", "Yes", kGreen);
  engine::Button* no = DialogButton(chromeObj, "noButton", "No", kRed);
  engine::Button* ok = DialogButton(chromeObj, "okayButton", "OK", kAmber);

  // Placed on the root rather than on the panel, so hiding the panel does not deactivate the
  // component that has to show it again.
  auto* alert = root->AddComponent<AlertMessage>();
  alert->alertCanvasGroup = engine::Ref<engine::Canvas>(canvas);
  alert->alertPanel = engine::Ref<SceneObject>(panel);
  alert->titleBoxRect = engine::Ref<RectTransform>(titleBar);
  alert->titleText = engine::Ref<Text>(title);
  alert->dialogueBoxRect = engine::Ref<RectTransform>(box);
  alert->messageText = engine::Ref<Text>(message);
  alert->yesButton = engine::Ref<SceneObject>(yes->sceneObject());
  alert->noButton = engine::Ref<SceneObject>(no->sceneObject());
  alert->okayButton = engine::Ref<SceneObject>(ok->sceneObject());
  alert->canvasRect = engine::Ref<RectTransform>(rootRect);

  frame->titleBar = engine::Ref<SceneObject>(titleBar->sceneObject());
  frame->titleText = engine::Ref<Text>(title);
  // Stored in the order yes, no, ok; code that indexes this list depends on it.
  for (engine::Button* b : {yes, no, ok}) frame->buttons.emplace_back(b->sceneObject());

  const engine::Ref<AlertMessage> dialog(alert);
  yes->onClick.AddListener([dialog] {
    if (dialog) dialog->OnClick_YesButton();
  });
  no->onClick.AddListener([dialog] {
    if (dialog) dialog->OnClick_NoButton();
  });
  // OK hides the dialog directly, while Yes and No go through handlers of their own.
  ok->onClick.AddListener([dialog] {
    if (dialog) dialog->HideAlert();
  });

  // Only the panel is switched off; the root that is returned stays active.
  panel->SetActive(false);
  return root;
}

}  // namespace game
