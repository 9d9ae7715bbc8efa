// The stored keys as the race reads them: the defaults of a fresh install and the mends for stored
// values that would index past a list or a field's levels.
#include <gtest/gtest.h>

#include "gameplay/GameKeys.h"
#include "platform/store/SettingsStore.h"
#include "test_support/HeadlessWorld.h"

namespace {

using engine::SettingsStore;

TEST(GameKeys, FreshStoreReadsTheDefaults) {
  test::HeadlessWorld world;
  world.OpenStore();
  for (auto key : {game::keys::fields, game::keys::chonelevel, game::keys::cornlevel, game::keys::tractor,
                   game::keys::weather, game::keys::controlss, game::keys::ucoins, game::keys::aicoins,
                   game::keys::avatar, game::keys::aiavtr, game::keys::ainme, game::keys::WinnerCheck,
                   game::keys::logininfo, game::keys::aiwater, game::keys::practice, game::keys::Country})
    EXPECT_EQ(game::GetKey(key), 0) << key;
  EXPECT_EQ(SettingsStore::GetString(game::keys::name), "");
  // "fields" 0 plays the corn field, weather 0 is sunny, controls 0 the steering wheel.
  EXPECT_FALSE(game::IsRiceField());
  EXPECT_EQ(game::RaceScene(), game::kCornScene);
  EXPECT_EQ(game::CurrentLevel(), 0);
  EXPECT_FALSE(game::WeatherIsRain());
  EXPECT_FALSE(game::ControlsAreTouch());
  EXPECT_EQ(game::IndexKey(game::keys::tractor, 3), 0);
  EXPECT_EQ(world.log().size(), 0u);
}

TEST(GameKeys, OnlyTheValueOneSelectsRiceRainAndTouch) {
  test::HeadlessWorld world;
  world.OpenStore();
  for (int v : {-1, 0, 1, 2, 7}) {
    game::SetKey(game::keys::fields, v);
    game::SetKey(game::keys::weather, v);
    game::SetKey(game::keys::controlss, v);
    EXPECT_EQ(game::IsRiceField(), v == 1) << v;
    EXPECT_EQ(game::RaceScene(), v == 1 ? game::kRiceScene : game::kCornScene) << v;
    EXPECT_EQ(game::WeatherIsRain(), v == 1) << v;
    EXPECT_EQ(game::ControlsAreTouch(), v == 1) << v;
  }
}

// A stored index outside its list picks entry 0 with one log line (also when read again); a level
// past the field's last plays the last one. In-range values pass untouched and silently.
TEST(GameKeys, OutOfRangeValuesFallBackWithOneLine) {
  test::HeadlessWorld world;
  world.OpenStore();
  struct Case {
    std::string_view key;
    int stored;
    int read;
  };
  const Case cases[] = {
      {game::keys::tractor, 2, 2},   {game::keys::tractor, 3, 0},   {game::keys::tractor, -4, 0},
      {game::keys::avatar, 8, 8},    {game::keys::avatar, 9, 0},    {game::keys::aiavtr, 44, 0},
      {game::keys::ainme, -2, 0},    {game::keys::chonelevel, 4, 4}, {game::keys::chonelevel, 5, 4},
      {game::keys::chonelevel, -3, 0}, {game::keys::cornlevel, 5, 5}, {game::keys::cornlevel, 60, 5},
  };
  for (const Case& c : cases) {
    world.log().Clear();
    game::SetKey(c.key, c.stored);
    const bool inRange = c.read == c.stored;
    for (int read = 0; read < 3; ++read) {
      if (c.key == game::keys::chonelevel)
        EXPECT_EQ(game::RiceLevel(), c.read) << c.stored;
      else if (c.key == game::keys::cornlevel)
        EXPECT_EQ(game::CornLevel(), c.read) << c.stored;
      else
        EXPECT_EQ(game::IndexKey(c.key, c.key == game::keys::avatar ? game::kAvatarCount : 3), c.read)
            << c.key << " " << c.stored;
    }
    EXPECT_EQ(world.log().CountContaining(std::string("\"") + std::string(c.key) + "\""), inRange ? 0u : 1u)
        << c.key << " " << c.stored;
    EXPECT_EQ(game::GetKey(c.key), c.stored) << "the reader never rewrites the store";
  }
}

}  // namespace
