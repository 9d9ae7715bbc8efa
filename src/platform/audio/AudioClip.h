#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Sound data: float samples in -1..1, one channel or interleaved frames of several. Immutable once
// made, so players and a backend can share it freely.
class AudioClip {
 public:
  // A frequency below 1 becomes 1, channels below 1 become 1, and a trailing partial frame is dropped.
  AudioClip(std::string name, std::vector<float> samples, int frequency, int channels = 1);

  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int frequency,
                                           int channels = 1) {
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), frequency, channels);
  }

  const std::string& name() const { return name_; }
  float length() const { return static_cast<float>(sampleFrames()) / static_cast<float>(frequency_); }  // seconds
  int frequency() const { return frequency_; }  // frames per second
  int channels() const { return channels_; }
  int sampleFrames() const { return static_cast<int>(samples_.size()) / channels_; }
  const std::vector<float>& samples() const { return samples_; }

 private:
  std::string name_;
  std::vector<float> samples_;
  int frequency_;
  int channels_;
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace engine
