#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The sound output on OpenAL Soft: the machine's sound device for play, or a loopback device that
// mixes into memory on request (the lab's recordings, the tests). One is open at a time: it owns the
// current OpenAL context. The rest of the game never sees OpenAL; AlAudioMirror plays the scene's
// sound players through this.
class AlAudioDevice {
 public:
  AlAudioDevice();
  ~AlAudioDevice();
  AlAudioDevice(const AlAudioDevice&) = delete;
  AlAudioDevice& operator=(const AlAudioDevice&) = delete;

  // The default output, or the one named. When none opens (no sound card, as under Xvfb) it writes
  // one warning and returns false: the game then runs silent, its players keeping their state.
  bool OpenPlayback(const std::string& deviceName = {});
  // A device that mixes stereo float frames at `frequency` Hz only when Render asks. False, with
  // one error line, when OpenAL cannot make one.
  bool OpenLoopback(int frequency = 44100);
  void Close();

  bool isOpen() const;
  bool isLoopback() const;
  int frequency() const;
  // Low-pass and high-pass filters are there (ALC_EXT_EFX).
  bool hasFilters() const;
  // The most voices the device offers at once (mono sources).
  int voiceLimit() const;
  // The device's name, or why it did not open.
  const std::string& description() const;

  // Loopback only: mixes `frames` stereo frames of what is playing now and appends them to `out`
  // (interleaved left, right, in -1..1). Does nothing on any other device.
  void Render(int frames, std::vector<float>& out);

  // --- used by AlAudioMirror ----------------------------------------------------------------
  // Holds property changes until Commit, so the mixer never sees half a frame's update.
  void Defer();
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
