#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Prefab.h"
#include "test_support/HeadlessWorld.h"

using namespace engine;

namespace {

std::vector<std::string>* gTrace = nullptr;

void Note(const std::string& s) {
  if (gTrace) gTrace->push_back(s);
}

// Records every hook as "<name>.<Hook>".
class Probe : public Component {
 public:
  std::string id = "p";
  void Awake() override { Note(id + ".Awake"); }
  void OnEnable() override { Note(id + ".OnEnable"); }
  void OnDisable() override { Note(id + ".OnDisable"); }
  void Start() override { Note(id + ".Start"); }
  void Update() override { Note(id + ".Update"); }
  void LateUpdate() override { Note(id + ".LateUpdate"); }
  void FixedUpdate() override {
    if (traceFixed) Note(id + ".FixedUpdate");
  }
  bool traceFixed = true;
  void OnDestroy() override { Note(id + ".OnDestroy"); }
};

class PhysicsProbe : public EngineSystem {
 public:
  void PhysicsStep(float) override { Note("physics"); }
  void PhysicsCallbacks() override { Note("contacts"); }
  void Render() override { Note("render"); }
  void FrameEnd() override { Note("frameEnd"); }
};

class FrameOrder : public ::testing::Test {
 protected:
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }
  std::vector<std::string> Take() { return std::exchange(trace, {}); }
  std::vector<std::string> trace;
};

TEST_F(FrameOrder, HooksRunInFrameOrderWithinAndAcrossFrames) {
  test::HeadlessWorld w(0.02f);  // one physics step per frame
  PhysicsProbe sys;
  w.world().AddSystem(&sys);
  w.Build("obj", [](SceneObject* o) { o->AddComponent<Probe>()->id = "a"; });
  // Editor-set values are in place before Awake, and both creation hooks ran on build.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

  w.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "physics", "contacts", "a.Update",
                                              "a.LateUpdate", "render", "frameEnd"}));
  w.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "physics", "contacts", "a.Update", "a.LateUpdate",
                                              "render", "frameEnd"}));
  w.world().RemoveSystem(&sys);
}

TEST_F(FrameOrder, FixedStepsFollowTheAccumulator) {
  test::HeadlessWorld w(1.0f / 60.0f);
  int steps = 0;
  struct Counter : Component {
    int* n;
    void FixedUpdate() override { ++*n; }
  };
  w.Build("c", [&](SceneObject* o) { o->AddComponent<Counter>()->n = &steps; });
  w.Step(60);  // one second of frames at 50 Hz physics
  EXPECT_EQ(steps, 50);
  w.setTimeScale(0.0f);
  w.Step(60);
  EXPECT_EQ(steps, 50) << "time scale 0 runs no physics step";
  w.setTimeScale(0.5f);
  w.Step(60);
  EXPECT_EQ(steps, 75);
}

TEST_F(FrameOrder, InactiveObjectIsCreatedOnFirstActivation) {
  test::HeadlessWorld w;
  SceneObject* parent = nullptr;
  SceneObject* child = nullptr;
  w.Build("root", [&](SceneObject* o) {
    parent = o;
    child = SceneObject::Create("rival", o);
    child->SetActive(false);
    auto* p = child->AddComponent<Probe>();
    p->id = "r";
    p->traceFixed = false;
  });
  w.Step(3);
  EXPECT_TRUE(Take().empty()) << "no hook before the object is first active";

  child->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  w.Step();
  auto t = Take();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "r.Start");
  EXPECT_EQ(t[1], "r.Update");

  child->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable"}));
  child->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable"})) << "Awake and Start only once";
  w.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.Update", "r.LateUpdate"}));

  // A parent switched off takes its children out of the hierarchy.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable"}));
}

TEST_F(FrameOrder, DisabledComponentAwakesButDoesNotStartUntilEnabled) {
  test::HeadlessWorld w;
  Probe* p = nullptr;
  w.Build("o", [&](SceneObject* o) {
    p = o->AddComponent<Probe>();
    p->traceFixed = false;
    p->setEnabled(false);
  });
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake"}));
  w.Step(2);
  EXPECT_TRUE(Take().empty());
  p->setEnabled(true);
  w.Step();
  auto t = Take();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[0], "p.OnEnable");
  EXPECT_EQ(t[1], "p.Start");
  EXPECT_EQ(t[2], "p.Update");
}

TEST_F(FrameOrder, DestroyedComponentFinishesTheFrame) {
  test::HeadlessWorld w;
  struct Killer : Component {
    Component* victim = nullptr;
    void Update() override { Destroy(victim); }
  };
  Probe* victim = nullptr;
  Killer* killer = nullptr;
  w.Build("o", [&](SceneObject* o) {
    killer = o->AddComponent<Killer>();
    victim = o->AddComponent<Probe>();
    killer->victim = victim;
  });
  Ref<Probe> ref(victim);
  w.Step();
  Take();
  killer->victim = nullptr;
  w.Step();  // the kill was asked for in the previous frame's Update; the victim is already gone
  EXPECT_FALSE(ref.exists());
  EXPECT_EQ(w.world().componentCount(), 1u);

  // Asked for within a frame: the victim still runs that frame's later hooks, then goes.
  Probe* second = w.Build("o2", [](SceneObject* o) { o->AddComponent<Probe>()->id = "s"; })->GetComponent<Probe>();
  killer->victim = second;
  Take();
  Ref<Probe> ref2(second);
  w.Step();
  auto t = Take();
  EXPECT_NE(std::find(t.begin(), t.end(), "s.LateUpdate"), t.end());
  EXPECT_EQ(t.back(), "s.OnDestroy");
  EXPECT_EQ(t[t.size() - 2], "s.OnDisable");
  EXPECT_FALSE(ref2.exists());
}

// The World calls each per-frame hook only on components that override it: the order must stay the
// creation order, frame after frame, while hooks destroy and create components mid-pass.
TEST_F(FrameOrder, PerFrameHooksKeepCreationOrderAsComponentsComeAndGo) {
  test::HeadlessWorld w(0.02f);
  struct Quiet : Component {};  // no per-frame hooks at all
  struct OnlyLate : Component {
    void LateUpdate() override { Note("late.LateUpdate"); }
  };
  struct Spawner : Component {  // first Update: adds a probe; second: destroys `victim` at once
    Component* victim = nullptr;
    int frames = 0;
    void Update() override {
      Note("spawner.Update");
      if (++frames == 1) sceneObject()->AddComponent<Probe>();  // "p", awake at once
      if (frames == 2) DestroyImmediate(victim);
    }
  };
  Probe* victim = nullptr;
  w.Build("o", [&](SceneObject* o) {
    o->AddComponent<Quiet>();
    o->AddComponent<Probe>()->id = "a";
    o->AddComponent<OnlyLate>();
    auto* spawner = o->AddComponent<Spawner>();
    victim = o->AddComponent<Probe>();
    victim->id = "b";
    spawner->victim = victim;
  });
  Take();
  w.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update",
                                              "spawner.Update", "p.Awake", "p.OnEnable", "b.Update", "a.LateUpdate",
                                              "late.LateUpdate", "b.LateUpdate"}));
  w.Step();  // the victim goes within the Update pass, after the spawner and before its own turn
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Start", "a.FixedUpdate", "b.FixedUpdate", "p.FixedUpdate", "a.Update",
                                              "spawner.Update", "b.OnDisable", "b.OnDestroy", "p.Update",
                                              "a.LateUpdate", "late.LateUpdate", "p.LateUpdate"}));
  w.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "p.FixedUpdate", "a.Update", "spawner.Update", "p.Update",
                                              "a.LateUpdate", "late.LateUpdate", "p.LateUpdate"}));
}

TEST_F(FrameOrder, ReenabledComponentsRunAgainInCreationOrder) {
  struct Switcher : Component {  // when armed, its Update enables one component behind and one ahead
    Component* behind = nullptr;
    Component* ahead = nullptr;
    bool armed = false;
    void Update() override {
      if (!std::exchange(armed, false)) return;
      Note("s.Update");
      behind->setEnabled(true);
      ahead->setEnabled(true);
    }
  };
  // Switched off for some whole frames first, or only for the frame in which they come back.
  for (int framesOff : {2, 0}) {
    SCOPED_TRACE(framesOff);
    test::HeadlessWorld w(0.02f);
    Probe *a = nullptr, *b = nullptr;
    Switcher* s = nullptr;
    w.Build("o", [&](SceneObject* o) {
      (a = o->AddComponent<Probe>())->id = "a";
      s = o->AddComponent<Switcher>();
      (b = o->AddComponent<Probe>())->id = "b";
      o->AddComponent<Probe>()->id = "c";
    });
    s->behind = a;
    s->ahead = b;
    w.Step();
    a->setEnabled(false);
    b->setEnabled(false);
    Take();
    w.Step(framesOff);
    std::vector<std::string> off;
    for (int i = 0; i < framesOff; ++i) off.insert(off.end(), {"c.FixedUpdate", "c.Update", "c.LateUpdate"});
    EXPECT_EQ(Take(), off);
    // Enabled within the Update pass: the one ahead runs in this pass, the one behind from LateUpdate on.
    s->armed = true;
    w.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.FixedUpdate", "s.Update", "a.OnEnable", "b.OnEnable", "b.Update",
                                                "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
    w.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update",
                                                "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate",
                                                "c.LateUpdate"}));
  }
}

// A hook that throws its own component away and then switches others back on: the one ahead still
// runs in this pass, the one behind does not, and the next frame has everyone in creation order.
TEST_F(FrameOrder, ComponentsEnabledByAHookThatDestroyedItselfKeepTheirTurn) {
  struct Quitter : Component {
    Component* behind = nullptr;
    Component* ahead = nullptr;
    bool armed = false;
    void Update() override {
      if (!armed) return;
      Component* b = behind;
      Component* a = ahead;
      DestroyImmediate(this);  // nothing of this component may be touched from here on
      b->setEnabled(true);
      a->setEnabled(true);
    }
  };
  test::HeadlessWorld w(0.02f);
  Probe *a = nullptr, *b = nullptr;
  Quitter* q = nullptr;
  w.Build("o", [&](SceneObject* o) {
    (a = o->AddComponent<Probe>())->id = "a";
    o->AddComponent<Probe>()->id = "m";
    q = o->AddComponent<Quitter>();
    (b = o->AddComponent<Probe>())->id = "b";
    o->AddComponent<Probe>()->id = "c";
  });
  q->behind = a;
  q->ahead = b;
  w.Step();
  a->setEnabled(false);
  b->setEnabled(false);
  w.Step(2);  // long enough to be taken out of the lists
  Take();
  q->armed = true;
  w.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"m.FixedUpdate", "c.FixedUpdate", "m.Update", "a.OnEnable", "b.OnEnable",
                                              "b.Update", "c.Update", "a.LateUpdate", "m.LateUpdate", "b.LateUpdate",
                                              "c.LateUpdate"}));
  w.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "m.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate",
                                              "a.Update", "m.Update", "b.Update", "c.Update", "a.LateUpdate",
                                              "m.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(FrameOrder, DestroyObjectRunsDisableThenDestroyChildrenFirst) {
  test::HeadlessWorld w;
  SceneObject* root = w.Build("root", [](SceneObject* o) {
    o->AddComponent<Probe>()->id = "parent";
    SceneObject::Create("child", o)->AddComponent<Probe>()->id = "child";
  });
  Take();
  Ref<SceneObject> ref(root);
  Destroy(root);
  EXPECT_TRUE(ref.exists()) << "deferred to the end of the frame";
  w.Step();
  auto t = Take();
  std::vector<std::string> tail(t.end() - 4, t.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"child.OnDisable", "parent.OnDisable", "child.OnDestroy", "parent.OnDestroy"}));
  EXPECT_FALSE(ref.exists());

  SceneObject* now = w.Build("now", [](SceneObject* o) { o->AddComponent<Probe>()->id = "n"; });
  Take();
  DestroyImmediate(now);
  EXPECT_EQ(Take(), (std::vector<std::string>{"n.OnDisable", "n.OnDestroy"}));
  EXPECT_EQ(SceneObject::FindObject("now"), nullptr);
}

// Hooks that reshape the tree while it is being destroyed: each case builds "root" with two
// children "a" and "b" (a Probe each) and a Hooked component on "a", destroys the root, and checks
// what went. Run under AddressSanitizer these also prove nothing freed is touched.
struct Hooked : Component {
  std::function<void(Hooked*)> onDisable, onDestroy;
  void OnDisable() override {
    if (onDisable) onDisable(this);
  }
  void OnDestroy() override {
    Note("hooked.OnDestroy");
    if (onDestroy) onDestroy(this);
  }
};

TEST_F(FrameOrder, HooksThatReshapeTheTreeDuringDestructionAreSafe) {
  struct Case {
    const char* name;
    bool immediate;
    std::function<void(Hooked*)> onDisable, onDestroy;
    bool keptChild;                          // "a" left the tree and lives on
    std::vector<std::string> destroyHooks;   // destroy hooks that must have run
  };
  const Case cases[] = {
      {"child leaves the tree in OnDisable", false, [](Hooked* h) { h->sceneObject()->SetParent(nullptr, true); },
       nullptr, true, {"b.OnDestroy"}},
      {"sibling component destroyed in OnDisable", true,
       [](Hooked* h) { DestroyImmediate(h->sceneObject()->GetComponent<Probe>()); }, nullptr, false,
       {"a.OnDestroy", "b.OnDestroy", "hooked.OnDestroy"}},
      {"sibling child destroyed in OnDestroy", true, nullptr,
       [](Hooked* h) { DestroyImmediate(h->sceneObject()->parent()->Find("b")); }, false,
       {"a.OnDestroy", "hooked.OnDestroy"}},
      {"component added in OnDestroy", true, nullptr,
       [](Hooked* h) { h->sceneObject()->AddComponent<Probe>()->id = "late"; }, false,
       {"a.OnDestroy", "b.OnDestroy", "hooked.OnDestroy", "late.OnDestroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessWorld w;
    SceneObject* root = w.Build("root", [&](SceneObject* o) {
      SceneObject* a = SceneObject::Create("a", o);
      a->AddComponent<Probe>()->id = "a";
      Hooked* h = a->AddComponent<Hooked>();
      h->onDisable = c.onDisable;
      h->onDestroy = c.onDestroy;
      SceneObject::Create("b", o)->AddComponent<Probe>()->id = "b";
    });
    Ref<SceneObject> ref(root);
    Ref<SceneObject> a(root->Find("a"));
    Take();
    if (c.immediate) {
      DestroyImmediate(root);
    } else {
      Destroy(root);
      w.Step();
    }
    EXPECT_FALSE(ref.exists());
    EXPECT_EQ(a.exists(), c.keptChild);
    const auto t = Take();
    for (const std::string& hook : c.destroyHooks) EXPECT_NE(std::find(t.begin(), t.end(), hook), t.end()) << hook;
    if (c.keptChild) {
      // Switched off with the tree, it is switched on again where it now lives, and keeps running.
      EXPECT_NE(std::find(t.begin(), t.end(), "a.OnEnable"), t.end());
      EXPECT_TRUE(a->GetComponent<Probe>()->isActiveAndEnabled());
    }
  }
}

// Awake is set-up code: it may throw its own object away at once.
TEST_F(FrameOrder, AwakeMayDestroyItsOwnObject) {
  test::HeadlessWorld w;
  struct SelfRemoving : Component {
    void Awake() override { DestroyImmediate(sceneObject()); }
  };
  SceneObject* o = SceneObject::Create("dup");
  Ref<SceneObject> ref(o);
  o->AddComponent<SelfRemoving>();
  EXPECT_FALSE(ref.exists());
  w.Step();
}

// Leaving a scene: a destroy hook that destroys another root, and one that makes a new object on
// its way out; neither the destroyed root nor the newcomer is left in the next scene.
TEST_F(FrameOrder, SceneUnloadSurvivesHooksThatDestroyOrCreateRoots) {
  test::HeadlessWorld w;
  struct Teardown : Component {
    std::function<void()> hook;
    void OnDestroy() override {
      if (hook) hook();
    }
  };
  w.scenes().Register(1, [] { SceneObject::Create("next"); });
  w.LoadScene(0, [] {
    SceneObject::Create("first")->AddComponent<Teardown>()->hook = [] {
      DestroyImmediate(SceneObject::FindObject("second"));
      SceneObject::Create("made on the way out");
    };
    SceneObject::Create("second");
  });
  ASSERT_TRUE(SceneManager::LoadScene(1));
  w.Step();
  EXPECT_EQ(SceneObject::FindObject("first"), nullptr);
  EXPECT_EQ(SceneObject::FindObject("second"), nullptr);
  EXPECT_EQ(SceneObject::FindObject("made on the way out"), nullptr);
  EXPECT_NE(SceneObject::FindObject("next"), nullptr);
}

TEST_F(FrameOrder, PrefabInstancesGetHooksAfterTheTreeIsBuilt) {
  test::HeadlessWorld w;
  struct NeedsChild : Component {
    bool sawChild = false;
    float speed = 0;
    float speedAtAwake = -1;
    void Awake() override {
      sawChild = sceneObject()->Find("wheel") != nullptr;
      speedAtAwake = speed;
    }
  };
  Prefabs::Register("cart", [](SceneObject* parent) {
    SceneObject* o = SceneObject::Create("cart", parent);
    o->AddComponent<NeedsChild>()->speed = 7;
    SceneObject::Create("wheel", o);
    return o;
  });
  SceneObject* parent = SceneObject::Create("holder");
  SceneObject* a = Instantiate(Prefabs::Get("cart"), Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0), parent);
  SceneObject* b = Instantiate(Prefabs::Get("cart"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->parent(), parent);
  EXPECT_NEAR(a->position().z, 3.0f, 1e-5f);
  EXPECT_NEAR(a->eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_TRUE(a->GetComponent<NeedsChild>()->sawChild);
  EXPECT_EQ(a->GetComponent<NeedsChild>()->speedAtAwake, 7.0f);
  EXPECT_EQ(Instantiate(Prefabs::Get("nope")), nullptr);
  Prefabs::Clear();
}

TEST_F(FrameOrder, SceneLoadKeepsSurvivorsAndRebuildsAtFrameEnd) {
  test::HeadlessWorld w;
  int built1 = 0;
  w.scenes().Register(1, [&] {
    ++built1;
    SceneObject::Create("menu")->AddComponent<Probe>()->id = "menu";
  });
  w.LoadScene(0, [] {
    SceneObject::Create("ads")->AddComponent<Probe>()->id = "ads";
    SceneObject::Create("splash");
  });
  DontDestroyOnLoad(SceneObject::FindObject("ads"));
  Ref<SceneObject> splash(SceneObject::FindObject("splash"));
  Take();
  auto op = SceneManager::LoadSceneAsync(1);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(built1, 0);
  w.Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(built1, 1);
  EXPECT_EQ(SceneManager::GetActiveSceneIndex(), 1);
  EXPECT_FALSE(splash.exists());
  EXPECT_NE(SceneObject::FindObject("ads"), nullptr);
  EXPECT_NE(SceneObject::FindObject("menu"), nullptr);
  EXPECT_FALSE(SceneManager::LoadScene(9)) << "unknown scene refused";
  EXPECT_EQ(SceneManager::GetActiveSceneIndex(), 1);
}

TEST_F(FrameOrder, TagsLayersAndFinding) {
  test::HeadlessWorld w;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b", a);
  SceneObject* c = SceneObject::Create("c", b);
  c->setTag("Player");
  c->setLayer(8);
  EXPECT_EQ(c->layer(), 8);
  c->setLayer(40);
  EXPECT_EQ(c->layer(), 0) << "out-of-range layer falls back to Default";
  EXPECT_EQ(a->Find("b/c"), c);
  EXPECT_EQ(SceneObject::FindObject("a/b/c"), c);
  EXPECT_EQ(SceneObject::FindWithTag("Player"), c);
  b->SetActive(false);
  EXPECT_EQ(SceneObject::FindWithTag("Player"), nullptr) << "finding sees active objects only";
  EXPECT_EQ(a->Find("b/c"), c) << "child lookup sees inactive ones";
}

TEST_F(FrameOrder, WorldPoseFollowsParents) {
  test::HeadlessWorld w;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b", a);
  a->setPosition(Vector3(10, 0, 0));
  a->setRotation(Quaternion::Euler(0, 90, 0));
  b->setLocalPosition(Vector3(0, 0, 2));
  EXPECT_NEAR(b->position().x, 12.0f, 1e-4f);
  EXPECT_NEAR(b->position().z, 0.0f, 1e-4f);
  b->SetParent(nullptr);  // keeps its world pose
  EXPECT_NEAR(b->position().x, 12.0f, 1e-4f);
  EXPECT_NEAR(b->eulerAngles().y, 90.0f, 1e-3f);
  Vector3 p(3, 4, 5);
  Vector3 back = a->InverseTransformPoint(a->TransformPoint(p));
  EXPECT_NEAR((back - p).magnitude(), 0.0f, 1e-4f);
}

// The pose keeps its rotation as a matrix for the many turns between moves: every turn through it
// is what the quaternion gives, to the bit, and a move is seen at once by the object and below it.
TEST_F(FrameOrder, WorldTurnsMatchTheQuaternionToTheBit) {
  test::HeadlessWorld w;
  auto bits = [](const Vector3& v) { return std::vector<float>{v.x, v.y, v.z}; };
  const struct {
    Quaternion parent, child;
    Vector3 parentScale;
  } cases[] = {
      {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-5, 170, 3), {1, 1, 1}},
      {Quaternion::Euler(89.9f, -45, 0), Quaternion::identity, {2, 0.5f, 1}},
      {Quaternion(0.1f, -0.7f, 0.3f, 0.6403124f), Quaternion::Euler(0, 0, -120), {-1, 3, 0.25f}},
  };
  const Vector3 p(0.3f, -1.7f, 2.9f);
  for (const auto& c : cases) {
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b", a);
    a->setLocalScale(c.parentScale);
    b->setLocalPosition(Vector3(1.5f, -0.25f, 4));
    b->setLocalRotation(c.child);
    for (const Vector3& at : {Vector3(0, 0, 0), Vector3(-7, 2, 0.5f)}) {
      a->SetPositionAndRotation(at, c.parent);  // moved after b's pose was last worked out
      const Quaternion qa = c.parent, qb = qa * c.child;
      EXPECT_EQ(bits(b->position()), bits(at + qa * Vector3::Scale(c.parentScale, Vector3(1.5f, -0.25f, 4))));
      for (SceneObject* o : {a, b}) {
        const Quaternion q = o == a ? qa : qb;
        const Vector3 pos = o->position(), scale = o->lossyScale();
        EXPECT_EQ(bits(o->forward()), bits(q * Vector3::forward));
        EXPECT_EQ(bits(o->right()), bits(q * Vector3::right));
        EXPECT_EQ(bits(o->up()), bits(q * Vector3::up));
        EXPECT_EQ(bits(o->TransformDirection(p)), bits(q * p));
        EXPECT_EQ(bits(o->InverseTransformDirection(p)), bits(Quaternion::Inverse(q) * p));
        EXPECT_EQ(bits(o->TransformPoint(p)), bits(pos + q * Vector3::Scale(scale, p)));
        EXPECT_EQ(bits(o->TransformVector(p)), bits(q * Vector3::Scale(scale, p)));
        const Vector3 local = Quaternion::Inverse(q) * (p - pos);
        EXPECT_EQ(bits(o->InverseTransformPoint(p)),
                  bits(Vector3(local.x / scale.x, local.y / scale.y, local.z / scale.z)));
      }
    }
  }
}

// An unturned child takes its parent's rotation as the product with the identity gives it, sign
// bits of zero parts and non-numbers included.
TEST_F(FrameOrder, UnturnedChildRotationIsTheProductToTheBit) {
  test::HeadlessWorld w;
  auto bits = [](const Quaternion& q) {  // NaNs compare too
    return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                      std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const Quaternion parents[] = {
      Quaternion::Euler(10, 20, 30),          // no zero part
      Quaternion::Euler(0, 90, 0),            // zero parts
      Quaternion(-0.0f, 0.6f, -0.0f, -0.8f),  // negative zeros
      Quaternion(0.5f, 0.5f, 0.5f, -0.0f),    // a negative zero w
      Quaternion(1e-40f, 0.6f, 0.8f, 1e-40f),  // subnormal parts
      Quaternion(inf, 0.5f, 0.5f, 0.5f),
      Quaternion(nan, 0.5f, 0.5f, 0.5f),
  };
  for (const Quaternion& q : parents) {
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b", a);
    a->setLocalRotation(q);
    EXPECT_EQ(bits(b->rotation()), bits(q * Quaternion::identity)) << q.x << " " << q.y << " " << q.z << " " << q.w;
    const Vector3 p(0.3f, -1.7f, 2.9f);
    const Vector3 turned = b->TransformDirection(p), expected = (q * Quaternion::identity) * p;
    EXPECT_EQ(bits(Quaternion(turned.x, turned.y, turned.z, 0)), bits(Quaternion(expected.x, expected.y, expected.z, 0)));
  }
}

// Placing and turning in one set is the two sets in turn, to the bit, below a moved, turned and
// scaled parent as well as at the root.
TEST_F(FrameOrder, SetPositionAndRotationIsBothSetsInTurn) {
  test::HeadlessWorld w;
  auto bits = [](const SceneObject* o) {
    const Vector3 p = o->localPosition();
    const Quaternion q = o->localRotation();
    return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w};
  };
  const Vector3 at(3.25f, -0.5f, 17.0f);
  const Quaternion turn = Quaternion::Euler(12, -97, 4);
  for (const Vector3& parentScale : {Vector3(1, 1, 1), Vector3(2, 0.5f, -1), Vector3(0, 1, 1)}) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->SetPositionAndRotation({-4, 2, 9}, Quaternion::Euler(30, 45, -10));
    parent->setLocalScale(parentScale);
    SceneObject* one = SceneObject::Create("one", parent);
    SceneObject* two = SceneObject::Create("two", parent);
    one->SetPositionAndRotation(at, turn);
    two->setPosition(at);
    two->setRotation(turn);
    EXPECT_EQ(bits(one), bits(two)) << "parent scale " << parentScale.x << " " << parentScale.y << " " << parentScale.z;
    one->SetParent(nullptr, false);
    two->SetParent(nullptr, false);
    one->SetPositionAndRotation(at, turn);
    two->setPosition(at);
    two->setRotation(turn);
    EXPECT_EQ(bits(one), bits(two)) << "at the root";
  }
}

// The local pose count: up on every change of the object's own local pose, however made, and on
// nothing else (reads, moves above it), so a value kept from local poses is never kept too long.
TEST_F(FrameOrder, LocalPoseCountFollowsEveryOwnChangeOnly) {
  test::HeadlessWorld w;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b", a);
  SceneObject* c = SceneObject::Create("c");
  const struct {
    const char* what;
    std::function<void()> act;
    bool counts;
  } cases[] = {
      {"local position", [&] { b->setLocalPosition({1, 2, 3}); }, true},
      {"local rotation", [&] { b->setLocalRotation(Quaternion::Euler(0, 30, 0)); }, true},
      {"local scale", [&] { b->setLocalScale({2, 2, 2}); }, true},
      {"world position", [&] { b->setPosition({4, 5, 6}); }, true},
      {"world rotation", [&] { b->setRotation(Quaternion::Euler(10, 0, 0)); }, true},
      {"both at once", [&] { b->SetPositionAndRotation({0, 1, 0}, Quaternion::identity); }, true},
      {"turned in place", [&] { b->Rotate({0, 5, 0}); }, true},
      {"new parent, world pose kept", [&] { b->SetParent(c, true); }, true},
      {"new parent, local pose kept", [&] { b->SetParent(a, false); }, false},
      {"reads", [&] { (void)b->position(), (void)b->rotation(), (void)b->InverseTransformPoint({1, 1, 1}); }, false},
      {"parent moved", [&] { a->setPosition({9, 9, 9}); }, false},
  };
  for (const auto& k : cases) {
    const std::uint64_t before = b->localPoseRevision();
    const std::uint64_t hierarchy = SceneObject::hierarchyRevision();
    k.act();
    EXPECT_EQ(b->localPoseRevision() != before, k.counts) << k.what;
    if (std::string(k.what).rfind("new parent", 0) == 0) {
      EXPECT_NE(SceneObject::hierarchyRevision(), hierarchy) << k.what;
    }
  }
}

}  // namespace
