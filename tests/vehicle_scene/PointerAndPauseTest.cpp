// The pointer lock the scene manager asks for, and the pause key: Escape (or a pad's Start) through
// the input actions pauses and resumes, frees the pointer while paused and gives way to open panels.

#include "platform/core/Time.h"
#include "platform/input/Cursor.h"
#include "platform/input/InputSystem.h"
#include "platform/audio/AudioSettings.h"
#include "vehicle_scene/GamePause.h"
#include "vehicle_scene/SceneFixture.h"

namespace scene_test {
namespace {

using engine::Cursor;
using engine::CursorLockMode;
using engine::InputDevices;
using engine::Key;
using game::GamePause;
using game::VMX_InputManager;

class PauseTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Cursor::Reset();
    GamePause::Reset();
    settings->mobileControllerEnabled = false;
  }
  void TearDown() override {
    // The action asset is kept for the run: let it see every release before the next test.
    InputDevices::current().Clear();
    engine::InputSystem::Update();
    InputDevices::current().NextFrame();
    GamePause::Reset();
    Cursor::Reset();
    SceneTest::TearDown();
  }

  VMX_InputManager* Ready() {
    VMX_InputManager* m = VMX_InputManager::Instance();
    w.Step();
    EXPECT_TRUE(VMX_InputManager::inputActions);
    return m;
  }

  // A press and release of the pause key, a frame each.
  void Tap(Key key = Key::Escape) {
    InputDevices::current().SetKey(key, true);
    w.Step();
    InputDevices::current().SetKey(key, false);
    w.Step();
  }
};

TEST_F(PauseTest, TheSceneManagerLocksThePointerOnlyWhenTheSettingsSaySo) {
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "lockAndUnlockCursor on" : "off");
    Cursor::Reset();
    settings->lockAndUnlockCursor = lock;
    Manager();
    EXPECT_EQ(Cursor::lockState, lock ? CursorLockMode::Locked : CursorLockMode::None);
    EXPECT_EQ(Cursor::effectiveVisible(), !lock);
  }
}

TEST_F(PauseTest, EscapePausesAndResumesOnTheTimeScaleItFound) {
  settings->lockAndUnlockCursor = true;
  Manager();
  Ready();
  for (float running : {1.0f, 0.2f}) {  // normal speed, and slow motion held on G
    SCOPED_TRACE(running);
    w.setTimeScale(running);
    Tap();
    EXPECT_TRUE(GamePause::IsPaused());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_EQ(Cursor::effectiveLockState(), CursorLockMode::None) << "a paused game gives the pointer back";
    const double physicsTime = engine::Time::fixedTime;
    w.Step(30);
    EXPECT_EQ(engine::Time::fixedTime, physicsTime) << "no physics step while paused";
    EXPECT_TRUE(engine::AudioSettings::paused) << "a paused game falls quiet";

    Tap();
    EXPECT_FALSE(GamePause::IsPaused());
    EXPECT_FLOAT_EQ(engine::Time::timeScale, running);
    EXPECT_EQ(Cursor::effectiveLockState(), CursorLockMode::Locked) << "driving again takes the pointer back";
    EXPECT_FALSE(engine::AudioSettings::paused);
  }

  // A pad's Start does the same.
  InputDevices::current().SetGamepadConnected(true);
  InputDevices::current().SetGamepadButton(engine::GamepadButton::Start, true);
  w.Step();
  EXPECT_TRUE(GamePause::IsPaused());
}

TEST_F(PauseTest, WhilePausedThePointerNoLongerSwingsTheCamera) {
  VMX_InputManager* m = Ready();
  auto orbitAfterMoving = [&] {
    InputDevices::current().SetMouseDelta({40.0f, 0.0f});
    InputDevices::current().SetScroll({0.0f, 120.0f});
    w.Step();
    return std::make_pair(m->inputs->orbitX, m->inputs->scroll.y);
  };
  EXPECT_GT(orbitAfterMoving().first, 0.0f) << "driving, the mouse orbits";
  Tap();
  ASSERT_TRUE(GamePause::IsPaused());
  const auto paused = orbitAfterMoving();
  EXPECT_EQ(paused.first, 0.0f);
  EXPECT_EQ(paused.second, 0.0f) << "nor does the wheel zoom";
  Tap();
  EXPECT_GT(orbitAfterMoving().first, 0.0f);
}

TEST_F(PauseTest, AnOpenPanelTakesTheKeyBeforeThePause) {
  Ready();
  int panels = 1, closed = 0;
  GamePause::closeTopPanel = [&] {
    if (panels == 0) return false;
    --panels;
    ++closed;
    return true;
  };
  Tap();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(GamePause::IsPaused()) << "the key closed the panel, nothing else";
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  Tap();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(GamePause::IsPaused()) << "with no panel left it pauses";
}

TEST_F(PauseTest, TimeStartedElsewhereEndsThePauseAndFreesNoPointerForever) {
  Cursor::lockState = CursorLockMode::Locked;
  GamePause::Pause();
  ASSERT_TRUE(GamePause::IsPaused());
  w.setTimeScale(1.0f);  // a scene's own resume button, an ad countdown ending
  EXPECT_FALSE(GamePause::IsPaused());
  EXPECT_EQ(Cursor::effectiveLockState(), CursorLockMode::Locked);
  GamePause::Pause();
  EXPECT_TRUE(GamePause::IsPaused()) << "and the key pauses again, not resumes";
}

}  // namespace
}  // namespace scene_test
