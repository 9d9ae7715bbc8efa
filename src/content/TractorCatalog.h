#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"

namespace game {

// One tractor of assets/design/tractors.json. Optional values are left at the components' own
// defaults when absent (the "reference" entry sets only its body and wheel positions).
struct TractorSpec {
  struct Axle {
    std::optional<float> radius, width;
    float x = 0.8f;  // half track: wheel centre distance from the middle
    float y = 0.5f;  // wheel centre height above the ground at rest
    float z = 0.0f;  // along the body
  };
  std::string name;
  int price = 0;
  engine::Color color{0.5f, 0.5f, 0.5f, 1.0f};
  bool reference = false;
  float mass = 1500.0f;
  engine::Vector3 bodySize{1.8f, 0.8f, 4.2f};
  engine::Vector3 bodyCenter{0.0f, 0.9f, 0.0f};
  engine::Vector3 centerOfMass{0.0f, 0.55f, 0.0f};
  Axle front, rear;
  std::optional<float> suspensionDistance, spring, damper, targetPosition;
  std::optional<float> maxEngineTorque, maxEngineTorqueAtRPM, minEngineRPM, maxEngineRPM, engineInertia;
  std::optional<int> totalGears;
  std::optional<float> finalRatio, gearShiftUpRPM, gearShiftDownRPM;
  std::optional<float> maxspeed, brakeTorque, steerAngle;
  std::optional<std::string> drive;  // FWD, RWD, AWD, BIASED
};

// The values a field of tractors.json may take, inclusive; assets/design/tractors.md lists the same.
// A vector field ("body.size") holds each of its numbers to the range.
struct TractorFieldRange {
  const char* field;  // spelt as in the error line: "gearbox.finalRatio", "frontWheels.radius"
  double min, max;
  const char* unit;
};

class TractorCatalog {
 public:
  static const std::vector<TractorFieldRange>& Ranges();

  // Loads <assetDir>/design/tractors.json once; nullptr (with one error naming file and line) when
  // it is missing or malformed.
  static std::shared_ptr<const TractorCatalog> Instance();
  static void Reset();

  const std::vector<TractorSpec>& tractors() const { return tractors_; }
  const TractorSpec* Find(const std::string& name) const;
  // The tractors the player can own (every entry but "reference").
  std::vector<const TractorSpec*> Playable() const;

  static std::optional<TractorCatalog> Parse(const std::string& text, const std::string& fileName);

 private:
  std::vector<TractorSpec> tractors_;
};

}  // namespace game
