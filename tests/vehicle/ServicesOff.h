#pragma once

#include <utility>

#include "vehicle/VehicleServices.h"

namespace test {

// The scene services a game would install (input manager, scene manager) are switched off while a
// test runs, so every vehicle reads only the record the test hands it.
struct ServicesOff {
  ServicesOff()
      : inputs(std::exchange(game::VehicleServices::sharedInputs, nullptr)),
        steering(std::exchange(game::VehicleServices::logitechSteeringUsed, nullptr)),
        shifter(std::exchange(game::VehicleServices::logitechHShifterUsed, nullptr)),
        player(std::exchange(game::VehicleServices::activePlayerVehicle, nullptr)) {}
  ~ServicesOff() {
    game::VehicleServices::sharedInputs = inputs;
    game::VehicleServices::logitechSteeringUsed = steering;
    game::VehicleServices::logitechHShifterUsed = shifter;
    game::VehicleServices::activePlayerVehicle = player;
  }
  decltype(game::VehicleServices::sharedInputs) inputs;
  decltype(game::VehicleServices::logitechSteeringUsed) steering;
  decltype(game::VehicleServices::logitechHShifterUsed) shifter;
  decltype(game::VehicleServices::activePlayerVehicle) player;
};

}  // namespace test
