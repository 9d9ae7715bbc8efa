#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Standard MIDI files (formats 0 and 1, ticks per quarter note): the channel messages in time
// order, timed in seconds through the tempo map. Enough to play our own music through a synth.

namespace game::sound {

struct MidiEvent {
  double seconds = 0.0;
  std::uint8_t status = 0;  // 0x80..0xEF: message type and channel
  std::uint8_t data1 = 0, data2 = 0;
};

struct MidiSong {
  std::vector<MidiEvent> events;  // sorted by time, file order kept for equal times
  double lengthSeconds = 0.0;     // the last track's end: one pass of the loop
  int notes = 0;                  // note-ons with a velocity
};

// None, with `error` saying why, for anything that is not a well-formed file of this kind.
std::optional<MidiSong> ParseMidi(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
std::optional<MidiSong> ReadMidiFile(const std::string& path, std::string* error = nullptr);

}  // namespace game::sound
