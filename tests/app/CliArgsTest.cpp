// The window size and scene name arguments of `furrow play` and `furrow run`.

#include <gtest/gtest.h>

#include <string>

#include "app/PlayCommand.h"
#include "content/Scenes.h"
#include "content/TestTrackScene.h"

namespace {

// Runs tables of argument texts through the window size parser and the scene resolver. Each row
// says whether the text is accepted and gives the expected values or, for a refused size, part of
// the message. Both functions return success and write to their outputs only when they accept, so
// the outputs start at marker values that must survive a refusal.
TEST(CliArgs, WindowSizesSayWhatIsWrong) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
    const char* says;  // part of the message when refused
  };
  // Both limits are inclusive. A size wrong on both sides gets both complaints in one message, and
  // a number too long for an int is still reported as typed.
  const Case cases[] = {
      {"1280x720", true, 1280, 720, ""},
      {"64X16384", true, 64, 16384, ""},
      {"99999x10", false, 0, 0, "width 99999 is above 16384; height 10 is below 64"},
      {"63x720", false, 0, 0, "width 63 is below 64"},
      {"1280x99999999999999999999", false, 0, 0, "height 99999999999999999999 is above 16384"},
      {"1280", false, 0, 0, "expected WxH"},
      {"x720", false, 0, 0, "expected WxH"},
      {"-5x720", false, 0, 0, "expected WxH"},
      {"1280x720x3", false, 0, 0, "expected WxH"},
      {"", false, 0, 0, "expected WxH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int w = -1, h = -1;
    std::string why;
    EXPECT_EQ(furrow::ParseWindowSize(c.text, w, h, &why), c.ok);
    if (c.ok) {
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    } else {
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
      EXPECT_EQ(w, -1) << "untouched when refused";
    }
  }
}

TEST(CliArgs, SceneNamesAndIndices) {
  const struct {
    const char* name;
    int index;  // -1: refused
  } cases[] = {
      {"0", game::kSplashScene},
      {"3", game::kCornScene},
      {"4", -1},
      {"menu", game::kMenuScene},
      {"Rice", game::kRiceScene},
      {"track", game::TestTrackSceneIndex(game::TrackKind::Flat)},
      {"hill", game::TestTrackSceneIndex(game::TrackKind::Hill)},
      {"terrain", game::TestTrackSceneIndex(game::TrackKind::Terrain)},
      {"bogus", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither a scene index in the table nor its -1 for refused, so a stray write of either would
    // show.
    int index = -7;
    EXPECT_EQ(furrow::ResolvePlayScene(c.name, index), c.index >= 0);
    EXPECT_EQ(index, c.index >= 0 ? c.index : -7);
  }
}

}  // namespace
