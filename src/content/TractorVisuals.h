#pragma once

#include "content/TractorCatalog.h"
#include "platform/core/SceneObject.h"

namespace game {

// Gives a tractor built by BuildTractor its looks, made of the engine's primitive shapes: big rear
// and small front wheels with rims, hubs and tread (as children of the wheel models named
// "FrontLeftWheel" etc. under "Wheel Models", so they spin and steer with the wheel poses), the
// hood with grille and lamps, the cab with glass, pillars and roof, fenders, the exhaust stack, the
// axles and the rear hitch. Painted parts wear the catalogue colour; materials are shared between
// tractors of the same colour, so a scene full of them draws in a handful of instanced batches.
// Does nothing on a null root; wheels whose model is missing are skipped.
void AddTractorVisuals(engine::SceneObject* tractorRoot, const TractorSpec& spec);

}  // namespace game
