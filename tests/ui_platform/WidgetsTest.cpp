/*
 * Drives buttons, sliders, toggles, dropdowns and input fields through simulated pointer and text
 * input, and checks both their state and the callbacks they send. Each test builds its widget on a
 * fresh canvas, hooks listeners that append to local lists or counters, then sends input and steps
 * the world so that the input takes effect. The lists are compared whole, so an extra, lost or
 * reordered callback fails as surely as a wrong value. Setters that skip notification are mixed in
 * to show that the display follows while the listeners hear nothing.
 */
#include "UiFixture.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace uitest {
namespace {

using engine::Color;
using engine::EventSystem;
using engine::Image;

// Compares channel by channel with a small tolerance, so a failure names the channel that differs.
void ExpectColor(const Color& got, const Color& want) {
  EXPECT_NEAR(got.r, want.r, 1e-3f);
  EXPECT_NEAR(got.g, want.g, 1e-3f);
  EXPECT_NEAR(got.b, want.b, 1e-3f);
  EXPECT_NEAR(got.a, want.a, 1e-3f);
}

TEST_F(UiTest, ButtonTintsByStateAndClicksOnlyWhenReleasedOnIt) {
  engine::Canvas* canvas = MakeCanvas();
  Image* img = MakeBox("PlayBtn", canvas->sceneObject(), 100, 100, 300, 100);
  img->color = Color(0.2f, 0.4f, 1.0f, 1.0f);
  auto* button = img->sceneObject()->AddComponent<engine::Button>();
  // Without a fade the tint lands on its target at once, so the checks below can compare exact
  // state colours.
  button->colors.fadeDuration = 0.0f;
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // The button spans x 100 to 400 and y 100 to 200, which puts the first point at its centre and
  // the second well outside.
  const Vector2 on{250, 150}, off{1000, 800};

  // Park the pointer away from the button first, so that the normal colour is seen before any
  // hover.
  world.PointerMove(0, off);
  world.Step();
  ExpectColor(img->tint(), button->colors.normalColor);
  world.PointerMove(0, on);  // the mouse hovers
  // The input lands in the first step; the second gives the tint a frame to follow it.
  world.Step(2);
  ExpectColor(img->tint(), button->colors.highlightedColor);
  world.PointerDown(0, on);
  world.Step(2);
  ExpectColor(img->tint(), button->colors.pressedColor);
  ExpectColor(img->color, Color(0.2f, 0.4f, 1.0f, 1.0f));  // the designer's colour is left alone
  world.PointerUp(0);
  world.Step(2);
  EXPECT_EQ(clicks, 1);

  // Pressed on it, released elsewhere: no click.
  world.PointerDown(0, on);
  world.Step();
  // Leaving while still pressed is what cancels the click; the release then happens outside the
  // button.
  world.PointerMove(0, off);
  world.Step();
  world.PointerUp(0);
  world.Step();
  EXPECT_EQ(clicks, 1);

  // A disabled button must ignore both routes to onClick: the pointer click leaves the count at 1,
  // and Press() reports false. Once enabled again, Press() runs the same listeners without any
  // pointer.
  button->setInteractable(false);
  world.Step();
  ExpectColor(img->tint(), button->colors.disabledColor);
  world.ClickAt(on);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->Press());
  button->setInteractable(true);
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ButtonTintFadesOverItsDuration) {
  engine::Canvas* canvas = MakeCanvas();
  Image* img = MakeBox("Btn", canvas->sceneObject(), 100, 100, 300, 100);
  auto* button = img->sceneObject()->AddComponent<engine::Button>();
  button->colors.fadeDuration = 0.1f;
  // Pointer 1 is a finger where 0 is the mouse, so the button goes into its pressed state with no
  // hover beforehand.
  world.PointerDown(1, {250, 150});
  world.Step(2);  // one frame of fade (the press lands in the first)
  // Still brighter than the pressed colour by a clear margin, so the fade has not jumped to its
  // end. The ten further steps are enough for it to arrive.
  EXPECT_GT(img->tint().r, button->colors.pressedColor.r + 0.01f);
  world.Step(10);
  ExpectColor(img->tint(), button->colors.pressedColor);
}

TEST_F(UiTest, SliderWholeNumbersNotifyAndDrag) {
  engine::Canvas* canvas = MakeCanvas();
  Image* track = MakeBox("VolumeSlider", canvas->sceneObject(), 100, 100, 1000, 40);
  auto* slider = track->sceneObject()->AddComponent<engine::Slider>();
  engine::RectTransform* fillArea = engine::RectTransform::Create("FillArea", track->sceneObject(), true);
  engine::RectTransform* fill = engine::RectTransform::Create("Fill", fillArea->sceneObject(), true);
  fill->sceneObject()->AddComponent<Image>();
  slider->fillRect = fill;
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  std::vector<float> heard;
  slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

  struct Case {
    float set, want;
  };
  // Covers rounding down, rounding up, clamping at both ends and a half, which goes up: 7.5
  // becomes 8. Each result differs from the one before it, so each call must notify exactly once.
  for (const Case c : {Case{3.4f, 3}, Case{3.6f, 4}, Case{-5, 0}, Case{99, 10}, Case{7.5f, 8}}) {
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.want) << c.set;
  }
  // Listeners hear the value after rounding and clamping, not the number passed in: 99 is heard as
  // 10.
  EXPECT_EQ(heard, (std::vector<float>{3, 4, 0, 10, 8}));
  slider->setValue(8.2f);  // rounds to the same value: no callback
  slider->SetValueWithoutNotify(2);
  EXPECT_EQ(heard.size(), 5u);
  EXPECT_FLOAT_EQ(slider->value(), 2);
  // The fill's right anchor is the value as a fraction of the range: 2 out of 0 to 10 gives 0.2.
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.2f);  // the fill follows even without a callback

  // Pressing at 70 % of the track jumps there; dragging follows the finger.
  world.PointerDown(1, {100 + 700, 120});
  world.Step();
  // The track starts at x = 100 and is 1000 wide, so x = 800 is 0.7 of the way along, which is 7
  // on a 0 to 10 range.
  EXPECT_FLOAT_EQ(slider->value(), 7);
  world.PointerMove(1, {100 + 260, 120});
  world.Step();
  // x = 360 is 0.26 along the track, or 2.6, and whole numbers round it to 3.
  EXPECT_FLOAT_EQ(slider->value(), 3);
  world.PointerMove(1, {50, 120});  // past the start: clamps
  world.Step();
  world.PointerUp(1);
  world.Step();
  EXPECT_FLOAT_EQ(slider->value(), 0);
  // The drag adds 7, 3 and 0. The silent change to 2 is absent, and the release adds nothing
  // because the value did not move.
  EXPECT_EQ(heard, (std::vector<float>{3, 4, 0, 10, 8, 7, 3, 0}));
}

TEST_F(UiTest, ToggleFlipsOnClickAndGroupsKeepOneOn) {
  engine::Canvas* canvas = MakeCanvas();
  auto* group = canvas->sceneObject()->AddComponent<engine::ToggleGroup>();
  std::vector<engine::Toggle*> toggles;
  std::vector<std::string> heard;
  for (int i = 0; i < 3; ++i) {
    Image* box = MakeBox("Weather" + std::to_string(i), canvas->sceneObject(), 100.0f + 200.0f * i, 100, 100, 100);
    auto* t = box->sceneObject()->AddComponent<engine::Toggle>();
    Image* check = MakeBox("Checkmark", box->sceneObject(), 10, 10, 80, 80);
    t->graphic = check;
    // i is captured by value because each listener outlives its loop pass; heard is shared by
    // reference so that the order across toggles is kept. "1+" means toggle 1 went on, "1-" that
    // it went off.
    t->onValueChanged.AddListener([&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(t);
  }
  // Alone, a toggle just flips.
  world.Click("Weather1");
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_TRUE(toggles[1]->graphic->enabled());
  world.Click("Weather1");
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_FALSE(toggles[1]->graphic->enabled());
  // Leaves toggle 1 on for the group part below without adding to heard, which must still hold
  // just the two clicks.
  toggles[1]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"1+", "1-"}));

  // The toggles join while only toggle 1 is on, so the group starts out with exactly one active
  // member.
  for (auto* t : toggles) t->setGroup(group);
  world.Click("Weather2");
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());
  world.Click("Weather2");  // the last one on stays on
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_EQ(group->ActiveToggle(), toggles[2]);
  // The old choice reports off before the new one reports on: "1-" comes ahead of "2+". The second
  // click on toggle 2 changes nothing and so adds no entry.
  EXPECT_EQ(heard, (std::vector<std::string>{"1+", "1-", "1-", "2+"}));
}

TEST_F(UiTest, DropdownOpensPicksAndClosesOnOutsideClick) {
  engine::Canvas* canvas = MakeCanvas();
  Image* box = MakeBox("mobileControllersDropdown", canvas->sceneObject(), 700, 700, 400, 64);
  auto* dd = box->sceneObject()->AddComponent<engine::Dropdown>();
  engine::RectTransform* caption = engine::RectTransform::Create("Label", box->sceneObject(), true);
  dd->captionText = caption->sceneObject()->AddComponent<engine::Text>();
  dd->options = {"TouchScreen", "Gyro", "SteeringWheel", "Joystick"};
  // The options were assigned directly to the field, so the caption has to be refreshed by hand
  // before it shows option 0.
  dd->RefreshShownValue();
  std::vector<int> heard;
  dd->onValueChanged.AddListener([&](int v) { heard.push_back(v); });
  EXPECT_EQ(dd->captionText->text, "TouchScreen");

  ASSERT_TRUE(world.Click("mobileControllersDropdown"));
  ASSERT_TRUE(dd->isExpanded());
  ASSERT_NE(EventSystem::FindByPath("DropdownList/List/Item2"), nullptr);
  // The list hangs under the dropdown, one row per option.
  const Vector2 item0 = EventSystem::ScreenCenter(EventSystem::FindByPath("Item0"));
  // The box's bottom edge is at y = 700 and y grows upwards, so a row below it has a smaller y.
  // Its centre is x = 700 + 400 / 2 = 900.
  EXPECT_LT(item0.y, 700);
  EXPECT_NEAR(item0.x, 900, 1e-3f);
  EXPECT_TRUE(world.Click("DropdownList/List/Item2"));
  EXPECT_FALSE(dd->isExpanded());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(dd->captionText->text, "SteeringWheel");
  EXPECT_EQ(heard, std::vector<int>{2});
  // The list is looked for only after a further step, which gives its removal time to take effect.
  // The search includes inactive objects, so a list that was merely hidden would still be found
  // and fail the check.
  world.Step();
  EXPECT_EQ(EventSystem::FindByPathIncludingInactive("DropdownList"), nullptr);  // freed

  // Open, then a click anywhere else closes it and changes nothing, nor reaches what is below.
  Image* behind = MakeBox("Behind", canvas->sceneObject(), 0, 0, 300, 300);
  auto* behindButton = behind->sceneObject()->AddComponent<engine::Button>();
  int behindClicks = 0;
  behindButton->onClick.AddListener([&] { ++behindClicks; });
  world.Click("mobileControllersDropdown");
  ASSERT_TRUE(dd->isExpanded());
  // This point is inside the Behind button and outside the dropdown, so a click that leaked
  // through would raise behindClicks.
  world.ClickAt({100, 100});
  EXPECT_FALSE(dd->isExpanded());
  EXPECT_EQ(behindClicks, 0);
  EXPECT_EQ(dd->value(), 2);
  // Updates the caption without calling the listeners, so heard still holds only the pick of
  // option 2.
  dd->SetValueWithoutNotify(0);
  EXPECT_EQ(dd->captionText->text, "TouchScreen");
  EXPECT_EQ(heard, std::vector<int>{2});
}

TEST_F(UiTest, InputFieldTypesWithinItsLimitAndEndsEdits) {
  engine::Canvas* canvas = MakeCanvas();
  Image* box = MakeBox("NameInput", canvas->sceneObject(), 600, 500, 600, 80);
  auto* field = box->sceneObject()->AddComponent<engine::InputField>();
  engine::RectTransform* textRt = engine::RectTransform::Create("Text", box->sceneObject(), true);
  field->textComponent = textRt->sceneObject()->AddComponent<engine::Text>();
  engine::RectTransform* phRt = engine::RectTransform::Create("Placeholder", box->sceneObject(), true);
  field->placeholder = phRt->sceneObject()->AddComponent<engine::Text>();
  field->placeholder->text = "Enter name";
  field->characterLimit = 6;
  std::vector<std::string> changes, ends, submits;
  field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
  field->onSubmit.AddListener([&](const std::string& s) { submits.push_back(s); });
  EventSystem& es = world.events();

  es.SubmitText("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  ASSERT_TRUE(world.Click("NameInput"));
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(es.wantsTextInput());
  // The newline is dropped from the text and does not act as Enter either: the submits list
  // checked below holds one entry, from the real key.
  es.SubmitText("Jo\n");  // control characters are dropped
  es.SubmitText("s\xC3\xA9");  // "é" is one character
  EXPECT_EQ(field->text(), "Jos\xC3\xA9");
  // The caret counts characters, not bytes: the text has four characters in five bytes.
  EXPECT_EQ(field->caretPosition(), 4);
  EXPECT_FALSE(field->placeholder->enabled());
  // The limit of 6 counts characters too. Four are in place, so "ph" fits and "ine" is cut off,
  // although the text is then seven bytes long.
  es.SubmitText("phine");  // only two more fit
  EXPECT_EQ(field->text(), "Jos\xC3\xA9ph");
  es.SubmitKey(engine::UiKey::Backspace);
  es.SubmitKey(engine::UiKey::Backspace);
  es.SubmitKey(engine::UiKey::Backspace);  // removes the two-byte é whole
  EXPECT_EQ(field->text(), "Jos");
  // Moves the caret to the front, so the next letter is inserted before "Jos" instead of being
  // appended.
  es.SubmitKey(engine::UiKey::Home);
  es.SubmitText("A");
  EXPECT_EQ(field->textComponent->text, "AJos");
  es.SubmitKey(engine::UiKey::Enter);
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(es.wantsTextInput());
  EXPECT_EQ(ends, std::vector<std::string>{"AJos"});
  EXPECT_EQ(submits, std::vector<std::string>{"AJos"});
  EXPECT_EQ(changes.back(), "AJos");

  // Escape puts back what was there; a press elsewhere ends the edit without a submit.
  world.Click("NameInput");
  es.SubmitText("XY");
  // Undoes "XY" and ends the edit, which is why the ends list gains a second "AJos".
  es.SubmitKey(engine::UiKey::Escape);
  EXPECT_EQ(field->text(), "AJos");
  world.Click("NameInput");
  // Puts the caret behind the last letter, so that Backspace removes the "s" and leaves "AJo".
  es.SubmitKey(engine::UiKey::End);
  es.SubmitKey(engine::UiKey::Backspace);
  world.ClickAt({100, 100});
  EXPECT_FALSE(field->isFocused());
  // One entry for each way out: Enter, Escape with the restored text, and the press elsewhere with
  // the edited text. Only Enter also submits.
  EXPECT_EQ(ends, (std::vector<std::string>{"AJos", "AJos", "AJo"}));
  EXPECT_EQ(submits.size(), 1u);
  // Text set from code obeys the limit as well: the first 6 of 11 characters are kept.
  field->setText("TooLongName");
  EXPECT_EQ(field->text(), "TooLon");
}

}  // namespace
}  // namespace uitest
