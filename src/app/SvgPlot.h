#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace furrow {

// Stacked line charts over a shared time axis, written as a standalone SVG file.
class SvgPlot {
 public:
  struct Series {
    std::string name;
    std::string color;  // any SVG colour
    std::vector<double> values;
    bool steps = false;  // draw as a staircase (gears)
  };
  struct Panel {
    std::string title;
    std::string unit;
    std::vector<Series> series;
  };

  std::string title;
  std::vector<double> time;
  std::vector<Panel> panels;

  std::string Render(int width = 1000, int panelHeight = 220) const;
  bool Write(const std::filesystem::path& file, std::string& error) const;
};

}  // namespace furrow
