#pragma once

#include <string>

namespace CLI {
class App;
}

namespace furrow {

// `furrow sounds`: makes every clip the game uses, lists them (length, rate, peak) with the time it
// took, and with --export writes each as a WAV file named after it, so they can be heard.
struct SoundsOptions {
  std::string exportDir;
};

void AddSoundsCommand(CLI::App& app, SoundsOptions& options);
int RunSounds(const SoundsOptions& options);

}  // namespace furrow
