/*
 * Limits the option to two style names while parsing, then turns the chosen name into a style; a
 * name that does not parse, such as none given, installs nothing.
 */
#include "app/AutopilotOption.h"

#include <CLI/CLI.hpp>

#include "gameplay/Autopilot.h"

namespace furrow {

void AddAutopilotOption(CLI::App* cmd, std::string& style) {
  cmd->add_option("--autopilot", style,
                  "Let the demo driver race for the player: good (a competent player) or slow (a hesitant one)")
      ->check(CLI::IsMember({"good", "slow"}));
}

void InstallAutopilot(const std::string& style, std::uint32_t seed) {
  game::Autopilot::Style s;
  if (game::Autopilot::ParseStyle(style, s)) game::Autopilot::Install(s, seed);
}

}  // namespace furrow
