#pragma once

#include <filesystem>

#include "platform/audio/AudioClip.h"

namespace game::sound {

// Writes a clip as a 16-bit PCM WAV file (its rate and channels). False when the file cannot be written.
bool WriteWav(const std::filesystem::path& file, const engine::AudioClip& clip);

}  // namespace game::sound
