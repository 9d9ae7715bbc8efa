#pragma once

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace furrow {

// `--autopilot=good|slow` on play, run and scenario: the demo driver works the player's strip of
// every race the run plays (see game::Autopilot).
void AddAutopilotOption(CLI::App* cmd, std::string& style);
// Installs the driver for a checked style name; an empty name installs none.
void InstallAutopilot(const std::string& style, std::uint32_t seed);

}  // namespace furrow
