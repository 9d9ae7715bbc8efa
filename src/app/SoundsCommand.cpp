/*
 * Registers the command line of `sounds` and runs it. RunSounds checks the design and the export
 * folder first, starts the music rendering, then passes effects and music through one `report`
 * lambda that prints, exports and counts failures. A bad clip does not stop the run; it shows up
 * in the exit code.
 */
#include "app/SoundsCommand.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "content/audio/SoundLibrary.h"
#include "content/audio/SynthKit.h"
#include "content/audio/WavFile.h"

namespace furrow {

void AddSoundsCommand(CLI::App& app, SoundsOptions& options) {
  auto* cmd = app.add_subcommand("sounds", "Make every sound clip the game uses and list them (or export them as WAV files)");
  cmd->add_option("--export", options.exportDir, "Folder to write one WAV file per clip into (made when missing)");
}

int RunSounds(const SoundsOptions& options) {
  game::SoundLibrary& library = game::SoundLibrary::Instance();
  if (!library.design()) return 1;  // the design file's error is logged
  const bool exporting = !options.exportDir.empty();
  std::filesystem::path dir(options.exportDir);
  if (exporting) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The folder itself is tested, not `ec`, so one that already existed is accepted too.
    if (!std::filesystem::is_directory(dir)) {
      std::fprintf(stderr, "furrow sounds: cannot make the folder %s\n", dir.c_str());
      return 1;
    }
  }
  library.PrepareMusic();  // renders on its worker while the effects are listed and written
  int failures = 0;
  auto report = [&](const std::string& name, const engine::AudioClipRef& clip) {
    if (!clip) {
      std::fprintf(stderr, "furrow sounds: %s could not be made\n", name.c_str());
      ++failures;
      return;
    }
    // A peak of 0.5 prints as 20 * log10(0.5) = -6.0 dBFS. Silence has no logarithm and gets -120.
    const float peak = game::sound::Peak(clip->samples());
    std::printf("%-14s %6.2f s %6d Hz %d ch peak %6.1f dBFS %6.1f ms%s\n", name.c_str(), clip->length(),
                clip->frequency(), clip->channels(), peak > 0 ? 20.0 * std::log10(peak) : -120.0,
                library.clipSeconds(name) * 1000.0, library.IsLoop(name) ? "  loop" : "");
    if (exporting && !game::sound::WriteWav(dir / (name + ".wav"), *clip)) {
      std::fprintf(stderr, "furrow sounds: cannot write %s\n", (dir / (name + ".wav")).c_str());
      ++failures;
    }
  };
  for (const auto& clip : library.effects()) report(clip->name(), clip);
  // Waits for one piece at a time; a null result is counted by `report` as a failure.
  for (const auto& name : library.musicNames()) report(name, library.WaitForMusic(name));
  std::printf("effects: %zu clips made in %.1f ms; music: %zu pieces rendered in %.1f ms on a worker thread\n",
              library.effects().size(), library.effectSeconds() * 1000.0, library.musicNames().size(),
              library.musicSeconds() * 1000.0);
  // Reduced to 0 or 1, since an exit status keeps eight bits and 256 failures would read as
  // success.
  return failures ? 1 : 0;
}

}  // namespace furrow
