#pragma once

#include <map>
#include <string>

namespace engine::ads {

// The four kinds of advertisement the network serves.
enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial };
inline constexpr int kAdFormatCount = 4;

// "banner", "interstitial", "rewarded", "rewarded_interstitial": the names in ads_network.json.
const char* KeyOf(AdFormat format);
// "Banner", "Interstitial", "Rewarded", "Rewarded interstitial": what the test overlay says.
const char* DisplayNameOf(AdFormat format);

// Every load takes one; the network needs nothing from it (no targeting, no keywords).
struct AdRequest {};

// What one impression earned, in micros of the currency.
struct AdValue {
  long long Value = 0;
  std::string CurrencyCode;
};

// What a rewarded format grants when watched to its end.
struct Reward {
  std::string Type;
  double Amount = 0.0;
};

// A failed load or show. ToString() is the text game code hands to its status hooks.
struct AdError {
  int Code = 0;
  std::string Message;
  const std::string& GetMessage() const { return Message; }
  std::string ToString() const { return "Code: " + std::to_string(Code) + ", Message: " + Message; }
};
using LoadAdError = AdError;

// A banner's size in density-independent points. An adaptive size spans the width it was made
// for, with a height the network picks for it.
struct AdSize {
  static constexpr int FullWidth = -1;  // the whole screen width, whatever it is
  int Width = 320;
  int Height = 50;
  bool Adaptive = false;

  static AdSize Banner() { return {320, 50, false}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  static AdSize IABBanner() { return {468, 60, false}; }
  static AdSize Leaderboard() { return {728, 90, false}; }
  // The anchored adaptive banner of the current orientation, `width` points wide (FullWidth: the
  // screen's width in points at the time of the call).
  static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
  std::string ToString() const;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* ToString(AdPosition position);

// Tags for every request the app makes; installed once with MobileAds::SetRequestConfiguration.
enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };
enum class TagForUnderAgeOfConsent { Unspecified = -1, False = 0, True = 1 };
struct RequestConfiguration {
  engine::ads::TagForChildDirectedTreatment TagForChildDirectedTreatment =
      engine::ads::TagForChildDirectedTreatment::Unspecified;
  engine::ads::TagForUnderAgeOfConsent TagForUnderAgeOfConsent = engine::ads::TagForUnderAgeOfConsent::Unspecified;
  bool SameAppKeyEnabled = false;
};

// What initialisation reports per mediation adapter; the simulated network has one.
struct AdapterStatus {
  bool Ready = false;
  std::string Description;
};
struct InitializationStatus {
  std::map<std::string, AdapterStatus> Adapters;
};

}  // namespace engine::ads
