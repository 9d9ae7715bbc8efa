#pragma once

namespace game {

// Registers the particle-effect templates the vehicles and scenes find by name: the wheel effects of
// the ground materials ("SoilDust", "CropChaff", "GrassClippings", "MudSplash", "TyreSmoke"), the
// spark pools ("ContactSparks", "ScratchSparks"), the flat tyre ("WheelDeflateSmoke"), the exhaust
// ("ExhaustSmoke", "ExhaustFlame") and the weather ("Rain"). Each template's particle system sits on
// a child turned the way its particles fly, so the holders can be placed with any rotation.
// Registering again keeps the templates already there.
void RegisterEffectPrefabs();

}  // namespace game
