/*
 * Parses the bytes of a standard MIDI file into one list of channel messages, stamped in seconds
 * and sorted by time. ParseMidi checks the header and hands each track to ReadTrack, which walks
 * it through a bounded Reader and records events at absolute ticks. The tracks are then merged and
 * sorted, and a single pass turns ticks into seconds under the tempo in force. The first problem
 * ends the parse with an empty result and, if the caller passed a string, a reason in it.
 */
#include "content/audio/MidiFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace game::sound {

namespace {

// Holds either a tempo change (tempo >= 0, event unused) or a channel message (tempo -1).
struct RawEvent {
  std::uint64_t tick;
  // Breaks ties within a tick. ReadTrack numbers within its track; ParseMidi renumbers across the
  // merged list.
  std::size_t order;
  int tempo;  // microseconds per quarter; -1 for a channel message
  MidiEvent event;
};

// A cursor over [begin, end) of a vector it refers to but doesn't own, so the vector must outlive
// it. Positions index the whole vector, and pos_ never passes end_.
class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& b, std::size_t begin, std::size_t end) : b_(b), pos_(begin), end_(end) {}
  bool done() const { return pos_ >= end_; }
  bool Byte(std::uint8_t& v) {
    if (pos_ >= end_) return false;
    v = b_[pos_++];
    return true;
  }
  bool Peek(std::uint8_t& v) const {
    if (pos_ >= end_) return false;
    v = b_[pos_];
    return true;
  }
  bool Skip(std::uint64_t n) {
    // Compares with what is left rather than adding n to pos_, which could overflow on a huge
    // length.
    if (n > end_ - pos_) return false;
    pos_ += static_cast<std::size_t>(n);
    return true;
  }
  // Variable-length quantity: at most four bytes.
  bool Vlq(std::uint64_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t c;
      if (!Byte(c)) return false;
      // Seven bits a byte, high part first: 0x81 0x48 gives 1 * 128 + 72 = 200.
      v = (v << 7) | (c & 0x7f);
      if (!(c & 0x80)) return true;
    }
    return false;
  }
  std::size_t pos() const { return pos_; }

 private:
  const std::vector<std::uint8_t>& b_;
  std::size_t pos_, end_;
};

// Big-endian read of up to four bytes with no bounds check; callers must have checked the range.
std::uint32_t Be(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// One track's events into `out`; its end tick into `endTick`.
bool ReadTrack(const std::vector<std::uint8_t>& b, Reader r, std::vector<RawEvent>& out, std::uint64_t& endTick,
               std::string* error) {
  std::uint64_t tick = 0;
  // Zero means no channel status yet; a real one has its top bit set, so the two can't be
  // confused.
  std::uint8_t running = 0;
  while (!r.done()) {
    std::uint64_t delta;
    if (!r.Vlq(delta)) return Fail(error, "bad delta time");
    tick += delta;
    std::uint8_t status;
    // Peeks, because under running status this byte is already the message's first data byte and
    // must stay unread. After 90 3C 64, a delta and then 3E 64 make another 0x90 message.
    if (!r.Peek(status)) return Fail(error, "track ends inside an event");
    if (status & 0x80) {
      r.Byte(status);
    } else {
      if (!running) return Fail(error, "data byte without a status");
      status = running;
    }
    if (status == 0xFF) {
      std::uint8_t type;
      std::uint64_t len;
      if (!r.Byte(type) || !r.Vlq(len)) return Fail(error, "bad meta event");
      // Noted before the skip, so the tempo bytes can be read once the length is known to fit.
      const std::size_t at = r.pos();
      if (!r.Skip(len)) return Fail(error, "meta event runs past the track");
      // End of track is the one successful way out; its tick can lie well after the last note.
      if (type == 0x2F) {
        endTick = tick;
        return true;
      }
      if (type == 0x51) {
        if (len != 3) return Fail(error, "bad tempo");
        out.push_back({tick, out.size(), static_cast<int>(Be(b, at, 3)), {}});
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      std::uint64_t len;
      if (!r.Vlq(len) || !r.Skip(len)) return Fail(error, "bad system-exclusive event");
      continue;
    }
    if (status >= 0xF0) return Fail(error, "unexpected system message");
    running = status;
    MidiEvent e;
    e.status = status;
    if (!r.Byte(e.data1)) return Fail(error, "track ends inside a message");
    const std::uint8_t type = status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry a single data byte; reading a second
    // would swallow the next delta time.
    if (type != 0xC0 && type != 0xD0 && !r.Byte(e.data2)) return Fail(error, "track ends inside a message");
    if ((e.data1 | e.data2) & 0x80) return Fail(error, "data byte above 127");
    out.push_back({tick, out.size(), -1, e});
  }
  return Fail(error, "track without an end");
}

}  // namespace

std::optional<MidiSong> ParseMidi(const std::vector<std::uint8_t>& b, std::string* error) {
  if (b.size() < 14 || !std::equal(b.begin(), b.begin() + 4, "MThd") || Be(b, 4, 4) < 6) {
    Fail(error, "not a standard MIDI file");
    return std::nullopt;
  }
  // Uses the stated header length, so a header longer than six bytes is stepped over correctly.
  const std::size_t headerEnd = 8 + Be(b, 4, 4);
  const int format = static_cast<int>(Be(b, 8, 2)), tracks = static_cast<int>(Be(b, 10, 2));
  const int division = static_cast<int>(Be(b, 12, 2));
  // Format 2 holds independent sequences, which can't be merged onto one timeline as the tracks of
  // format 1 can.
  if (format > 1) {
    Fail(error, "format " + std::to_string(format) + " files are not played");
    return std::nullopt;
  }
  // A set top bit means SMPTE frame timing, and zero would divide by zero in secondsPerTick.
  if (division & 0x8000 || division == 0) {
    Fail(error, "only ticks-per-quarter timing is played");
    return std::nullopt;
  }
  std::vector<RawEvent> raw;
  std::uint64_t endTick = 0;
  std::size_t at = headerEnd;
  for (int t = 0; t < tracks; ++t) {
    if (at + 8 > b.size() || !std::equal(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4, "MTrk")) {
      Fail(error, "track " + std::to_string(t) + " missing");
      return std::nullopt;
    }
    const std::size_t len = Be(b, at + 4, 4);
    // The check above guarantees at + 8 <= b.size(), so this subtraction can't wrap.
    if (len > b.size() - at - 8) {
      Fail(error, "track " + std::to_string(t) + " runs past the file");
      return std::nullopt;
    }
    std::vector<RawEvent> events;
    std::uint64_t trackEnd = 0;
    if (!ReadTrack(b, Reader(b, at + 8, at + 8 + len), events, trackEnd, error)) return std::nullopt;
    for (auto& e : events) {
      e.order = raw.size();
      raw.push_back(e);
    }
    endTick = std::max(endTick, trackEnd);
    at += 8 + len;
  }
  // Tempo goes first so that it is in force for what follows, whichever track holds it; other ties
  // keep track order.
  std::stable_sort(raw.begin(), raw.end(), [](const RawEvent& a, const RawEvent& c) {
    if (a.tick != c.tick) return a.tick < c.tick;
    if ((a.tempo >= 0) != (c.tempo >= 0)) return a.tempo >= 0;  // a tempo change first at its tick
    return a.order < c.order;
  });
  MidiSong song;
  double seconds = 0.0, secondsPerTick = 0.5 / division;  // 120 bpm until told otherwise
  std::uint64_t lastTick = 0;
  for (const RawEvent& e : raw) {
    // The gap is charged at the old tempo before a new one applies. At 480 ticks a quarter, 480
    // ticks at 500000 take 0.5 s; after a change to 250000 the next 480 add 0.25 s.
    seconds += static_cast<double>(e.tick - lastTick) * secondsPerTick;
    lastTick = e.tick;
    if (e.tempo >= 0) {
      if (e.tempo == 0) {
        Fail(error, "tempo of zero");
        return std::nullopt;
      }
      secondsPerTick = e.tempo * 1e-6 / division;
      continue;
    }
    MidiEvent m = e.event;
    m.seconds = seconds;
    // A note-on with velocity 0 is a note-off by MIDI convention, so it is kept but not counted.
    if ((m.status & 0xF0) == 0x90 && m.data2 > 0) ++song.notes;
    song.events.push_back(m);
  }
  // Adds the silence between the last event and the latest track end, at the final tempo.
  song.lengthSeconds = seconds + static_cast<double>(endTick - std::min(endTick, lastTick)) * secondsPerTick;
  return song;
}

std::optional<MidiSong> ReadMidiFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(error, "cannot open " + path);
    return std::nullopt;
  }
  // An empty file yields no bytes and is turned down by ParseMidi's size check.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseMidi(bytes, error);
}

}  // namespace game::sound
