#pragma once

#include "platform/core/SceneObject.h"

namespace game {

// The driving HUD of the test tracks and the races: a screen canvas with the on-screen controls
// (pedals bottom right, steering bottom left in the scheme's form), the rev and speed gauges with
// their labels bottom centre, a row of telltales and warning lamps above them, and the control
// scheme picker and the recording label along the top. The root holds TractorInterface,
// InterfaceDashboard and InterfaceButton; every object they reach through a field is named after
// that field ("gasButton", "KMHLabel", "RPMNeedle"), so tests and scenarios find it by that name.
// Laid out on the 1920x1080 reference: anchored to the screen's corners and edges, so wider
// screens spread it and 16:9 screens of any size show the same picture.
engine::SceneObject* BuildDrivingCanvas(engine::SceneObject* parent = nullptr);

}  // namespace game
