#pragma once

#include <memory>
#include <string>

namespace engine {

// A bus that sound players route to; its volume scales everything on it.
class AudioMixerGroup {
 public:
  explicit AudioMixerGroup(std::string name = "Master", float volume = 1.0f) : name(std::move(name)), volume(volume) {}

  static std::shared_ptr<AudioMixerGroup> Create(std::string name, float volume = 1.0f) {
    return std::make_shared<AudioMixerGroup>(std::move(name), volume);
  }

  std::string name;
  float volume = 1.0f;  // linear gain, 0..1
};

using AudioMixerGroupRef = std::shared_ptr<AudioMixerGroup>;

}  // namespace engine
