#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/audio/MidiFile.h"
#include "content/audio/SoundDesign.h"
#include "platform/audio/AudioClip.h"

// Our MIDI pieces played through FluidSynth with a General MIDI soundfont into stereo clips.

namespace game::sound {

struct MusicJob {
  std::string name;
  MidiSong song;
};

// Renders each song once, in order, as a seamless loop: one pass of the song long, with whatever
// still rings at its end (releases, reverb) folded back onto its start. Calls `done` with each clip
// (null with a reason when a piece cannot be made). Stops early when `cancel` turns true.
void RenderMusic(const std::vector<MusicJob>& jobs, const MusicDesign& design, int rate,
                 const std::function<void(const std::string& name, engine::AudioClipRef clip, const std::string& why)>& done,
                 const std::atomic<bool>* cancel = nullptr);

}  // namespace game::sound
