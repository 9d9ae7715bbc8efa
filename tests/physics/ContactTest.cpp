#include "physics/PhysicsFixture.h"

namespace physics_test {
namespace {

// A static trigger patch at the origin, and a mover that passes through it and back twice: a
// body with an implement collider on a child, moved either by physics or by game code.
enum class Mover { Dynamic, Kinematic };

struct TriggerRig {
  SceneObject* patch;
  SceneObject* tractor;
  SceneObject* implement;
  Recorder* patchRec;
  Recorder* tractorRec;
  Recorder* implementRec;
};

TriggerRig BuildTriggerRig(Mover mover) {
  TriggerRig r;
  r.patch = SceneObject::Create("Patch");
  auto* box = r.patch->AddComponent<engine::BoxCollider>();
  box->setSize({2, 1, 2});
  box->setIsTrigger(true);
  r.patchRec = r.patch->AddComponent<Recorder>();
  r.tractor = SceneObject::Create("Tractor");
  r.tractor->setPosition({-5, 0, 0});
  r.tractor->AddComponent<engine::BoxCollider>()->setSize({1, 0.5f, 1});
  auto* rb = r.tractor->AddComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->setIsKinematic(mover == Mover::Kinematic);
  r.tractorRec = r.tractor->AddComponent<Recorder>();
  r.implement = SceneObject::Create("Plough", r.tractor);
  r.implement->setLocalPosition({0, -0.5f, 0});
  r.implement->setTag("Hall");
  r.implement->AddComponent<engine::BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
  r.implementRec = r.implement->AddComponent<Recorder>();
  return r;
}

class TriggerPasses : public ::testing::TestWithParam<Mover> {};

TEST_P(TriggerPasses, EnterAndExitOncePerPassToEverySide) {
  PhysicsScene s;
  TriggerRig r = BuildTriggerRig(GetParam());
  auto* rb = r.tractor->GetComponent<engine::Rigidbody>();
  s.Step();
  for (int pass = 0; pass < 2; ++pass) {
    const float dir = pass == 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 100; ++i) {  // 10 m at 5 m/s, from one side of the patch to the other
      if (GetParam() == Mover::Kinematic)
        r.tractor->setPosition(r.tractor->position() + Vector3(0.1f * dir, 0, 0));
      else
        rb->setVelocity({5 * dir, 0, 0});
      s.Step();
    }
  }
  // The patch hears both colliders of the tractor, each once per pass.
  EXPECT_EQ(r.patchRec->triggerEnter, 4);
  EXPECT_EQ(r.patchRec->triggerExit, 4);
  int fromImplement = 0;
  for (auto* c : r.patchRec->enteredBy) fromImplement += c->CompareTag("Hall");
  EXPECT_EQ(fromImplement, 2);
  // The implement's object hears its own overlaps; the body's object hears both of its colliders'.
  EXPECT_EQ(r.implementRec->triggerEnter, 2);
  EXPECT_EQ(r.implementRec->triggerExit, 2);
  EXPECT_EQ(r.tractorRec->triggerEnter, 4);
  EXPECT_EQ(r.tractorRec->triggerExit, 4);
  EXPECT_EQ(r.patchRec->collisionEnter, 0);
}

INSTANTIATE_TEST_SUITE_P(Contacts, TriggerPasses, ::testing::Values(Mover::Dynamic, Mover::Kinematic));

// A patch that reacts once and switches itself off, as the field patches do.
struct CountOnce : engine::Component {
  int* counter = nullptr;
  void OnTriggerEnter(engine::Collider*) override {
    ++*counter;
    GetComponent<engine::BoxCollider>()->setEnabled(false);
    setEnabled(false);
  }
};

TEST(Contacts, ColliderDisabledByItsHookHearsNothingMoreThatStep) {
  PhysicsScene s;
  int count = 0;
  SceneObject* patch = SceneObject::Create("Patch");
  auto* box = patch->AddComponent<engine::BoxCollider>();
  box->setSize({2, 1, 2});
  box->setIsTrigger(true);
  patch->AddComponent<CountOnce>()->counter = &count;
  // Two implements reach the patch in the same step.
  for (float z : {-0.5f, 0.5f}) {
    SceneObject* o = Box("Implement", {0, 3, z}, {0.4f, 0.4f, 0.4f}, 1);
    o->GetComponent<engine::Rigidbody>()->setVelocity({0, -10, 0});
  }
  s.StepSeconds(1);
  EXPECT_EQ(count, 1);
}

// Removes whatever enters it at once.
struct Shredder : engine::Component {
  int* count = nullptr;
  void OnTriggerEnter(engine::Collider* c) override {
    ++*count;
    engine::DestroyImmediate(c->attachedRigidbody() ? c->attachedRigidbody()->sceneObject() : c->sceneObject());
  }
};

TEST(Contacts, HookDestroyingTheOtherObjectEndsItsRemainingEvents) {
  PhysicsScene s;
  int count = 0;
  for (float x : {-0.6f, 0.6f}) {  // two overlapping shredders reached in the same step
    SceneObject* t = SceneObject::Create("Shredder");
    t->setPosition({x, 0, 0});
    auto* box = t->AddComponent<engine::BoxCollider>();
    box->setSize({2, 1, 2});
    box->setIsTrigger(true);
    t->AddComponent<Shredder>()->count = &count;
  }
  SceneObject* crate = Box("Crate", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, 1);
  auto* rec = crate->AddComponent<Recorder>();
  (void)rec;
  SceneObject* lid = SceneObject::Create("Lid", crate);
  lid->AddComponent<engine::SphereCollider>()->setRadius(0.2f);
  s.StepSeconds(1.5f);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(SceneObject::FindObject("Crate"), nullptr);
}

TEST(Contacts, StaticPairsHearNothingAndDeactivationEndsWithoutExit) {
  PhysicsScene s;
  SceneObject* patch = SceneObject::Create("Patch");
  auto* box = patch->AddComponent<engine::BoxCollider>();
  box->setSize({2, 1, 2});
  box->setIsTrigger(true);
  auto* rec = patch->AddComponent<Recorder>();
  // A static collider overlapping the static trigger: no body, no event.
  SceneObject* post = SceneObject::Create("Post");
  post->AddComponent<engine::BoxCollider>()->setSize({0.2f, 3, 0.2f});
  s.Step(5);
  EXPECT_EQ(rec->triggerEnter, 0);
  // A body appearing inside the trigger.
  SceneObject* holder = SceneObject::Create("Holder");
  holder->AddComponent<engine::SphereCollider>()->setRadius(0.3f);
  holder->AddComponent<engine::Rigidbody>()->useGravity = false;
  auto* holderRec = holder->AddComponent<Recorder>();
  holder->setPosition({0, 0, 0});
  s.Step(2);
  EXPECT_EQ(rec->triggerEnter, 1);
  EXPECT_EQ(holderRec->triggerEnter, 1);
  holder->SetActive(false);
  s.Step(2);
  holder->SetActive(true);
  s.Step(2);
  // Leaving with the object reported no exit; coming back is a new entry.
  EXPECT_EQ(rec->triggerExit, 0);
  EXPECT_EQ(rec->triggerEnter, 2);
}

TEST(Contacts, CollisionBeginStayEndWithClosingSpeed) {
  PhysicsScene s;
  SceneObject* wall = Ground("Wall", {1, 4, 4}, 2.0f, Quaternion::identity, {3, 0, 0});
  auto* wallRec = wall->AddComponent<Recorder>();
  SceneObject* ball = SceneObject::Create("Ball");
  ball->setPosition({0, 0, 0});
  ball->AddComponent<engine::SphereCollider>()->setRadius(0.25f);
  auto* rb = ball->AddComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->setMass(2);
  auto* ballRec = ball->AddComponent<Recorder>();
  s.Step();
  rb->setVelocity({6, 0, 0});
  s.Step(40);  // reaches the wall after about 0.37 s and stops there (no bounciness)
  ASSERT_EQ(ballRec->collisionEnter, 1);
  ASSERT_EQ(wallRec->collisionEnter, 1);
  const engine::Collision& hit = ballRec->firstEnter;
  EXPECT_EQ(hit.sceneObject, wall);
  EXPECT_EQ(hit.rigidbody, nullptr);
  ASSERT_GT(hit.contactCount(), 0);
  // Relative velocity is the other side's relative to this one, before the impact was resolved.
  EXPECT_NEAR(hit.relativeVelocity.x, -6.0f, 0.3f);
  EXPECT_NEAR(wallRec->firstEnter.relativeVelocity.x, 6.0f, 0.3f);
  EXPECT_NEAR(hit.contacts[0].normal.x, -1.0f, 1e-3f);  // from the wall towards the ball
  EXPECT_NEAR(hit.contacts[0].point.x, 2.5f, 0.05f);
  EXPECT_EQ(wallRec->firstEnter.rigidbody, rb);
  // Pressed on by a steady push it stays in contact.
  for (int i = 0; i < 20; ++i) {
    rb->AddForce({20, 0, 0});
    s.Step();
  }
  EXPECT_GT(ballRec->collisionStay, 10);
  EXPECT_EQ(ballRec->collisionExit, 0);
  EXPECT_NEAR(ballRec->lastStay.impulse.x, -20.0f * 0.02f, 0.05f);  // the wall holds the push
  rb->setVelocity({-3, 0, 0});
  s.Step(10);
  EXPECT_EQ(ballRec->collisionExit, 1);
  EXPECT_EQ(wallRec->collisionExit, 1);
  EXPECT_EQ(ballRec->collisionEnter, 1);
}

TEST(Contacts, ChildColliderOfABodyIsReportedAsItself) {
  PhysicsScene s;
  Ground("Ground", {20, 1, 20});
  SceneObject* cart = Box("Cart", {0, 2, 0}, {1, 0.2f, 1}, 10);
  auto* cartRec = cart->AddComponent<Recorder>();
  SceneObject* foot = SceneObject::Create("Foot", cart);
  foot->setLocalPosition({0, -0.6f, 0});
  foot->AddComponent<engine::BoxCollider>()->setSize({0.8f, 0.2f, 0.8f});
  auto* footRec = foot->AddComponent<Recorder>();
  s.StepSeconds(1.5f);
  ASSERT_GE(cartRec->collisionEnter, 1);
  ASSERT_GT(cartRec->firstEnter.contactCount(), 0);
  EXPECT_EQ(cartRec->firstEnter.contacts[0].thisCollider, foot->GetComponent<engine::BoxCollider>());
  EXPECT_EQ(footRec->collisionEnter, 1);
  // With the body gone from the cart the foot stays a static collider.
  cart->GetComponent<engine::Rigidbody>()->setEnabled(false);
  s.Step();
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(foot->position() + Vector3(0, 2, 0), Vector3::down, hit, 5));
  EXPECT_EQ(hit.collider, cart->GetComponent<engine::BoxCollider>());
  EXPECT_EQ(hit.rigidbody(), nullptr);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// --- hooks and changes that reshape what is touching ----------------------------------------------

// A hook on a child collider's object that destroys the body's object (its parent) at once: the
// rest of that delivery is skipped instead of reaching freed objects.
struct DestroysItsParent : engine::Component {
  void OnTriggerEnter(engine::Collider*) override { engine::DestroyImmediate(sceneObject()->parent()); }
};

TEST(Contacts, ChildHookDestroyingItsBodyEndsTheDelivery) {
  PhysicsScene s;
  SceneObject* patch = SceneObject::Create("Patch");
  auto* box = patch->AddComponent<engine::BoxCollider>();
  box->setSize({4, 1, 4});
  box->setIsTrigger(true);
  SceneObject* body = Box("Body", {0, 3, 0}, {1, 1, 1}, 1);
  body->GetComponent<engine::Rigidbody>()->setVelocity({0, -10, 0});
  SceneObject* child = SceneObject::Create("Child", body);
  child->setLocalPosition({0, -0.6f, 0});
  child->AddComponent<engine::SphereCollider>()->setRadius(0.2f);
  child->AddComponent<DestroysItsParent>();
  body->AddComponent<Recorder>();
  engine::Ref<SceneObject> ref(body);
  s.Step(60);
  EXPECT_FALSE(ref.exists());
}

// The exit after the other side lost its rigid body names the other side as it is now.
struct ExitReader : engine::Component {
  bool exited = false;
  engine::Rigidbody* bodyAtExit = reinterpret_cast<engine::Rigidbody*>(1);
  void OnCollisionExit(const engine::Collision& c) override {
    exited = true;
    bodyAtExit = c.rigidbody;
  }
};

TEST(Contacts, ExitAfterTheOtherBodyWentNamesNoBody) {
  PhysicsScene s;
  SceneObject* ground = Ground("Ground", {50, 1, 50});
  auto* reader = ground->AddComponent<ExitReader>();
  SceneObject* box = Box("Box", {0, 0.6f, 0}, {1, 1, 1}, 1);
  s.Step(20);
  engine::Destroy(box->GetComponent<engine::Rigidbody>());
  s.Step(5);
  EXPECT_TRUE(reader->exited);
  EXPECT_EQ(reader->bodyAtExit, nullptr);
}

// The ground turns into a trigger under a resting box: the collision ends and a trigger touch begins.
TEST(Contacts, TurningATouchingColliderIntoATriggerEndsOneTouchAndStartsTheOther) {
  PhysicsScene s;
  SceneObject* ground = Ground("Ground", {50, 1, 50});
  SceneObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  auto* rec = box->AddComponent<Recorder>();
  s.Step(50);
  ASSERT_EQ(rec->collisionEnter, 1);
  ground->GetComponent<engine::BoxCollider>()->setIsTrigger(true);
  s.Step(5);
  EXPECT_EQ(rec->collisionExit, 1);
  EXPECT_EQ(rec->triggerEnter, 1);
  s.Step(100);  // the box falls through and out of it
  EXPECT_EQ(rec->triggerExit, 1);
}

// Asleep, a body must still notice its ground being rebuilt or moved away, and a body put to sleep
// and woken again must not fall asleep in mid-air when its colliders change.
TEST(Contacts, SleepingBodiesWakeWhenTheirWorldChanges) {
  {
    PhysicsScene s;
    SceneObject* ground = Ground("Ground", {50, 1, 50});
    SceneObject* box = Box("Box", {0, 0.6f, 0}, {1, 1, 1}, 1);
    s.Step(300);
    ASSERT_TRUE(box->GetComponent<engine::Rigidbody>()->IsSleeping());
    const float rest = box->position().y;
    ground->GetComponent<engine::BoxCollider>()->setSize({50, 1, 50.5f});
    ground->setPosition(ground->position() + Vector3(0, -1, 0));
    s.Step(100);
    EXPECT_LT(box->position().y, rest - 0.9f) << "it follows the lowered ground down";
  }
  {
    PhysicsScene s;
    Ground("Ground", {50, 1, 50});
    SceneObject* box = Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    auto* rb = box->GetComponent<engine::Rigidbody>();
    s.Step();
    rb->Sleep();
    s.Step(5);
    rb->setVelocity({0, -1, 0});
    s.Step(5);
    SceneObject::Create("Extra", box)->AddComponent<engine::SphereCollider>()->setRadius(0.3f);
    s.Step(100);
    EXPECT_LT(box->position().y, 1.0f) << "it lands instead of hanging in the air";
  }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Moving a collider's object under a body makes it part of that body; taking it out makes it a
// static collider of its own again.
TEST(Contacts, ReparentedCollidersJoinAndLeaveBodies) {
  PhysicsScene s;
  SceneObject* body = Box("Body", {0, 0, 0}, {1, 1, 1}, 1);
  auto* rb = body->GetComponent<engine::Rigidbody>();
  rb->useGravity = false;
  SceneObject* part = SceneObject::Create("Part");
  part->setPosition({10, 0, 0});
  auto* partCollider = part->AddComponent<engine::BoxCollider>();
  s.Step();
  EXPECT_EQ(partCollider->attachedRigidbody(), nullptr);
  part->SetParent(body, true);
  part->setLocalPosition({0.8f, 0, 0});
  s.Step(50);
  EXPECT_EQ(partCollider->attachedRigidbody(), rb);
  EXPECT_LT(rb->velocity().magnitude(), 0.01f) << "it does not push its own body";

  part->SetParent(nullptr, true);
  s.Step();
  EXPECT_EQ(partCollider->attachedRigidbody(), nullptr);
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(part->position() + Vector3(0, 5, 0), Vector3::down, hit));
  EXPECT_EQ(hit.collider, partCollider);
  EXPECT_EQ(hit.rigidbody(), nullptr);
}

}  // namespace
}  // namespace physics_test
