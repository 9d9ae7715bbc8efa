// The field tables of the vehicle records: each lists a field once, with a range its fresh value
// lies in, and the asset readers that walk them refuse exactly the values outside a refusing range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app/Resources.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/FieldTable.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_InitialSettings.h"
#include "vehicle/VMX_Settings.h"

namespace {

using game::BehaviorType;
using game::Field;
using game::FieldTable;
using game::GroundMaterialFrictions;
using game::TractorController;
using game::VMX_InitialSettings;
using game::VMX_Settings;

// Checks one table against a freshly made record. The record name is used just to make failure
// messages readable.
template <class R>
void ExpectSaneTable(FieldTable<R> table, const R& fresh, const char* record) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Field<R>& f = table[i];
    EXPECT_TRUE(names.insert(f.name).second) << record << "." << f.name << " is listed twice";
    // Compares with the earlier entries, so each pair is looked at once. Two different names on
    // one member would pass the name check above, yet setting one field would silently change the
    // other.
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(table[j].member == f.member) << record << "." << f.name << " and " << table[j].name << " share a member";
    EXPECT_LE(f.lo, f.hi) << record << "." << f.name;
    const double v = f.Get(fresh);
    // Written as two comparisons that must both hold, so a NaN start value fails too.
    EXPECT_TRUE(v >= f.lo && v <= f.hi) << record << "." << f.name << " starts at " << v << ", outside " << f.lo
                                        << ".." << f.hi;
    // A refusing range needs finite ends, because the tests further down step just past each of
    // them and nothing lies past infinity.
    if (f.refuse) {
      EXPECT_TRUE(std::isfinite(f.lo) && std::isfinite(f.hi)) << record << "." << f.name;
    }
  }
}

TEST(FieldTables, ListEachFieldOnceWithARangeItsFreshValueLiesIn) {
  ExpectSaneTable(BehaviorType::Fields(), BehaviorType{}, "BehaviorType");
  ExpectSaneTable(VMX_Settings::Fields(), VMX_Settings{}, "VMX_Settings");
  ExpectSaneTable(VMX_InitialSettings::Fields(), VMX_InitialSettings{}, "VMX_InitialSettings");
  ExpectSaneTable(GroundMaterialFrictions::Fields(), GroundMaterialFrictions{}, "GroundMaterialFrictions");
  test::HeadlessWorld w;  // a controller is a component: it needs a world to live in
  TractorController* c = nullptr;
  w.Build("Tractor", [&](engine::SceneObject* o) { c = o->AddComponent<TractorController>(); });
  ExpectSaneTable(TractorController::Fields(), *c, "TractorController");
}

TEST(FieldTables, CopyingThroughATableKeepsEveryValueExactly) {
  VMX_InitialSettings from, to;
  int k = 0;
  // Each field gets its own value (1.333..., 2.333... and so on), so a link to the wrong field
  // shows up. A third has no exact binary form, so any rounding on the way would show as well.
  for (const auto& f : VMX_InitialSettings::Fields()) f.Set(from, 1.0 / 3.0 + ++k);
  const auto links = game::LinkByName(VMX_InitialSettings::Fields(), VMX_InitialSettings::Fields());
  // Linking a table to itself must pair up each field; a missing link would otherwise leave a
  // field uncopied.
  ASSERT_EQ(links.size(), VMX_InitialSettings::Fields().size());
  game::CopyFields(links, from, to);
  // Reads three members directly, so the test does not rest on the table's own Get alone.
  EXPECT_EQ(to.mass, from.mass);
  EXPECT_EQ(to.forwardExtremumSlip, from.forwardExtremumSlip);
  EXPECT_EQ(to.suspensionSpring, from.suspensionSpring);
  for (const auto& f : VMX_InitialSettings::Fields()) EXPECT_EQ(f.Get(to), f.Get(from)) << f.name;
}

// Loads one field of an asset from JSON; the error line when it is refused, nullopt when taken.
template <class R>
std::optional<std::string> Refusal(const nlohmann::json& json) {
  // The context gathers the error text during loading; its message is read only when loading has
  // failed.
  engine::ResourceContext context("test", "test.json", json.dump());
  const auto loaded = R::FromJson(json, context);
  if (loaded) return std::nullopt;
  return context.message();
}

// Each refusing field takes its bounds and refuses a value just past either one, naming itself.
template <class Asset, class Rec>
void ExpectRefusingRangesHeld(FieldTable<Rec> table, const std::function<nlohmann::json(std::string_view, double)>& wrap) {
  // Counts the refusing fields, so that a table without any fails at the end instead of passing
  // with nothing tested.
  int checked = 0;
  for (const Field<Rec>& f : table) {
    if (!f.refuse) continue;
    ++checked;
    // A thousandth of the range, but at least 0.001: 0..1 is overstepped by 0.001, 0..10000 by 10.
    // Scaling the step keeps it from being lost in rounding on wide ranges.
    const double step = std::max(1e-3, (f.hi - f.lo) * 1e-3);
    for (double inside : {f.lo, f.hi})
      EXPECT_EQ(Refusal<Asset>(wrap(f.name, inside)), std::nullopt) << f.name << " = " << inside;
    for (double outside : {f.lo - step, f.hi + step}) {
      const auto error = Refusal<Asset>(wrap(f.name, outside));
      // An assertion, not an expectation, because the next line dereferences the error.
      ASSERT_TRUE(error.has_value()) << f.name << " = " << outside << " was taken";
      EXPECT_NE(error->find(std::string(f.name)), std::string::npos) << *error;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(FieldTables, AssetsRefuseExactlyTheValuesPastARefusingRange) {
  ExpectRefusingRangesHeld<VMX_Settings>(VMX_Settings::Fields(), [](std::string_view name, double v) {
    nlohmann::json asset;
    asset[std::string(name)] = v;
    return asset;
  });
  // Friction values live in entries of an array, so the single value is wrapped in one complete
  // entry with its material name.
  ExpectRefusingRangesHeld<game::VMX_GroundMaterials>(GroundMaterialFrictions::Fields(), [](std::string_view name, double v) {
    nlohmann::json entry = {{"groundMaterial", "Soil"}};
    entry[std::string(name)] = v;
    nlohmann::json asset;
    asset["frictions"] = nlohmann::json::array({entry});
    return asset;
  });
}

}  // namespace
