/*
 * Drives one vehicle over a test track with scripted inputs and records what it does. RunLab
 * checks the arguments and output paths, boots a host without a store, builds a private scene,
 * lets the vehicle settle and then steps the world once per physics step. In that loop the scripts
 * write into an input object shared with the controller, LabTracer collects a row after each
 * physics step, and WavRecorder takes the mixed sound if asked. The rows then feed the trace, the
 * plot and the printed summary, so the loop has to finish before any of them is written.
 */
#include "app/LabCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/CliChecks.h"
#include "app/GameHost.h"
#include "app/LabScript.h"
#include "app/ScratchDataDir.h"
#include "app/SvgPlot.h"
#include "camera/TractorCamera.h"
#include "content/TestTracks.h"
#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "platform/backend/audio/AlAudioDevice.h"
#include "platform/backend/audio/AlAudioMirror.h"
#include "platform/core/Time.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputDevices.h"
#include "platform/render/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/FieldTable.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Inputs.h"
#include "vehicle/VMX_Skidmarks.h"
#include "vehicle/VMX_SkidmarksManager.h"
#include "vehicle/Wheel_Colliders.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace furrow {

namespace {

using engine::Vector3;

// One physics step of the run. The fields named as the controller names its own are copied through
// its field table; the rest are measured here.
struct TraceRow {
  // Seconds on the run's clock, which starts after the vehicle has settled.
  double t;
  float speed, engineRPM;
  int currentGear, direction;
  bool NGear, changingGear;
  float clutchInput, throttleInput, brakeInput, steerInput, handbrakeInput, steerAngle;
  float wheelSteerAngle;  // the front-left wheel's own steer angle
  bool ABSAct, TCSAct, ESPAct, isGrounded;
  float x, y, z, yaw;
  float brakeSlip;  // the largest forward slip of the grounded wheels: 1 is a locked wheel sliding
  // with --camera
  int cameraMode;
  float camX, camY, camZ, camYaw, camPitch, fov, TPSDistance, TPSHeight;

  Vector3 pos() const { return {x, y, z}; }
};

// The trace file's columns, in file order: name (the header), field, decimals (-1: a whole number or
// a flag). The camera columns come last and only with --camera.
struct TraceColumn {
  game::Field<TraceRow> field;
  int decimals;
  bool camera;
};

// Wraps a member of TraceRow as a named field and adds how it is printed. It is constexpr, so the
// column table is built at compile time.
template <class T>
constexpr TraceColumn Column(std::string_view name, T TraceRow::*member, std::string_view unit, int decimals,
                             bool camera = false) {
  return {game::Num(name, member, unit), decimals, camera};
}

// One entry here serves three ends: the header, the values of each line, and, through TraceFields,
// what is copied from the controller's field of the same name. Renaming a column that matches a
// controller field therefore breaks that copy, unless LabTracer fills the member itself.
constexpr TraceColumn kTraceColumns[] = {
    Column("t", &TraceRow::t, "s", 3),
    Column("speed", &TraceRow::speed, "km/h", 3),
    Column("engineRPM", &TraceRow::engineRPM, "rpm", 1),
    Column("currentGear", &TraceRow::currentGear, "", -1),
    Column("direction", &TraceRow::direction, "", -1),
    Column("NGear", &TraceRow::NGear, "", -1),
    Column("changingGear", &TraceRow::changingGear, "", -1),
    Column("clutchInput", &TraceRow::clutchInput, "", 3),
    Column("throttleInput", &TraceRow::throttleInput, "", 3),
    Column("brakeInput", &TraceRow::brakeInput, "", 3),
    Column("steerInput", &TraceRow::steerInput, "", 3),
    Column("handbrakeInput", &TraceRow::handbrakeInput, "", 3),
    Column("steerAngle", &TraceRow::steerAngle, "deg", 3),
    Column("wheelSteerAngle", &TraceRow::wheelSteerAngle, "deg", 3),
    Column("ABSAct", &TraceRow::ABSAct, "", -1),
    Column("TCSAct", &TraceRow::TCSAct, "", -1),
    Column("ESPAct", &TraceRow::ESPAct, "", -1),
    Column("isGrounded", &TraceRow::isGrounded, "", -1),
    Column("x", &TraceRow::x, "m", 4),
    Column("y", &TraceRow::y, "m", 4),
    Column("z", &TraceRow::z, "m", 4),
    Column("yaw", &TraceRow::yaw, "deg", 3),
    Column("cameraMode", &TraceRow::cameraMode, "", -1, true),
    Column("camX", &TraceRow::camX, "m", 4, true),
    Column("camY", &TraceRow::camY, "m", 4, true),
    Column("camZ", &TraceRow::camZ, "m", 4, true),
    Column("camYaw", &TraceRow::camYaw, "deg", 3, true),
    Column("camPitch", &TraceRow::camPitch, "deg", 3, true),
    Column("fov", &TraceRow::fov, "deg", 3, true),
    Column("TPSDistance", &TraceRow::TPSDistance, "m", 4, true),
    Column("TPSHeight", &TraceRow::TPSHeight, "m", 4, true),
};

game::FieldTable<TraceRow> TraceFields() {
  // Static, so the list is built on the first call and lives until the program ends; a table that
  // refers to it stays valid.
  static const std::vector<game::Field<TraceRow>> fields = [] {
    std::vector<game::Field<TraceRow>> out;
    for (const TraceColumn& c : kTraceColumns) out.push_back(c.field);
    return out;
  }();
  return fields;
}

// Takes one row after every physics step, once the bodies have moved.
class LabTracer : public engine::EngineSystem {
 public:
  // Row times count from `origin`, the physics time at which the run's clock starts.
  LabTracer(game::TractorController* car, game::TractorCamera* camera, double origin)
      : car_(car), camera_(camera), origin_(origin) {}
  // Copies the fields shared by name first and then writes the measured ones over the row, so the
  // measured values win. A controller that is gone yields no row.
  void PhysicsCallbacks() override {
    game::TractorController* c = car_.get();
    if (!c) return;
    // The names are matched once and the result is kept, which spares a search at every physics
    // step.
    static const auto fromController = game::LinkByName(game::TractorController::Fields(), TraceFields());
    // Starts from zeros, so a missing wheel or camera leaves 0 in its columns instead of garbage.
    TraceRow r{};
    game::CopyFields(fromController, *c, r);
    // Stamps the row with the end of the step it measures. If fixedTime still equals the origin
    // and a step is 0.02 s, the row reads 0.02 and not 0.
    r.t = engine::Time::fixedTime + engine::Time::fixedDeltaTime - origin_;
    if (auto* fl = c->FrontLeftWheelCollider.get())
      if (auto* wc = fl->WheelCollider()) r.wheelSteerAngle = wc->steerAngle;
    const Vector3 at = c->sceneObject()->position();
    r.x = at.x;
    r.y = at.y;
    r.z = at.z;
    r.yaw = c->sceneObject()->eulerAngles().y;
    // Wheels in the air are skipped, as their last hit says nothing about braking. The row starts
    // at 0, so negative slip is not recorded.
    for (game::Wheel_Colliders* w : c->AllWheelColliders())
      if (w->isGrounded) r.brakeSlip = std::max(r.brakeSlip, w->wheelHit.forwardSlip);
    if (game::TractorCamera* cam = camera_.get()) {
      r.cameraMode = static_cast<int>(cam->cameraMode);
      r.TPSDistance = cam->TPSDistance;
      r.TPSHeight = cam->TPSHeight;
      if (engine::Camera* view = cam->actualCamera.get()) {
        const Vector3 camAt = view->sceneObject()->position();
        r.camX = camAt.x;
        r.camY = camAt.y;
        r.camZ = camAt.z;
        const Vector3 e = view->sceneObject()->eulerAngles();
        r.camYaw = e.y;
        // Euler angles above 180 are folded to negative ones, so a camera pitched by 350 degrees
        // is traced as -10 and the column does not jump when the pitch crosses level.
        r.camPitch = e.x > 180.0f ? e.x - 360.0f : e.x;
        r.fov = view->fieldOfView;
      }
    }
    rows.push_back(r);
  }
  std::vector<TraceRow> rows;

 private:
  engine::Ref<game::TractorController> car_;
  engine::Ref<game::TractorCamera> camera_;
  double origin_;
};

// Replaces an existing file. Header and rows walk the same table with the same camera test, which
// keeps names and values aligned.
bool WriteTrace(const std::string& file, const std::vector<TraceRow>& rows, bool camera) {
  std::ofstream out(file, std::ios::trunc);
  if (!out) return false;
  std::string line;
  for (const TraceColumn& c : kTraceColumns) {
    if (c.camera && !camera) continue;
    if (!line.empty()) line += ',';
    line += c.field.name;
  }
  out << line << "\n";
  char buf[64];
  for (const auto& r : rows) {
    line.clear();
    for (const TraceColumn& c : kTraceColumns) {
      if (c.camera && !camera) continue;
      const double v = c.field.Get(r);
      // Whole numbers and flags travel as double like the rest and are cast back here, so a flag
      // prints as 0 or 1.
      if (c.decimals < 0)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
      else
        std::snprintf(buf, sizeof buf, "%.*f", c.decimals, v);
      if (!line.empty()) line += ',';
      line += buf;
    }
    line += '\n';
    out << line;
  }
  out.close();  // the last block is written here: a full disk shows up now
  return !out.fail();
}

// Radius of the circle best fitting the points (algebraic least squares); < 0 when they are a line.
double FitCircleRadius(const std::vector<TraceRow>& rows, std::size_t from) {
  // The caller must pass a start no greater than the row count, because the subtraction is
  // unsigned and would wrap. Fewer than 20 points give -1.
  const std::size_t n = rows.size() - from;
  if (n < 20) return -1;
  // Coordinates are taken relative to the mean, which removes the linear sums from the equations
  // and keeps the cubes small on tracks far from the origin.
  double mx = 0, mz = 0;
  for (std::size_t i = from; i < rows.size(); ++i) mx += rows[i].x, mz += rows[i].z;
  mx /= n, mz /= n;
  double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
  for (std::size_t i = from; i < rows.size(); ++i) {
    const double u = rows[i].x - mx, v = rows[i].z - mz;
    suu += u * u, svv += v * v, suv += u * v;
    suuu += u * u * u, svvv += v * v * v, suvv += u * v * v, svuu += v * u * u;
  }
  // The determinant of the two equations for the centre. Points on one line make it 0, for
  // instance suu = suv = 0 when all share the same x, and no circle can be solved.
  const double det = suu * svv - suv * suv;
  if (std::fabs(det) < 1e-9) return -1;
  const double a = 0.5 * (suuu + suvv), b = 0.5 * (svvv + svuu);
  // Solves for the centre relative to the mean by Cramer's rule; the radius follows from it and
  // the mean squared distance. For 20 points spread evenly round a circle of radius 5, suu and svv
  // are 250 each, suv and the cubic sums are 0, so the centre is 0 and the radius is sqrt(500 /
  // 20) = 5.
  const double uc = (a * svv - b * suv) / det, vc = (b * suu - a * suv) / det;
  return std::sqrt(uc * uc + vc * vc + (suu + svv) / n);
}

// Three independent passes over the rows: top speed, first braking, last steady turn. The early
// return also protects the use of the last row further down.
void PrintSummary(const std::vector<TraceRow>& rows) {
  if (rows.empty()) return;
  float top = 0;
  for (const auto& r : rows) top = std::max(top, r.speed);
  double tTop = -1;
  // Looks for the first row within 2% of the top, since the final approach to it can be very slow.
  // With a top speed of 30 km/h the time is that of the first row at 29.4 or more.
  for (const auto& r : rows)
    if (r.speed >= 0.98f * top) {
      tTop = r.t;
      break;
    }
  std::printf("lab: top speed %.1f km/h, reached 98%% of it after %.1f s\n", top, tTop);
  // Braking: from the first firm brake press while moving forward, until standstill.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The speed floor of 2 km/h ignores a brake held at standstill, and the direction test leaves
    // out reversing. From here j advances to the first row at 0.5 km/h or less, or to the last
    // row.
    if (rows[i].brakeInput > 0.5f && rows[i].speed > 2.0f && rows[i].direction >= 0) {
      std::size_t j = i;
      while (j + 1 < rows.size() && rows[j].speed > 0.5f) ++j;
      // Distance is measured straight between the two positions and printed from x and z alone, so
      // a change in height does not count.
      const Vector3 d = rows[j].pos() - rows[i].pos();
      float slip = 0;
      for (std::size_t k = i; k <= j; ++k) slip = std::max(slip, rows[k].brakeSlip);
      std::printf("lab: braking from %.1f km/h stopped in %.1f m and %.1f s, largest wheel slip %.2f\n", rows[i].speed,
                  std::sqrt(d.x * d.x + d.z * d.z), rows[j].t - rows[i].t, slip);
      break;
    }
  }
  // Turning: the last stretch with the steering held at one value.
  std::size_t from = rows.size();
  // The last row sets the steering value, and the walk goes back while rows stay within 0.02 of
  // it. If that value is 0.3 or less in size the walk never starts, the stretch stays empty and no
  // radius is printed.
  const float steer = rows.back().steerInput;
  while (from > 0 && std::fabs(rows[from - 1].steerInput - steer) < 0.02f && std::fabs(steer) > 0.3f) --from;
  // Skip the first second of the stretch, while the turn builds up.
  const std::size_t settle = static_cast<std::size_t>(1.0 / engine::Time::fixedDeltaTime);
  // Demands more than three seconds of steady steering. At a step of 0.02 s settle is 50, so over
  // 150 rows are needed, and the fit gets at least 101 of them after the first 50 are dropped.
  if (rows.size() - from > settle * 3) {
    const double radius = FitCircleRadius(rows, from + settle);
    if (radius > 0) std::printf("lab: turning radius %.1f m at steer %.2f and %.1f km/h\n", radius, steer, rows.back().speed);
  }
}

bool WritePlot(const std::string& file, const std::string& title, const std::vector<TraceRow>& rows, std::string& error) {
  SvgPlot plot;
  plot.title = title;
  SvgPlot::Series speed{"speed", "#1f77b4", {}, false}, rpm{"engine rpm", "#d62728", {}, false};
  SvgPlot::Series gear{"gear", "#2ca02c", {}, true}, throttle{"throttle", "#ff7f0e", {}, false};
  SvgPlot::Series brake{"brake", "#9467bd", {}, false}, steer{"steer", "#8c564b", {}, false};
  for (const auto& r : rows) {
    plot.time.push_back(r.t);
    speed.values.push_back(r.speed);
    rpm.values.push_back(r.engineRPM);
    // Reverse is tested before neutral. The controller counts gears from 0, so one is added to
    // keep first gear apart from neutral: currentGear 2 driving forward is plotted as 3.
    gear.values.push_back(r.direction < 0 ? -1 : (r.NGear ? 0 : r.currentGear + 1));
    throttle.values.push_back(r.throttleInput);
    brake.values.push_back(r.brakeInput);
    steer.values.push_back(r.steerInput);
  }
  plot.panels = {{"Speed", "km/h", {speed}},
                 {"Engine", "rpm", {rpm}},
                 {"Gear", "-1 reverse, 0 neutral", {gear}},
                 {"Inputs", "", {throttle, brake, steer}}};
  return plot.Write(file, error);
}

// The keyboard control that drives an input action ("Change Camera" -> "<Keyboard>/c"); empty if none.
std::string KeyboardControlOf(const std::string& actionName, const engine::InputActionAsset* asset) {
  // Accepts a null asset and an unknown action, both giving the empty string that callers read as
  // no key. Of several keyboard bindings the first is used.
  engine::InputAction* action = asset ? asset->FindAction(actionName) : nullptr;
  if (!action) return {};
  for (const auto& b : action->bindings())
    if (b.path().rfind("<Keyboard>/", 0) == 0) return b.path();
  return {};
}

// Whether two command-line paths name one file: the same file reached two ways, or, for a file not
// there yet, the same place.
bool SamePath(const std::string& a, const std::string& b) {
  // The equivalence test sees through symbolic and hard links but needs both files to exist.
  // Otherwise the normalised absolute paths are compared, so "out.csv" and "./out.csv" match. The
  // error code overloads keep a failing lookup from throwing.
  std::error_code ec;
  if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec)) return std::filesystem::equivalent(a, b, ec);
  const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
  const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec), ec);
  return ca == cb;
}

// The run's sound as a 16-bit stereo WAV file, written as it is mixed (an hour of it would not fit
// in memory as floats).
class WavRecorder {
 public:
  static constexpr int kRate = 44100;
  // The header goes out first with sizes of 0 to reserve its place; Close fills them in once the
  // length is known.
  bool Open(const std::string& file) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    WriteHeader();
    return static_cast<bool>(out_);
  }
  void Append(const std::vector<float>& stereo) {
    pcm_.resize(stereo.size());
    for (std::size_t i = 0; i < stereo.size(); ++i) {
      // A sample that is not finite becomes silence, and the clamp keeps the conversion within 16
      // bits: 1.0 gives 32767 and -1.0 gives -32767. The peak is taken after the clamp, so it
      // cannot exceed 1.
      const float v = std::isfinite(stereo[i]) ? std::clamp(stereo[i], -1.0f, 1.0f) : 0.0f;
      peak_ = std::max(peak_, std::fabs(v));
      pcm_[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    out_.write(reinterpret_cast<const char*>(pcm_.data()), static_cast<std::streamsize>(pcm_.size() * 2));
    // Samples alternate between left and right, so two floats make one frame.
    frames_ += stereo.size() / 2;
  }
  // Writes the sizes into the header; false when the disk refused any of it.
  bool Close() {
    // The second header has the same 44 bytes as the first and so overwrites nothing of the
    // samples that follow it.
    out_.seekp(0);
    WriteHeader();
    out_.close();
    return !out_.fail();
  }
  double seconds() const { return static_cast<double>(frames_) / kRate; }
  float peak() const { return peak_; }

 private:
  // Writes the lowest byte first, as the WAV format requires, whatever the byte order of the
  // machine.
  void Put32(std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    out_.write(b, 4);
  }
  void Put16(std::uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out_.write(b, 2);
  }
  void WriteHeader() {
    // Four bytes per frame, two channels of two bytes each. One second is 44100 frames, so data is
    // 176400 and the size after "RIFF" is 176436.
    const std::uint32_t data = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames_ * 4, 0xFFFFFFF0u));
    out_.write("RIFF", 4);
    Put32(36 + data);
    out_.write("WAVEfmt ", 8);
    Put32(16);
    Put16(1);  // PCM
    Put16(2);
    Put32(kRate);
    Put32(kRate * 4);
    Put16(4);
    Put16(16);
    out_.write("data", 4);
    Put32(data);
  }
  std::ofstream out_;
  std::vector<std::int16_t> pcm_;
  std::uint64_t frames_ = 0;
  float peak_ = 0.0f;
};

// The vehicle is put down a little above the ground and sinks onto its springs; that drop and the
// bounce after it would read as a burst of speed at the start of every run, so the vehicle settles,
// held by its handbrake, before the run's clock starts. Returns whether it came to rest.
bool SettleVehicle(GameHost& host, game::TractorController* car, game::VMX_Inputs& inputs) {
  // Durations are turned into rounded step counts: at 0.02 s per step, rest means 13 steps in a
  // row and the wait ends after 250 at the latest.
  const float dt = engine::Time::fixedDeltaTime;
  const int atRestSteps = static_cast<int>(0.25f / dt + 0.5f), maxSteps = static_cast<int>(5.0f / dt + 0.5f);
  inputs.throttleInput = inputs.brakeInput = inputs.steerInput = 0.0f;
  inputs.handbrakeInput = 1.0f;
  int still = 0;
  for (int i = 0; i < maxSteps && still < atRestSteps; ++i) {
    host.Step(dt);
    // One moving or airborne step resets the count, so the top of a bounce, where the speed is
    // briefly near zero, does not pass for rest.
    still = car->isGrounded && car->speed < 0.05f ? still + 1 : 0;
  }
  // Released whether or not the vehicle came to rest, so the script starts with the brake off.
  inputs.handbrakeInput = 0.0f;
  return still >= atRestSteps;
}

}  // namespace

// The ground and vehicle names are left unchecked here because the valid ones come from data
// files; RunLab looks them up.
void AddLabCommand(CLI::App& app, LabOptions& o) {
  auto* lab = app.add_subcommand("lab", "Vehicle tuning bench: scripted inputs on a test track, CSV trace, SVG plot");
  lab->add_option("--vehicle", o.vehicle, "Tractor name from assets/design/tractors.json (or \"reference\")");
  lab->add_option("--track", o.track, "flat, hill or terrain")->check(CLI::IsMember({"flat", "hill", "terrain"}));
  lab->add_option("--ground", o.ground, "Surface of the flat track, a ground of VMX_GroundMaterials.json (default Asphalt)");
  lab->add_option("--inputs", o.inputs, "CSV t,throttle,brake,steer,handbrake of breakpoints held until the next row");
  lab->add_option("--keys", o.keys, "CSV t,action,state pressing and releasing input actions by name");
  lab->add_option("--seconds", o.seconds, "Seconds to simulate (default: the scripts' length + 5, or 30)")
      ->check(FiniteNumber() & CLI::Range(0.0, kLabMaxSeconds));
  lab->add_option("--trace", o.trace, "CSV trace to write, one row per physics step")->required();
  lab->add_option("--plot", o.plot, "SVG plot of speed, rpm and gear over time");
  lab->add_flag("--camera", o.camera, "Follow the vehicle with the camera rig and trace it");
  lab->add_option("--audio-out", o.audioOut,
                  "WAV file of the vehicle's sound over the run (44.1 kHz stereo, heard from the camera rig)");
  lab->add_option("--data-dir", o.dataDir, "Folder for the log (default: a temporary folder removed after the run)");
}

// Bad arguments return 2 and failures of the run return 1. The checks that need no running game
// come first.
int RunLab(const LabOptions& o) {
  game::TrackKind kind;
  if (!game::ParseTrackKind(o.track, kind)) {
    std::fprintf(stderr, "furrow lab: unknown track %s\n", o.track.c_str());
    return 2;
  }
  // One file in two roles would be overwritten by the run: the trace by the plot, or a script by either.
  const struct {
    const char* name;
    const std::string& path;
  } files[] = {{"--trace", o.trace}, {"--plot", o.plot}, {"--audio-out", o.audioOut}, {"--inputs", o.inputs}, {"--keys", o.keys}};
  // Relies on the first three entries being the outputs. Each is compared with everything after
  // it, so two outputs clash, as do an output and a script, while the two scripts may be the same
  // file.
  for (std::size_t out = 0; out < 3; ++out)
    for (std::size_t other = out + 1; other < std::size(files); ++other)
      if (!files[out].path.empty() && !files[other].path.empty() && SamePath(files[out].path, files[other].path)) {
        std::fprintf(stderr, "furrow lab: %s and %s name the same file %s\n", files[out].name, files[other].name,
                     files[other].path.c_str());
        return 2;
      }
  LabInputScript script;
  std::string error;
  if (!o.inputs.empty()) {
    auto s = LabInputScript::Load(o.inputs, error);
    if (!s) {
      std::fprintf(stderr, "furrow lab: %s\n", error.c_str());
      return 2;
    }
    script = *s;
  } else {
    std::string e;
    script = *LabInputScript::Parse("0,1,0,0,0\n", "default", e);  // full throttle
  }
  auto catalog = game::TractorCatalog::Instance();
  if (!catalog) return 1;
  const game::TractorSpec* spec = catalog->Find(o.vehicle);
  if (!spec) {
    std::fprintf(stderr, "furrow lab: no vehicle named \"%s\" in tractors.json\n", o.vehicle.c_str());
    return 2;
  }
  LabKeyScript keys;
  if (!o.keys.empty()) {
    auto k = LabKeyScript::Load(o.keys, error);
    if (!k) {
      std::fprintf(stderr, "furrow lab: %s\n", error.c_str());
      return 2;
    }
    keys = *k;
  }
  // Try the output files before a long run rather than after it.
  for (const std::string& out : {o.trace, o.plot, o.audioOut}) {
    if (out.empty()) continue;
    const bool existed = std::filesystem::exists(out);
    // Append mode tests for write access without emptying an existing file, so an earlier result
    // survives if a later check stops the run. A file created by the test is removed again.
    if (!std::ofstream(out, std::ios::app)) {
      std::fprintf(stderr, "furrow lab: cannot write %s\n", out.c_str());
      return 1;
    }
    if (!existed) std::filesystem::remove(out);
  }
  // Scripts ending at 12 s and 20 s give max(17, 25) = 25 seconds. Keys alone cannot shorten the
  // default 30, whereas an explicit --seconds replaces the result, even with 0.
  double seconds = o.inputs.empty() ? 30.0 : script.lastTime() + 5.0;
  if (!o.keys.empty()) seconds = std::max(seconds, keys.lastTime() + 5.0);
  if (o.seconds >= 0) seconds = o.seconds;
  seconds = std::min(seconds, kLabMaxSeconds);
  // The sound is heard from the camera, so recording it brings the rig along.
  const bool recording = !o.audioOut.empty();
  const bool services = o.camera || recording || !o.keys.empty();

  // The lab keeps no saved state: its log goes to --data-dir or a private temporary folder.
  ScratchDataDir dataDir("furrow-lab");  // outlives the host, which closes the log in it
  if (!dataDir.Make(o.dataDir)) {
    std::fprintf(stderr, "furrow lab: cannot make a temporary folder for the log (or pass --data-dir)\n");
    return 1;
  }
  GameHost host;
  if (!host.Boot({dataDir.path(), false})) return 1;
  // Placed after Boot, which has already required this data to load.
  if (const game::VMX_GroundMaterials* grounds = game::VMX_GroundMaterials::Instance()) {
    const bool known = std::any_of(grounds->frictions.begin(), grounds->frictions.end(), [&](const auto& f) {
      return f.groundMaterial && f.groundMaterial->name == o.ground;
    });
    if (!known) {
      std::fprintf(stderr, "furrow lab: no ground named \"%s\" in VMX_GroundMaterials.json\n", o.ground.c_str());
      return 2;
    }
  }
  engine::PhysicsWorld physics(host.world());
  game::TractorController* car = nullptr;
  game::TractorCamera* camera = nullptr;
  // The builder runs when scene 100 is loaded below and hands the car and the camera back through
  // the captured pointers.
  host.scenes().Register(100, [&] {
    if (services) {
      // The driving scene's services: registry, input and, when asked, the camera rig.
      game::TractorSceneManager::Instance();
      game::VMX_InputManager::Instance();
    }
    if (o.camera || recording) {
      engine::SceneObject* rig = engine::SceneObject::Create("TractorCamera");
      camera = rig->AddComponent<game::TractorCamera>();
      camera->BuildRig();
    }
    game::TrackInfo track = game::BuildTrack(kind, o.ground);
    engine::SceneObject* tractor = game::BuildTractor(*spec);
    tractor->setPosition(track.start + Vector3(0, 0.25f, 0));
    car = tractor->GetComponent<game::TractorController>();
  });
  host.LoadScene(100);
  if (!car) {
    std::fprintf(stderr, "furrow lab: \"%s\" was built without a vehicle controller\n", o.vehicle.c_str());
    return 1;
  }
  // Every scripted action must reach a key before the run starts.
  const std::shared_ptr<engine::InputActionAsset> bindings =
      keys.events().empty() ? nullptr : engine::InputActionAsset::LoadDefault();
  // A misspelt action ends the run here instead of passing unnoticed as a key that does nothing.
  for (const LabKeyEvent& e : keys.events())
    if (KeyboardControlOf(e.action, bindings.get()).empty()) {
      std::fprintf(stderr, "furrow lab: %s: no keyboard binding for action \"%s\"\n", o.keys.c_str(), e.action.c_str());
      return 2;
    }
  // This one object is handed to the controller and later rewritten by SettleVehicle and the main
  // loop, which is how scripted values reach the vehicle.
  auto inputs = std::make_shared<game::VMX_Inputs>();
  car->OverrideInputs(inputs);
  if (!SettleVehicle(host, car, *inputs))
    std::printf("lab: the vehicle was still moving when the run started (%.2f km/h)\n", car->speed);
  // The recording starts with the run's clock; the players already going join at their place.
  engine::AlAudioDevice sound;
  // Declared after the device it is built on, so it is destroyed before it on every path out.
  std::unique_ptr<engine::AlAudioMirror> mirror;
  WavRecorder wav;
  std::vector<float> mixed;
  double mixMs = 0.0, mirrorMs = 0.0;
  int mostVoices = 0;
  if (recording) {
    if (!sound.OpenLoopback(WavRecorder::kRate)) return 1;  // its one line is logged
    if (!wav.Open(o.audioOut)) {
      std::fprintf(stderr, "furrow lab: cannot write %s\n", o.audioOut.c_str());
      return 1;
    }
    mirror = std::make_unique<engine::AlAudioMirror>(sound);
  }
  const double clockStart = engine::Time::time;
  // The rig may exist just for the sound; the tracer gets it only with --camera. Adding the tracer
  // after settling keeps those steps out of the rows.
  LabTracer tracer(car, o.camera ? camera : nullptr, engine::Time::fixedTime);
  host.world().AddSystem(&tracer);
  if (mirror) host.world().AddSystem(mirror.get());
  double sampleCarry = 0.0;

  // One frame per physics step, so every input row reaches the vehicle before its step.
  const float dt = engine::Time::fixedDeltaTime;
  const long frames = static_cast<long>(seconds / dt + 0.5);
  // Starts below zero so that the first interval covers events at time 0.
  double lastKeyTime = -1.0;
  for (long i = 0; i < frames; ++i) {
    const double now = engine::Time::time - clockStart;
    for (const LabKeyEvent& e : keys.Between(lastKeyTime, now)) {
      engine::InputDevices::current().SetControl(KeyboardControlOf(e.action, bindings.get()), e.press ? 1.0f : 0.0f);
    }
    lastKeyTime = now;
    const LabInputRow row = script.At(now);
    inputs->throttleInput = row.throttle;
    inputs->brakeInput = row.brake;
    inputs->steerInput = row.steer;
    inputs->handbrakeInput = row.handbrake;
    host.Step(dt);
    if (mirror) {
      // Carries the fraction of a sample to the next frame, so the sound does not drift from the
      // run. A step of 0.015 s is 661.5 samples, rendered as 661 and then 662.
      sampleCarry += dt * WavRecorder::kRate;
      const int n = static_cast<int>(sampleCarry);
      sampleCarry -= n;
      mixed.clear();
      const auto t0 = std::chrono::steady_clock::now();
      sound.Render(n, mixed);
      mixMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      mirrorMs += mirror->stats().syncMs;
      mostVoices = std::max(mostVoices, mirror->stats().voices);
      wav.Append(mixed);
    }
  }
  // The world holds a plain pointer to the tracer, which is destroyed before the host, so it has
  // to be taken out here.
  host.world().RemoveSystem(&tracer);
  if (mirror) {
    host.world().RemoveSystem(mirror.get());
    mirror.reset();
    if (!wav.Close()) {
      std::fprintf(stderr, "furrow lab: cannot write %s\n", o.audioOut.c_str());
      return 1;
    }
  }

  if (!WriteTrace(o.trace, tracer.rows, o.camera)) {
    std::fprintf(stderr, "furrow lab: cannot write %s\n", o.trace.c_str());
    return 1;
  }
  if (!o.plot.empty() && !WritePlot(o.plot, o.vehicle + " on " + o.track, tracer.rows, error)) {
    std::fprintf(stderr, "furrow lab: %s\n", error.c_str());
    return 1;
  }
  PrintSummary(tracer.rows);
  std::uint64_t marks = 0;
  for (const auto& strip : game::VMX_SkidmarksManager::Instance()->skidmarks)
    if (const game::VMX_Skidmarks* s = strip.get()) marks += s->markCount();
  std::printf("lab: %llu skid-mark points\n", static_cast<unsigned long long>(marks));
  if (recording) {
    // Keeps the averages defined for a run of no frames. In the printed peak, 0.5 becomes -6.0
    // dBFS, and silence is shown as -120 because its logarithm would be minus infinity.
    const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
    std::printf("lab: sound %.1f s at %d Hz written to %s, peak %.1f dBFS; per frame %.3f ms mirroring and %.3f ms "
                "mixing, at most %d voices\n",
                wav.seconds(), WavRecorder::kRate, o.audioOut.c_str(),
                wav.peak() > 0.0f ? 20.0 * std::log10(wav.peak()) : -120.0, mirrorMs / n, mixMs / n, mostVoices);
  }
  return 0;
}

}  // namespace furrow
