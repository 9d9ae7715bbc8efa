/*
 * Writes a clip as a 44-byte header and then its samples, with the numbers going through one
 * little-endian helper.
 */
#include "content/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace game::sound {

namespace {

// Lowest byte first whatever the host's byte order: 36 in four bytes comes out as 24 00 00 00 hex.
void Le(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, const engine::AudioClip& clip) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const auto& s = clip.samples();
  const std::uint32_t data = static_cast<std::uint32_t>(s.size() * 2);
  const std::uint32_t channels = static_cast<std::uint32_t>(clip.channels());
  const std::uint32_t rate = static_cast<std::uint32_t>(clip.frequency());
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the sample data.
  Le(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  Le(out, 16, 4);
  Le(out, 1, 2);  // PCM
  Le(out, channels, 2);
  Le(out, rate, 4);
  Le(out, rate * channels * 2, 4);
  Le(out, channels * 2, 2);
  Le(out, 16, 2);
  out.write("data", 4);
  Le(out, data, 4);
  for (float v : s) {
    // Clamping before scaling keeps the result within 16 bits: 1.5 gives 32767, -1 gives -32767.
    const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    Le(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(q)) & 0xffffu, 2);
  }
  return static_cast<bool>(out);
}

}  // namespace game::sound
