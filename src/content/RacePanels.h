#pragma once

#include <string>
#include <vector>

#include "content/FieldTunables.h"
#include "platform/core/SceneObject.h"

namespace game {

class Manager;
class TractorWater;

// The race screen: a canvas "Canvas" with the top bar (both progress sliders, the player's name,
// the rival's name labels, the level label), the race buttons (pause, music, weather, controls, the
// watering button) and every panel of the race (intro, versus, finish display with its win and
// loss cards, the two result panels, pause, loading), wired into `manager`'s fields and bound to
// its operations. Buttons are named after the operation they call ("NextBtn", "PauseBtnFun",
// "WeatherControll1"); an object a component reaches through a field is named after that field,
// with the button inside it where the two differ ("RainsBtn/WeatherControll1").
// Every watering component in `waters` (one per player tractor) gets the watering button, which
// calls the live one.
engine::SceneObject* BuildRacePanels(Manager& manager, RaceField field, int patchTarget, int rivalTarget,
                                     const std::vector<TractorWater*>& waters);

// The rival's possible names, one label each (the index is the "ainme" key).
const std::vector<std::string>& RivalNames();

}  // namespace game
