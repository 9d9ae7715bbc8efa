/*
 * Queues scene loads and carries them out when the frame ends. LoadScene only records the index in
 * pending_; FrameEnd later passes it to LoadNow, which unloads and then runs the builder. One
 * request is held at a time, so a later one replaces it.
 */
#include "platform/scene/SceneManager.h"

#include "platform/app/Log.h"

namespace engine {

SceneManager* SceneManager::current_ = nullptr;

SceneManager::SceneManager(World& world) : world_(world) {
  current_ = this;
  world_.AddSystem(this);
}

SceneManager::~SceneManager() {
  world_.RemoveSystem(this);
  if (current_ == this) current_ = nullptr;
}

void SceneManager::Register(int index, Builder builder) { builders_[index] = std::move(builder); }

bool SceneManager::LoadScene(int index) {
  SceneManager* sm = current_;
  if (!sm || !sm->HasScene(index)) {
    Log::Error("Scene " + std::to_string(index) + " is not registered");
    return false;
  }
  sm->pending_ = index;
  // Forget an earlier async handle, or its allowSceneActivation could hold this load back.
  sm->pendingOp_.reset();
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
  auto op = std::make_shared<AsyncOperation>();
  if (!LoadScene(index)) {
    op->isDone = true;
    return op;
  }
  op->progress = 0.9f;  // everything but activation is instant here
  current_->pendingOp_ = op;
  return op;
}

int SceneManager::GetActiveSceneIndex() { return current_ ? current_->world_.activeScene() : 0; }

int SceneManager::loadCount() { return current_ ? current_->loads_ : 0; }

bool SceneManager::LoadNow(int index) {
  auto it = builders_.find(index);
  if (it == builders_.end()) return false;
  world_.UnloadScene(index);
  ++loads_;
  // Run a copy, so a builder that registers its own index again does not destroy the function
  // being run.
  Builder build = it->second;
  {
    ActivationBatch batch;
    build();
  }
  return true;
}

void SceneManager::FrameEnd() {
  if (pending_ < 0) return;
  if (pendingOp_ && !pendingOp_->allowSceneActivation) return;
  int index = pending_;
  auto op = std::move(pendingOp_);
  // Cleared before the load, so a LoadScene call inside the builder stays queued for the next
  // FrameEnd.
  pending_ = -1;
  LoadNow(index);
  if (op) {
    op->progress = 1.0f;
    op->isDone = true;
  }
}

}  // namespace engine
