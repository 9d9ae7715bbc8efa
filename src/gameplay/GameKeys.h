#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

// Every key the game keeps in the settings store, with the readers that turn a stored value into
// what the game plays. Nothing is cached: each reader goes to the store, so a write anywhere is seen
// by the next read. Absent integers read 0 and the name reads "", so the defaults below are the
// store's own.
namespace keys {

inline constexpr std::string_view fields = "fields";          // 1 rice (scene 2), anything else corn (scene 3)
inline constexpr std::string_view chonelevel = "chonelevel";  // rice level 0..4
inline constexpr std::string_view cornlevel = "cornlevel";    // corn level 0..5
inline constexpr std::string_view tractor = "tractor";        // chosen tractor index
inline constexpr std::string_view weather = "weather";        // 1 rain, anything else sunny
inline constexpr std::string_view controlss = "controlss";    // 1 touch buttons, anything else steering wheel
inline constexpr std::string_view ucoins = "ucoins";          // player's coins
inline constexpr std::string_view aicoins = "aicoins";        // rival's coins
inline constexpr std::string_view avatar = "avatar";          // player's avatar 0..8
inline constexpr std::string_view aiavtr = "aiavtr";          // rival's avatar index
inline constexpr std::string_view ainme = "ainme";            // rival's name index
inline constexpr std::string_view WinnerCheck = "WinnerCheck";  // 2 player won, 1 rival won
inline constexpr std::string_view logininfo = "logininfo";    // 1 profile confirmed this launch
inline constexpr std::string_view aiwater = "aiwater";        // gate of the watering routines
inline constexpr std::string_view practice = "practice";      // practice step 0..3
inline constexpr std::string_view Country = "Country";        // practice flag, never written
inline constexpr std::string_view name = "name";              // profile name (string)

}  // namespace keys

// Scenes by index.
inline constexpr int kSplashScene = 0;
inline constexpr int kMenuScene = 1;
inline constexpr int kRiceScene = 2;
inline constexpr int kCornScene = 3;

inline constexpr int kRiceLastLevel = 4;  // five rice levels
inline constexpr int kCornLastLevel = 5;  // six corn levels
inline constexpr int kAvatarCount = 9;

inline constexpr int kWinnerPlayer = 2;
inline constexpr int kWinnerRival = 1;

// Plain reads and writes of integer keys (absent reads 0).
int GetKey(std::string_view key);
void SetKey(std::string_view key, int value);
void AddToKey(std::string_view key, int amount);

// Raised after each write through SetKey, in the order of the writes: for tools that follow the
// saved state as play goes on (the order matters where two keys change together).
inline engine::Event<std::string_view, int> KeyWritten;

// "fields" is 1: the rice field; every other value plays the corn field.
bool IsRiceField();
int RaceScene();  // the race scene of the stored field

// The level of a field as it is played: a stored value past the field's last level plays the last
// level, and one below 0 the first (a tampered or stale store must not index past the level tables).
int RiceLevel();
int CornLevel();
int CurrentLevel();  // of the stored field
int LastLevelOf(bool rice);

bool WeatherIsRain();        // "weather" is 1
bool ControlsAreTouch();     // "controlss" is 1

// An index key used to pick one of `count` things ("tractor", "avatar", "aiavtr", "ainme"). A stored
// value outside 0..count-1 picks entry 0 and writes one log line naming the key (once per key and
// value, not every frame). An empty list gives 0 too; callers test the list before indexing.
int IndexKey(std::string_view key, std::size_t count);

// The entry of `list` at the index stored under `key`, with IndexKey's fallback; nullptr for an
// empty list or an entry gone from the scene. ShowEntryAt activates it.
engine::SceneObject* EntryAt(const std::vector<engine::Ref<engine::SceneObject>>& list, std::string_view key);
void ShowEntryAt(const std::vector<engine::Ref<engine::SceneObject>>& list, std::string_view key);

}  // namespace game
