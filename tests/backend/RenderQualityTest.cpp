// Quality levels, the frame-budget guard on the 3D resolution, and the ground kinds read from
// material names. No window needed.
#ifdef FURROW_HAVE_BACKEND

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/app/Application.h"
#include "platform/backend/RenderQuality.h"
#include "platform/backend/RenderScaleGovernor.h"
#include "platform/backend/SurfaceStyle.h"

namespace {

using engine::RenderScaleGovernor;
using engine::SurfaceKind;

TEST(RenderQuality, SoftwareRasterisersGetTheLowestLevelAndGpusAHighOne) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Gallium 0.4 on SWR", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"", false},  // a driver that names nothing is given the benefit of the doubt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    EXPECT_EQ(engine::IsSoftwareRenderer(c.renderer), c.software);
    EXPECT_EQ(engine::PickQualityLevel(c.renderer) == 0, c.software);
  }
}

TEST(RenderQuality, EachLevelUpCostsAtLeastAsMuchAndOutOfRangeLevelsClamp) {
  const int count = engine::Application::qualityLevelCount();
  for (int level = 0; level < count; ++level) {
    SCOPED_TRACE(level);
    const auto p = engine::QualityProfile(level);
    // Exactly one kind of vehicle shadow: the map or the soft patch.
    EXPECT_NE(p.shadowMapSize > 0, p.blobShadows);
    EXPECT_GE(p.renderScale, p.minRenderScale);
    EXPECT_LE(p.renderScale, 1.0f);
    if (level == 0) continue;
    const auto below = engine::QualityProfile(level - 1);
    EXPECT_GE(p.shadowMapSize, below.shadowMapSize);
    EXPECT_GE(p.shadowTaps * (p.shadowMapSize > 0), below.shadowTaps * (below.shadowMapSize > 0));
    EXPECT_GE(p.groundDetail, below.groundDetail);
    EXPECT_GE(p.fxaa, below.fxaa);
  }
  EXPECT_EQ(engine::QualityProfile(-3).shadowMapSize, engine::QualityProfile(0).shadowMapSize);
  EXPECT_EQ(engine::QualityProfile(99).shadowMapSize, engine::QualityProfile(count - 1).shadowMapSize);
}

// Feeds n frames of the same length against a 16.7 ms budget.
float Feed(RenderScaleGovernor& g, int n, double ms) {
  for (int i = 0; i < n; ++i) g.Update(ms, 16.7);
  return g.scale();
}

TEST(RenderScaleGovernor, StepsDownWhileFramesMissTheBudgetAndNeverBelowItsFloor) {
  RenderScaleGovernor g;
  g.Reset(1.0f, 0.7f);
  EXPECT_FLOAT_EQ(Feed(g, RenderScaleGovernor::kWindow - 1, 30.0), 1.0f);  // a window is judged whole
  EXPECT_NEAR(Feed(g, 1, 30.0), 0.9f, 1e-5f);
  EXPECT_NEAR(Feed(g, RenderScaleGovernor::kWindow, 30.0), 0.8f, 1e-5f);
  EXPECT_NEAR(Feed(g, 10 * RenderScaleGovernor::kWindow, 30.0), 0.7f, 1e-5f);
}

TEST(RenderScaleGovernor, SpikesAndFramesJustInsideTheBudgetChangeNothing) {
  RenderScaleGovernor g;
  g.Reset(1.0f, 0.5f);
  // One frame in three far over the budget (a hitch pattern), the rest on time.
  for (int i = 0; i < 20 * RenderScaleGovernor::kWindow; ++i) g.Update(i % 3 == 0 ? 80.0 : 12.0, 16.7);
  EXPECT_FLOAT_EQ(g.scale(), 1.0f);
  // Not missed, but no time to spare either: the scale holds where it is.
  Feed(g, 2 * RenderScaleGovernor::kWindow, 40.0);
  const float lowered = g.scale();
  EXPECT_LT(lowered, 1.0f);
  EXPECT_FLOAT_EQ(Feed(g, 5 * RenderScaleGovernor::kCalmWindow, 15.0), lowered);
  // Broken clock readings are ignored.
  g.Update(std::numeric_limits<double>::quiet_NaN(), 16.7);
  g.Update(-5.0, 16.7);
  g.Update(std::numeric_limits<double>::infinity(), 16.7);
  EXPECT_FLOAT_EQ(g.scale(), lowered);
}

TEST(RenderScaleGovernor, ClimbsBackWithTimeToSpareButNotAboveTheLevelsScale) {
  RenderScaleGovernor g;
  g.Reset(0.75f, 0.5f);
  Feed(g, 3 * RenderScaleGovernor::kWindow, 30.0);
  ASSERT_NEAR(g.scale(), 0.5f, 1e-5f);
  EXPECT_NEAR(Feed(g, RenderScaleGovernor::kCalmWindow, 5.0), 0.6f, 1e-5f);
  EXPECT_NEAR(Feed(g, 10 * RenderScaleGovernor::kCalmWindow, 5.0), 0.75f, 1e-5f);
  g.Reset(0.75f, 0.5f);  // a new level starts at its own scale
  EXPECT_FLOAT_EQ(g.scale(), 0.75f);
}

TEST(SurfaceStyle, GroundKindsComeFromTheMaterialNames) {
  struct Case {
    const char* name;
    SurfaceKind kind;
  };
  const Case cases[] = {
      {"Track Asphalt", SurfaceKind::Asphalt},   {"Track Concrete", SurfaceKind::Asphalt},
      {"Field Soil", SurfaceKind::Soil},         {"Field Furrows", SurfaceKind::Soil},
      {"Field Ridges", SurfaceKind::Soil},       {"Field Paddy Water", SurfaceKind::Mud},
      {"Track Crop Green", SurfaceKind::Crop},   {"Field Young Crop", SurfaceKind::Crop},
      {"Field Stubble", SurfaceKind::Crop},      {"Field Sprouts", SurfaceKind::Crop},
      {"FIELDTERRAIN", SurfaceKind::Terrain},    {"Meadow Grass", SurfaceKind::Grass},
      {"Barn Red", SurfaceKind::Plain},          {"Implement Tyre", SurfaceKind::Plain},
      {"", SurfaceKind::Plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::SurfaceKindOf(c.name), c.kind);
  }
}

}  // namespace

#endif
