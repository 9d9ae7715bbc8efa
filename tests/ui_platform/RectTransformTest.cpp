#include "platform/ui/RectTransform.h"

#include "UiFixture.h"

namespace uitest {
namespace {

using engine::AnchorPreset;
using engine::RectTransform;
using engine::Vector3;

void ExpectCorners(const RectTransform* rt, float x0, float y0, float x1, float y1) {
  Vector3 c[4];
  rt->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, x0, 1e-3f);
  EXPECT_NEAR(c[0].y, y0, 1e-3f);
  EXPECT_NEAR(c[2].x, x1, 1e-3f);
  EXPECT_NEAR(c[2].y, y1, 1e-3f);
  EXPECT_NEAR(c[1].x, x0, 1e-3f);  // top-left
  EXPECT_NEAR(c[1].y, y1, 1e-3f);
}

// Anchors, pivots and the canvas scale on screens of other shapes: the reference rectangle fits,
// anchors stretch the rest.
TEST_F(UiTest, AnchorPresetsPlaceRectsOnScreensOfEveryShape) {
  struct Case {
    int sw, sh;
    AnchorPreset preset;
    Vector2 pos, size;
    float x0, y0, x1, y1;  // expected screen corners
  };
  const Case cases[] = {
      {1920, 1080, AnchorPreset::TopLeft, {10, -20}, {200, 100}, 10, 960, 210, 1060},
      {1920, 1080, AnchorPreset::BottomRight, {-10, 20}, {200, 100}, 1710, 20, 1910, 120},
      {1920, 1080, AnchorPreset::MiddleCenter, {0, 0}, {200, 100}, 860, 490, 1060, 590},
      {1280, 720, AnchorPreset::TopLeft, {30, -30}, {300, 150}, 20, 600, 220, 700},
      {1280, 720, AnchorPreset::MiddleCenter, {150, 0}, {300, 150}, 640, 310, 840, 410},
      // A wider screen: scale 1 (height fits), the right edge is 2560 px away.
      {2560, 1080, AnchorPreset::BottomRight, {0, 0}, {100, 100}, 2460, 0, 2560, 100},
      // A taller screen: scale = 1080/1920 by width.
      {1080, 1920, AnchorPreset::TopCenter, {0, 0}, {1920, 100}, 0, 1863.75f, 1080, 1920},
  };
  engine::Canvas* canvas = MakeCanvas();
  RectTransform* rt = RectTransform::Create("Box", canvas->sceneObject());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " preset " << static_cast<int>(c.preset));
    engine::InputDevices::current().SetScreenSize(c.sw, c.sh);
    rt->SetAnchorPreset(c.preset);
    rt->anchoredPosition = c.pos;
    rt->sizeDelta = c.size;
    ExpectCorners(rt, c.x0, c.y0, c.x1, c.y1);
  }
}

TEST_F(UiTest, StretchOffsetsAndSizeWithCurrentAnchors) {
  engine::Canvas* canvas = MakeCanvas();
  RectTransform* panel = RectTransform::Create("Panel", canvas->sceneObject());
  panel->SetAnchorPreset(AnchorPreset::StretchAll);
  panel->setOffsetMin({100, 50});
  panel->setOffsetMax({-100, -50});
  ExpectCorners(panel, 100, 50, 1820, 1030);
  EXPECT_FLOAT_EQ(panel->size().x, 1720);
  // A child stretched across the panel's width, 80 high at its top.
  RectTransform* bar = RectTransform::Create("Bar", panel->sceneObject());
  bar->SetAnchorPreset(AnchorPreset::HorStretchTop);
  bar->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, 80);
  ExpectCorners(bar, 100, 950, 1820, 1030);
  bar->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, 1000);  // 720 narrower than the panel
  EXPECT_FLOAT_EQ(bar->sizeDelta.x, -720);
  EXPECT_FLOAT_EQ(bar->size().x, 1000);
  // setPosition moves the pivot to a screen point through any parent scale.
  engine::InputDevices::current().SetScreenSize(960, 540);
  bar->setPosition({400, 300, 0});
  EXPECT_NEAR(bar->position().x, 400, 1e-3f);
  EXPECT_NEAR(bar->position().y, 300, 1e-3f);
}

// Rotation and scale come from the scene object, so code that turns a needle's object turns the
// widget, and hit tests follow.
TEST_F(UiTest, RotationAndScaleTurnCornersAndContains) {
  engine::Canvas* canvas = MakeCanvas();
  RectTransform* needle = RectTransform::Create("Needle", canvas->sceneObject());
  needle->sizeDelta = {400, 20};  // centred at (960, 540)
  EXPECT_TRUE(needle->Contains({1150, 540}));
  needle->sceneObject()->setLocalEulerAngles({0, 0, 90});
  EXPECT_FALSE(needle->Contains({1150, 540}));
  EXPECT_TRUE(needle->Contains({960, 730}));
  Vector3 c[4];
  needle->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 970, 1e-2f);  // bottom-left corner swung up to the right side
  EXPECT_NEAR(c[0].y, 340, 1e-2f);
  needle->setLocalEulerZ(0);
  needle->setLocalScale(Vector2(0.5f, 1.0f));
  EXPECT_FALSE(needle->Contains({1150, 540}));
  EXPECT_TRUE(needle->Contains({1050, 540}));
  // A rotated parent carries its children round with it.
  RectTransform* child = RectTransform::Create("Tip", needle->sceneObject());
  child->anchorMin = child->anchorMax = {1, 0.5f};
  child->sizeDelta = {10, 10};
  needle->setLocalScale(Vector2(1, 1));
  needle->setLocalEulerZ(180);
  EXPECT_NEAR(child->screenCenter().x, 760, 1e-2f);
  EXPECT_NEAR(child->screenCenter().y, 540, 1e-2f);
}

}  // namespace
}  // namespace uitest
