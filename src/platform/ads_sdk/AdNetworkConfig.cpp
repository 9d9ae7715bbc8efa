/*
 * Turns JSON values and command-line text into settings of the simulated ad network. A single
 * table maps each dotted key to a setter that checks the value and then stores it. The resource
 * file reaches the table through FromJson and Walk, an override through ApplyAssignment and
 * ApplyText, and both routes meet in Apply. A refused value leaves the setting as it was and puts
 * the reason in a string for the caller.
 */
#include "platform/ads_sdk/AdNetworkConfig.h"

#include <cmath>
#include <functional>
#include <map>

#include "platform/app/Resources.h"
#include "platform/core/Text.h"

namespace engine::ads {

namespace {

// Both bounds are inclusive, and out is written only on success, so setters can pass a config
// field directly.
bool Number(const nlohmann::json& v, double lo, double hi, double& out, std::string& why) {
  if (!v.is_number()) {
    why = "expected a number, got " + v.dump();
    return false;
  }
  const double d = v.get<double>();
  // The finite test is needed for NaN, which compares false against both bounds and would
  // otherwise pass.
  if (!std::isfinite(d) || d < lo || d > hi) {
    why = "expected " + nlohmann::json(lo).dump() + " to " + nlohmann::json(hi).dump() + ", got " + v.dump();
    return false;
  }
  out = d;
  return true;
}

bool Flag(const nlohmann::json& v, bool& out, std::string& why) {
  if (!v.is_boolean()) {
    why = "expected true or false, got " + v.dump();
    return false;
  }
  out = v.get<bool>();
  return true;
}

// "always", "never" or a chance 0..1.
bool Chance(const nlohmann::json& v, double& out, std::string& why) {
  if (v.is_string()) {
    const std::string s = Lower(v.get<std::string>());
    // The comma expression stores the value and then returns true. Lower has already folded the
    // case, so "Always" works too.
    if (s == "always") return out = 1.0, true;
    if (s == "never") return out = 0.0, true;
  } else if (v.is_number()) {
    // Goes straight to Number so that 1.5 is refused with the range message rather than the
    // general one below.
    return Number(v, 0.0, 1.0, out, why);
  }
  why = "expected always, never or a chance 0 to 1, got " + v.dump();
  return false;
}

// One of a few words.
bool Choice(const nlohmann::json& v, std::initializer_list<const char*> words, std::string& out, std::string& why) {
  if (v.is_string()) {
    const std::string s = Lower(v.get<std::string>());
    // What is stored is the lower-cased word, so callers can compare it with their lower-case
    // literals.
    for (const char* w : words)
      if (s == w) return out = s, true;
  }
  std::string list;
  for (const char* w : words) list += (list.empty() ? "" : ", ") + std::string(w);
  why = "expected one of " + list + ", got " + v.dump();
  return false;
}

bool Status(const nlohmann::json& v, ConsentStatus& out, std::string& why) {
  // Accepts the enum's own numbers, 0 to 3, as well as the words. An integer such as 7 falls
  // through to Choice, which refuses it as not being a string and lists the words.
  if (v.is_number_integer()) {
    const auto n = v.get<long long>();
    if (n >= 0 && n <= 3) return out = static_cast<ConsentStatus>(n), true;
  }
  std::string word;
  if (!Choice(v, {"unknown", "not_required", "required", "obtained"}, word, why)) return false;
  // The last branch needs no test of its own: Choice let through just these four words, so what
  // remains is "obtained".
  out = word == "unknown" ? ConsentStatus::Unknown
        : word == "not_required" ? ConsentStatus::NotRequired
        : word == "required" ? ConsentStatus::Required
                             : ConsentStatus::Obtained;
  return true;
}

using Setter = std::function<bool(AdNetworkConfig&, const nlohmann::json&, std::string&)>;

// The table is built on the first call and then shared. The transparent comparator std::less<>
// lets Apply look up a string_view without making a string first.
const std::map<std::string, Setter, std::less<>>& Setters() {
  static const std::map<std::string, Setter, std::less<>> table = [] {
    std::map<std::string, Setter, std::less<>> t;
    t["seed"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      double d = 0;
      // The upper bound is the largest 32-bit unsigned value, so the cast below cannot overflow.
      if (!Number(v, 0, 4294967295.0, d, why)) return false;
      // Refuses 1.5 but takes 3.0, which has no fraction to lose.
      if (std::trunc(d) != d) return why = "expected a whole number, got " + v.dump(), false;
      c.seed = static_cast<std::uint32_t>(d);
      return true;
    };
    t["initialization"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      std::string w;
      if (!Choice(v, {"success", "no_status"}, w, why)) return false;
      c.initializationSucceeds = w == "success";
      return true;
    };
    t["initialization_latency"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      return Number(v, 0, 3600, c.initializationLatency, why);
    };
    t["consent.stored"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      return Status(v, c.consentStored, why);
    };
    t["consent.status"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      return Status(v, c.consentFound, why);
    };
    t["consent.update"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      std::string w;
      if (!Choice(v, {"ok", "error"}, w, why)) return false;
      c.consentUpdateFails = w == "error";
      return true;
    };
    t["consent.form"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      std::string w;
      if (!Choice(v, {"consent", "error"}, w, why)) return false;
      c.consentFormFails = w == "error";
      return true;
    };
    t["consent.latency"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      return Number(v, 0, 3600, c.consentLatency, why);
    };
    t["dp_scale"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      return Number(v, 0.1, 20, c.dpScale, why);
    };
    t["auto_close"] = [](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
      return Flag(v, c.autoClose, why);
    };
    // Each pass registers one format's keys under its KeyOf prefix, such as "rewarded.fill". The
    // lambdas capture f by value because they outlive the loop.
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial}) {
      const std::string p = std::string(KeyOf(f)) + ".";
      t[p + "fill"] = [f](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
        return Chance(v, c.of(f).fill, why);
      };
      t[p + "latency"] = [f](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
        return Number(v, 0, 3600, c.of(f).latency, why);
      };
      t[p + "paid_micros"] = [f](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
        double d = 0;
        if (!Number(v, 0, 1e12, d, why)) return false;
        // The cast drops any fraction, so 1500.7 is stored as 1500; the limit of 1e12 fits easily
        // in a long long.
        c.of(f).paidMicros = static_cast<long long>(d);
        return true;
      };
      if (f == AdFormat::Banner) continue;  // banners neither show full screen nor reward
      t[p + "show_failure"] = [f](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
        return Chance(v, c.of(f).showFailure, why);
      };
      t[p + "display_seconds"] = [f](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
        return Number(v, 0, 3600, c.of(f).displaySeconds, why);
      };
      // Interstitials earn no reward, so "interstitial.reward" is never registered and Apply
      // reports it as an unknown setting.
      if (f == AdFormat::Interstitial) continue;
      t[p + "reward"] = [f](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
        return Flag(v, c.of(f).reward, why);
      };
      t[p + "reward_amount"] = [f](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
        return Number(v, 0, 1e9, c.of(f).rewardAmount, why);
      };
      t[p + "reward_type"] = [f](AdNetworkConfig& c, const nlohmann::json& v, std::string& why) {
        if (!v.is_string()) return why = "expected a string, got " + v.dump(), false;
        c.of(f).rewardType = v.get<std::string>();
        return true;
      };
    }
    return t;
  }();
  return table;
}

// Flattens nested objects into dotted keys: {"rewarded": {"fill": 0.5}} arrives at Apply as
// "rewarded.fill" with 0.5. A problem is reported and the walk goes on, so one load can name
// several bad settings.
void Walk(const nlohmann::json& node, const std::string& prefix, AdNetworkConfig& config, ResourceContext& context) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    // An object counts as a group only if its key has no setter. An object given to a known key
    // goes to that setter, which refuses it for its type.
    if (it->is_object() && !Setters().count(key)) {
      Walk(*it, key, config, context);
      continue;
    }
    std::string why;
    if (!config.Apply(key, *it, why)) context.FieldError(key, why);
  }
}

}  // namespace

const char* ToString(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
  }
  // Reached only by a value outside the enum, for instance one made by a cast.
  return "Unknown";
}

// The config changes only when this returns true, because the setters write their field after the
// value has passed its checks.
bool AdNetworkConfig::Apply(std::string_view key, const nlohmann::json& value, std::string& why) {
  const auto it = Setters().find(key);
  if (it == Setters().end()) {
    why = "unknown setting \"" + std::string(key) + "\" (known: " + KnownKeys() + ")";
    return false;
  }
  // The setter's reason is collected separately so that the key can be put in front of it.
  std::string problem;
  if (!it->second(*this, value, problem)) {
    why = std::string(key) + ": " + problem;
    return false;
  }
  return true;
}

bool AdNetworkConfig::ApplyText(std::string_view key, std::string_view text, std::string& why) {
  const std::string t(Trim(text));
  nlohmann::json value = t;
  // Numbers and flags as such; a word stays a word ("always", "required").
  if (t == "true" || t == "false") {
    value = t == "true";
  } else if (!t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '.')) {
    // The false turns exceptions off: text that is not valid JSON, such as "12abc", comes back
    // discarded and stays a string for the setter to judge.
    nlohmann::json parsed = nlohmann::json::parse(t, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_number()) value = parsed;
  }
  return Apply(Trim(key), value, why);
}

bool AdNetworkConfig::ApplyAssignment(std::string_view assignment, std::string& why) {
  // Splits at the first '=', so "rewarded.reward_type=a=b" sets the type to "a=b". A blank key is
  // refused here, while an empty value is passed on as an empty string.
  const auto eq = assignment.find('=');
  if (eq == std::string_view::npos || Trim(assignment.substr(0, eq)).empty()) {
    why = "expected KEY=VALUE, got \"" + std::string(assignment) + "\"";
    return false;
  }
  return ApplyText(assignment.substr(0, eq), assignment.substr(eq + 1), why);
}

std::optional<AdNetworkConfig> AdNetworkConfig::FromJson(const nlohmann::json& j, ResourceContext& context) {
  if (!j.is_object()) {
    context.Error("expected an object");
    return std::nullopt;
  }
  // Begins with the member defaults, so the file needs to hold only the settings it changes.
  AdNetworkConfig config;
  Walk(j, "", config, context);
  // One failure rejects the whole file; a partly applied config is never returned.
  if (context.failed()) return std::nullopt;
  return config;
}

std::string AdNetworkConfig::KnownKeys() {
  std::string out;
  // The map is sorted, so the list comes out in alphabetical order, starting with auto_close.
  for (const auto& [key, setter] : Setters()) out += (out.empty() ? "" : ", ") + key;
  return out;
}

}  // namespace engine::ads
