/*
 * Turns CSV text into time-ordered lab scripts, either input rows held until the next one or named
 * press and release events. Loading reads the whole file into a string and hands it to the parser,
 * which walks the lines, splits them into cells and checks them before storing a row. The first
 * bad line stops the parse, and its reason travels back through the error string with no script
 * returned. Lookups by time rely on the order that parsing enforces.
 */
#include "app/LabScript.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Text.h"

namespace furrow {

namespace {

// Cells are trimmed of blanks, and one holding only blanks becomes an empty string. Quotes have no
// special meaning, so a comma always splits.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) {
    auto b = cell.find_first_not_of(" \t\r");
    auto e = cell.find_last_not_of(" \t\r");
    out.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
  }
  // getline yields no cell after a final comma, so it is added here: "1,press," must count as
  // three cells, not two.
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// The whole cell must be consumed: "1s" stops at the "s" and is refused. from_chars accepts "nan"
// and "inf", hence the finite check, which the callers' range tests depend on because every
// comparison with NaN is false. v may be overwritten even on failure.
bool ToDouble(const std::string& s, double& v) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, v);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(v);
}

bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  // A directory reads as empty and /dev/null as an empty script; a FIFO would block the run.
  std::error_code ec;
  // A missing file skips this branch and gets the "cannot read" message below.
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
    error = file.string() + ": not a regular file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the file";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    error = file.string() + ": cannot read the file";
    return false;
  }
  text = ss.str();
  return true;
}

// Returns an empty string when the time is acceptable. A time equal to the previous one passes, as
// does exactly kLabMaxSeconds.
std::string TimeProblem(double t, double previous) {
  if (t < 0) return "time must not be negative";
  if (t > kLabMaxSeconds) return "time beyond " + std::to_string(static_cast<int>(kLabMaxSeconds)) + " s, the longest run";
  if (t < previous) return "times must not go backwards";
  return {};
}

template <class F>
bool ForEachLine(const std::string& text, F&& f) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted before blank and # lines are skipped, so error messages give the line's true
    // position in the file.
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    if (!f(line, n)) return false;
  }
  return true;
}

// A header names its columns: the first line is one only when its first cell is a word (a letter
// first), so "nan,1,0,0,0" or "1s,..." are still read as data and refused with their line.
bool IsHeader(const std::vector<std::string>& cells) {
  if (cells.empty() || cells[0].empty()) return false;
  if (!std::isalpha(static_cast<unsigned char>(cells[0][0]))) return false;
  const std::string lower = engine::Lower(cells[0]);
  return lower != "nan" && lower != "inf" && lower != "infinity";
}

}  // namespace

std::optional<LabInputScript> LabInputScript::Parse(const std::string& text, const std::string& fileName, std::string& error) {
  LabInputScript s;
  bool first = true;
  bool ok = ForEachLine(text, [&](const std::string& line, int n) {
    auto cells = SplitCsv(line);
    if (first && IsHeader(cells)) {
      first = false;
      return true;
    }
    // Only the first line that is neither blank nor a comment may be a header; a later one is
    // checked as data and refused.
    first = false;
    auto fail = [&](const std::string& why) {
      error = fileName + ":" + std::to_string(n) + ": " + why;
      return false;
    };
    if (cells.size() != 5) return fail("expected 5 values t,throttle,brake,steer,handbrake, got " + std::to_string(cells.size()));
    double v[5];
    for (int i = 0; i < 5; ++i)
      if (!ToDouble(cells[i], v[i])) return fail("not a number: '" + cells[i] + "'");
    if (auto why = TimeProblem(v[0], s.lastTime()); !why.empty()) return fail(why);
    // Columns 1, 2 and 4 are throttle, brake and handbrake; steer, column 3, is signed and checked
    // apart.
    for (int i : {1, 2, 4})
      if (v[i] < 0 || v[i] > 1) return fail("pedal values must be within 0..1");
    if (v[3] < -1 || v[3] > 1) return fail("steer must be within -1..1");
    s.rows_.push_back({v[0], float(v[1]), float(v[2]), float(v[3]), float(v[4])});
    return true;
  });
  if (!ok) return std::nullopt;
  if (s.rows_.empty()) {
    error = fileName + ": no rows t,throttle,brake,steer,handbrake";
    return std::nullopt;
  }
  return s;
}

std::optional<LabInputScript> LabInputScript::Load(const std::filesystem::path& file, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return std::nullopt;
  return Parse(text, file.string(), error);
}

LabInputRow LabInputScript::At(double t) const {
  LabInputRow cur{};
  for (const auto& r : rows_) {
    // The tolerance absorbs rounding in summed step times: ten steps of 0.1 add up to just under
    // 1.0, yet a row at 1.0 already applies. Among rows with equal times the last wins.
    if (r.t > t + 1e-9) break;
    cur = r;
  }
  return cur;
}

std::optional<LabKeyScript> LabKeyScript::Parse(const std::string& text, const std::string& fileName, std::string& error) {
  LabKeyScript s;
  bool first = true;
  bool ok = ForEachLine(text, [&](const std::string& line, int n) {
    auto cells = SplitCsv(line);
    double t;
    if (first && IsHeader(cells)) {
      first = false;
      return true;
    }
    first = false;
    auto fail = [&](const std::string& why) {
      error = fileName + ":" + std::to_string(n) + ": " + why;
      return false;
    };
    if (cells.size() != 3) return fail("expected t,action,state");
    if (!ToDouble(cells[0], t)) return fail("bad time '" + cells[0] + "'");
    if (auto why = TimeProblem(t, s.lastTime()); !why.empty()) return fail(why);
    if (cells[1].empty()) return fail("missing action name");
    if (cells[2] != "press" && cells[2] != "release") return fail("state must be press or release");
    s.events_.push_back({t, cells[1], cells[2] == "press"});
    return true;
  });
  if (!ok) return std::nullopt;
  if (s.events_.empty()) {
    error = fileName + ": no rows t,action,state";
    return std::nullopt;
  }
  return s;
}

std::optional<LabKeyScript> LabKeyScript::Load(const std::filesystem::path& file, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return std::nullopt;
  return Parse(text, file.string(), error);
}

// Back-to-back ranges deliver each event once: one at 0.5 falls in 0 to 0.5, not in 0.5 to 1. An
// event at 0 needs a negative from.
std::vector<LabKeyEvent> LabKeyScript::Between(double from, double to) const {
  std::vector<LabKeyEvent> out;
  for (const auto& e : events_)
    if (e.t > from && e.t <= to) out.push_back(e);
  return out;
}

}  // namespace furrow
