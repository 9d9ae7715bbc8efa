#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

struct AtlasRegion;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// fillOrigin values per method, as the editor names them.
namespace FillOrigin {
enum Horizontal { Left = 0, Right = 1 };
enum Vertical { Bottom = 0, Top = 1 };
enum Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
enum Origin180 { Bottom180 = 0, Left180 = 1, Top180 = 2, Right180 = 3 };
enum Origin360 { Bottom360 = 0, Right360 = 1, Top360 = 2, Left360 = 3 };
}  // namespace FillOrigin

// A sprite from the UI atlas (sprite name = assets/ui/<name>.svg; empty = plain white) drawn in its
// rectangle, tinted by color. Sliced draws nine patches with the sprite's own border (canvas
// units = sprite pixels / pixelsPerUnitMultiplier, shrunk to fit a small rectangle). Filled draws
// fillAmount of it: a bar (horizontal, vertical) or a pie sweep (radial) for gauges.
class Image : public Graphic {
 public:
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;
  bool preserveAspect = false;
  bool fillCenter = true;  // sliced: draw the middle patch
  float pixelsPerUnitMultiplier = 1.0f;

  // The sprite's region (the white block when sprite is empty or missing).
  const AtlasRegion& region() const;
  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  void Populate(UiMeshBuilder& builder, float rasterScale) override;
};

}  // namespace engine
