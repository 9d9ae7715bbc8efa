/*
 * Binds the repeatable option to a list and tests each item against a throwaway configuration
 * while parsing; the collected list goes to the shared network instance in a separate, later call.
 */
#include "app/AdsOptions.h"

#include <CLI/CLI.hpp>

#include "platform/ads_sdk/AdNetworkConfig.h"
#include "platform/ads_sdk/SimulatedAdNetwork.h"

namespace furrow {

void AddAdsOption(CLI::App* command, std::vector<std::string>& items) {
  if (!command) return;
  command
      ->add_option("--ads", items,
                   "Simulated ad network setting KEY=VALUE, repeatable (e.g. rewarded.fill=never, "
                   "interstitial.latency=0, consent.status=required; keys as in resources/ads_network.json)")
      ->take_all()
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // A fresh probe takes the assignment, so a refused item leaves the network untouched.
            // An empty return accepts the text.
            engine::ads::AdNetworkConfig probe;
            std::string why;
            return probe.ApplyAssignment(text, why) ? std::string() : why;
          },
          "KEY=VALUE"));
}

bool ApplyAdsOptions(const std::vector<std::string>& items, std::string& why) {
  return engine::ads::SimulatedAdNetwork::Instance().SetOverrides(items, why);
}

}  // namespace furrow
