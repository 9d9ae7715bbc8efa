#include "platform/ui/EventSystem.h"

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

using engine::EventSystem;
using engine::Image;
using engine::SceneObject;

// What the hit test picks: higher sortingOrder over lower whatever the scene order, later siblings
// over earlier, children over parents, non-targets and pass-through groups ignored.
TEST_F(UiTest, HitTestPicksTheTopmostTarget) {
  engine::Canvas* hud = MakeCanvas("Hud", 5);
  engine::Canvas* back = MakeCanvas("Back", 0);  // created later, but drawn below
  Image* backFull = MakeBox("BackFull", back->sceneObject(), 0, 0, 1920, 1080);
  Image* a = MakeBox("A", hud->sceneObject(), 100, 100, 400, 400);
  Image* b = MakeBox("B", hud->sceneObject(), 300, 300, 400, 400);  // later sibling, over A
  Image* aChild = MakeBox("AChild", a->sceneObject(), 0, 0, 100, 100);
  Image* label = MakeBox("Label", b->sceneObject(), 300, 300, 50, 50);
  label->raycastTarget = false;

  struct Case {
    Vector2 p;
    Image* want;
  };
  const Case cases[] = {{{150, 150}, aChild}, {{250, 250}, a}, {{350, 350}, b}, {{650, 650}, b}, {{1500, 900}, backFull}};
  for (const Case& c : cases) EXPECT_EQ(EventSystem::RaycastTop(c.p), c.want) << c.p.x << "," << c.p.y;

  auto* group = b->sceneObject()->AddComponent<engine::CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(EventSystem::RaycastTop({350, 350}), a);
  group->blocksRaycasts = true;
  back->sortingOrder = 10;  // now on top of everything
  EXPECT_EQ(EventSystem::RaycastTop({350, 350}), backFull);
  back->sceneObject()->SetActive(false);
  EXPECT_EQ(EventSystem::RaycastTop({350, 350}), b);
  EXPECT_EQ(EventSystem::RaycastAll({350, 350}).size(), 2u);  // B over A
}

TEST_F(UiTest, FindByPathMatchesWholeNamesFromTheEnd) {
  engine::Canvas* canvas = MakeCanvas();
  SceneObject* pause = engine::RectTransform::Create("PausePanel", canvas->sceneObject())->sceneObject();
  SceneObject* weather = engine::RectTransform::Create("WeatherPanel", canvas->sceneObject())->sceneObject();
  SceneObject* next1 = engine::RectTransform::Create("NextBtn", pause)->sceneObject();
  SceneObject* next2 = engine::RectTransform::Create("NextBtn", weather)->sceneObject();
  EXPECT_EQ(EventSystem::FindByPath("NextBtn"), next1);
  EXPECT_EQ(EventSystem::FindByPath("WeatherPanel/NextBtn"), next2);
  EXPECT_EQ(EventSystem::FindByPath("Canvas/WeatherPanel/NextBtn"), next2);
  EXPECT_EQ(EventSystem::FindByPath("Panel/NextBtn"), nullptr);  // whole names only
  EXPECT_EQ(EventSystem::FindByPath("Missing"), nullptr);
  EXPECT_EQ(EventSystem::FindByPath(""), nullptr);
  pause->SetActive(false);
  EXPECT_EQ(EventSystem::FindByPath("NextBtn"), next2);
  EXPECT_EQ(EventSystem::FindByPathIncludingInactive("PausePanel/NextBtn"), next1);
  EXPECT_EQ(EventSystem::PathOf(next2), "Canvas/WeatherPanel/NextBtn");
}

// The on-screen pedal and the steering wheel are held by two fingers at once.
TEST_F(UiTest, TwoFingersWorkTwoWidgetsAtOnce) {
  engine::Canvas* canvas = MakeCanvas();
  Image* gas = MakeBox("gasButton", canvas->sceneObject(), 1600, 100, 200, 300);
  Image* wheel = MakeBox("steeringWheel", canvas->sceneObject(), 100, 100, 400, 400);
  auto* gasRec = gas->sceneObject()->AddComponent<Recorder>();
  auto* wheelRec = wheel->sceneObject()->AddComponent<Recorder>();

  world.PointerDown(1, {1700, 250});
  world.PointerDown(2, {300, 300});
  world.Step();
  EXPECT_EQ(gasRec->presses(), (std::vector<std::string>{"down"}));
  EXPECT_EQ(wheelRec->presses(), (std::vector<std::string>{"down"}));
  EXPECT_TRUE(world.events().pointerDown(1));
  EXPECT_EQ(world.events().pressedObject(2), wheel->sceneObject());
  EXPECT_TRUE(world.events().pointerOverUi(1));

  for (int i = 1; i <= 5; ++i) {  // the wheel finger turns; the gas finger holds still
    world.PointerMove(2, {300.0f + 10.0f * i, 300});
    world.Step();
  }
  EXPECT_EQ(gasRec->presses(), (std::vector<std::string>{"down"}));
  EXPECT_EQ(wheelRec->presses(), (std::vector<std::string>{"down", "begin", "drag", "drag", "drag", "drag", "drag"}));
  EXPECT_EQ(wheelRec->data.back().pointerId, 2);
  EXPECT_FLOAT_EQ(wheelRec->data.back().position.x, 350);

  world.PointerUp(1);
  world.Step();
  EXPECT_EQ(gasRec->presses(), (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_TRUE(world.events().pointerDown(2));  // the other finger is still down
  world.PointerUp(2);
  world.Step();
  EXPECT_EQ(wheelRec->presses().back(), "end");
  EXPECT_EQ(gasRec->events.back(), "exit");  // a finger leaves when it lifts
}

TEST_F(UiTest, CanvasGroupsBlockGateAndPassThrough) {
  engine::Canvas* hud = MakeCanvas("Hud");
  Image* button = MakeBox("Btn", hud->sceneObject(), 100, 100, 200, 100);
  auto* rec = button->sceneObject()->AddComponent<Recorder>();
  auto* click = button->sceneObject()->AddComponent<engine::Button>();
  int clicks = 0;
  click->onClick.AddListener([&] { ++clicks; });

  // A modal panel over the whole screen on a higher canvas: the button gets nothing.
  engine::Canvas* modal = MakeCanvas("Modal", 10);
  Image* shade = MakeBox("Shade", modal->sceneObject(), 0, 0, 1920, 1080);
  auto* modalGroup = modal->sceneObject()->AddComponent<engine::CanvasGroup>();
  world.ClickAt({200, 150}, 1);
  EXPECT_TRUE(rec->events.empty());
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(EventSystem::WouldReceivePress(button->sceneObject()));

  // The same panel letting pointers through (faded out, say): the button works again.
  modalGroup->blocksRaycasts = false;
  world.ClickAt({200, 150}, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::RaycastTop({200, 150}), button);
  EXPECT_TRUE(EventSystem::WouldReceivePress(button->sceneObject()));

  // A non-interactable group over the button: hit, but no down or click for anything on it.
  rec->events.clear();
  auto* hudGroup = hud->sceneObject()->AddComponent<engine::CanvasGroup>();
  hudGroup->interactable = false;
  world.ClickAt({200, 150}, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(rec->presses(), std::vector<std::string>{});
  EXPECT_FALSE(click->IsInteractable());
  EXPECT_FALSE(EventSystem::WouldReceivePress(button->sceneObject()));
  (void)shade;
}

// Down, begin drag past the threshold, drags, then up, click (released over it), end drag.
TEST_F(UiTest, EventTriggerSeesTheWholeDragSequence) {
  engine::Canvas* canvas = MakeCanvas();
  Image* area = MakeBox("DragArea", canvas->sceneObject(), 0, 0, 1000, 1000);
  auto* trigger = area->sceneObject()->AddComponent<engine::EventTrigger>();
  std::vector<std::string> seen;
  const std::pair<engine::EventTriggerType, const char*> types[] = {
      {engine::EventTriggerType::PointerDown, "down"}, {engine::EventTriggerType::PointerUp, "up"},
      {engine::EventTriggerType::PointerClick, "click"}, {engine::EventTriggerType::BeginDrag, "begin"},
      {engine::EventTriggerType::Drag, "drag"}, {engine::EventTriggerType::EndDrag, "end"}};
  for (const auto& [type, name] : types)
    trigger->AddListener(type, [&seen, n = name](const engine::PointerEventData& e) {
      seen.push_back(std::string(n) + (e.dragging ? "*" : ""));
    });

  world.PointerDown(0, {100, 100});
  world.Step();
  world.PointerMove(0, {105, 100});  // under the threshold: no drag yet
  world.Step();
  world.PointerMove(0, {120, 100});
  world.Step();
  world.PointerMove(0, {140, 100});
  world.Step();
  world.PointerMove(0, {140, 100});  // not moving: no drag event
  world.Step();
  world.PointerUp(0);
  world.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "begin*", "drag*", "drag*", "up*", "click*", "end*"}));

  // Released off the object: no click. Clearing the entries stops them all.
  seen.clear();
  world.PointerDown(0, {100, 100});
  world.Step();
  world.PointerMove(0, {1500, 100});
  world.Step();
  world.PointerUp(0);
  world.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "begin*", "drag*", "up*", "end*"}));
  trigger->RemoveAll();
  seen.clear();
  world.ClickAt({100, 100});
  EXPECT_TRUE(seen.empty());
}

// A label inside a button does not swallow the press; the button gets it.
TEST_F(UiTest, EventsBubbleToTheFirstHandler) {
  engine::Canvas* canvas = MakeCanvas();
  Image* button = MakeBox("ResumeBtn", canvas->sceneObject(), 100, 100, 300, 100);
  auto* b = button->sceneObject()->AddComponent<engine::Button>();
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  engine::RectTransform* labelRt = engine::RectTransform::Create("Label", button->sceneObject(), true);
  labelRt->sceneObject()->AddComponent<engine::Text>()->text = "Resume";
  EXPECT_EQ(EventSystem::HandlerAt({250, 150}), button->sceneObject());
  EXPECT_TRUE(world.Click("ResumeBtn"));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(world.Click("Nothing"));
}

}  // namespace
}  // namespace uitest
