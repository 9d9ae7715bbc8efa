// The simulated network's settings: the shipped files load, and `--ads KEY=VALUE` takes what the
// file takes and refuses the rest with a reason.
#include "AdsFixture.h"
#include "ads/AdUnitSettings.h"
#include "platform/ads_sdk/AdNetworkConfig.h"
#include "platform/app/Resources.h"

namespace adstest {

using engine::ads::AdNetworkConfig;

// Reads the shipped resources themselves, so an edit to those files can fail here: the rewarded
// fill, test mode, the number of banner and rewarded units and the second banner's place and size
// are all pinned.
TEST_F(AdsTest, ShippedSettingsLoad) {
  auto network = engine::Resources::Load<AdNetworkConfig>(AdNetworkConfig::kResourcePath);
  ASSERT_TRUE(network);
  EXPECT_EQ(network->of(AdFormat::Rewarded).fill, 1.0);
  auto units = game::AdUnitSettings::Load();
  ASSERT_TRUE(units);
  EXPECT_TRUE(units->testMode);
  // Asserted, not just expected, because the next lines index the second banner.
  ASSERT_EQ(units->banners.size(), 2u);
  EXPECT_EQ(units->banners[1]._AdPosition, engine::ads::AdPosition::BottomLeft);
  EXPECT_EQ(units->banners[1].adSize, game::BannerAdSize::MediumRectangle);
  EXPECT_EQ(units->rewarded.size(), 1u);
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial})
    EXPECT_FALSE(units->testAdUnit(f).empty());
}

TEST(AdNetworkConfig, AssignmentsTakeWordsNumbersAndFlags) {
  struct Case {
    const char* text;
    bool ok;
    const char* why;  // a fragment of the reason when refused
  };
  // The refused rows cover an unknown word, a number out of range, an unknown key, a missing "="
  // or key, a non-number, a fraction for a whole number and a wrong flag word. "banner.reward" is
  // refused although "rewarded.reward" passes, so the known keys depend on the format. Spaces
  // around key and value are accepted.
  const Case cases[] = {
      {"rewarded.fill=always", true, ""},
      {"rewarded.fill=never", true, ""},
      {"rewarded.fill=0.25", true, ""},
      {"banner.latency=0", true, ""},
      {"interstitial.show_failure=always", true, ""},
      {"rewarded.reward=false", true, ""},
      {"consent.status=required", true, ""},
      {"consent.stored=3", true, ""},
      {"initialization=no_status", true, ""},
      {"seed=42", true, ""},
      {" rewarded.fill = never ", true, ""},
      {"rewarded.fill=sometimes", false, "always, never or a chance"},
      {"rewarded.fill=1.5", false, "0.0 to 1.0"},
      {"banner.reward=true", false, "unknown setting"},
      {"rewarded.fil=never", false, "unknown setting"},
      {"rewarded.fill", false, "expected KEY=VALUE"},
      {"=never", false, "expected KEY=VALUE"},
      {"banner.latency=-1", false, "0.0 to 3600.0"},
      {"banner.latency=nan", false, "expected a number"},
      {"seed=1.5", false, "whole number"},
      {"auto_close=yes", false, "true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh config per row keeps an accepted assignment from affecting the rows after it.
    AdNetworkConfig config;
    std::string why;
    EXPECT_EQ(config.ApplyAssignment(c.text, why), c.ok);
    if (!c.ok) {
      // Matches a fragment, so the rest of the message can be reworded freely.
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  // The table checks acceptance alone; this part checks that accepted values really land in the
  // config.
  AdNetworkConfig config;
  std::string why;
  ASSERT_TRUE(config.ApplyAssignment("rewarded.fill=0.25", why));
  ASSERT_TRUE(config.ApplyAssignment("consent.status=required", why));
  EXPECT_EQ(config.of(AdFormat::Rewarded).fill, 0.25);
  EXPECT_EQ(config.consentFound, engine::ads::ConsentStatus::Required);
}

TEST_F(AdsTest, OverridesLayOverTheFileAndABadOneChangesNothing) {
  std::string why;
  ASSERT_TRUE(net().SetOverrides({"rewarded.fill=never", "banner.latency=3"}, why));
  EXPECT_EQ(net().config().of(AdFormat::Rewarded).fill, 0.0);
  EXPECT_EQ(net().config().of(AdFormat::Banner).latency, 3.0);
  EXPECT_EQ(net().config().of(AdFormat::Interstitial).fill, 1.0);  // the file's
  // The good entry stands before the bad one on purpose. Had the list been applied entry by entry,
  // the rewarded fill would now be 1.0; it must still be 0.0 from the earlier call.
  EXPECT_FALSE(net().SetOverrides({"rewarded.fill=always", "bogus=1"}, why));
  EXPECT_NE(why.find("bogus"), std::string::npos);
  EXPECT_EQ(net().config().of(AdFormat::Rewarded).fill, 0.0);
}

TEST_F(AdsTest, ChancesAreTheSameForTheSameSeed) {
  // Sets the seed, resets the network and records 32 even-chance rolls as a string of ones and
  // zeros, so whole sequences can be compared.
  auto draws = [&](const char* seed) {
    std::string why;
    EXPECT_TRUE(net().SetOverrides({seed}, why));
    net().Reset();
    std::string out;
    for (int i = 0; i < 32; ++i) out += net().Roll(0.5) ? '1' : '0';
    return out;
  };
  const std::string a = draws("seed=7");
  EXPECT_EQ(a, draws("seed=7"));
  EXPECT_NE(a, draws("seed=8"));
  // Both outcomes must occur; a roll stuck on one result would pass the repeat check above.
  EXPECT_NE(a.find('1'), std::string::npos);
  EXPECT_NE(a.find('0'), std::string::npos);
}

}  // namespace adstest
