// The lab's own files: the input scripts it reads and the plot it writes.

#include <gtest/gtest.h>

#include <string>

#include "app/LabScript.h"
#include "app/SvgPlot.h"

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
