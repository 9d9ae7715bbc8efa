#pragma once

#include <memory>

#include "platform/core/Vector3.h"
#include "platform/core/World.h"

namespace engine {

class AlAudioDevice;

// What the mirror did in the last frame.
struct AudioMirrorStats {
  int voices = 0;       // OpenAL sources in use (playing, paused or ringing out)
  int wanted = 0;       // clips and one-shots that are playing in the scene
  int virtualised = 0;  // of those, the ones left without a voice (too many at once)
  int clips = 0;        // clips uploaded to the device
  double syncMs = 0.0;  // time spent mirroring, this frame
};

// Plays the scene's sound players on an AlAudioDevice. The players keep their own state headless
// (platform/audio/AudioSource); once a frame, after the late tick, this copies it onto OpenAL
// sources: the clip (uploaded once per clip), start, stop, pause and restart, one-shots (each
// started once), volume x mixer group x listener volume, pitch with the Doppler shift, position and
// roll-off, and the low-pass and high-pass filters of the player's object. The listener follows
// the scene's audio listener (the main camera). Voices are limited: when more clips play than
// there are voices, the least important (by priority, then by how loud they are here) go silent
// and pick up again at their place when a voice frees.
//
// With a device that did not open the mirror does nothing at all: the game runs silent and every
// player's state is as it would be with sound.
class AlAudioMirror : public EngineSystem {
 public:
  // Uses at most maxVoices OpenAL sources (fewer when the device offers fewer).
  explicit AlAudioMirror(AlAudioDevice& device, int maxVoices = 64);
  ~AlAudioMirror() override;
  AlAudioMirror(const AlAudioMirror&) = delete;
  AlAudioMirror& operator=(const AlAudioMirror&) = delete;

  void Render() override { Sync(); }
  // Mirrors the players as they are now (the world calls it each frame through Render).
  void Sync();

  // The output level over everything (the player's master volume, 0..1) and the mute key's state.
  void SetOutputVolume(float volume);
  float outputVolume() const;
  void SetMuted(bool muted);
  bool muted() const;

  const AudioMirrorStats& stats() const;

  // --- the mappings, exposed for tests ---------------------------------------------------------
  // Pitch factor of the Doppler shift heard at the listener (speed of sound 343.3 m/s), with the
  // player's Doppler level scaling both speeds; 1 for level 0 or when they are at one place.
  static float DopplerFactor(Vector3 sourcePosition, Vector3 sourceVelocity, Vector3 listenerPosition,
                             Vector3 listenerVelocity, float level);
  // OpenAL's low-pass is a shelf whose high band starts near 5 kHz, its high-pass one whose low
  // band ends near 250 Hz: each shelf gets the gain a second-order filter with this cutoff and
  // resonance has at that frequency.
  static float LowPassGainHF(float cutoffHz, float resonanceQ);
  static float HighPassGainLF(float cutoffHz, float resonanceQ);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
