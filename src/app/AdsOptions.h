#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace furrow {

// `--ads KEY=VALUE` (repeatable) on play, run and scenario: settings of the simulated ad network
// for this run, over resources/ads_network.json ("rewarded.fill=never", "seed=7",
// "consent.status=required"). Each item is checked while parsing, so a bad one is a bad argument.
void AddAdsOption(CLI::App* command, std::vector<std::string>& items);

// Hands the items to the ad network; false with `why` on the first bad one (already refused while
// parsing, so only a caller that skipped the parser sees it).
bool ApplyAdsOptions(const std::vector<std::string>& items, std::string& why);

}  // namespace furrow
