/*
 * Drives the engine's coroutines, delayed calls, events and singletons in a headless world that
 * advances only when a test calls Step. A test builds an object with a small probe component,
 * starts a routine or queues a call, steps a known number of frames and then compares the probe's
 * counters or trace. Frame length times step count gives the elapsed time, so each expected number
 * can be worked out by hand. Singleton instances and event tokens are checked by changing them
 * while they are in use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/VMX_Singleton.h"
#include "platform/core/World.h"
#include "test_support/HeadlessWorld.h"

using namespace engine;

namespace {

// Counts how often each wait resumed and when.
class Waiter : public Component {
 public:
  int resumed = 0;
  double resumedAt = -1;
  long long resumedFrame = -1;

  // Waits on game time, so a time scale of 0 holds it forever and 0.2 stretches one second to
  // five.
  Routine AfterScaled(float s) {
    co_await WaitForSeconds{s};
    Mark();
  }
  Routine AfterReal(float s) {
    co_await WaitForSecondsRealtime{s};
    Mark();
  }
  // Adds one to resumed per frame. The count goes up after the wait, so starting the routine adds
  // nothing and Step(3) gives exactly 3.
  Routine Forever() {
    for (;;) {
      co_await NextFrame{};
      ++resumed;
    }
  }
  // Stamps the unscaled clock even for scaled waits, so both kinds are compared in real seconds.
  void Mark() {
    ++resumed;
    resumedAt = Time::unscaledTime;
    resumedFrame = Time::frameCount;
  }
  void Ping() { ++pings; }
  int pings = 0;
};

struct RoutineCase {
  const char* name;
  float timeScale;
  bool realtime;
  double expectedRealSeconds;  // < 0: never within the run
};

// One body serves both clocks: the parameter picks the kind of wait and the time scale, and the
// expected real time follows from the two.
class Routines : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(Routines, WaitsFollowTheirClock) {
  const RoutineCase& c = GetParam();
  test::HeadlessWorld w(0.1f);
  Waiter* wt = w.Build("w", [](SceneObject* o) { o->AddComponent<Waiter>(); })->GetComponent<Waiter>();
  w.setTimeScale(c.timeScale);
  wt->StartCoroutine(c.realtime ? wt->AfterReal(1.0f) : wt->AfterScaled(1.0f));
  w.Step(100);  // 10 s of real time
  if (c.expectedRealSeconds < 0) {
    EXPECT_EQ(wt->resumed, 0);
  } else {
    EXPECT_EQ(wt->resumed, 1);
    // The tolerance is just over one 0.1 s frame, because a wait can end only on a frame boundary.
    // At scale 0.2 a frame adds 0.02 s of game time, so the 1 s wait needs 50 frames, or 5 s.
    EXPECT_NEAR(wt->resumedAt, c.expectedRealSeconds, 0.11);
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, Routines,
                         ::testing::Values(RoutineCase{"scaled_normal", 1.0f, false, 1.0},
                                           RoutineCase{"scaled_paused", 0.0f, false, -1},
                                           RoutineCase{"scaled_slowmo", 0.2f, false, 5.0},
                                           RoutineCase{"real_paused", 0.0f, true, 1.0},
                                           RoutineCase{"real_slowmo", 0.2f, true, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoutineLife, StopsWhenObjectDeactivatedOrDestroyedButNotWhenDisabled) {
  test::HeadlessWorld w;
  Waiter* wt = w.Build("w", [](SceneObject* o) { o->AddComponent<Waiter>(); })->GetComponent<Waiter>();
  wt->StartCoroutine(wt->Forever());
  w.Step(3);
  EXPECT_EQ(wt->resumed, 3);
  wt->setEnabled(false);
  w.Step(2);
  EXPECT_EQ(wt->resumed, 5) << "disabling the component alone does not stop it";
  wt->setEnabled(true);
  // Going inactive ends the routine rather than pausing it: the count stays at 5 even after the
  // object is active again and two more frames have run.
  wt->sceneObject()->SetActive(false);
  w.Step(2);
  wt->sceneObject()->SetActive(true);
  w.Step(2);
  EXPECT_EQ(wt->resumed, 5) << "deactivation stopped it for good";

  // The component can still start new routines after the old one was stopped, and one frame takes
  // the count from 5 to 6.
  wt->StartCoroutine(wt->Forever());
  w.Step(1);
  EXPECT_EQ(wt->resumed, 6);
  Destroy(wt->sceneObject());
  w.Step(3);  // nothing may touch the destroyed component
  EXPECT_EQ(w.world().componentCount(), 0u);

  // A routine cannot start on an inactive object.
  Waiter* off = w.Build("off", [](SceneObject* o) { o->AddComponent<Waiter>(); })->GetComponent<Waiter>();
  off->sceneObject()->SetActive(false);
  EXPECT_FALSE(off->StartCoroutine(off->Forever()));
}

TEST(RoutineLife, StopCoroutineAndSelfDeactivation) {
  test::HeadlessWorld w;
  struct SelfStopper : Component {
    int steps = 0;
    Routine Run() {
      ++steps;
      co_await NextFrame{};
      ++steps;
      // The body keeps running after this call until its next co_await, and there it ends for
      // good. A running coroutine frame must not be destroyed, so the stop has to take effect at
      // that suspension. Hence steps stays at 2 and the last increment is not reached.
      sceneObject()->SetActive(false);  // stops this very routine while it runs
      co_await NextFrame{};
      ++steps;
    }
  };
  auto* s = w.Build("s", [](SceneObject* o) { o->AddComponent<SelfStopper>(); })->GetComponent<SelfStopper>();
  s->StartCoroutine(s->Run());
  EXPECT_EQ(s->steps, 1) << "runs at once up to its first wait";
  w.Step(5);
  EXPECT_EQ(s->steps, 2);

  s->sceneObject()->SetActive(true);
  Waiter* wt = w.Build("w", [](SceneObject* o) { o->AddComponent<Waiter>(); })->GetComponent<Waiter>();
  RoutineId id = wt->StartCoroutine(wt->Forever());
  w.Step(2);
  // Two frames have resumed it twice. The id picks out this one routine, and the two frames after
  // the stop add nothing.
  wt->StopCoroutine(id);
  w.Step(2);
  EXPECT_EQ(wt->resumed, 2);
}

// Fixes the order inside one frame: the physics wait resumes after the contact callbacks but
// before Update, and the end-of-frame wait resumes after Render but before FrameEnd.
TEST(RoutineLife, FixedAndEndOfFrameWaitsResumeAtTheirPoints) {
  test::HeadlessWorld w(0.02f);
  std::vector<std::string> trace;
  struct Sys : EngineSystem {
    std::vector<std::string>* t;
    void PhysicsCallbacks() override { t->push_back("contacts"); }
    void Render() override { t->push_back("render"); }
    void FrameEnd() override { t->push_back("frameEnd"); }
  } sys;
  sys.t = &trace;
  w.world().AddSystem(&sys);
  struct R : Component {
    std::vector<std::string>* t;
    void FixedUpdate() override { t->push_back("fixed"); }
    void Update() override { t->push_back("update"); }
    void LateUpdate() override { t->push_back("late"); }
    Routine Physics() {
      co_await WaitForFixedUpdate{};
      t->push_back("afterPhysics");
    }
    Routine End() {
      co_await WaitForEndOfFrame{};
      t->push_back("endOfFrame");
    }
  };
  // The trace pointer is set inside the build step, before any frame callback can write through
  // it.
  auto* r = w.Build("r", [&](SceneObject* o) { o->AddComponent<R>()->t = &trace; })->GetComponent<R>();
  r->StartCoroutine(r->Physics());
  r->StartCoroutine(r->End());
  w.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"fixed", "contacts", "afterPhysics", "update", "late", "render",
                                             "endOfFrame", "frameEnd"}));
  // sys was declared after w and is therefore destroyed first, so it must leave the world while
  // both still exist.
  w.world().RemoveSystem(&sys);
}

TEST(DelayedCalls, TwoCallsOfTheSameOperationBothRunAndStopWithTheObject) {
  test::HeadlessWorld w(0.1f);
  Waiter* wt = w.Build("w", [](SceneObject* o) { o->AddComponent<Waiter>(); })->GetComponent<Waiter>();
  wt->Invoke(&Waiter::Ping, 0.5f);
  wt->Invoke(&Waiter::Ping, 0.5f);
  EXPECT_TRUE(wt->IsInvoking(&Waiter::Ping));
  // Four frames make 0.4 s, short of the 0.5 s delay, and six make 0.6 s. Not checking at exactly
  // 0.5 s keeps float rounding out of the result.
  w.Step(4);
  EXPECT_EQ(wt->pings, 0);
  w.Step(2);
  EXPECT_EQ(wt->pings, 2);
  EXPECT_FALSE(wt->IsInvoking(&Waiter::Ping));

  wt->InvokeRepeating(&Waiter::Ping, 0.0f, 0.25f);
  w.Step(9);  // due at +0, +0.25, +0.5, +0.75 of the 0.9 s run
  EXPECT_EQ(wt->pings, 2 + 4);
  wt->CancelInvoke(&Waiter::Ping);
  // Would fall due well inside the 1 s that follows, so an unchanged count shows that the brief
  // deactivation dropped it.
  wt->Invoke(&Waiter::Ping, 0.3f);
  wt->sceneObject()->SetActive(false);
  wt->sceneObject()->SetActive(true);
  w.Step(10);
  EXPECT_EQ(wt->pings, 6) << "deactivation cancels pending calls";
}

// --- events and singletons ---------------------------------------------------------------------

TEST(EventTest, HandlersMayUnsubscribeWhileRaising) {
  Event<int> e;
  std::vector<int> seen;
  Event<int>::Token second = 0;
  // The handler captures both tokens by reference. They are filled in by the time Raise runs,
  // although neither is set while this lambda is being built.
  Event<int>::Token first = e.Subscribe([&](int v) {
    seen.push_back(v);
    // Passing the address also resets the token to 0, which the last check relies on. The by-value
    // form below leaves second as it was.
    e.Unsubscribe(&first);
    e.Unsubscribe(second);
  });
  second = e.Subscribe([&](int v) { seen.push_back(v * 10); });
  e.Raise(1);  // both ran: the raise iterates a snapshot
  e.Raise(2);  // neither is left
  EXPECT_EQ(seen, (std::vector<int>{1, 10}));
  EXPECT_EQ(e.count(), 0u);
  EXPECT_EQ(first, 0u);
}

class Service : public VMX_Singleton<Service> {};

struct Game : Component {
  static inline Ref<Game> Instance;
  void Awake() override { RegisterInstance(Instance, this); }
};

TEST(SingletonTest, FindsCreatesAndReplaces) {
  test::HeadlessWorld w;
  // An existing active component is found.
  Service* placed = w.Build("placed", [](SceneObject* o) { o->AddComponent<Service>(); })->GetComponent<Service>();
  EXPECT_EQ(Service::Instance(), placed);
  Ref<Service> placedRef(placed);
  // A destroyed instance is replaced by exactly one new one, named after the type.
  DestroyImmediate(placed->sceneObject());
  Service* made = Service::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(placedRef.exists());
  EXPECT_EQ(made->sceneObject()->name(), "Service");
  EXPECT_EQ(Service::Instance(), made);
  EXPECT_EQ(w.world().FindObjectsOfType<Service>().size(), 1u);

  Game* g1 = SceneObject::Create("g1")->AddComponent<Game>();
  Game* g2 = SceneObject::Create("g2")->AddComponent<Game>();
  EXPECT_EQ(Game::Instance.get(), g1) << "a live instance is kept";
  DestroyImmediate(g1->sceneObject());
  // Awake already ran when g2 was added and left g1 in place. Calling it again once g1 is gone
  // lets g2 take over the dead reference.
  g2->Awake();
  EXPECT_EQ(Game::Instance.get(), g2);
  // The static reference outlives this test's world, so it is cleared before the world goes.
  Game::Instance.reset();
}

}  // namespace
