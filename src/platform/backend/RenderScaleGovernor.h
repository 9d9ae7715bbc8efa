#pragma once

namespace engine {

// Keeps the frame within its budget by drawing the 3D view at a lower resolution: when most frames
// of a window miss the budget the scale steps down, and when a long run of frames has time to spare
// it steps back up, never above the quality level's own scale. Whole windows, not single frames,
// decide, so a load hitch or a one-off spike changes nothing.
class RenderScaleGovernor {
 public:
  static constexpr int kWindow = 30;       // frames judged together when stepping down
  static constexpr int kCalmWindow = 180;  // frames of spare time before stepping up
  static constexpr float kStep = 0.1f;

  // The range the scale moves in (the quality level's scale at the top); resets the history.
  void Reset(float maxScale, float minScale);
  // Feeds the length of the frame just finished; returns the scale to draw the next one at.
  float Update(double frameMs, double budgetMs);
  float scale() const { return scale_; }

 private:
  float scale_ = 1.0f, max_ = 1.0f, min_ = 1.0f;
  int frames_ = 0, missed_ = 0;  // the current window
  int calm_ = 0;                 // frames in a row well inside the budget
};

}  // namespace engine
