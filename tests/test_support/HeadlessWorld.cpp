/*
 * Drives a headless engine for tests: it builds a world with input and UI systems, advances it by
 * fixed frames, and feeds it mouse and touch input. The pointer methods only write to the shared
 * input devices, and the UI reacts when a later Step runs the world, so the click and drag helpers
 * put frames between their writes. Time, devices, the data directory and the settings store are
 * process-wide state, which the constructor and destructor set up and put back so that one test
 * does not affect the next.
 */
#include "test_support/HeadlessWorld.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "platform/app/Application.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputSystem.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/SettingsStoreTicker.h"
#include "platform/ui/EventSystem.h"

namespace test {

namespace {
// The process id keeps parallel test runs apart and the counter keeps directories within one run
// apart. create_directory returns false for a directory that already exists, so a leftover is
// skipped for the next number and the result is newly made.
std::filesystem::path MakeTempDir() {
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto p = base / ("furrow-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return p;
  }
}
}  // namespace

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

HeadlessWorld::HeadlessWorld(float frameTime) : frameTime_(frameTime), dataDir_(MakeTempDir()) {
  log_ = std::make_unique<engine::Log::Capture>();
  engine::Application::SetDataDir(dataDir_);
  engine::Application::ResetQuit();
  world_ = std::make_unique<engine::World>();
  scenes_ = std::make_unique<engine::SceneManager>(*world_);
  engine::InputDevices::current().Clear();  // no key held over from another test
  input_ = std::make_unique<engine::InputSystem>();
  // The world gets a raw pointer; ownership stays with the member here.
  world_->AddSystem(input_.get());
  events_ = std::make_unique<engine::EventSystem>();
  world_->AddSystem(events_.get());
}

HeadlessWorld::~HeadlessWorld() {
  scenes_.reset();
  // The world goes before the systems it points to, and after the scene manager that was built on
  // it.
  world_.reset();
  input_.reset();
  events_.reset();
  engine::InputDevices::current().Clear();
  // The store is closed before its directory is removed below.
  if (storeOpen_) engine::SettingsStore::Close();
  storeTicker_.reset();
  engine::Time::Reset();
  engine::Application::SetDataDir({});
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void HeadlessWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Step(frameTime_);
}

void HeadlessWorld::StepSeconds(double seconds) {
  // Unscaled time lets this finish even at time scale 0. The tiny slack stops a rounding error
  // from costing an extra frame: with 0.25 s frames, 1.0 s takes four steps, and so does 0.9 s.
  const double end = engine::Time::unscaledTime + seconds - 1e-9;
  while (engine::Time::unscaledTime < end) world_->Step(frameTime_);
}

bool HeadlessWorld::StepUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    world_->Step(frameTime_);
  }
  // One last check, so a condition met by the final frame counts; with maxFrames 0 this is the
  // only check.
  return pred();
}

engine::SceneObject* HeadlessWorld::Build(const std::string& name, const std::function<void(engine::SceneObject*)>& fill) {
  engine::SceneObject* obj = nullptr;
  {
    // The inner braces end the batch before the return, so the caller gets the object after its
    // deferred hooks.
    engine::ActivationBatch batch;
    obj = engine::SceneObject::Create(name);
    if (fill) fill(obj);
  }
  return obj;
}

void HeadlessWorld::LoadScene(int index, std::function<void()> builder) {
  scenes_->Register(index, std::move(builder));
  scenes_->LoadNow(index);
}

void HeadlessWorld::OpenStore() {
  // A repeat call must not add a second ticker to the world.
  if (storeOpen_) return;
  engine::SettingsStore::Open(dataDir_);
  storeOpen_ = true;
  storeTicker_ = std::make_unique<engine::SettingsStoreTicker>();
  world_->AddSystem(storeTicker_.get());
}

void HeadlessWorld::PointerDown(int pointer, engine::Vector2 screen) {
  auto& in = engine::InputDevices::current();
  if (pointer <= 0) {
    in.SetMousePosition(screen);
    in.SetMouseButton(engine::MouseButton::Left, true);
  } else {
    in.BeginTouch(pointer - 1, screen);
  }
}

void HeadlessWorld::PointerMove(int pointer, engine::Vector2 screen) {
  auto& in = engine::InputDevices::current();
  if (pointer <= 0) {
    // The delta needs the old position, so it comes before the position is overwritten; a move
    // from x 100 to 120 gives 20.
    in.AddMouseDelta(screen - in.mousePosition());
    in.SetMousePosition(screen);
  } else {
    in.MoveTouch(pointer - 1, screen);
  }
}

void HeadlessWorld::PointerUp(int pointer) {
  auto& in = engine::InputDevices::current();
  if (pointer <= 0) in.SetMouseButton(engine::MouseButton::Left, false);
  else in.EndTouch(pointer - 1);
}

bool HeadlessWorld::ScreenPointOf(const std::string& path, engine::Vector2& out) const {
  engine::SceneObject* obj = engine::EventSystem::FindByPath(path);
  if (!obj) return false;
  out = engine::EventSystem::ScreenCenter(obj);
  return true;
}

void HeadlessWorld::ClickAt(engine::Vector2 screen, int pointer) {
  PointerDown(pointer, screen);
  Step();
  PointerUp(pointer);
  Step();
}

bool HeadlessWorld::Click(const std::string& path, int pointer) {
  engine::Vector2 p;
  if (!ScreenPointOf(path, p)) return false;
  ClickAt(p, pointer);
  return true;
}

bool HeadlessWorld::PressOn(const std::string& path, int pointer) {
  engine::Vector2 p;
  if (!ScreenPointOf(path, p)) return false;
  PointerDown(pointer, p);
  Step();
  return true;
}

bool HeadlessWorld::Drag(const std::string& path, engine::Vector2 delta, int frames, int pointer) {
  engine::Vector2 start;
  if (!ScreenPointOf(path, start)) return false;
  PointerDown(pointer, start);
  Step();
  // Zero or negative frame counts still make one move, straight to the end point.
  const int n = frames > 0 ? frames : 1;
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    // Each point is worked out from the start, so steps do not add up rounding errors and a widget
    // that follows the pointer does not bend the path. A delta of 100 over 4 frames visits 25, 50,
    // 75 and 100.
    PointerMove(pointer, {start.x + delta.x * t, start.y + delta.y * t});
    Step();
  }
  PointerUp(pointer);
  Step();
  return true;
}

}  // namespace test
