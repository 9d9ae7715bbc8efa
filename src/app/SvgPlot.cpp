/*
 * Draws recorded series as one SVG text, a panel below the other, all sharing the time axis.
 * Render fixes the time range once, then for each panel finds the value range, rounds it to grid
 * steps and emits grid, ticks, frame, curves and legend through the local X and Y mappings. Write
 * sends the text to a file and reports failure in `error`.
 */
#include "app/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace furrow {

namespace {

// The quote is escaped as well because series colours go inside attribute values.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// A round step for about five grid lines over the range.
double NiceStep(double range) {
  if (range <= 0) return 1;
  // Worked example: a range of 12 gives raw 2.4 and mag 1, and the first multiple not below 2.4 is
  // 5. A range of 40 gives raw 8 and a step of 10.
  double raw = range / 5;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * mag) return m * mag;
  // raw / mag lies between 1 and 10, so the loop normally returns; this covers rounding in log10.
  return 10 * mag;
}

}  // namespace

std::string SvgPlot::Render(int width, int panelHeight) const {
  const int left = 70, right = 20, top = 40, gap = 40;
  // `width` must be above 90, as the thinning of long traces divides by plotW.
  const int plotW = width - left - right;
  const int height = top + static_cast<int>(panels.size()) * (panelHeight + gap);
  const double t0 = time.empty() ? 0 : time.front();
  // The small minimum span keeps X from dividing by zero when there is a single sample.
  const double t1 = time.empty() ? 1 : std::max(time.back(), t0 + 1e-6);
  std::ostringstream o;
  o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
    << "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  o << "<text x=\"" << left << "\" y=\"22\" font-size=\"16\">" << Escape(title) << "</text>\n";
  for (std::size_t p = 0; p < panels.size(); ++p) {
    const Panel& panel = panels[p];
    const int y0 = top + static_cast<int>(p) * (panelHeight + gap);
    double lo = 0, hi = 0;
    bool any = false;
    for (const auto& s : panel.series)
      for (double v : s.values)
        if (std::isfinite(v)) {
          lo = any ? std::min(lo, v) : v;
          hi = any ? std::max(hi, v) : v;
          any = true;
        }
    // Zero is pulled in from below only: data from 5 to 8 gets a zero base, data from -8 to -3
    // keeps its own top.
    lo = std::min(lo, 0.0);
    if (hi - lo < 1e-9) hi = lo + 1;
    const double step = NiceStep(hi - lo);
    // Both ends move outwards to multiples of the step: -3 to 37 has step 10 and becomes -10 to
    // 40, which gives six grid lines.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    auto X = [&](double t) { return left + (t - t0) / (t1 - t0) * plotW; };
    // SVG y grows downwards, so `lo` lands on the bottom edge and `hi` on y0.
    auto Y = [&](double v) { return y0 + panelHeight - (v - lo) / (hi - lo) * panelHeight; };
    o << "<text x=\"" << left << "\" y=\"" << y0 - 6 << "\" font-weight=\"bold\">" << Escape(panel.title)
      << (panel.unit.empty() ? "" : " (" + Escape(panel.unit) + ")") << "</text>\n";
    // Counted, not stepped: a step below the precision of huge values would never move v.
    const int lines = static_cast<int>(std::min(100.0, std::round((hi - lo) / step)));
    for (int i = 0; i <= lines; ++i) {
      const double v = lo + i * step;
      o << "<line x1=\"" << left << "\" x2=\"" << left + plotW << "\" y1=\"" << Num(Y(v)) << "\" y2=\"" << Num(Y(v))
        << "\" stroke=\"#ddd\"/>\n<text x=\"" << left - 6 << "\" y=\"" << Num(Y(v) + 4) << "\" text-anchor=\"end\">"
        << Num(v) << "</text>\n";
    }
    const double ts = NiceStep(t1 - t0);
    // For times 3 to 28 the step is 5, the first tick 5 and the last 25. The 1e-9 below keeps a
    // tick that falls on t1 from being lost to rounding.
    const double firstTick = std::ceil(t0 / ts) * ts;
    const int ticks = static_cast<int>(std::min(100.0, std::floor((t1 + 1e-9 - firstTick) / ts)));
    for (int i = 0; i <= ticks; ++i) {
      const double t = firstTick + i * ts;
      o << "<text x=\"" << Num(X(t)) << "\" y=\"" << y0 + panelHeight + 14 << "\" text-anchor=\"middle\">" << Num(t)
        << "s</text>\n";
    }
    o << "<rect x=\"" << left << "\" y=\"" << y0 << "\" width=\"" << plotW << "\" height=\"" << panelHeight
      << "\" fill=\"none\" stroke=\"#888\"/>\n";
    int legendX = left + plotW - 10;
    // Backwards because the legend is laid out from the right edge; the names then read in series
    // order, and the first series is drawn on top.
    for (auto it = panel.series.rbegin(); it != panel.series.rend(); ++it) {
      const Series& s = *it;
      o << "<polyline fill=\"none\" stroke-width=\"1.5\" stroke=\"" << Escape(s.color) << "\" points=\"";
      const std::size_t n = std::min(s.values.size(), time.size());
      // Thin long traces to about two points per pixel.
      const std::size_t stride = std::max<std::size_t>(1, n / (2 * static_cast<std::size_t>(plotW)));
      double prev = 0;
      for (std::size_t i = 0; i < n; i += stride) {
        // A gap is bridged: the line runs from the last finite sample to the next one.
        if (!std::isfinite(s.values[i])) continue;
        // A staircase holds the old value up to the new time: 1 then 2 at times 0 and 1 gives
        // (0,1), (1,1), (1,2).
        if (s.steps && i > 0) o << Num(X(time[i])) << "," << Num(Y(prev)) << " ";
        o << Num(X(time[i])) << "," << Num(Y(s.values[i])) << " ";
        prev = s.values[i];
      }
      o << "\"/>\n";
      o << "<text x=\"" << legendX << "\" y=\"" << y0 + 16 << "\" text-anchor=\"end\" fill=\"" << Escape(s.color) << "\">"
        << Escape(s.name) << "</text>\n";
      legendX -= 12 + 7 * static_cast<int>(s.name.size());
    }
  }
  o << "</svg>\n";
  return o.str();
}

bool SvgPlot::Write(const std::filesystem::path& file, std::string& error) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  out << Render();
  out.close();  // the last block is written here: a full disk shows up now
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace furrow
