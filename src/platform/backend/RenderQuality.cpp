/*
 * Turns a graphics quality level into a fixed table row of renderer settings, and picks a starting
 * level by searching the GL renderer's name for known CPU rasterisers.
 */
#include "platform/backend/RenderQuality.h"

#include <algorithm>
#include <cctype>

#include "platform/app/Application.h"

namespace engine {

namespace {

// Very Low, Low, Medium, High, Very High, Ultra (Application's names).
constexpr RenderQualityProfile kProfiles[] = {
    {.shadowMapSize = 0, .shadowTaps = 0, .shadowDistance = 0.0f, .blobShadows = true, .fxaa = false,
     .renderScale = 0.5f, .minRenderScale = 0.5f, .groundDetail = 1, .highlights = false},
    {.shadowMapSize = 0, .shadowTaps = 0, .shadowDistance = 0.0f, .blobShadows = true, .fxaa = false,
     .renderScale = 0.67f, .minRenderScale = 0.5f, .groundDetail = 2, .highlights = true},
    {.shadowMapSize = 1024, .shadowTaps = 4, .shadowDistance = 30.0f, .blobShadows = false, .fxaa = false,
     .renderScale = 0.5f, .minRenderScale = 0.5f, .groundDetail = 2, .highlights = true},
    {.shadowMapSize = 2048, .shadowTaps = 4, .shadowDistance = 35.0f, .blobShadows = false, .fxaa = true,
     .renderScale = 1.0f, .minRenderScale = 0.67f, .groundDetail = 2, .highlights = true},
    {.shadowMapSize = 2048, .shadowTaps = 4, .shadowDistance = 45.0f, .blobShadows = false, .fxaa = true,
     .renderScale = 1.0f, .minRenderScale = 0.75f, .groundDetail = 2, .highlights = true},
    {.shadowMapSize = 4096, .shadowTaps = 9, .shadowDistance = 60.0f, .blobShadows = false, .fxaa = true,
     .renderScale = 1.0f, .minRenderScale = 0.75f, .groundDetail = 2, .highlights = true},
};
// Counted from the table, so a row added or removed moves the upper clamp in QualityProfile with
// it.
constexpr int kLevels = static_cast<int>(sizeof(kProfiles) / sizeof(kProfiles[0]));

}  // namespace

// The top index comes from the shorter of the table and Application's level list, so neither is
// overrun: with six of both, level 9 gives row 5 and -2 gives row 0. Application must report at
// least one level, as std::clamp needs low <= high.
RenderQualityProfile QualityProfile(int level) {
  return kProfiles[std::clamp(level, 0, std::min(kLevels, Application::qualityLevelCount()) - 1)];
}

// Matches substrings in a lower-cased copy, so case and surrounding text don't matter; an empty
// name gives false. The lambda takes unsigned char because std::tolower is undefined for negative
// values other than EOF.
bool IsSoftwareRenderer(const std::string& glRenderer) {
  std::string r = glRenderer;
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
         r.find("swr") != std::string::npos || r.find("software rasterizer") != std::string::npos;
}

// Both results are row positions in kProfiles, so reordering its rows changes what they select.
int PickQualityLevel(const std::string& glRenderer) { return IsSoftwareRenderer(glRenderer) ? 0 : 3; }

}  // namespace engine
