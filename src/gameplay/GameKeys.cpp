/*
 * Puts typed questions (which field, which level, which list entry) on top of the integer settings
 * store. Reads correct a value that is out of range without writing it back, while writes go
 * through SetKey so that KeyWritten is raised.
 */
#include "gameplay/GameKeys.h"

#include <map>
#include <string>

#include "platform/app/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/store/SettingsStore.h"

namespace game {

namespace {

// Moves a value to the nearer end of 0..last: with last 4, a stored 7 plays as 4 and -1 as 0.
int Clamped(std::string_view key, int value, int last) {
  if (value >= 0 && value <= last) return value;
  const int played = value < 0 ? 0 : last;
  // One line per key and stored value: patches read the level by the hundred.
  static std::map<std::string, int, std::less<>> reported;
  auto it = reported.find(key);
  if (it == reported.end() || it->second != value) {
    reported[std::string(key)] = value;
    engine::Log::Warning("store key \"" + std::string(key) + "\" holds " + std::to_string(value) +
                         ", past the field's levels 0.." + std::to_string(last) + "; playing level " +
                         std::to_string(played));
  }
  return played;
}

}  // namespace

int GetKey(std::string_view key) { return engine::SettingsStore::GetInt(key); }
void SetKey(std::string_view key, int value) {
  // Stored before the event is raised, so a listener that reads the key back gets the new value.
  engine::SettingsStore::SetInt(key, value);
  KeyWritten.Raise(key, value);
}
void AddToKey(std::string_view key, int amount) { SetKey(key, GetKey(key) + amount); }

// A value other than 1 means the corn field.
bool IsRiceField() { return GetKey(keys::fields) == 1; }
int RaceScene() { return IsRiceField() ? kRiceScene : kCornScene; }

int LastLevelOf(bool rice) { return rice ? kRiceLastLevel : kCornLastLevel; }
int RiceLevel() { return Clamped(keys::chonelevel, GetKey(keys::chonelevel), kRiceLastLevel); }
int CornLevel() { return Clamped(keys::cornlevel, GetKey(keys::cornlevel), kCornLastLevel); }
int CurrentLevel() { return IsRiceField() ? RiceLevel() : CornLevel(); }

bool WeatherIsRain() { return GetKey(keys::weather) == 1; }
bool ControlsAreTouch() { return GetKey(keys::controlss) == 1; }

// Unlike the level clamp, a value too large falls back to entry 0, not to the last one.
int IndexKey(std::string_view key, std::size_t count) {
  const int value = GetKey(key);
  if (value >= 0 && static_cast<std::size_t>(value) < count) return value;
  // Returns before the message, where count - 1 would wrap around for an empty list.
  if (count == 0) return 0;
  static std::map<std::string, int, std::less<>> reported;
  auto it = reported.find(key);
  if (it == reported.end() || it->second != value) {
    reported[std::string(key)] = value;
    engine::Log::Warning("store key \"" + std::string(key) + "\" holds " + std::to_string(value) + ", outside 0.." +
                         std::to_string(count - 1) + "; using entry 0");
  }
  return 0;
}

engine::SceneObject* EntryAt(const std::vector<engine::Ref<engine::SceneObject>>& list, std::string_view key) {
  // Needed because IndexKey answers 0 for an empty list too, which is no valid index here.
  if (list.empty()) return nullptr;
  return list[static_cast<std::size_t>(IndexKey(key, list.size()))].get();
}

void ShowEntryAt(const std::vector<engine::Ref<engine::SceneObject>>& list, std::string_view key) {
  if (engine::SceneObject* entry = EntryAt(list, key)) entry->SetActive(true);
}

}  // namespace game
