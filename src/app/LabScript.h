#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace furrow {

// The longest run the lab makes, in simulated seconds: --seconds and every script time stay within it.
inline constexpr double kLabMaxSeconds = 3600.0;

// Driver inputs for the lab: breakpoints "t,throttle,brake,steer,handbrake", each held until the next.
struct LabInputRow {
  double t = 0;
  float throttle = 0, brake = 0, steer = 0, handbrake = 0;
};

class LabInputScript {
 public:
  // Parses CSV text; a first line that is not numeric is taken as the header. On a bad line returns
  // none and sets error to "<file>:<line>: <problem>". Times run forwards and stay within
  // kLabMaxSeconds; a script without a row is refused too.
  static std::optional<LabInputScript> Parse(const std::string& text, const std::string& fileName, std::string& error);
  // Reads a regular file only: a directory or a device (/dev/null) is not a script.
  static std::optional<LabInputScript> Load(const std::filesystem::path& file, std::string& error);

  // The row in force at time t (all zero before the first breakpoint).
  LabInputRow At(double t) const;
  const std::vector<LabInputRow>& rows() const { return rows_; }
  double lastTime() const { return rows_.empty() ? 0.0 : rows_.back().t; }

 private:
  std::vector<LabInputRow> rows_;
};

// Input actions pressed and released by name: "t,action,state" with state press|release, in time
// order (a row out of order is refused: sorting it would hide a release that comes too late).
struct LabKeyEvent {
  double t = 0;
  std::string action;
  bool press = true;
};

class LabKeyScript {
 public:
  static std::optional<LabKeyScript> Parse(const std::string& text, const std::string& fileName, std::string& error);
  static std::optional<LabKeyScript> Load(const std::filesystem::path& file, std::string& error);
  // Events with from < t <= to, in file order.
  std::vector<LabKeyEvent> Between(double from, double to) const;
  const std::vector<LabKeyEvent>& events() const { return events_; }
  double lastTime() const { return events_.empty() ? 0.0 : events_.back().t; }

 private:
  std::vector<LabKeyEvent> events_;
};

}  // namespace furrow
