#pragma once

namespace engine {
class SceneObject;
}

namespace game {

// Builds the ads service object of the first scene: "AdsController" (the facade, surviving scene
// loads) with its "_admobManager" (the ad network manager, slots from resources/ad_units.json),
// "_consentController", the analytics start-up, and the countdown overlay
// "Canvas/_Timer_Panel/{_BackGround, _CountdownDisplay}". Call it inside a scene builder; when a
// facade already lives (a later scene) it builds nothing and returns null.
engine::SceneObject* BuildAdsController();

}  // namespace game
