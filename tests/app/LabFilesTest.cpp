// The lab's own files: the input scripts it reads and the plot it writes.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/LabScript.h"
#include "app/SvgPlot.h"
#include "test_support/HeadlessWorld.h"

namespace {

using furrow::LabInputScript;
using furrow::LabKeyScript;

// A first line is a header only when it names its columns; anything else is data and is checked.
TEST(LabInputScript, HeaderLinesNameTheirColumnsAndEverythingElseIsChecked) {
  const struct {
    const char* text;
    bool ok;
    std::size_t rows;
  } cases[] = {
      {"t,throttle,brake,steer,handbrake\n0,1,0,0,0\n", true, 1},
      {"0,1,0,0,0\n2,0,1,0,0\n", true, 2},
      {"nan,1,0,0,0\n", false, 0},
      {"inf,1,0,0,0\n", false, 0},
      {"1s,1,0,0,0\n", false, 0},
      {"0,1,0\n", false, 0},
      {"t,throttle,brake,steer,handbrake\n0,nan,0,0,0\n", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto script = LabInputScript::Parse(c.text, "inputs.csv", error);
    EXPECT_EQ(script.has_value(), c.ok) << error;
    if (script) {
      EXPECT_EQ(script->rows().size(), c.rows);
    } else {
      EXPECT_EQ(error.rfind("inputs.csv:", 0), 0u) << "the error names the file and line: " << error;
    }
  }
  std::string error;
  EXPECT_FALSE(LabKeyScript::Parse("nan,Change Camera,press\n", "keys.csv", error));
  EXPECT_TRUE(LabKeyScript::Parse("t,action,state\n1,Change Camera,press\n", "keys.csv", error));
}

// Both scripts run forwards in time and within the longest run the lab makes: a row out of order
// would leave a key held (a release sorted before its press) and a far-off time would set the run's
// length (t=1e308 overflows the step count, t=20000 is a million steps).
TEST(LabScripts, TimesRunForwardsWithinTheLongestRun) {
  const struct {
    const char* inputs;  // t,throttle,brake,steer,handbrake
    const char* keys;    // t,action,state
    const char* error;   // expected "<file>:<line>: ..." tail; empty for a good script
  } cases[] = {
      {"0,1,0,0,0\n3600,0,0,0,0\n", "0,Change Camera,press\n3600,Change Camera,release\n", ""},
      {"0,1,0,0,0\n2,0,0,0,0\n2,0,1,0,0\n", "1,NOS,press\n1,NOS,release\n", ""},
      {"0,1,0,0,0\n2,0,0,0,0\n1,0,1,0,0\n", "2,NOS,press\n3,NOS,release\n1,NOS,release\n",
       ":3: times must not go backwards"},
      {"0,1,0,0,0\n3600.5,0,0,0,0\n", "0,NOS,press\n3600.5,NOS,release\n", ":2: time beyond 3600 s"},
      {"t,throttle,brake,steer,handbrake\n1e308,1,0,0,0\n", "t,action,state\n1e308,NOS,press\n", ":2: time beyond 3600 s"},
      {"-1,1,0,0,0\n", "-1,NOS,press\n", ":1: time must not be negative"},
      {"t,throttle,brake,steer,handbrake\n", "t,action,state\n# nothing yet\n", ": no rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.inputs) + " / " + c.keys);
    std::string inputError, keyError;
    const auto inputs = LabInputScript::Parse(c.inputs, "inputs.csv", inputError);
    const auto keys = LabKeyScript::Parse(c.keys, "keys.csv", keyError);
    if (*c.error == '\0') {
      EXPECT_TRUE(inputs) << inputError;
      EXPECT_TRUE(keys) << keyError;
      continue;
    }
    ASSERT_FALSE(inputs);
    ASSERT_FALSE(keys);
    EXPECT_EQ(inputError.rfind("inputs.csv", 0), 0u) << inputError;
    EXPECT_NE(inputError.find(c.error), std::string::npos) << inputError;
    EXPECT_EQ(keyError.rfind("keys.csv", 0), 0u) << keyError;
    EXPECT_NE(keyError.find(c.error), std::string::npos) << keyError;
  }
}

// Only a regular file is a script: a directory and /dev/null read as empty, a FIFO would block.
TEST(LabScripts, OnlyRegularFilesAreRead) {
  test::TempDir dir;
  const std::filesystem::path good = dir.path() / "keys.csv";
  std::ofstream(good) << "0,NOS,press\n";
  std::string error;
  EXPECT_TRUE(LabKeyScript::Load(good, error)) << error;
  for (const std::filesystem::path& file : {dir.path(), std::filesystem::path("/dev/null")}) {
    SCOPED_TRACE(file.string());
    error.clear();
    EXPECT_FALSE(LabInputScript::Load(file, error));
    EXPECT_EQ(error, file.string() + ": not a regular file");
    error.clear();
    EXPECT_FALSE(LabKeyScript::Load(file, error));
    EXPECT_EQ(error, file.string() + ": not a regular file");
  }
  EXPECT_FALSE(LabInputScript::Load(dir.path() / "missing.csv", error));
  EXPECT_EQ(error, (dir.path() / "missing.csv").string() + ": cannot read the file");
}

// A blown-up trace (values far beyond any real speed) still gives a plot, with a bounded grid.
TEST(SvgPlot, HugeValuesGiveABoundedGrid) {
  furrow::SvgPlot plot;
  plot.time = {0, 1, 2};
  plot.panels = {{"Speed", "km/h", {{"speed", "#000", {-1e17, -2e17, -3e17}, false}}}};
  const std::string svg = plot.Render();
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  std::size_t lines = 0;
  for (std::size_t at = svg.find("<line"); at != std::string::npos; at = svg.find("<line", at + 1)) ++lines;
  EXPECT_LE(lines, 110u);
}

}  // namespace
