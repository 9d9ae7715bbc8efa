// The pointer lock as the game asks for it and as it is in force: panels' claims and focus loss
// free the pointer without forgetting the game's request.

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/input/Cursor.h"

namespace {

using engine::Cursor;
using engine::CursorLockMode;

// The cursor state is static and shared by the whole process, so it is reset on both sides of each
// test; otherwise a lock request or lost focus would leak into the next one.
class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override { Cursor::Reset(); }
  void TearDown() override { Cursor::Reset(); }
};

TEST_F(CursorTest, ALockIsInForceOnlyWithFocusAndNoPanelWantingThePointer) {
  struct Case {
    const char* what;
    CursorLockMode requested;
    int claims;
    bool focused;
    CursorLockMode inForce;
    bool shown;
  };
  const Case cases[] = {
      {"free", CursorLockMode::None, 0, true, CursorLockMode::None, true},
      {"driving", CursorLockMode::Locked, 0, true, CursorLockMode::Locked, false},
      {"a panel is open", CursorLockMode::Locked, 1, true, CursorLockMode::None, true},
      {"two panels", CursorLockMode::Locked, 2, true, CursorLockMode::None, true},
      {"focus lost", CursorLockMode::Locked, 0, false, CursorLockMode::None, true},
      {"confined", CursorLockMode::Confined, 0, true, CursorLockMode::Confined, true},
      {"confined, focus lost", CursorLockMode::Confined, 0, false, CursorLockMode::None, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so each row has to start from a reset of its own.
    Cursor::Reset();
    Cursor::lockState = c.requested;
    // Letting go of a claim frees its hold, so the claims must live until the expectations have
    // run. Empty slots claim nothing, and a row can ask for two at most.
    std::optional<Cursor::PointerClaim> claims[2];
    for (int i = 0; i < c.claims; ++i) claims[i] = Cursor::ClaimPointer();
    Cursor::SetFocused(c.focused);
    EXPECT_EQ(Cursor::effectiveLockState(), c.inForce);
    EXPECT_EQ(Cursor::effectiveVisible(), c.shown);
    // This follows the claims alone: with focus lost and no claim the pointer is free, yet no
    // panel wants it.
    EXPECT_EQ(Cursor::pointerWantedByUI(), c.claims > 0);
    EXPECT_EQ(Cursor::lockState, c.requested) << "the game's request is kept";
  }
}

TEST_F(CursorTest, TheLockReturnsWhenTheLastClaimGoesAndWithFocus) {
  Cursor::lockState = CursorLockMode::Locked;
  {
    Cursor::PointerClaim menu = Cursor::ClaimPointer();
    {
      Cursor::PointerClaim dialog = Cursor::ClaimPointer();
      EXPECT_EQ(Cursor::pointerClaims(), 2);
    }
    EXPECT_EQ(Cursor::effectiveLockState(), CursorLockMode::None) << "the menu still holds it";

    // Moved claims count once and are released once.
    Cursor::PointerClaim moved = std::move(menu);
    // The moved-from claim is read on purpose. It must be empty, so that releasing it below leaves
    // the count at 1.
    EXPECT_FALSE(menu.held());
    EXPECT_EQ(Cursor::pointerClaims(), 1);
    menu.Release();
    EXPECT_EQ(Cursor::pointerClaims(), 1);
    // The new claim is taken before the old one is given up, so the count passes through 2 and
    // settles at 1.
    moved = Cursor::ClaimPointer();  // replacing a claim gives up the old one
    EXPECT_EQ(Cursor::pointerClaims(), 1);
  }
  EXPECT_EQ(Cursor::pointerClaims(), 0);
  EXPECT_EQ(Cursor::effectiveLockState(), CursorLockMode::Locked);

  Cursor::SetFocused(false);
  EXPECT_EQ(Cursor::effectiveLockState(), CursorLockMode::None);
  Cursor::SetFocused(true);
  EXPECT_EQ(Cursor::effectiveLockState(), CursorLockMode::Locked);
}

TEST_F(CursorTest, AClaimFromBeforeAResetCountsNoMore) {
  Cursor::PointerClaim old = Cursor::ClaimPointer();
  // The old claim is still alive here. If its later release simply took one off the count, the new
  // claim's 1 would drop to 0.
  Cursor::Reset();
  Cursor::PointerClaim now = Cursor::ClaimPointer();
  old.Release();
  EXPECT_EQ(Cursor::pointerClaims(), 1) << "releasing the stale claim must not free the pointer for the new one";
}

}  // namespace
