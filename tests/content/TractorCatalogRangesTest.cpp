#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/TractorCatalog.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"

namespace {

using game::TractorCatalog;

// A tractor that loads, with every ranged field present so each can be pushed past its bounds.
nlohmann::json GoodTractor() {
  return nlohmann::json::parse(R"({
    "name": "T", "price": 100, "mass": 3000,
    "body": {"size": [1.7, 1.1, 3.4], "center": [0, 0.9, 0.1], "centerOfMass": [0, 0.4, 0.25]},
    "frontWheels": {"radius": 0.42, "width": 0.26, "x": 0.76, "y": 0.42, "z": 1.25},
    "rearWheels": {"radius": 0.72, "width": 0.4, "x": 0.82, "y": 0.72, "z": -1.0},
    "suspension": {"distance": 0.15, "spring": 130000, "damper": 10000, "targetPosition": 0.5},
    "engine": {"maxTorque": 330, "maxTorqueAtRPM": 1500, "minRPM": 800, "maxRPM": 2400, "inertia": 0.35},
    "gearbox": {"gears": 8, "finalRatio": 9.5, "shiftUpRPM": 2200, "shiftDownRPM": 1200},
    "maxSpeed": 35, "brakeTorque": 3500, "steerAngle": 40, "drive": "RWD"
  })");
}

bool IsWhole(const char* field) { return std::string(field) == "price" || std::string(field) == "gearbox.gears"; }

// The good tractor with one field ("gearbox.finalRatio", "body.size") set to `v`. Only that field
// moves: pairs that must keep their order (minRPM below maxRPM, ...) are dropped when one of them is
// pushed, so the range is what is tested.
std::string CatalogWith(const std::string& field, double v) {
  nlohmann::json t = GoodTractor();
  auto drop = [&](const char* group, const char* a, const char* b) {
    if (field == std::string(group) + "." + a) t[group].erase(b);
    if (field == std::string(group) + "." + b) t[group].erase(a);
  };
  drop("engine", "minRPM", "maxRPM");
  drop("gearbox", "shiftUpRPM", "shiftDownRPM");
  nlohmann::json* at = &t;
  std::string rest = field;
  for (std::size_t dot; (dot = rest.find('.')) != std::string::npos; rest = rest.substr(dot + 1))
    at = &(*at)[rest.substr(0, dot)];
  nlohmann::json value = IsWhole(field.c_str()) ? nlohmann::json(static_cast<std::int64_t>(v)) : nlohmann::json(v);
  (*at)[rest] = at->contains(rest) && (*at)[rest].is_array() ? nlohmann::json{value, value, value} : value;
  return nlohmann::json{{"tractors", {t}}}.dump(1);
}

std::string Number(double v) {
  if (std::trunc(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

// Every field is held to its range at both ends: the bounds load, a step beyond them is refused with
// one line naming the file and the field.
TEST(TractorCatalogRanges, EveryFieldIsHeldToItsRange) {
  {
    engine::Log::Capture log;
    ASSERT_TRUE(TractorCatalog::Parse(nlohmann::json{{"tractors", {GoodTractor()}}}.dump(), "tractors.json"));
    ASSERT_EQ(log.size(), 0u);
  }
  ASSERT_FALSE(TractorCatalog::Ranges().empty());
  for (const game::TractorFieldRange& r : TractorCatalog::Ranges()) {
    SCOPED_TRACE(r.field);
    const double step = IsWhole(r.field) ? 1.0 : std::max(std::fabs(r.max - r.min) * 1e-3, 1e-4);
    for (const double v : {r.min, r.max}) {
      engine::Log::Capture log;
      EXPECT_TRUE(TractorCatalog::Parse(CatalogWith(r.field, v), "tractors.json")) << v;
      EXPECT_EQ(log.size(), 0u) << (log.size() ? log.entries()[0].text : "");
    }
    for (const double v : {r.min - step, r.max + step}) {
      engine::Log::Capture log;
      EXPECT_FALSE(TractorCatalog::Parse(CatalogWith(r.field, v), "tractors.json")) << v;
      ASSERT_EQ(log.size(), 1u) << v;
      EXPECT_NE(log.entries()[0].text.find("tractors.json"), std::string::npos) << log.entries()[0].text;
      EXPECT_NE(log.entries()[0].text.find(r.field), std::string::npos) << log.entries()[0].text;
    }
  }
}

// The values a hostile or careless edit puts in: each used to load and break the run (a 30 km/h
// tractor doing 139 km/h, NaN engine speed, a float-to-int overflow).
TEST(TractorCatalogRanges, AbsurdValuesAreRefused) {
  const struct {
    const char* field;
    double value;
  } cases[] = {{"gearbox.finalRatio", 1e6}, {"gearbox.finalRatio", 1e21}, {"mass", 1e30},
               {"engine.maxTorque", 3e38},  {"steerAngle", 720},          {"engine.maxRPM", 1e9},
               {"body.size", 1e5},          {"frontWheels.radius", 1e-7}, {"price", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + Number(c.value));
    engine::Log::Capture log;
    EXPECT_FALSE(TractorCatalog::Parse(CatalogWith(c.field, c.value), "tractors.json"));
    EXPECT_EQ(log.size(), 1u);
  }
  // Pairs out of order.
  for (const char* swap : {R"("engine": {"minRPM": 2400, "maxRPM": 2400})",
                           R"("gearbox": {"shiftUpRPM": 1200, "shiftDownRPM": 2200})"}) {
    SCOPED_TRACE(swap);
    nlohmann::json t = GoodTractor();
    t.update(nlohmann::json::parse(std::string("{") + swap + "}"));
    engine::Log::Capture log;
    EXPECT_FALSE(TractorCatalog::Parse(nlohmann::json{{"tractors", {t}}}.dump(), "tractors.json"));
    EXPECT_EQ(log.size(), 1u);
  }
}

// The ranges are documented beside the file, row for row as the game holds them.
TEST(TractorCatalogRanges, TheNoteBesideTheFileListsEachRange) {
  const auto note = engine::Application::assetDir() / "design" / "tractors.md";
  std::ifstream in(note);
  ASSERT_TRUE(in) << note;
  std::stringstream text;
  text << in.rdbuf();
  for (const game::TractorFieldRange& r : TractorCatalog::Ranges()) {
    const std::string row = "| `" + std::string(r.field) + "` | " + Number(r.min) + " | " + Number(r.max) + " |";
    EXPECT_NE(text.str().find(row), std::string::npos) << "tractors.md lacks: " << row;
  }
}

// Deep nesting is refused at parse time with one line naming the file, before any tree is built.
TEST(TractorCatalogRanges, DeeplyNestedFileIsRefusedWithOneLine) {
  std::string text = R"({"tractors": )";
  text += std::string(100000, '[') + std::string(100000, ']') + "}";
  engine::Log::Capture log;
  EXPECT_FALSE(TractorCatalog::Parse(text, "tractors.json"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log.entries()[0].text.find("tractors.json"), std::string::npos);
  EXPECT_NE(log.entries()[0].text.find("nested deeper than"), std::string::npos) << log.entries()[0].text;
}
