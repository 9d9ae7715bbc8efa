// The sound design file: the shipped one reads, and a designer's slip (a clip that would clip, a
// recipe that does not exist, two clips of one name, a loop at an impossible rpm) is refused with
// one error line naming the field, so no clip is made from it.

#include <gtest/gtest.h>

#include <string>

#include "content/audio/SoundDesign.h"
#include "platform/app/Log.h"

namespace {

using game::sound::SoundDesign;

std::string Design(const std::string& effects, const std::string& loops = R"([{"name": "EngineIdle", "rpm": 740}])") {
  return R"({"engine": {"loops": )" + loops + R"(}, "effects": )" + effects + "}";
}

TEST(SoundDesign, ShippedDesignReads) {
  engine::Log::Capture log;
  const auto d = SoundDesign::Load();
  ASSERT_TRUE(d);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(d->engine.loops.size(), 4u);
  EXPECT_EQ(d->music.pieces.size(), 3u);
}

TEST(SoundDesign, SlipsAreRefusedWithOneLine) {
  const struct {
    const char* what;
    std::string text;
    const char* names;
  } cases[] = {
      {"a peak above -1 dBFS", Design(R"([{"name": "Bump", "kind": "bump", "peak": 0.95}])"), "effects[0].peak"},
      {"an unknown recipe", Design(R"([{"name": "Bump", "kind": "boing"}])"), "effects[0].kind"},
      {"two clips of one name", Design(R"([{"name": "EngineIdle", "kind": "bump"}])"), "used twice"},
      {"a rate no player takes", Design(R"([{"name": "Bump", "kind": "bump", "rate": 96000}])"), "effects[0].rate"},
      {"an engine loop at 0 rpm", Design("[]", R"([{"name": "EngineIdle", "rpm": 0}])"), "rpm"},
      {"a recipe number as text", Design(R"([{"name": "Bump", "kind": "bump", "hz": "low"}])"), "effects[0].hz"},
  };
  for (const auto& c : cases) {
    engine::Log::Capture log;
    EXPECT_FALSE(SoundDesign::Parse(c.text, "sounds.json")) << c.what;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.what;
    EXPECT_EQ(log.CountContaining(c.names), 1u) << c.what << ": " << (log.size() ? log.entries().front().text : "");
  }
}

}  // namespace
