#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class TractorController;

// The exhaust outlet of a vehicle: it sits on an object at the end of the pipe (its forward axis the
// way the gas leaves) below the vehicle, and drives two particle effects from the engine each frame.
// The smoke puffs while the engine runs, thicker, bigger, faster and darker the harder the engine
// works; the flame shoots under full load near the top of the rev range when the vehicle's
// useExhaustFlame allows it, or whenever previewFlames is set (the customisation panel's preview).
class VMX_Exhaust : public engine::Component {
 public:
  // --- editor-set values -----------------------------------------------------------------------
  engine::Ref<engine::ParticleSystem> smoke;  // found among the children ("ExhaustSmoke") when unset
  engine::Ref<engine::ParticleSystem> flame;  // likewise ("ExhaustFlame")
  float minEmission = 5.0f, maxEmission = 22.0f;  ///< puffs at idle and at full load (1/s), 0..200
  float minSize = 0.28f, maxSize = 0.6f;          ///< puff size at idle and at full load (m), 0..5
  float minSpeed = 1.2f, maxSpeed = 4.0f;         ///< puff speed at idle and at the rev limit (m/s), 0..50
  engine::Color lightSmoke{0.62f, 0.62f, 0.62f, 0.22f};  ///< smoke colour of a warm engine ticking over
  engine::Color darkSmoke{0.1f, 0.1f, 0.1f, 0.6f};  ///< smoke colour of a diesel pulling hard
  float flameThrottle = 0.9f;    ///< throttle from which it may flame, 0..1
  float flameRPMShare = 0.85f;   ///< share of the engine's maximum rpm from which it may flame, 0..1

  // --- state -----------------------------------------------------------------------------------
  bool previewFlames = false;  ///< flames shown regardless of load (customisation preview)

  // How hard the engine works, 0..1: throttle (full while the smoke preview holds the gas) while
  // it runs, 0 when it is off.
  static float Load(bool engineRunning, float throttle, bool permanentGas);
  float load() const { return load_; }
  bool flaming() const { return flaming_; }

  // Cached; the cached case stays inline (asked every frame).
  TractorController* CarController() { return carController_.exists() ? carController_.get() : FindCarController(); }
  void Start() override;
  void Update() override;

 private:
  TractorController* FindCarController();
  engine::Ref<TractorController> carController_;
  float load_ = 0.0f;
  bool flaming_ = false;
};

}  // namespace game
