/*
 * Turns a list of weather words into changes to the global render settings, the scene's sun, a
 * rain emitter and the tractors' headlamps. The words are matched first, then night or dusk sets
 * sky and light, then rain adds to or replaces that look, and the lamps come last. It alters only
 * objects it finds in the current world, so the sun and tractors must exist before the call.
 */
#include "content/TrackWeather.h"

#include <cstdlib>
#include <sstream>

#include "content/RainEmitter.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkyMaterial.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Color;

namespace {

// Whole words only, case-sensitive, split at spaces and commas: "rain,dusk night" yields rain,
// dusk and night, while "Rain" or "rainy" matches nothing.
bool Has(const std::string& words, const char* word) {
  std::istringstream in(words);
  std::string w;
  while (in >> w) {
    for (char& c : w)
      if (c == ',') c = ' ';
    std::istringstream parts(w);
    std::string part;
    while (parts >> part)
      if (part == word) return true;
  }
  return false;
}

engine::Light* Sun(engine::World& world) {
  for (engine::Light* l : world.FindObjectsOfType<engine::Light>(true))
    if (l->type == engine::LightType::Directional) return l;
  return nullptr;
}

}  // namespace

std::string TrackWeatherFromEnvironment() {
  const char* v = std::getenv("FURROW_WEATHER");
  return v ? std::string(v) : std::string();
}

void ApplyTrackWeather(const std::string& words) {
  engine::World* world = engine::World::current();
  if (!world || words.empty()) return;
  const bool rain = Has(words, "rain"), dusk = Has(words, "dusk"), night = Has(words, "night");
  engine::Light* sun = Sun(*world);
  // The fog takes the horizon's colour, so distant ground fades into the sky without a visible
  // edge.
  auto sky = [](const Color& top, const Color& horizon, const Color& bottom) {
    engine::RenderSettings::skybox = engine::SkyMaterial::Create("track weather", top, horizon, bottom);
    engine::RenderSettings::fogColor = horizon;
  };

  // Night wins when both words are given.
  if (night) {
    sky(Color(0.01f, 0.015f, 0.04f), Color(0.05f, 0.06f, 0.1f), Color(0.02f, 0.02f, 0.02f));
    engine::RenderSettings::ambientLight = Color(0.05f, 0.06f, 0.09f);
    if (sun) {
      sun->color = Color(0.55f, 0.62f, 0.85f);  // moonlight
      sun->intensity = 0.08f;
    }
  } else if (dusk) {
    sky(Color(0.10f, 0.13f, 0.30f), Color(0.62f, 0.38f, 0.24f), Color(0.10f, 0.08f, 0.07f));
    engine::RenderSettings::ambientLight = Color(0.13f, 0.12f, 0.15f);
    if (sun) {
      sun->sceneObject()->setRotation(engine::Quaternion::Euler(6.0f, -60.0f, 0.0f));
      sun->color = Color(1.0f, 0.55f, 0.3f);
      sun->intensity = 0.35f;
    }
  }
  if (rain) {
    // Rain brings its own grey sky only by day; "rain dusk" keeps the dusk sky and light, and
    // gains just the fog and the drops.
    if (!dusk && !night) {
      sky(Color(0.36f, 0.39f, 0.43f), Color(0.56f, 0.58f, 0.6f), Color(0.3f, 0.3f, 0.3f));
      engine::RenderSettings::ambientLight = Color(0.36f, 0.38f, 0.41f);
      if (sun) sun->intensity = 0.45f;
    }
    engine::RenderSettings::fog = true;
    engine::RenderSettings::fogDensity = 0.012f;
    // Every call with rain creates another emitter, so apply the weather once per scene.
    engine::SceneObject* o = engine::SceneObject::Create("Rain");
    o->AddComponent<RainEmitter>()->raining = true;
  }
  // In the dark the tractors drive with their lamps on.
  if (dusk || night)
    for (TractorController* car : world->FindObjectsOfType<TractorController>(true)) car->lowBeamHeadLightsOn = true;
}

}  // namespace game
