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

namespace test {

namespace {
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
  world_->AddSystem(input_.get());
}

HeadlessWorld::~HeadlessWorld() {
  scenes_.reset();
  world_.reset();
  input_.reset();
  engine::InputDevices::current().Clear();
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
  const double end = engine::Time::unscaledTime + seconds - 1e-9;
  while (engine::Time::unscaledTime < end) world_->Step(frameTime_);
}

bool HeadlessWorld::StepUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    world_->Step(frameTime_);
  }
  return pred();
}

engine::SceneObject* HeadlessWorld::Build(const std::string& name, const std::function<void(engine::SceneObject*)>& fill) {
  engine::SceneObject* obj = nullptr;
  {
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
  if (storeOpen_) return;
  engine::SettingsStore::Open(dataDir_);
  storeOpen_ = true;
  storeTicker_ = std::make_unique<engine::SettingsStoreTicker>();
  world_->AddSystem(storeTicker_.get());
}

}  // namespace test
