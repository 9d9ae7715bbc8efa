#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

enum class RaceField { Rice, Corn };

// The designer's numbers for one race field (assets/design/fields.json): the patch grid of each
// side, the gap between the two strips and the rival's lawnmower path. The finish targets are not
// here: they are rules of the race, fixed in the tractor components.
struct FieldTunables {
  int columns = 15;               // patches across a strip
  int rows = 15;                  // patches along it
  float spacing = 2.0f;           // metres between patch centres
  float patchSize = 1.9f;         // side of one patch (and of its trigger)
  float stripGap = 8.0f;          // metres of headland between the player's and the rival's strip
  float rivalLaneSpacing = 2.0f;  // metres between the rival's passes
  float rivalTurnRate = 180.0f;   // degrees per second towards the next waypoint
  std::vector<float> rivalSpeed;  // metres per second, by level

  int patchCount() const { return columns * rows; }
  // The rival's speed on a level; the last entry for a level past the list.
  float RivalSpeed(int level) const;

  // Parses one field's object out of the file's text; none (with one error line) when malformed.
  static std::optional<FieldTunables> Parse(const std::string& text, RaceField field, const std::string& fileName);
  // The field's numbers from assets/design/fields.json; the built-in defaults (with one error line)
  // when the file is missing or bad, so a race scene always builds.
  static FieldTunables Load(RaceField field);
};

}  // namespace game
