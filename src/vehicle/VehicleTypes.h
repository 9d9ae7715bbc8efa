#pragma once

// Enumerations shared by the vehicle package: the settings assets, the controller, the wheels and
// the dashboard all use them, so they live apart from any one class. Values are fixed: they are
// stored in the settings assets and in the customisation keys.

namespace game {

// Speed display unit of the dashboard; the simulation always works in km/h.
enum class Units { KMH = 0, MPH = 1 };

// On-screen steering scheme.
enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

// How the maximum steer angle follows the speed.
enum class SteeringType { Curve = 0, Simple = 1, Constant = 2 };

// Sideways shift of the centre of mass with the yaw rate.
enum class COMAssisterTypes { Off = 0, Slight = 1, Medium = 2, Opposite = 3 };

// Drive layout.
enum class WheelType { FWD = 0, RWD = 1, AWD = 2, BIASED = 3 };

// Axis of the vehicle the cab's steering-wheel model turns about.
enum class SteeringWheelRotateAround { XAxis = 0, YAxis = 1, ZAxis = 2 };

// Number of pitch-shifted engine loops (or none).
enum class AudioType { OneSource = 0, TwoSource = 1, ThreeSource = 2, Off = 3 };

enum class IndicatorsOn { Off = 0, Right = 1, Left = 2, All = 3 };

}  // namespace game
