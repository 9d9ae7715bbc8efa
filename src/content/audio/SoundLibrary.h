#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/audio/SoundDesign.h"
#include "platform/audio/AudioClip.h"

namespace game {

class TractorController;

// Every clip the game plays, made by us: the effects are synthesised on first use (all at once,
// a few tens of milliseconds), the music is rendered from our MIDI files on a worker thread so
// nothing waits for it. Clips are found by the names the assets use.
class SoundLibrary {
 public:
  // The library of the whole run; the first call makes the effect clips.
  static SoundLibrary& Instance();

  // A clip by name: an effect, or a music piece once it is rendered (asking for a piece starts the
  // rendering when nothing has yet). Null for an unknown name or a piece still being made.
  engine::AudioClipRef Find(const std::string& name);
  // A music piece, waiting for the worker to finish it; null when it cannot be made.
  engine::AudioClipRef WaitForMusic(const std::string& name);
  // Starts rendering the music on the worker thread (once; later calls do nothing).
  void PrepareMusic();

  // The effect clips, engine loops first, in the design's order.
  const std::vector<engine::AudioClipRef>& effects() const { return effects_; }
  std::vector<std::string> musicNames() const;
  // Names of clips that are loops (engine loops, the looped effects, music).
  bool IsLoop(const std::string& name) const { return loops_.count(name) > 0; }
  const std::optional<sound::SoundDesign>& design() const { return design_; }
  // Wall time spent making the effect clips, and rendering the music (0 until it is done).
  double effectSeconds() const { return effectSeconds_; }
  double musicSeconds() const { return musicSeconds_.load(); }
  // Wall time spent making one effect clip (0 for an unknown name).
  double clipSeconds(const std::string& name) const {
    auto it = clipSeconds_.find(name);
    return it == clipSeconds_.end() ? 0.0 : it->second;
  }

  // Lets the vehicle assets find our clips by name and resolves the ones already loaded. Keeps a
  // clip finder someone else installed.
  void InstallForVehicles();
  // Hands a tractor's controller its engine clips and layering.
  void WireController(TractorController& controller);

  SoundLibrary(const SoundLibrary&) = delete;
  SoundLibrary& operator=(const SoundLibrary&) = delete;
  ~SoundLibrary();

 private:
  SoundLibrary();
  void MakeEffects();

  std::optional<sound::SoundDesign> design_;
  std::vector<engine::AudioClipRef> effects_;
  std::map<std::string, engine::AudioClipRef> byName_;
  std::map<std::string, bool> loops_;
  double effectSeconds_ = 0.0;
  std::map<std::string, double> clipSeconds_;

  // Music, filled by the worker.
  std::mutex musicMutex_;
  std::condition_variable musicReady_;
  std::map<std::string, engine::AudioClipRef> music_;
  std::map<std::string, std::string> musicFailures_;
  std::set<std::string> musicReported_;  // failures already in the log
  bool musicStarted_ = false;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<double> musicSeconds_{0.0};
};

}  // namespace game
