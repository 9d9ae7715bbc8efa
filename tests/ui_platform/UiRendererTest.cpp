#include "platform/ui/UiRenderer.h"

#include <cmath>

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMeshLabel.h"
#include "platform/ui/UiAtlas.h"

namespace uitest {
namespace {

using engine::FillMethod;
using engine::Image;
using engine::UiDrawList;

// Screen area covered by the triangles from vertex `first` on.
float Area(const UiDrawList& list, std::size_t firstIndex = 0) {
  float a = 0;
  for (std::size_t i = firstIndex; i + 2 < list.indices.size(); i += 3) {
    const auto& p = list.vertices[list.indices[i]];
    const auto& q = list.vertices[list.indices[i + 1]];
    const auto& r = list.vertices[list.indices[i + 2]];
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

// A whole HUD of images and labels is one draw from the one atlas texture, in canvas order.
TEST_F(UiTest, ManyImagesAndTextsBatchIntoAHandfulOfCommands) {
  engine::Canvas* back = MakeCanvas("Back", 0);
  engine::Canvas* hud = MakeCanvas("Hud", 1);
  for (int i = 0; i < 60; ++i) {
    Image* img = MakeBox("Lamp" + std::to_string(i), hud->sceneObject(), 20.0f * i, 10, 18, 18);
    img->sprite = i % 2 ? "circle" : "";
    engine::RectTransform* rt = engine::RectTransform::Create("Label" + std::to_string(i), img->sceneObject(), true);
    auto* t = rt->sceneObject()->AddComponent<engine::Text>();
    t->text = std::to_string(i);
    t->fontSize = 12;
    t->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  }
  Image* under = MakeBox("Under", back->sceneObject(), 0, 0, 10, 10);
  engine::UiRenderer renderer;
  const UiDrawList& list = renderer.Build(1280, 720);
  EXPECT_LE(list.commands.size(), 3u);
  ASSERT_FALSE(list.commands.empty());
  EXPECT_EQ(list.commands.back().firstIndex + list.commands.back().indexCount, list.indices.size());
  EXPECT_EQ(renderer.stats().canvases, 2u);
  EXPECT_EQ(renderer.stats().graphics, 120u + 1u);
  // The lower canvas draws first: its quad is the first one, at screen scale 2/3.
  EXPECT_NEAR(list.vertices[0].x, 0, 1e-3f);
  EXPECT_NEAR(list.vertices[2].x, 10 * 2.0f / 3.0f, 1e-3f);
  for (std::uint32_t i : list.indices) ASSERT_LT(i, list.vertices.size());
  for (const auto& v : list.vertices) {
    ASSERT_GE(v.u, 0.0f);
    ASSERT_LE(v.u, 1.0f);
    ASSERT_GE(v.v, 0.0f);
    ASSERT_LE(v.v, 1.0f);
  }
  (void)under;
}

TEST_F(UiTest, CanvasGroupAlphaAndInactiveObjectsShapeTheDrawList) {
  engine::Canvas* hud = MakeCanvas();
  Image* panel = MakeBox("Panel", hud->sceneObject(), 0, 0, 100, 100);
  panel->color = engine::Color(1, 0.5f, 0, 0.8f);
  Image* hidden = MakeBox("Hidden", hud->sceneObject(), 200, 0, 100, 100);
  hidden->sceneObject()->SetActive(false);
  Image* clear = MakeBox("HitArea", hud->sceneObject(), 400, 0, 100, 100);
  clear->color = engine::Color::clear;
  auto* group = panel->sceneObject()->AddComponent<engine::CanvasGroup>();
  group->alpha = 0.5f;
  engine::UiRenderer renderer;
  const UiDrawList& list = renderer.Build(1920, 1080);
  ASSERT_EQ(list.vertices.size(), 4u);  // only the panel
  EXPECT_EQ(list.vertices[0].r, 255);
  EXPECT_EQ(list.vertices[0].g, 128);
  EXPECT_EQ(list.vertices[0].a, 102);  // 0.8 * 0.5
  group->alpha = 0;
  EXPECT_TRUE(renderer.Build(1920, 1080).vertices.empty());
}

// Gauges: the filled part covers fillAmount of the rectangle for every fill method. Radial fills
// sweep an angle proportional to fillAmount, so their area matches it at the eighth-turns checked.
TEST_F(UiTest, FilledImagesCoverTheirFillAmount) {
  engine::Canvas* hud = MakeCanvas();
  Image* img = MakeBox("RevFill", hud->sceneObject(), 100, 100, 400, 200);
  img->type = engine::ImageType::Filled;
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, true, 0.3f}, {FillMethod::Horizontal, 1, true, 0.3f}, {FillMethod::Vertical, 1, true, 0.6f},
      {FillMethod::Radial360, 0, true, 0.25f}, {FillMethod::Radial360, 2, false, 0.625f}, {FillMethod::Radial360, 1, true, 0.375f},
      {FillMethod::Radial180, 0, true, 0.5f},  {FillMethod::Radial180, 1, false, 0.25f}, {FillMethod::Radial90, 0, true, 0.5f},
      {FillMethod::Radial90, 2, false, 1.0f},  {FillMethod::Radial360, 0, true, 0.0f},
  };
  engine::UiRenderer renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->fillAmount = c.amount;
    const UiDrawList& list = renderer.Build(1920, 1080);
    EXPECT_NEAR(Area(list), 400 * 200 * c.amount, 400 * 200 * 0.002f);
    for (const auto& v : list.vertices) {
      EXPECT_GE(v.x, 100 - 1e-3f);
      EXPECT_LE(v.x, 500 + 1e-3f);
      EXPECT_GE(v.y, 100 - 1e-3f);
      EXPECT_LE(v.y, 300 + 1e-3f);
    }
  }
  // Between eighth-turns the edge point still sits at the swept angle (a needle-like gauge), seen
  // in the rectangle's own normalised space.
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 1;  // from the right
  img->fillClockwise = false;
  img->fillAmount = 0.1f;
  {
    const auto& v = renderer.Build(1920, 1080).vertices.back();
    EXPECT_NEAR(std::atan2((v.y - 200) / 100, (v.x - 300) / 200) * engine::Mathf::Rad2Deg, 36.0f, 0.01f);
  }
  // Radial 360 from the bottom, clockwise, a quarter: the bottom-left quadrant of the dial.
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 0;
  img->fillClockwise = true;
  img->fillAmount = 0.25f;
  for (const auto& v : renderer.Build(1920, 1080).vertices) {
    EXPECT_LE(v.x, 300 + 1e-3f);
    EXPECT_LE(v.y, 200 + 1e-3f);
  }
}

TEST_F(UiTest, SlicedImageKeepsItsBordersAtAnySize) {
  const engine::AtlasRegion* panel = engine::UiAtlas::Shared().Sprite("panel");
  ASSERT_NE(panel, nullptr);
  if (panel->borderL <= 0) GTEST_SKIP() << "panel art has no 9-slice border";
  engine::Canvas* hud = MakeCanvas();
  Image* img = MakeBox("Box", hud->sceneObject(), 0, 0, 800, 300);
  img->sprite = "panel";
  img->type = engine::ImageType::Sliced;
  engine::UiRenderer renderer;
  const UiDrawList& list = renderer.Build(1920, 1080);
  EXPECT_EQ(list.vertices.size(), 9u * 4u);
  EXPECT_NEAR(Area(list), 800 * 300, 1.0f);
  EXPECT_NEAR(list.vertices[2].x, panel->borderL, 1e-3f);  // the bottom-left patch is the border wide
}

// Labels measure with the font's own metrics; the alert dialog sizes its box from these.
TEST_F(UiTest, TextMeasuresWrapsAndUpdatesWhenForced) {
  engine::Canvas* hud = MakeCanvas();
  engine::RectTransform* rt = engine::RectTransform::Create("messageText", hud->sceneObject());
  rt->sizeDelta = {300, 400};
  auto* text = rt->sceneObject()->AddComponent<engine::TextMeshLabel>();
  text->fontSize = 40;
  text->text = "Hi";
  const float shortW = text->preferredWidth();
  EXPECT_GT(shortW, 20);
  EXPECT_EQ(text->lineCount(), 1);
  text->text = "A message that is far too long for one line";
  text->ForceMeshUpdate();
  EXPECT_GT(text->lineCount(), 1);
  EXPECT_GT(text->preferredWidth(), 300);  // what it asks for unwrapped
  EXPECT_GT(text->preferredHeight(), 2 * 40 * 0.9f);
  const Vector2 unbounded = text->GetPreferredValues(text->text);
  EXPECT_FLOAT_EQ(unbounded.x, text->preferredWidth());
  EXPECT_LT(unbounded.y, text->preferredHeight());  // one line when nothing wraps
  const Vector2 at300 = text->GetPreferredValues(text->text, 300, 0);
  EXPECT_FLOAT_EQ(at300.y, text->preferredHeight());
  // The same numbers whatever the screen: layout is in canvas units.
  const float w = text->preferredWidth();
  engine::InputDevices::current().SetScreenSize(1280, 720);
  engine::UiRenderer renderer;
  renderer.Build(1280, 720);
  text->ForceMeshUpdate();
  EXPECT_FLOAT_EQ(text->preferredWidth(), w);
  EXPECT_GT(renderer.drawList().vertices.size(), 4u * 20u);
}

}  // namespace
}  // namespace uitest
