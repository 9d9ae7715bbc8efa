// The window-free parts of drawing and feeding the UI: atlas uploads, the keyboard shared between
// the game and a text field, sensor units.
#ifdef FURROW_HAVE_BACKEND

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/backend/AtlasUploadPlan.h"
#include "platform/backend/DeviceUnits.h"
#include "platform/backend/TextInputBridge.h"
#include "platform/backend/UiQuadTrimmer.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTexelRuns.h"
#include "test_support/HeadlessWorld.h"

namespace {

using engine::AtlasUploadPlan;
using engine::Key;
using engine::UiKey;

TEST(AtlasUploadPlan, SendsEverythingFirstThenOnlyWhatChanged) {
  engine::UiAtlas atlas(64, 64);
  AtlasUploadPlan plan;
  auto step = plan.Plan(atlas);
  EXPECT_EQ(step.kind, AtlasUploadPlan::Kind::Full);
  EXPECT_EQ(step.rect.width, 64);
  EXPECT_EQ(step.rect.height, 64);
  plan.Done(atlas);
  EXPECT_EQ(plan.Plan(atlas).kind, AtlasUploadPlan::Kind::None);

  // Two new blocks: one rectangle covering both, inside the texture.
  const std::vector<std::uint8_t> px(8 * 6 * 4, 255);
  const engine::AtlasRegion* a = atlas.Allocate(8, 6, px.data());
  const engine::AtlasRegion* b = atlas.Allocate(8, 6, px.data());
  ASSERT_TRUE(a && b);
  step = plan.Plan(atlas);
  ASSERT_EQ(step.kind, AtlasUploadPlan::Kind::Region);
  const int ax = static_cast<int>(a->u0 * 64 + 0.5f), ay = static_cast<int>(a->v0 * 64 + 0.5f);
  const int bx = static_cast<int>(b->u0 * 64 + 0.5f), by = static_cast<int>(b->v0 * 64 + 0.5f);
  EXPECT_LE(step.rect.x, std::min(ax, bx));
  EXPECT_LE(step.rect.y, std::min(ay, by));
  EXPECT_GE(step.rect.x + step.rect.width, std::max(ax, bx) + 8);
  EXPECT_GE(step.rect.y + step.rect.height, std::max(ay, by) + 6);
  EXPECT_LE(step.rect.x + step.rect.width, 64);
  EXPECT_LE(step.rect.y + step.rect.height, 64);
  EXPECT_LT(step.rect.width * step.rect.height, 64 * 64);
  plan.Done(atlas);
  EXPECT_EQ(atlas.dirtyRect().width, 0);
  EXPECT_EQ(plan.Plan(atlas).kind, AtlasUploadPlan::Kind::None);

  // A cleared atlas hands out new places for everything: the whole texture goes again.
  atlas.Clear();
  EXPECT_EQ(plan.Plan(atlas).kind, AtlasUploadPlan::Kind::Full);
  plan.Done(atlas);
  // So does a lost texture.
  plan.Invalidate();
  EXPECT_EQ(plan.Plan(atlas).kind, AtlasUploadPlan::Kind::Full);
}

TEST(AtlasUploadPlan, OneAtlasFollowedByAnotherIsSentWhole) {
  // A plan that saw one atlas must not send a part of another one (a test or tool swapping atlases).
  engine::UiAtlas first(64, 64), second(32, 32);
  AtlasUploadPlan plan;
  plan.Done(first);
  EXPECT_EQ(plan.Plan(second).kind, AtlasUploadPlan::Kind::Full);
}

// A w x h sprite whose only visible texels form a disc of radius r around its centre.
std::vector<std::uint8_t> Disc(int w, int h, float r) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (std::hypot(x + 0.5f - w * 0.5f, y + 0.5f - h * 0.5f) <= r)
        for (int k = 0; k < 4; ++k) px[(static_cast<std::size_t>(y) * w + x) * 4 + k] = 255;
  return px;
}

bool Inside(engine::Vector2 p, const engine::UiVertex& a, const engine::UiVertex& b, const engine::UiVertex& c) {
  auto side = [&](const engine::UiVertex& u, const engine::UiVertex& v) {
    return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
  };
  const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
  const bool neg = d1 < -1e-3f || d2 < -1e-3f || d3 < -1e-3f, pos = d1 > 1e-3f || d2 > 1e-3f || d3 > 1e-3f;
  return !(neg && pos);
}

TEST(UiQuadTrimmer, CutsMarginsKeepsEveryVisibleTexelAndItsMapping) {
  engine::UiAtlas atlas(64, 64);
  const auto disc = Disc(32, 32, 10.0f);
  const engine::AtlasRegion* r = atlas.Allocate(32, 32, disc.data());
  const std::vector<std::uint8_t> clear(16 * 16 * 4, 0);
  const engine::AtlasRegion* empty = atlas.Allocate(16, 16, clear.data());
  ASSERT_TRUE(r && empty);

  engine::UiDrawList list;
  engine::UiMeshBuilder mesh(list);
  // Rotated by 30 degrees, stretched, moved: a parallelogram on screen.
  const float c = std::cos(0.5236f), s = std::sin(0.5236f);
  mesh.transform = {2.0f * c, 2.0f * s, -1.5f * s, 1.5f * c, 300.0f, 200.0f};
  mesh.AddQuad(0, 0, 100, 100, r->u0, r->v0, r->u1, r->v1);
  mesh.transform = {};
  mesh.AddQuad(0, 0, 40, 40, empty->u0, empty->v0, empty->u1, empty->v1);  // nothing visible
  list.commands.push_back({0, static_cast<std::uint32_t>(list.indices.size()), {}});
  // A fan under a clip, in a second command: left as it is.
  const std::uint32_t centre = mesh.AddVertex({500, 500}, r->u0, r->v0);
  const std::uint32_t f1 = mesh.AddVertex({600, 500}, r->u1, r->v0), f2 = mesh.AddVertex({600, 600}, r->u1, r->v1);
  const std::uint32_t f3 = mesh.AddVertex({500, 600}, r->u0, r->v1);
  const auto fanStart = static_cast<std::uint32_t>(list.indices.size());
  mesh.AddTriangle(centre, f1, f2);
  mesh.AddTriangle(centre, f2, f3);
  list.commands.push_back({fanStart, 6, {10, 10, 50, 50}});

  const engine::UiDrawList original = list;
  const engine::UiVertex bl = original.vertices[0], tl = original.vertices[1], br = original.vertices[3];
  // The original quad's map: texture coordinates -> screen.
  auto screenOf = [&](float u, float v) {
    const float sp = (u - bl.u) / (br.u - bl.u), tp = (v - bl.v) / (tl.v - bl.v);
    return engine::Vector2(bl.x + sp * (br.x - bl.x) + tp * (tl.x - bl.x), bl.y + sp * (br.y - bl.y) + tp * (tl.y - bl.y));
  };

  engine::UiQuadTrimmer trimmer;
  EXPECT_GT(trimmer.Trim(list, atlas), 0.0);
  ASSERT_EQ(list.commands.size(), 2u);
  const engine::UiDrawCmd& quads = list.commands[0];
  EXPECT_EQ(quads.firstIndex, 0u);
  ASSERT_GT(quads.indexCount, 0u);
  ASSERT_EQ(quads.indexCount % 3, 0u);

  // Every corner kept sits where the original quad showed its texture coordinates.
  double area = 0.0;
  for (std::uint32_t i = 0; i < quads.indexCount; ++i) {
    const engine::UiVertex& p = list.vertices[list.indices[i]];
    const engine::Vector2 want = screenOf(p.u, p.v);
    EXPECT_NEAR(p.x, want.x, 0.01f);
    EXPECT_NEAR(p.y, want.y, 0.01f);
  }
  for (std::uint32_t i = 0; i < quads.indexCount; i += 3) {
    const auto& a = list.vertices[list.indices[i]];
    const auto& b = list.vertices[list.indices[i + 1]];
    const auto& d = list.vertices[list.indices[i + 2]];
    area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5;
  }
  // Much less than the square (the empty quad is gone altogether), ...
  const double square = std::fabs((br.x - bl.x) * (tl.y - bl.y) - (tl.x - bl.x) * (br.y - bl.y));
  EXPECT_LT(area, 0.6 * square);
  // ... yet every visible texel is still drawn.
  const int x0 = static_cast<int>(std::lround(r->u0 * 64)), y0 = static_cast<int>(std::lround(r->v0 * 64));
  int visible = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (disc[(static_cast<std::size_t>(y) * 32 + x) * 4 + 3] == 0) continue;
      ++visible;
      const engine::Vector2 p = screenOf((x0 + x + 0.5f) / 64.0f, (y0 + y + 0.5f) / 64.0f);
      bool covered = false;
      for (std::uint32_t i = 0; i < quads.indexCount && !covered; i += 3)
        covered = Inside(p, list.vertices[list.indices[i]], list.vertices[list.indices[i + 1]],
                         list.vertices[list.indices[i + 2]]);
      EXPECT_TRUE(covered) << "texel " << x << "," << y;
    }
  EXPECT_GT(visible, 250);

  // The fan follows the quads unchanged, with its clip.
  const engine::UiDrawCmd& fan = list.commands[1];
  EXPECT_EQ(fan.firstIndex, quads.indexCount);
  ASSERT_EQ(fan.indexCount, 6u);
  for (std::uint32_t i = 0; i < 6; ++i) {
    const engine::UiVertex& got = list.vertices[list.indices[fan.firstIndex + i]];
    const engine::UiVertex& was = original.vertices[original.indices[fanStart + i]];
    EXPECT_EQ(got.x, was.x);
    EXPECT_EQ(got.y, was.y);
    EXPECT_EQ(got.u, was.u);
  }
  EXPECT_EQ(fan.clip, (engine::RectInt{10, 10, 50, 50}));

  // Measured once: a second frame of the same list reuses the shape.
  engine::UiDrawList again = original;
  trimmer.Trim(again, atlas);
  EXPECT_EQ(again.indices, list.indices);
  EXPECT_EQ(trimmer.cachedRects(), 2u);
}

TEST(AtlasUploadPlan, TextureHoldsAPowerOfTwoOfRowsPastTheUsedOnes) {
  const struct {
    int used, atlas, rows;
  } cases[] = {{0, 2048, 256}, {200, 2048, 256}, {257, 2048, 512}, {1500, 2048, 2048}, {2048, 2048, 2048}, {40, 64, 64}};
  for (const auto& c : cases) EXPECT_EQ(AtlasUploadPlan::TextureRows(c.used, c.atlas), c.rows) << c.used << " of " << c.atlas;
}

// Sprites are rasterised at the size they are drawn, measured in their art's own pixels.
TEST(UiAtlasSpriteFit, RastersAtTheDrawnSizeAndRedoesOnlyWhenDrawnLarger) {
  engine::UiAtlas atlas;
  const auto texels = [&](const engine::AtlasRegion* r) {
    return std::pair<long, long>(std::lround((r->u1 - r->u0) * atlas.width()), std::lround((r->v1 - r->v0) * atlas.height()));
  };
  engine::SpriteFit half;
  half.width = 80;
  half.height = 120;
  const engine::AtlasRegion* gas = atlas.Sprite("pedal_gas", half);
  ASSERT_NE(gas, nullptr);
  EXPECT_EQ(gas->width, 160);  // layout sees the art's size, whatever the raster
  EXPECT_EQ(gas->height, 240);
  EXPECT_EQ(texels(gas), std::make_pair(80L, 120L));
  EXPECT_FLOAT_EQ(gas->scale, 0.5f);
  // Drawn smaller, or within a few percent larger: the raster stays.
  engine::SpriteFit smaller;
  smaller.scale = 0.3f;
  EXPECT_EQ(atlas.Sprite("pedal_gas", smaller), gas);
  engine::SpriteFit near = half;
  near.width = 81;
  EXPECT_EQ(atlas.Sprite("pedal_gas", near), gas);
  // Drawn larger: rasterised again; the old region is left as it was.
  engine::SpriteFit larger;
  larger.scale = 1.0f;
  const engine::AtlasRegion* big = atlas.Sprite("pedal_gas", larger);
  ASSERT_NE(big, nullptr);
  EXPECT_NE(big, gas);
  EXPECT_EQ(texels(big), std::make_pair(160L, 240L));
  EXPECT_EQ(texels(gas), std::make_pair(80L, 120L));
  EXPECT_EQ(atlas.Sprite("pedal_gas"), big);

  // Fitting inside a box keeps the aspect: the smaller ratio; stretching takes the larger.
  engine::SpriteFit box;
  box.width = 192;
  box.height = 96;
  box.fitInside = true;
  EXPECT_EQ(texels(atlas.Sprite("arrow_left", box)), std::make_pair(96L, 96L));
  box.fitInside = false;
  EXPECT_EQ(texels(atlas.Sprite("handbrake", box)), std::make_pair(192L, 192L));

  // Asked for without a size first (at the default scale), then drawn: redone at the drawn size,
  // even smaller. A 9-slice border stays in art pixels.
  atlas.SetSpriteScale(0.75f);
  const engine::AtlasRegion* panel = atlas.Sprite("panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(texels(panel), std::make_pair(96L, 96L));
  engine::SpriteFit third;
  third.scale = 1.0f / 3.0f;
  const engine::AtlasRegion* drawn = atlas.Sprite("panel", third);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(texels(drawn), std::make_pair(43L, 43L));
  EXPECT_EQ(drawn->width, 128);
  EXPECT_FLOAT_EQ(drawn->borderL, panel->borderL);
  EXPECT_EQ(atlas.spriteCount(), 4u);
}

// One quad: corners bl, tl, tr, br from a screen rectangle and an atlas texel rectangle.
void AddTexelQuad(engine::UiDrawList& list, float x0, float y0, float x1, float y1, float tx0, float ty0, float tx1,
                  float ty1, float W, float H, float angleDeg = 0.0f) {
  engine::UiMeshBuilder mesh(list);
  const float c = std::cos(angleDeg * 0.0174533f), s = std::sin(angleDeg * 0.0174533f);
  mesh.transform = {c, s, -s, c, 0.0f, 0.0f};
  mesh.AddQuad(x0, y0, x1, y1, tx0 / W, ty0 / H, tx1 / W, ty1 / H);
}

TEST(UiTexelRuns, NearestOnlyWhereTexelForPixelAndOnTexelCentres) {
  engine::UiAtlas atlas(256, 256);
  const engine::AtlasRegion& white = atlas.White();
  const std::vector<std::uint8_t> ramp = [] {
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
    return px;
  }();
  const engine::AtlasRegion* art = atlas.Allocate(64, 64, ramp.data());
  ASSERT_NE(art, nullptr);
  const float W = 256, H = 256, ax = art->u0 * W, ay = art->v0 * H;
  struct Case {
    const char* what;
    float x0, y0, size, texels, angle;
    bool exact;
  } cases[] = {
      {"1:1 at a fractional place", 10.3f, 20.7f, 40, 40, 0, true},
      {"1:1 large", 0.5f, 0.25f, 64, 64, 0, true},
      {"shrunk by a third", 10, 10, 40, 60, 0, false},
      {"rotated", 10, 10, 40, 40, 30, false},
  };
  for (const Case& c : cases) {
    engine::UiDrawList list;
    AddTexelQuad(list, c.x0, c.y0, c.x0 + c.size, c.y0 + c.size, ax, ay, ax + c.texels, ay + c.texels, W, H, c.angle);
    list.commands.push_back({0, static_cast<std::uint32_t>(list.indices.size()), {}});
    engine::UiTexelRuns runs;
    EXPECT_EQ(runs.Split(list, atlas), c.exact ? 2u : 0u) << c.what;
    ASSERT_EQ(list.commands.size(), 1u) << c.what;
    EXPECT_EQ(list.commands[0].texelExact, c.exact) << c.what;
    if (!c.exact) continue;
    // The pixel centre nearest the quad's corner samples a texel centre, less than half a texel
    // from where filtering would have read it.
    const engine::UiVertex& bl = list.vertices[0];
    const float px = std::floor(bl.x) + 0.5f, py = std::floor(bl.y) + 0.5f;
    const float tu = bl.u * W + (px - bl.x), tv = bl.v * H - (py - bl.y);
    EXPECT_NEAR(tu - std::floor(tu), 0.5f, 1e-2f) << c.what;
    EXPECT_NEAR(tv - std::floor(tv), 0.5f, 1e-2f) << c.what;
    EXPECT_LE(std::fabs(bl.u * W - (ax + 0.0f)), 0.5f + 1e-3f) << c.what;
  }
  // A plain quad stretched over the white block is drawn nearest too: it is one colour.
  engine::UiDrawList plain;
  AddTexelQuad(plain, 0, 0, 500, 300, white.u0 * W, white.v0 * H, white.u1 * W, white.v1 * H, W, H);
  plain.commands.push_back({0, 6, {}});
  engine::UiTexelRuns runs;
  EXPECT_EQ(runs.Split(plain, atlas), 2u);
}

TEST(UiTexelRuns, RunsKeepTheLayeringAndStayAHandful) {
  engine::UiAtlas atlas(256, 256);
  const std::vector<std::uint8_t> ramp(32 * 32 * 4, 200);
  std::vector<std::uint8_t> art = ramp;
  for (std::size_t i = 0; i < art.size(); i += 5) art[i] = 10;  // not one colour
  const engine::AtlasRegion* r = atlas.Allocate(32, 32, art.data());
  ASSERT_NE(r, nullptr);
  const float W = 256, H = 256, ax = r->u0 * W, ay = r->v0 * H;
  // Exact, rotated on top of it, exact again: apart from the rotated one it joins the first draw,
  // over it it must come after.
  for (const bool overlapping : {false, true}) {
    engine::UiDrawList list;
    AddTexelQuad(list, 0, 0, 32, 32, ax, ay, ax + 32, ay + 32, W, H);
    AddTexelQuad(list, 10, 10, 42, 42, ax, ay, ax + 32, ay + 32, W, H, 20);
    const float x = overlapping ? 12.0f : 300.0f;
    AddTexelQuad(list, x, 0, x + 32, 32, ax, ay, ax + 32, ay + 32, W, H);
    list.commands.push_back({0, static_cast<std::uint32_t>(list.indices.size()), {}});
    engine::UiTexelRuns runs;
    runs.Split(list, atlas);
    ASSERT_EQ(list.commands.size(), overlapping ? 3u : 2u);
    EXPECT_TRUE(list.commands[0].texelExact);
    EXPECT_EQ(list.commands[0].indexCount, overlapping ? 6u : 12u);
    EXPECT_FALSE(list.commands[1].texelExact);
  }
  // A stack of alternating, overlapping layers: at most the budget of draws, every triangle kept.
  engine::UiDrawList stack;
  for (int i = 0; i < 12; ++i)
    AddTexelQuad(stack, i * 4.0f, 0, i * 4.0f + 32, 32, ax, ay, ax + 32, ay + 32, W, H, i % 2 ? 15.0f : 0.0f);
  stack.commands.push_back({0, static_cast<std::uint32_t>(stack.indices.size()), {}});
  std::vector<std::uint32_t> before = stack.indices;
  engine::UiTexelRuns runs;
  runs.Split(stack, atlas);
  EXPECT_LE(stack.commands.size(), static_cast<std::size_t>(engine::UiTexelRuns::kMaxDraws));
  std::uint32_t covered = 0;
  for (const engine::UiDrawCmd& c : stack.commands) {
    EXPECT_EQ(c.firstIndex, covered);
    covered += c.indexCount;
  }
  EXPECT_EQ(covered, before.size());
  std::vector<std::uint32_t> after = stack.indices;
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

class TextInputBridgeTest : public ::testing::Test {
 protected:
  test::HeadlessWorld world;
  engine::InputField* field = nullptr;
  engine::TextInputBridge bridge;

  void SetUp() override {
    engine::InputDevices::current().SetScreenSize(1920, 1080);
    engine::SceneObject* root = engine::SceneObject::Create("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    engine::RectTransform* rt = engine::RectTransform::Create("NameInput", root);
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = {600, 80};
    rt->sceneObject()->AddComponent<engine::Image>();
    field = rt->sceneObject()->AddComponent<engine::InputField>();
    field->textComponent = engine::RectTransform::Create("Text", rt->sceneObject(), true)
                               ->sceneObject()
                               ->AddComponent<engine::Text>();
    world.Step();
  }
  bool Held(Key k) const { return engine::InputDevices::current().GetKey(k); }
  void Tap(Key k, std::optional<UiKey> edit = std::nullopt) {
    bridge.OnKey(k, edit, true, false);
    bridge.OnKey(k, edit, false, false);
  }
};

TEST_F(TextInputBridgeTest, TypingGoesToTheFocusedFieldAndNotToTheGame) {
  EXPECT_FALSE(bridge.Sync());
  bridge.OnKey(Key::W, std::nullopt, true, false);
  EXPECT_TRUE(Held(Key::W));  // no field: the game drives
  bridge.OnKey(Key::W, std::nullopt, false, false);

  ASSERT_TRUE(world.Click("NameInput"));
  ASSERT_TRUE(bridge.Sync());
  bridge.OnKey(Key::W, std::nullopt, true, false);
  bridge.OnText("Wa");
  EXPECT_FALSE(Held(Key::W));
  bridge.OnKey(Key::W, std::nullopt, false, false);
  // Editing keys repeat while held.
  bridge.OnKey(Key::Backspace, UiKey::Backspace, true, false);
  bridge.OnKey(Key::Backspace, UiKey::Backspace, true, true);
  bridge.OnKey(Key::Backspace, UiKey::Backspace, false, false);
  EXPECT_EQ(field->text(), "");
  bridge.OnText("Raj");
  // Escape leaves the field (restoring what it had) and does not reach the game's pause key.
  bridge.OnKey(Key::Escape, UiKey::Escape, true, false);
  EXPECT_FALSE(Held(Key::Escape));
  bridge.OnKey(Key::Escape, UiKey::Escape, false, false);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "");
  bridge.OnText("late");  // no field wants it any more
  EXPECT_EQ(field->text(), "");

  EXPECT_FALSE(bridge.Sync());
  bridge.OnKey(Key::W, std::nullopt, true, false);
  EXPECT_TRUE(Held(Key::W));
  bridge.OnKey(Key::W, std::nullopt, true, true);  // auto-repeat is no new press
  bridge.OnKey(Key::W, std::nullopt, false, false);
  world.Step();  // a press and release within one frame shows for that frame
  EXPECT_FALSE(Held(Key::W));
}

TEST_F(TextInputBridgeTest, KeysHeldWhenAFieldTakesFocusAreLetGo) {
  bridge.Sync();
  bridge.OnKey(Key::W, std::nullopt, true, false);
  bridge.OnKey(Key::LeftShift, std::nullopt, true, false);
  ASSERT_TRUE(Held(Key::W));
  ASSERT_TRUE(world.Click("NameInput"));
  // The focus is noticed with the next key event, before Sync runs again.
  bridge.OnKey(Key::A, std::nullopt, true, false);
  EXPECT_FALSE(Held(Key::W));
  EXPECT_FALSE(Held(Key::LeftShift));
  EXPECT_FALSE(Held(Key::A));
  // Their releases arrive later and change nothing; Enter submits and ends the edit.
  bridge.OnKey(Key::W, std::nullopt, false, false);
  bridge.OnText("Ana");
  Tap(Key::Enter, UiKey::Enter);
  EXPECT_EQ(field->text(), "Ana");
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(Held(Key::Enter));
}

TEST(DeviceUnits, AccelerometerReadsGravityInG) {
  struct Case {
    float sdl[3];
    engine::Vector3 game;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 9.80665f}, {0, 0, -1}},      // lying face up
      {{0.0f, 9.80665f, 0.0f}, {0, -1, 0}},      // held upright
      {{-4.903325f, 0.0f, 8.4927f}, {0.5f, 0, -0.866f}},  // right side tipped down 30 degrees: steers right
  };
  for (const Case& c : cases) {
    const engine::Vector3 g = engine::AccelerationInG(c.sdl);
    EXPECT_NEAR(g.x, c.game.x, 1e-3f);
    EXPECT_NEAR(g.y, c.game.y, 1e-3f);
    EXPECT_NEAR(g.z, c.game.z, 1e-3f);
  }
  // A touch at the window's top-left corner is the screen's top-left pixel, y up from the bottom.
  const engine::Vector2 p = engine::TouchToPixels(0.25f, 0.0f, 1280, 720);
  EXPECT_FLOAT_EQ(p.x, 320.0f);
  EXPECT_FLOAT_EQ(p.y, 720.0f);
}

}  // namespace

#endif
