/*
 * Turns the advertising JSON into an AdUnitSettings, reading the test units first and then the
 * slots of each format in file order, so a slot's index is its place in the file's list. Unknown
 * position or size names are reported through the reader, and one failure check at the end decides
 * whether the caller gets a value.
 */
#include "ads/AdUnitSettings.h"

#include "platform/app/Resources.h"
#include "platform/core/Text.h"

namespace game {

namespace {

using engine::FieldReader;
using engine::ads::AdFormat;
using engine::ads::AdPosition;

// Matches without regard to case by lowering the input, so the names in the table must themselves
// be lower case. On no match out keeps its old value.
bool PositionOf(const std::string& name, AdPosition& out) {
  static const std::pair<const char*, AdPosition> names[] = {
      {"top", AdPosition::Top},           {"bottom", AdPosition::Bottom},
      {"top_left", AdPosition::TopLeft},  {"top_right", AdPosition::TopRight},
      {"bottom_left", AdPosition::BottomLeft}, {"bottom_right", AdPosition::BottomRight},
      {"center", AdPosition::Center},
  };
  for (const auto& [n, p] : names)
    if (engine::Lower(name) == n) return out = p, true;
  return false;
}

bool SizeOf(const std::string& name, BannerAdSize& out) {
  static const std::pair<const char*, BannerAdSize> names[] = {
      {"banner", BannerAdSize::Banner},       {"mediumrectangle", BannerAdSize::MediumRectangle},
      {"iabbanner", BannerAdSize::IABBanner}, {"leaderboard", BannerAdSize::Leaderboard},
      {"adaptivesize", BannerAdSize::adaptiveSize},
  };
  // The comma expression assigns first and then returns true. "MediumRectangle" from the file is
  // lowered to "mediumrectangle" and so finds its entry.
  for (const auto& [n, s] : names)
    if (engine::Lower(name) == n) return out = s, true;
  return false;
}

// Serves the three formats whose slots are just a pair of ids; Unit needs only the members Android
// and IOS. Banners have more fields and are read in FromJson() itself.
template <class Unit>
std::vector<Unit> Units(const FieldReader& root, const char* key) {
  std::vector<Unit> out;
  for (const FieldReader& r : root.Objects(key)) {
    Unit u;
    r.ReadInto("android", u.Android);
    r.ReadInto("ios", u.IOS);
    out.push_back(std::move(u));
  }
  return out;
}

}  // namespace

std::shared_ptr<AdUnitSettings> AdUnitSettings::Load() { return engine::Resources::Load<AdUnitSettings>(kResourcePath); }

std::optional<AdUnitSettings> AdUnitSettings::FromJson(const nlohmann::json& j, engine::ResourceContext& context) {
  FieldReader root(j, context);
  AdUnitSettings s;
  root.ReadInto("test_mode", s.testMode);
  if (auto test = root.Object("test_ad_units"))
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial})
      test->ReadInto(engine::ads::KeyOf(f), s.testAdUnits[static_cast<int>(f)]);
  const std::vector<FieldReader> banners = root.Objects("banner");
  for (std::size_t i = 0; i < banners.size(); ++i) {
    const FieldReader& r = banners[i];
    _bannerAd b;
    r.ReadInto("android", b.Android);
    r.ReadInto("ios", b.IOS);
    // Starting values for a slot that names neither; both must be names that the lookups below
    // accept.
    std::string position = "top", size = "Banner";
    r.ReadInto("position", position);
    r.ReadInto("size", size);
    if (!PositionOf(position, b._AdPosition))
      r.Error("position", "expected top, bottom, top_left, top_right, bottom_left, bottom_right or center");
    if (!SizeOf(size, b.adSize))
      r.Error("size", "expected Banner, MediumRectangle, IABBanner, Leaderboard or adaptiveSize");
    s.banners.push_back(std::move(b));
  }
  s.interstitials = Units<_InterstitialAd>(root, "interstitial");
  s.rewarded = Units<_RewardedAd>(root, "rewarded");
  s.rewardedInterstitials = Units<_RewardedInterstitalAd>(root, "rewarded_interstitial");
  // Tested last, so reading carries on past a bad slot and one run can report several errors. A
  // failure drops the whole result, never just the bad slot.
  if (context.failed()) return std::nullopt;
  return s;
}

}  // namespace game
