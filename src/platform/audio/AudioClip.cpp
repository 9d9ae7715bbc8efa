/*
 * Stores sound data so that the sample count is always a whole number of frames.
 */
#include "platform/audio/AudioClip.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency, int channels)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      frequency_(frequency < 1 ? 1 : frequency),
      channels_(channels < 1 ? 1 : channels) {
  // With 2 channels, 7 samples become 6.
  samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
}

}  // namespace engine
