#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {
class TractorCamera;
class TractorController;
}  // namespace game

namespace furrow {

// What `print` reads of the player's vehicle and camera: their fields by the names the code gives
// them ("speed", "engineRPM", "currentGear", "TPSDistance"), plus "name" and "position" of their
// scene objects. Numbers come out rounded to float precision, enums as their numbers, vectors as
// [x, y, z]. One table per component, here, so a new field is one line.
bool HasVehicleField(std::string_view name);
bool HasCameraField(std::string_view name);
std::vector<std::string> VehicleFieldNames();
std::vector<std::string> CameraFieldNames();
// Null for an unknown name.
nlohmann::ordered_json ReadVehicleField(const game::TractorController& vehicle, std::string_view name);
nlohmann::ordered_json ReadCameraField(const game::TractorCamera& camera, std::string_view name);

// A float as a JSON number with the digits a float holds (0.3f prints as 0.3, not 0.30000001192...).
nlohmann::ordered_json FloatJson(double value);

}  // namespace furrow
