#include "vehicle_scene/VMX_Recorder.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/TractorController.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace game {

void VMX_Recorder::Awake() {
  // A recorder placed on a vehicle records that vehicle; the scene manager sets its own.
  if (!carController.exists()) carController = engine::Ref<TractorController>(GetComponentInParent<TractorController>());
}

void VMX_Recorder::OnEnable() {
  VMX_InputManager::OnRecord.Unsubscribe(&recordToken_);
  VMX_InputManager::OnReplay.Unsubscribe(&replayToken_);
  recordToken_ = VMX_InputManager::OnRecord.Subscribe([this] { Record(); });
  replayToken_ = VMX_InputManager::OnReplay.Subscribe([this] { Play(); });
}

void VMX_Recorder::OnDisable() {
  VMX_InputManager::OnRecord.Unsubscribe(&recordToken_);
  VMX_InputManager::OnReplay.Unsubscribe(&replayToken_);
  // A vehicle must not stay externally held by a recorder that no longer runs.
  if (mode == Mode::Play) EndPlayback();
}

void VMX_Recorder::Record() {
  if (mode == Mode::Record) {
    mode = Mode::Neutral;
    if (samples.empty()) return;  // nothing taken: the last real clip stays
    auto clip = std::make_shared<RecordedClip>();
    clip->recordName = (carController.exists() ? carController->sceneObject()->name() : std::string("Vehicle")) +
                       " " + std::to_string(samples.size());
    clip->stepLength = engine::Time::fixedDeltaTime;
    clip->samples = std::move(samples);
    samples.clear();
    recorded = std::move(clip);
    return;
  }
  if (mode == Mode::Play) EndPlayback();
  samples.clear();
  mode = Mode::Record;
}

void VMX_Recorder::Play() {
  if (!recorded || recorded->samples.empty()) return;
  if (mode == Mode::Play) {
    EndPlayback();
    return;
  }
  TractorController* car = carController.get();
  if (!car) return;
  samples.clear();  // an unfinished recording is dropped: the stored clip is what plays
  wasExternal_ = car->externalController;
  car->externalController = true;
  playhead = 0;
  mode = Mode::Play;
  // Start on the first recorded pose at once, so the first frame already shows it.
  Apply(*car, recorded->samples.front());
}

void VMX_Recorder::Stop() {
  if (mode == Mode::Record) {
    Record();  // keeps what was taken so far
    return;
  }
  if (mode == Mode::Play) EndPlayback();
  mode = Mode::Neutral;
}

void VMX_Recorder::EndPlayback() {
  if (TractorController* car = carController.get()) car->externalController = wasExternal_;
  mode = Mode::Neutral;
  playhead = 0;
}

void VMX_Recorder::FixedUpdate() {
  TractorController* car = carController.get();
  if (!car) {
    if (mode != Mode::Neutral) mode = Mode::Neutral;
    return;
  }
  if (mode == Mode::Record) {
    Capture(*car);
  } else if (mode == Mode::Play) {
    if (playhead >= recorded->samples.size()) {
      EndPlayback();
      return;
    }
    Apply(*car, recorded->samples[playhead++]);
  }
}

FieldTable<VMX_Recorder::Sample> VMX_Recorder::Sample::Fields() {
  using S = Sample;
  static constexpr Field<S> fields[] = {
      Num("throttleInput", &S::throttleInput, "", 0, 1),
      Num("brakeInput", &S::brakeInput, "", 0, 1),
      Num("steerInput", &S::steerInput, "", -1, 1),
      Num("handbrakeInput", &S::handbrakeInput, "", 0, 1),
      Num("clutchInput", &S::clutchInput, "", 0, 1),
      Num("boostInput", &S::boostInput, "", 0, 1),
      Num("currentGear", &S::currentGear, ""),
      Num("direction", &S::direction, "", -1, 1),
      Flag("NGear", &S::NGear),
  };
  return fields;
}

namespace {
// Vehicle -> sample and back, linked once by name.
const std::vector<FieldLink<TractorController, VMX_Recorder::Sample>>& CaptureLinks() {
  static const auto links = LinkByName(TractorController::Fields(), VMX_Recorder::Sample::Fields());
  return links;
}
const std::vector<FieldLink<VMX_Recorder::Sample, TractorController>>& ApplyLinks() {
  static const auto links = LinkByName(VMX_Recorder::Sample::Fields(), TractorController::Fields());
  return links;
}
}  // namespace

void VMX_Recorder::Capture(TractorController& car) {
  Sample s;
  CopyFields(CaptureLinks(), car, s);
  if (engine::Rigidbody* body = car.Rigid()) {
    s.position = body->position();
    s.rotation = body->rotation();
    s.velocity = body->velocity();
    s.angularVelocity = body->angularVelocity();
  } else {
    s.position = car.sceneObject()->position();
    s.rotation = car.sceneObject()->rotation();
  }
  samples.push_back(s);
}

void VMX_Recorder::Apply(TractorController& car, const Sample& s) {
  CopyFields(ApplyLinks(), s, car);
  // Holding the body on the recorded pose keeps the replay on the recorded path; the inputs keep
  // engine, wheels and sounds matching it.
  car.sceneObject()->SetPositionAndRotation(s.position, s.rotation);
  if (engine::Rigidbody* body = car.Rigid()) {
    body->setVelocity(s.velocity);
    body->setAngularVelocity(s.angularVelocity);
  }
}

}  // namespace game
