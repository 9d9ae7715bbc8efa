#pragma once

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine {

// Cuts the lows of the sound player on the same object (the thin whistle of the turbo).
class AudioHighPassFilter : public Component {
 public:
  float cutoffFrequency() const { return cutoff_; }
  void setCutoffFrequency(float hz) { cutoff_ = hz >= 10.0f ? Mathf::Min(hz, 22000.0f) : 10.0f; }
  float highpassResonanceQ() const { return q_; }
  void setHighpassResonanceQ(float q) { q_ = q >= 1.0f ? Mathf::Min(q, 10.0f) : 1.0f; }

 private:
  float cutoff_ = 5000.0f;
  float q_ = 1.0f;
};

}  // namespace engine
