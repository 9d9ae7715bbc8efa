#include "ui/AlertMessage.h"

#include <gtest/gtest.h>

#include <string>

#include "content/AlertPrefab.h"
#include "platform/core/Rect.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "test_support/HeadlessWorld.h"

namespace {

using engine::EventSystem;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;
using game::AlertMessage;

class AlertMessageTest : public ::testing::Test {
 protected:
  test::HeadlessWorld world;
  AlertMessage* alert = nullptr;

  void SetUp() override { Screen(1920, 1080); }

  void Screen(int w, int h) {
    engine::InputDevices::current().SetScreenSize(w, h);
    if (!alert) {
      game::BuildAlertDialog();
      world.Step();
      alert = AlertMessage::instance.get();
      ASSERT_NE(alert, nullptr);
    }
  }

  Vector2 box() const { return alert->dialogueBoxRect->size(); }
  bool shown() const { return alert->alertPanel->activeSelf(); }
  bool active(const char* path) const { return EventSystem::FindByPath(path) != nullptr; }
};

// What the font itself says a message wants, wrapped at `width` (0: only at line breaks).
Vector2 FontPreferred(const std::string& text, float width) {
  engine::TextSettings s;
  s.text = text;
  s.fontSize = AlertMessage::instance->messageText->fontSize;
  s.rectWidth = width;
  s.wrap = width > 0.0f;
  s.overflowVertical = true;
  const engine::TextLayout l = engine::Font::Default().Layout(s);
  return {l.preferredWidth, l.preferredHeight};
}

TEST_F(AlertMessageTest, OneLineMessageGetsItsPreferredSize) {
  alert->ShowAlert("Notice", "Field ploughed!");
  const Vector2 want = FontPreferred("Field ploughed!", 0.0f);
  EXPECT_GT(want.x, 100.0f);
  EXPECT_NEAR(box().x, want.x, 0.5f);
  EXPECT_NEAR(box().y, want.y, 0.5f);
  // A short message after a long one shrinks the box back (the old box must not decide).
  alert->ShowAlert("", std::string(400, 'w'));
  alert->ShowAlert("", "OK then");
  EXPECT_NEAR(box().x, FontPreferred("OK then", 0.0f).x, 0.5f);
}

// The box never takes more than the canvas less 250 a side and 50 top and bottom; the canvas is
// 1920x1080 units at both 16:9 sizes and wider on a wider screen.
TEST_F(AlertMessageTest, BoxIsBoundedByTheCanvasLessPaddings) {
  std::string huge;
  for (int i = 0; i < 400; ++i) huge += "harvest ";
  const std::string twoLines = "Rain is coming.\nPark the tractor in the barn.";
  struct Case {
    int w, h;
    std::string message;
    float wantW, wantH;  // <0: the font's own wrapped size
  };
  const Case cases[] = {
      {1920, 1080, huge, 1420.0f, 980.0f},
      {1280, 720, huge, 1420.0f, 980.0f},
      {2400, 1080, huge, 1900.0f, 980.0f},
      {1920, 1080, twoLines, -1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    Screen(c.w, c.h);
    alert->ShowOkAlert("Weather", c.message);
    const Vector2 b = box();
    if (c.wantW > 0) {
      EXPECT_FLOAT_EQ(b.x, c.wantW) << c.w << "x" << c.h;
      EXPECT_FLOAT_EQ(b.y, c.wantH) << c.w << "x" << c.h;
      // Too long for the screen, the text runs over; the title and the OK button stay on screen.
      world.Step();
      for (const char* part : {"okayButton", "titleBoxRect"}) {
        const engine::Rect r = RectTransform::Of(EventSystem::FindByPath(part))->screenRect();
        EXPECT_TRUE(r.yMin() >= 0 && r.yMax() <= c.h) << part << " " << c.w << "x" << c.h;
      }
      EXPECT_TRUE(EventSystem::WouldReceivePress(EventSystem::FindByPath("okayButton")));
    } else {
      const Vector2 want = FontPreferred(c.message, 1420.0f);
      EXPECT_NEAR(b.x, want.x, 0.5f);
      EXPECT_NEAR(b.y, want.y, 0.5f);
      EXPECT_LT(b.x, 1420.0f);
    }
  }
}

TEST_F(AlertMessageTest, TitleBarFollowsTheTitleAndButtonsTheVariant) {
  struct Case {
    const char* title;
    int variant;  // 0 plain, 1 OK, 2 yes/no, 3 auto-hide
    bool bar, ok, yesNo;
  };
  const Case cases[] = {
      {"Coins", 0, true, false, false}, {"", 1, false, true, false},  {"Quit?", 2, true, false, true},
      {"", 3, false, false, false},     {"Saved", 1, true, true, false},
  };
  for (const Case& c : cases) {
    switch (c.variant) {
      case 0: alert->ShowAlert(c.title, "m"); break;
      case 1: alert->ShowOkAlert(c.title, "m"); break;
      case 2: alert->ShowYesNoAlert(c.title, "m", nullptr, nullptr); break;
      default: alert->ShowAutoHideAlert(5.0f, c.title, "m"); break;
    }
    world.Step();
    EXPECT_TRUE(shown());
    EXPECT_EQ(active("alertPanel/dialogueBoxRect/Chrome/titleBoxRect"), c.bar) << c.title;
    EXPECT_EQ(active("okayButton"), c.ok) << c.variant;
    EXPECT_EQ(active("yesButton") && active("noButton"), c.yesNo) << c.variant;
    if (c.bar) {
      EXPECT_EQ(alert->titleText->text, c.title);
    }
  }
}

TEST_F(AlertMessageTest, AutoHideRunsOnGameTimeAndYieldsToAnAlertThatStays) {
  alert->ShowAutoHideAlert(2.0f, "", "Saved");
  world.StepSeconds(1.9);
  EXPECT_TRUE(shown());
  world.StepSeconds(0.2);
  EXPECT_FALSE(shown());

  // Paused, the timer stands still.
  alert->ShowAutoHideAlert(0.5f, "", "Paused");
  world.setTimeScale(0.0f);
  world.StepSeconds(1.0);
  EXPECT_TRUE(shown());
  world.setTimeScale(1.0f);

  alert->ShowAutoHideAlert(2.0f, "", "Saved");
  world.StepSeconds(1.0);
  alert->ShowOkAlert("", "Read me");
  world.StepSeconds(2.0);
  EXPECT_TRUE(shown());
  EXPECT_EQ(alert->messageText->text, "Read me");

  // A new auto-hide alert restarts the timer.
  alert->ShowAutoHideAlert(1.0f, "", "One");
  world.StepSeconds(0.8);
  alert->ShowAutoHideAlert(1.0f, "", "Two");
  world.StepSeconds(0.8);
  EXPECT_TRUE(shown());
  world.StepSeconds(0.3);
  EXPECT_FALSE(shown());
}

// Taps go through the event system: on the box, on the dimmed panel around it, on the buttons.
TEST_F(AlertMessageTest, TapClosesOnlyThePlainAlert) {
  int yes = 0, no = 0;
  struct Case {
    int variant;  // 0 plain, 1 OK, 2 yes/no, 3 auto-hide, 4 OK then plain in one frame
    bool closesOnTap;
  };
  const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, true}};
  for (const Case& c : cases) {
    switch (c.variant) {
      case 0: alert->ShowAlert("", "Tap me"); break;
      case 1: alert->ShowOkAlert("", "Tap me"); break;
      case 2: alert->ShowYesNoAlert("", "Tap me", [&] { ++yes; }, [&] { ++no; }); break;
      case 3: alert->ShowAutoHideAlert(30.0f, "", "Tap me"); break;
      default:
        alert->ShowOkAlert("", "first");
        alert->ShowAlert("", "Tap me");
        break;
    }
    world.Step();
    ASSERT_TRUE(world.Click("messageText")) << c.variant;
    EXPECT_EQ(shown(), !c.closesOnTap) << c.variant;
    if (shown()) {
      world.ClickAt({40.0f, 40.0f});  // the dimmed panel, far from the box
      EXPECT_TRUE(shown()) << c.variant;
    }
    alert->HideAlert();
  }

  alert->ShowYesNoAlert("Sell?", "Sell the old tractor?", [&] { ++yes; }, [&] { ++no; });
  world.Step();
  ASSERT_TRUE(world.Click("yesButton"));
  EXPECT_FALSE(shown());
  alert->ShowYesNoAlert("Sell?", "Sell the old tractor?", [&] { ++yes; }, [&] { ++no; });
  world.Step();
  ASSERT_TRUE(world.Click("noButton"));
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 1);
  alert->ShowOkAlert("", "Done");
  world.Step();
  ASSERT_TRUE(world.Click("okayButton"));
  EXPECT_FALSE(shown());
}

// One dialog per scene: a second one in the same scene removes itself; the next scene's own
// dialog takes over once the old scene is gone.
TEST_F(AlertMessageTest, OneDialogPerScene) {
  game::BuildAlertDialog();
  world.Step(2);
  EXPECT_EQ(AlertMessage::instance.get(), alert);
  EXPECT_EQ(EventSystem::FindByPathIncludingInactive("alertCanvasGroup"), alert->sceneObject());
  for (int scene = 1; scene <= 2; ++scene) {
    world.LoadScene(scene, [] { game::BuildAlertDialog(); });
    world.Step();
    AlertMessage* now = AlertMessage::instance.get();
    ASSERT_NE(now, nullptr) << scene;
    now->ShowOkAlert("", "Next field");
    world.Step();
    EXPECT_TRUE(EventSystem::FindByPath("okayButton")) << scene;
  }
}

}  // namespace
