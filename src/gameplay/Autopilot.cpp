#include "gameplay/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "gameplay/TractorWater.h"
#include "platform/app/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kStep = 0.25f;  // metres between route points

float Mod2Pi(float a) {
  a = std::fmod(a, kTwoPi);
  return a < 0.0f ? a + kTwoPi : a;
}

Vector2 Ground(const Vector3& v) { return Vector2(v.x, v.z); }

// How each driver drives.
struct Manner {
  float laneKmh, turnKmh;   // cruising on a pass and in a headland turn
  float turnRadius;         // metres, of the headland arcs
  float reaction;           // seconds from the start signal to moving off (plus up to `reactionSpread`)
  float reactionSpread;
  float waterDelay;         // seconds into the drive before the watering button is pressed
  float pauseChance;        // of a stop at the end of a pass
  float wanderMax;          // metres of drift off the lane at most (0: none)
};

Manner MannerOf(Autopilot::Style s) {
  if (s == Autopilot::Style::Slow) return {8.5f, 5.0f, 3.0f, 2.5f, 2.0f, 4.0f, 0.4f, 2.3f};
  return {17.0f, 9.0f, 3.0f, 0.3f, 0.2f, 0.5f, 0.0f, 0.0f};
}

// One Dubins word: three pieces, each a left arc (+1), a straight (0) or a right arc (-1), with
// their lengths in radius units.
struct Word {
  int kind[3];
  float len[3];
  float total() const { return len[0] + len[1] + len[2]; }
};

// The six arc-line-arc and arc-arc-arc words between two poses in radius units (d: distance,
// a and b: the headings relative to the line joining them).
std::vector<Word> Words(float d, float a, float b) {
  std::vector<Word> out;
  const float sa = std::sin(a), sb = std::sin(b), ca = std::cos(a), cb = std::cos(b), cab = std::cos(a - b);
  {  // LSL
    const float p2 = 2.0f + d * d - 2.0f * cab + 2.0f * d * (sa - sb);
    if (p2 >= 0.0f) {
      const float t1 = std::atan2(cb - ca, d + sa - sb);
      out.push_back({{1, 0, 1}, {Mod2Pi(t1 - a), std::sqrt(p2), Mod2Pi(b - t1)}});
    }
  }
  {  // RSR
    const float p2 = 2.0f + d * d - 2.0f * cab + 2.0f * d * (sb - sa);
    if (p2 >= 0.0f) {
      const float t1 = std::atan2(ca - cb, d - sa + sb);
      out.push_back({{-1, 0, -1}, {Mod2Pi(a - t1), std::sqrt(p2), Mod2Pi(t1 - b)}});
    }
  }
  {  // LSR
    const float p2 = -2.0f + d * d + 2.0f * cab + 2.0f * d * (sa + sb);
    if (p2 >= 0.0f) {
      const float p = std::sqrt(p2);
      const float t0 = std::atan2(-ca - cb, d + sa + sb) - std::atan2(-2.0f, p);
      out.push_back({{1, 0, -1}, {Mod2Pi(t0 - a), p, Mod2Pi(t0 - Mod2Pi(b))}});
    }
  }
  {  // RSL
    const float p2 = -2.0f + d * d + 2.0f * cab - 2.0f * d * (sa + sb);
    if (p2 >= 0.0f) {
      const float p = std::sqrt(p2);
      const float t0 = std::atan2(ca + cb, d - sa - sb) - std::atan2(2.0f, p);
      out.push_back({{-1, 0, 1}, {Mod2Pi(a - t0), p, Mod2Pi(b - t0)}});
    }
  }
  {  // RLR
    const float c = (6.0f - d * d + 2.0f * cab + 2.0f * d * (sa - sb)) / 8.0f;
    if (std::fabs(c) <= 1.0f) {
      const float phi = std::atan2(ca - cb, d - sa + sb);
      const float p = Mod2Pi(kTwoPi - std::acos(c));
      const float t = Mod2Pi(a - phi + Mod2Pi(p / 2.0f));
      out.push_back({{-1, 1, -1}, {t, p, Mod2Pi(a - b - t + Mod2Pi(p))}});
    }
  }
  {  // LRL
    const float c = (6.0f - d * d + 2.0f * cab + 2.0f * d * (sb - sa)) / 8.0f;
    if (std::fabs(c) <= 1.0f) {
      const float phi = std::atan2(ca - cb, d + sa - sb);
      const float p = Mod2Pi(kTwoPi - std::acos(c));
      const float t = Mod2Pi(-a - phi + p / 2.0f);
      out.push_back({{1, -1, 1}, {t, p, Mod2Pi(Mod2Pi(b) - a - t + Mod2Pi(p))}});
    }
  }
  return out;
}

// Walks a word from `from`, writing a point every `step` metres; returns the pose reached.
Autopilot::Pose Walk(const Autopilot::Pose& from, const Word& w, float radius, float step, std::vector<Vector2>* out) {
  Vector2 p = from.p;
  float h = from.heading;
  constexpr float kSub = 0.02f;  // integration step, metres
  float sinceOut = 0.0f;
  for (int i = 0; i < 3; ++i) {
    float left = w.len[i] * radius;
    while (left > 1e-6f) {
      const float ds = std::min(kSub, left);
      const float dh = w.kind[i] * ds / radius;
      const float mid = h + dh * 0.5f;
      p += Vector2(std::cos(mid), std::sin(mid)) * ds;
      h += dh;
      left -= ds;
      sinceOut += ds;
      if (out && sinceOut >= step) {
        out->push_back(p);
        sinceOut = 0.0f;
      }
    }
  }
  return {p, h};
}

}  // namespace

bool Autopilot::ParseStyle(std::string_view name, Style& style) {
  if (name == "good") {
    style = Style::Good;
    return true;
  }
  if (name == "slow") {
    style = Style::Slow;
    return true;
  }
  return false;
}

Autopilot* Autopilot::Install(Style style, std::uint32_t seed) {
  Autopilot* a = instance.get();
  if (!a) {
    SceneObject* o = SceneObject::Create("Autopilot");
    engine::DontDestroyOnLoad(o);
    a = o->AddComponent<Autopilot>();
    instance = a;
  }
  a->style = style;
  a->seed = seed;
  a->rng_ = seed ? seed : 1;
  return a;
}

void Autopilot::Awake() {
  if (!instance.exists()) instance = this;
  rng_ = seed ? seed : 1;
}

void Autopilot::OnDestroy() {
  if (TractorController* c = controller_.get()) c->DisableOverrideInputs();
}

float Autopilot::Random01() {
  // xorshift32: the driver's own numbers, so it never shifts the game's random draws.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// --- route planning ---------------------------------------------------------------------------

std::vector<int> Autopilot::LaneOrder(int lanes, int first, int minStep, int maxStep, bool preferWide) {
  std::vector<int> order;
  if (lanes <= 0 || first < 0 || first >= lanes || minStep < 1 || maxStep < minStep) return order;
  std::vector<char> used(static_cast<std::size_t>(lanes), 0);
  std::vector<int> steps;
  for (int s = minStep; s <= maxStep; ++s) steps.push_back(s);
  if (preferWide) std::reverse(steps.begin(), steps.end());
  long budget = 200000;  // a depth-first search; a strip with no such order gives up quickly
  auto onwards = [&](int lane) {
    std::vector<int> next;
    for (int s : steps)
      for (int dir : {1, -1}) {
        const int n = lane + dir * s;
        if (n >= 0 && n < lanes && !used[static_cast<std::size_t>(n)]) next.push_back(n);
      }
    // Fewest onward moves first (Warnsdorff): the lanes near the edges are taken before they strand.
    auto degree = [&](int n) {
      int k = 0;
      for (int s : steps)
        for (int dir : {1, -1}) {
          const int m = n + dir * s;
          if (m >= 0 && m < lanes && !used[static_cast<std::size_t>(m)]) ++k;
        }
      return k;
    };
    std::stable_sort(next.begin(), next.end(), [&](int x, int y) { return degree(x) < degree(y); });
    return next;
  };
  std::function<bool(int)> dfs = [&](int lane) -> bool {
    used[static_cast<std::size_t>(lane)] = 1;
    order.push_back(lane);
    if (static_cast<int>(order.size()) == lanes) return true;
    if (--budget > 0)
      for (int n : onwards(lane))
        if (dfs(n)) return true;
    used[static_cast<std::size_t>(lane)] = 0;
    order.pop_back();
    return false;
  };
  if (!dfs(first)) order.clear();
  return order;
}

std::vector<Vector2> Autopilot::TurnPath(const Pose& from, const Pose& to, float radius, float step) {
  std::vector<Vector2> best;
  if (!(radius > 0.0f) || !(step > 0.0f)) return best;
  const Vector2 d = to.p - from.p;
  const float dist = d.magnitude() / radius;
  const float theta = dist > 1e-6f ? std::atan2(d.y, d.x) : 0.0f;
  const float a = Mod2Pi(from.heading - theta), b = Mod2Pi(to.heading - theta);
  float bestLength = 1e30f;
  for (const Word& w : Words(dist, a, b)) {
    if (!(w.total() < bestLength)) continue;
    // Every word is checked by walking it: one that does not arrive is not a way there.
    const Pose end = Walk(from, w, radius, step, nullptr);
    const float headingMiss = std::fabs(std::remainder(end.heading - to.heading, kTwoPi));
    if (Vector2::Distance(end.p, to.p) > 0.05f * radius + 0.02f || headingMiss > 0.02f) continue;
    bestLength = w.total();
    best.clear();
    Walk(from, w, radius, step, &best);
    if (best.empty() || Vector2::Distance(best.back(), to.p) > step * 0.5f) best.push_back(to.p);
    else best.back() = to.p;
  }
  return best;
}

// --- the strip --------------------------------------------------------------------------------

Autopilot::Pose Autopilot::LaneStart(int lane, bool up) const {
  const float x = strip_.laneX[static_cast<std::size_t>(lane)];
  const float margin = 0.5f + 0.8f;  // overlap of the last patch, and the corner a turn cuts
  const float zNear = strip_.zFirst + strip_.half - margin - trailFront_;
  const float zFar = strip_.zLast - strip_.half + margin + trailFront_;
  return up ? Pose{Vector2(x, zNear), kPi / 2.0f} : Pose{Vector2(x, zFar), -kPi / 2.0f};
}

Autopilot::Pose Autopilot::LaneEnd(int lane, bool up) const {
  Pose p = LaneStart(lane, !up);
  p.heading = up ? kPi / 2.0f : -kPi / 2.0f;
  return p;
}

int Autopilot::Untouched(int lane) const {
  int n = 0;
  for (const auto& patch : strip_.patches[static_cast<std::size_t>(lane)])
    if (SceneObject* o = patch.get())
      if (auto* c = o->GetComponent<engine::Collider>(); c && c->enabled() && o->activeInHierarchy()) ++n;
  return n;
}

void Autopilot::AppendTurnTo(const Pose& to, float speed) {
  Pose from{path_.empty() ? to.p : path_.back().p, lastUp_ ? kPi / 2.0f : -kPi / 2.0f};
  if (path_.empty() && tractor_.exists()) {
    const Vector3 f = tractor_->forward();
    from = {Ground(tractor_->position()), std::atan2(f.z, f.x)};
  }
  std::vector<Vector2> turn = TurnPath(from, to, turnRadius_, kStep);
  if (turn.empty()) turn.push_back(to.p);
  for (const Vector2& p : turn) path_.push_back({p, speed, -1, 0.0f});
}

void Autopilot::AppendLane(int lane, bool up) {
  const Manner m = MannerOf(style);
  const Pose a = LaneStart(lane, up), b = LaneEnd(lane, up);
  // A hesitant driver drifts off the line and back: now and then far enough to miss a patch.
  float amplitude = 0.0f, wave = 14.0f, phase = 0.0f;
  if (m.wanderMax > 0.0f) {
    amplitude = m.wanderMax * (0.25f + 0.75f * Random01());
    wave = 10.0f + 8.0f * Random01();
    phase = kTwoPi * Random01();
  }
  const float length = std::fabs(b.p.y - a.p.y);
  const int n = std::max(1, static_cast<int>(length / kStep));
  for (int i = 1; i <= n; ++i) {
    const float s = length * static_cast<float>(i) / static_cast<float>(n);
    // The drift fades in and out at the lane's ends, where the turn takes over.
    const float fade = std::min({1.0f, s / 4.0f, (length - s) / 4.0f});
    const float x = a.p.x + amplitude * fade * std::sin(kTwoPi * s / wave + phase);
    path_.push_back({Vector2(x, a.p.y + (up ? s : -s)), m.laneKmh, lane, 0.0f});
  }
  if (m.pauseChance > 0.0f && Random01() < m.pauseChance) path_.back().pause = 1.5f + 2.5f * Random01();
  lastUp_ = up;
  lastLane_ = lane;
}

// Back to the lane that holds the most untouched patches (the nearest of equals), entered from
// whichever end is the shorter drive. False when every patch is worked.
bool Autopilot::AppendCleanup() {
  const Manner m = MannerOf(style);
  int bestLane = -1, bestCount = 0;
  const float atX = path_.empty() ? 0.0f : path_.back().p.x;
  for (int lane = 0; lane < static_cast<int>(strip_.laneX.size()); ++lane) {
    const int n = Untouched(lane);
    if (n > bestCount ||
        (n == bestCount && n > 0 &&
         std::fabs(strip_.laneX[static_cast<std::size_t>(lane)] - atX) <
             std::fabs(strip_.laneX[static_cast<std::size_t>(bestLane)] - atX))) {
      bestLane = lane;
      bestCount = n;
    }
  }
  if (bestLane < 0) return false;
  const Pose from{path_.back().p, lastUp_ ? kPi / 2.0f : -kPi / 2.0f};
  bool up = true;
  std::size_t shortest = static_cast<std::size_t>(-1);
  for (bool u : {true, false}) {
    const std::vector<Vector2> t = TurnPath(from, LaneStart(bestLane, u), turnRadius_, kStep);
    if (!t.empty() && t.size() < shortest) {
      shortest = t.size();
      up = u;
    }
  }
  AppendTurnTo(LaneStart(bestLane, up), m.turnKmh);
  AppendLane(bestLane, up);
  return true;
}

bool Autopilot::TakeTractor() {
  Manager* m = Manager::Instance.get();
  if (!m) return false;
  if (manager_.get() != m) {
    // A new race scene: start over from its opening.
    manager_ = m;
    tractor_.reset();
    controller_.reset();
    path_.clear();
    cursor_ = 0;
    lanesDriven_ = 0;
    lastCountedLane_ = -1;
    phase_ = Phase::Waiting;
  }
  SceneObject* t = m->StoredTractor();
  if (!t) return false;
  if (tractor_.get() != t) {
    tractor_ = t;
    controller_ = t->GetComponent<TractorController>();
    if (TractorController* c = controller_.get()) c->OverrideInputs(record_);
  }
  return controller_.exists();
}

bool Autopilot::RaceStarted() const {
  const Manager* m = manager_.get();
  if (!m) return false;
  if (m->AiPlayer.exists()) return m->AiPlayer->activeSelf();
  auto showing = [](const engine::Ref<SceneObject>& o) { return o.exists() && o->activeSelf(); };
  return !showing(m->StartLoading) && !showing(m->VSp);
}

bool Autopilot::RaceOver() const {
  const Manager* m = manager_.get();
  if (!m) return true;
  auto showing = [](const engine::Ref<SceneObject>& o) { return o.exists() && o->activeSelf(); };
  return showing(m->Complete) || showing(m->FailLevel) || showing(m->DisplayP);
}

// Reads the strip off the player's patches and lays the whole lawnmower route.
void Autopilot::Plan() {
  const Manner m = MannerOf(style);
  strip_ = Strip{};
  path_.clear();
  cursor_ = 0;
  rng_ = seed ? seed : 1;
  const Manager* man = manager_.get();
  struct P {
    float x, z;
    SceneObject* o;
  };
  std::vector<P> ps;
  for (const auto& r : man->PlyrFasl)
    if (SceneObject* o = r.get()) ps.push_back({o->position().x, o->position().z, o});
  if (ps.empty()) return;
  std::sort(ps.begin(), ps.end(), [](const P& a, const P& b) { return a.x < b.x; });
  float zMin = ps.front().z, zMax = ps.front().z;
  for (const P& p : ps) {
    zMin = std::min(zMin, p.z);
    zMax = std::max(zMax, p.z);
    // Patches within a few centimetres across are one lane.
    if (strip_.laneX.empty() || p.x - strip_.laneX.back() > 0.3f) {
      strip_.laneX.push_back(p.x);
      strip_.patches.emplace_back();
    }
    strip_.patches.back().emplace_back(p.o);
  }
  strip_.zFirst = zMin;
  strip_.zLast = zMax;
  if (auto* box = ps.front().o->GetComponent<engine::BoxCollider>()) strip_.half = box->size().z * 0.5f;

  // Where the working implement's front edge trails the tractor, and the wheel geometry.
  SceneObject* t = tractor_.get();
  trailFront_ = 1.8f;
  waterDelay_ = -1.0f;
  for (engine::BoxCollider* box : t->GetComponentsInChildren<engine::BoxCollider>(false)) {
    SceneObject* o = box->sceneObject();
    if (o == t || !box->isTrigger() || o->tag() == "Untagged") continue;
    const Vector3 front = o->TransformPoint(box->center() + Vector3(0, 0, box->size().z * 0.5f));
    trailFront_ = std::max(0.0f, -t->InverseTransformPoint(front).z);
    waterDelay_ = o->tag() == "water" ? m.waterDelay : -1.0f;
    break;
  }
  if (TractorController* c = controller_.get()) {
    SceneObject* fl = c->FrontLeftWheelTransform.get();
    SceneObject* rl = c->RearLeftWheelTransform.get();
    if (fl && rl) {
      const float fz = t->InverseTransformPoint(fl->position()).z, rz = t->InverseTransformPoint(rl->position()).z;
      if (fz - rz > 0.5f) {
        wheelbase_ = fz - rz;
        rearAxle_ = rz;
      }
    }
  }
  // The arcs are laid for the free tractor; a longer one runs a little wide out of them and the
  // pursuit brings it back onto the lane (laying them wider costs it more in longer lane jumps).
  turnRadius_ = m.turnRadius;

  // The lane order: each pass is followed by one far enough over for the turn's arcs.
  const int lanes = static_cast<int>(strip_.laneX.size());
  const float spacing = lanes > 1 ? (strip_.laneX.back() - strip_.laneX.front()) / static_cast<float>(lanes - 1) : 2.0f;
  const float tx = t->position().x;
  int first = 0;
  for (int i = 0; i < lanes; ++i)
    if (std::fabs(strip_.laneX[static_cast<std::size_t>(i)] - tx) < std::fabs(strip_.laneX[static_cast<std::size_t>(first)] - tx))
      first = i;
  const int minStep = std::max(1, static_cast<int>(std::ceil(2.0f * turnRadius_ / spacing - 0.01f)));
  std::vector<int> order;
  for (int maxStep = std::max(minStep, static_cast<int>((2.0f * turnRadius_ + 2.5f) / spacing)); order.empty() && maxStep < lanes;
       ++maxStep)
    order = LaneOrder(lanes, first, minStep, maxStep, style == Style::Slow);
  if (order.empty())  // a strip too narrow for the turns: lane by lane, the turns loop out
    for (int i = 0; i < lanes; ++i) order.push_back(i);

  bool up = true;
  for (int lane : order) {
    AppendTurnTo(LaneStart(lane, up), path_.empty() ? m.laneKmh : m.turnKmh);
    AppendLane(lane, up);
    up = !up;
  }
  startDelay_ = m.reaction + m.reactionSpread * Random01();
}

// --- driving ------------------------------------------------------------------------------------

// One line for whoever watches a demo run (or measures the race headless): when and how it ended.
void Autopilot::ReportFinish() const {
  const Manager* m = manager_.get();
  const int winner = GetKey(keys::WinnerCheck);
  char line[160];
  std::snprintf(line, sizeof line, "Autopilot: race over at %.1f s, %s won (player %d, rival %d patches; %d passes)",
                engine::Time::timeSinceLevelLoad, winner == kWinnerPlayer ? "the player" : "the rival",
                m && m->Progress.exists() ? static_cast<int>(fields::Progress(fields::Side::Player)) : 0,
                m && m->AiProgress.exists() ? static_cast<int>(fields::Progress(fields::Side::Rival)) : 0, lanesDriven_);
  engine::Log::Info(line);
}

void Autopilot::Hold(bool handbrake) {
  record_->throttleInput = 0.0f;
  record_->brakeInput = 0.0f;
  record_->steerInput = 0.0f;
  record_->handbrakeInput = handbrake ? 1.0f : 0.0f;
  record_->boostInput = 0.0f;
}

void Autopilot::Water() {
  if (waterDelay_ < 0.0f) return;
  waterDelay_ -= engine::Time::deltaTime;
  if (waterDelay_ >= 0.0f) return;
  // The watering button, pressed as a player would once the tractor rolls.
  if (TractorWater* w = TractorWater::instance.get()) w->WaterFun();
  waterDelay_ = -1.0f;
}

void Autopilot::Update() {
  if (!TakeTractor()) return;
  const float dt = engine::Time::deltaTime;
  if (dt <= 0.0f) {  // paused: feet off, the game stands still anyway
    Hold(false);
    return;
  }
  switch (phase_) {
    case Phase::Waiting:
      Hold(true);
      if (RaceOver()) {
        phase_ = Phase::Finished;
      } else if (RaceStarted()) {
        Plan();
        phase_ = path_.empty() ? Phase::Finished : Phase::Driving;
      }
      return;
    case Phase::Finished:
      Hold(true);
      return;
    case Phase::Driving:
      if (RaceOver()) {
        phase_ = Phase::Finished;
        Hold(true);
        ReportFinish();
        return;
      }
      Drive(dt);
      return;
  }
}

void Autopilot::Drive(float dt) {
  SceneObject* t = tractor_.get();
  TractorController* c = controller_.get();
  if (startDelay_ > 0.0f) {
    startDelay_ -= dt;
    Hold(true);
    return;
  }
  Water();
  const float kmh = std::fabs(c->speed);
  const Vector3 fwd3 = t->forward();
  const Vector2 fwd = Vector2(fwd3.x, fwd3.z).normalized();
  const Vector2 rear = Ground(t->position()) + fwd * rearAxle_;

  // Where we are along the route: the nearest point a little way ahead of the last.
  const std::size_t window = std::min(path_.size(), cursor_ + 48);
  float bestD = 1e30f;
  std::size_t nearest = cursor_;
  for (std::size_t i = cursor_; i < window; ++i) {
    const float d = (path_[i].p - rear).sqrMagnitude();
    if (d < bestD) {
      bestD = d;
      nearest = i;
    }
  }
  for (std::size_t i = cursor_; i <= nearest && i < path_.size(); ++i) {
    if (path_[i].pause > 0.0f) {
      pauseLeft_ = path_[i].pause;
      path_[i].pause = 0.0f;
    }
    if (path_[i].lane >= 0) lastCountedLane_ = path_[i].lane;
    else if (lastCountedLane_ >= 0) {
      ++lanesDriven_;
      lastCountedLane_ = -1;
    }
  }
  cursor_ = nearest;
  if (cursor_ + 4 >= path_.size() && !AppendCleanup()) {
    Hold(true);
    return;
  }
  if (pauseLeft_ > 0.0f) {
    // A hesitant stop: off the throttle, brake to a standstill and wait.
    pauseLeft_ -= dt;
    record_->throttleInput = 0.0f;
    record_->steerInput = 0.0f;
    record_->brakeInput = kmh > 1.0f ? 0.6f : 0.0f;
    record_->handbrakeInput = kmh > 1.0f ? 0.0f : 1.0f;
    return;
  }

  // Pure pursuit: aim at the route a lookahead ahead of the rear axle; the arc through it sets the lock.
  const float lookahead = 2.2f + 0.3f * kmh / 3.6f;
  std::size_t aim = cursor_;
  while (aim + 1 < path_.size() && (path_[aim].p - rear).magnitude() < lookahead) ++aim;
  const Vector3 local = t->InverseTransformDirection(Vector3(path_[aim].p.x - rear.x, 0.0f, path_[aim].p.y - rear.y));
  const float ld = std::max(0.5f, std::sqrt(local.x * local.x + local.z * local.z));
  const float curvature = 2.0f * local.x / (ld * ld);  // right positive, as the steering
  const float lockDeg = engine::Mathf::Atan(wheelbase_ * curvature) * engine::Mathf::Rad2Deg;
  const float maxLock = c->steerAngle > 1.0f ? c->steerAngle : 40.0f;
  // A target behind means the route doubled back: full lock towards it.
  record_->steerInput = local.z > 0.0f ? engine::Mathf::Clamp(lockDeg / maxLock, -1.0f, 1.0f) : (local.x >= 0.0f ? 1.0f : -1.0f);

  // Speed: the slowest the route asks for within braking distance, eased by how far off it is.
  constexpr float kDecel = 1.2f;  // m/s^2 the driver plans to brake with
  float want = path_[cursor_].speed / 3.6f;
  float along = 0.0f;
  for (std::size_t i = cursor_ + 1; i < path_.size() && along < 12.0f; ++i) {
    along += kStep;
    const float v = path_[i].speed / 3.6f;
    want = std::min(want, std::sqrt(v * v + 2.0f * kDecel * along));
  }
  const float wantKmh = want * 3.6f;
  const float err = wantKmh - kmh;
  record_->handbrakeInput = 0.0f;
  record_->boostInput = 0.0f;
  if (err >= -1.0f) {
    record_->throttleInput = engine::Mathf::Clamp01(0.25f + 0.12f * err);
    record_->brakeInput = 0.0f;
  } else {
    record_->throttleInput = 0.0f;
    record_->brakeInput = kmh > 2.0f ? engine::Mathf::Clamp01(0.1f * (-err - 1.0f)) : 0.0f;
  }
}

}  // namespace game
