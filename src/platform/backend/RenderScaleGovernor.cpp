#include "platform/backend/RenderScaleGovernor.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RenderScaleGovernor::Reset(float maxScale, float minScale) {
  max_ = std::clamp(maxScale, 0.25f, 1.0f);
  min_ = std::clamp(minScale, 0.25f, max_);
  scale_ = max_;
  frames_ = missed_ = calm_ = 0;
}

float RenderScaleGovernor::Update(double frameMs, double budgetMs) {
  if (!(frameMs >= 0.0) || !std::isfinite(frameMs) || !(budgetMs > 0.0)) return scale_;
  ++frames_;
  if (frameMs > budgetMs) ++missed_;
  // Fill rate goes with the square of the scale: 70 % of the budget at most leaves room for a step.
  calm_ = frameMs < budgetMs * 0.6 ? calm_ + 1 : 0;
  if (frames_ >= kWindow) {
    if (missed_ * 3 >= kWindow * 2 && scale_ > min_) {
      scale_ = std::max(min_, scale_ - kStep);
      calm_ = 0;
    }
    frames_ = missed_ = 0;
  }
  if (calm_ >= kCalmWindow && scale_ < max_) {
    scale_ = std::min(max_, scale_ + kStep);
    calm_ = 0;
  }
  return scale_;
}

}  // namespace engine
