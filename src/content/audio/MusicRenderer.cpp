/*
 * Renders parsed MIDI songs into normalised stereo loop clips, with one FluidSynth instance
 * serving the whole batch. The soundfont is loaded once; then each song gets a reset synth, its
 * events go through Send at their sample positions, and the loop plus a tail is rendered and
 * folded into one pass. The done callback runs on the calling thread. A setup failure is reported
 * for every job, while cancelling ends the batch without a report for the songs left unfinished.
 */
#include "content/audio/MusicRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/audio/SynthKit.h"

namespace game::sound {

namespace {

// FluidSynth talks on stderr by default; the game reports its own failures instead.
void QuietFluid() {
  // The initialiser of a local static runs once even when several threads call, so later renders
  // skip the setup.
  static const bool once = [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)once;
}

void Send(fluid_synth_t* synth, const MidiEvent& e) {
  // The low four bits hold the channel and the high four the message: 0x93 is a note-on for
  // channel 3.
  const int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, ch, e.data1); break;
    case 0x90:
      // MIDI lets a note-on with velocity 0 stand for a note-off.
      if (e.data2 == 0)
        fluid_synth_noteoff(synth, ch, e.data1);
      else
        fluid_synth_noteon(synth, ch, e.data1, e.data2);
      break;
    case 0xA0: fluid_synth_key_pressure(synth, ch, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(synth, ch, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(synth, ch, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, ch, e.data1); break;
    // Two 7-bit halves, low one first, make a 14-bit value: 0x00 and 0x40 give 8192, the centre
    // with no bend.
    case 0xE0: fluid_synth_pitch_bend(synth, ch, e.data1 | (e.data2 << 7)); break;
    default: break;
  }
}

}  // namespace

void RenderMusic(const std::vector<MusicJob>& jobs, const MusicDesign& design, int rate,
                 const std::function<void(const std::string&, engine::AudioClipRef, const std::string&)>& done,
                 const std::atomic<bool>* cancel) {
  auto cancelled = [&] { return cancel && cancel->load(); };
  auto failAll = [&](const std::string& why) {
    for (const auto& j : jobs) done(j.name, nullptr, why);
  };
  if (jobs.empty()) return;
  QuietFluid();
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return failAll("FluidSynth could not start");
  // The synth is built from these settings, so they are filled in first, and they must outlive it:
  // each exit deletes the synth before the settings.
  fluid_settings_setnum(settings, "synth.sample-rate", rate);
  fluid_settings_setnum(settings, "synth.gain", design.gain);
  fluid_settings_setint(settings, "synth.reverb.active", design.reverb ? 1 : 0);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_settings_setint(settings, "synth.polyphony", 128);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth) {
    delete_fluid_settings(settings);
    return failAll("FluidSynth could not start");
  }
  if (fluid_synth_sfload(synth, design.soundfont.c_str(), 1) == FLUID_FAILED) {
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return failAll("cannot load the soundfont " + design.soundfont);
  }

  constexpr int kBlock = 512;
  for (const MusicJob& job : jobs) {
    if (cancelled()) break;
    // Without the reset, programs, controllers and ringing voices of the previous song would leak
    // into this one.
    fluid_synth_system_reset(synth);
    const long loop = std::lround(job.song.lengthSeconds * rate);
    const long tail = std::lround(design.tailSeconds * rate);
    if (loop <= 0 || job.song.notes == 0) {
      done(job.name, nullptr, "the piece holds no notes");
      continue;
    }
    std::vector<float> left(static_cast<std::size_t>(loop + tail)), right(left.size());
    std::size_t next = 0;
    long at = 0;
    bool released = false;
    while (at < loop + tail && !cancelled()) {
      // Events due before this block's end start the block, so timing is within one block.
      while (next < job.song.events.size() && std::lround(job.song.events[next].seconds * rate) <= at) Send(synth, job.song.events[next++]);
      // Events at this position were sent just above, so a note starting exactly on the loop's end
      // is released here too.
      if (!released && at >= loop) {
        // A loop's notes end with it; only their release and the room ring on.
        for (int ch = 0; ch < 16; ++ch) fluid_synth_cc(synth, ch, 123, 0);
        released = true;
      }
      long len = std::min<long>(kBlock, loop + tail - at);
      // Cut the block at the next event: at frame 1000 with an event at 1200, 200 frames are
      // rendered instead of 512.
      if (next < job.song.events.size()) len = std::min(len, std::max(1L, std::lround(job.song.events[next].seconds * rate) - at));
      if (!released) len = std::min(len, loop - at);
      fluid_synth_write_float(synth, static_cast<int>(len), left.data() + at, 0, 1, right.data() + at, 0, 1);
      at += len;
    }
    if (cancelled()) break;
    // Fold the ringing tail over the start: playing the loop again hears what the end left.
    std::vector<float> stereo(static_cast<std::size_t>(loop) * 2);
    for (long i = 0; i < loop; ++i) {
      float l = left[static_cast<std::size_t>(i)], r = right[static_cast<std::size_t>(i)];
      // The step covers tails longer than the loop: at 44100 Hz a 2 s loop with a 3 s tail adds
      // frames 88200 and 176400 to frame 0.
      for (long k = i + loop; k < loop + tail; k += loop) {
        l += left[static_cast<std::size_t>(k)];
        r += right[static_cast<std::size_t>(k)];
      }
      stereo[static_cast<std::size_t>(2 * i)] = l;
      stereo[static_cast<std::size_t>(2 * i + 1)] = r;
    }
    // Checked before normalising, which would otherwise blow near-silence up to full level.
    if (Peak(stereo) < 1e-5f) {
      done(job.name, nullptr, "the soundfont played nothing");
      continue;
    }
    NormalizePeak(stereo, std::min(design.peak, kMaxPeak));
    done(job.name, engine::AudioClip::Create(job.name, std::move(stereo), rate, 2), "");
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
}

}  // namespace game::sound
