// Our MIDI pieces: the files parse with the tempo map honoured, bad files are refused, and each
// piece renders through the General MIDI soundfont into a stereo loop that is heard and not clipped.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/audio/MidiFile.h"
#include "content/audio/SoundLibrary.h"
#include "content/audio/SynthKit.h"
#include "platform/app/Application.h"

namespace {

using game::sound::ParseMidi;

// A format-0 file with one track: `body` after the header (the track's bytes, end included).
std::vector<std::uint8_t> OneTrack(std::vector<std::uint8_t> body, int division = 480) {
  std::vector<std::uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<std::uint8_t>(division >> 8),
                                 static_cast<std::uint8_t>(division & 0xff), 'M', 'T', 'r', 'k'};
  const std::size_t n = body.size();
  for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<std::uint8_t>(n >> s));
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

TEST(Midi, TempoChangesTimeTheEvents) {
  // Two notes on at 0 (the second by running status); a quarter later (120 bpm: 0.5 s) the tempo
  // drops to 60 bpm; a quarter later (1 s more) both end; the track ends another quarter later.
  const auto song = ParseMidi(OneTrack({0x00, 0x90, 60, 100, 0x00, 64, 100,              // note on, running on
                                        0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // +480: 1,000,000 us a quarter
                                        0x83, 0x60, 0x80, 60, 0, 0x00, 64, 0,            // +480: off, running off
                                        0x83, 0x60, 0xFF, 0x2F, 0x00}));
  ASSERT_TRUE(song);
  ASSERT_EQ(song->events.size(), 4u);
  EXPECT_EQ(song->notes, 2);
  EXPECT_DOUBLE_EQ(song->events[1].seconds, 0.0);
  EXPECT_EQ(song->events[1].data1, 64);
  EXPECT_NEAR(song->events[2].seconds, 1.5, 1e-9);
  EXPECT_EQ(song->events[3].status, 0x80);
  EXPECT_NEAR(song->events[3].seconds, 1.5, 1e-9);
  EXPECT_NEAR(song->lengthSeconds, 2.5, 1e-9);
}

TEST(Midi, MalformedFilesAreRefused) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0}},
      {"track without an end", OneTrack({0x00, 0x90, 60, 100})},
      {"data byte without a status", OneTrack({0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00})},
      {"meta event past the track", OneTrack({0x00, 0xFF, 0x03, 0x7F, 'x'})},
      {"tempo of zero", OneTrack({0x00, 0xFF, 0x51, 0x03, 0, 0, 0, 0x00, 0xFF, 0x2F, 0x00})},
      {"SMPTE timing", OneTrack({0x00, 0xFF, 0x2F, 0x00}, 0xE728)},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseMidi(c.bytes, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(Music, PiecesParseAndRenderToAudibleLoops) {
  game::SoundLibrary& lib = game::SoundLibrary::Instance();
  ASSERT_TRUE(lib.design());
  ASSERT_EQ(lib.musicNames().size(), 3u);
  for (const auto& piece : lib.design()->music.pieces) {
    SCOPED_TRACE(piece.name);
    std::string why;
    const auto song = game::sound::ReadMidiFile((engine::Application::assetDir() / piece.file).string(), &why);
    ASSERT_TRUE(song) << why;
    EXPECT_GT(song->notes, 40);
    EXPECT_GT(song->lengthSeconds, 4.0);
    EXPECT_LT(song->lengthSeconds, 60.0) << "a short loop";
    auto clip = lib.WaitForMusic(piece.name);
    ASSERT_NE(clip, nullptr) << "rendered with " << lib.design()->music.soundfont;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_NEAR(clip->length(), song->lengthSeconds, 1e-3) << "one pass of the piece";
    EXPECT_LE(game::sound::Peak(clip->samples()), game::sound::kMaxPeak);
    EXPECT_GT(game::sound::Rms(clip->samples()), 0.03) << "heard, not near silence";
  }
  std::printf("[ cost     ] music rendered in %.1f ms on the worker thread\n", lib.musicSeconds() * 1000.0);
}

}  // namespace
