#pragma once

#include <string>

namespace game {

// Looks for the test tracks, so rain and the lamps can be looked at before the race scenes use them:
// a list of words, any of "rain" (a downpour under a grey sky), "dusk" (low sun, dim sky, headlamps
// on) and "night" (darker still). Unknown words are ignored; an empty list keeps the sunny day.
// Call it after the scene's sky, sun and vehicles exist.
void ApplyTrackWeather(const std::string& words);

// The words of the FURROW_WEATHER environment variable ("" when unset).
std::string TrackWeatherFromEnvironment();

}  // namespace game
