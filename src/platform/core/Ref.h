#pragma once

#include <memory>
#include <type_traits>

namespace engine {

// Liveness flag shared between an object and every Ref to it. It flips to false when the object is
// really destroyed (at the end of the frame for Destroy, at once for DestroyImmediate).
struct LifeToken {
  bool alive = true;
};

// Base of everything that lives in the scene and can be referred to.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  bool alive() const { return life_->alive; }
  void markDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

// Non-owning reference to a scene object or component. exists() is false once the target is gone;
// get() then returns nullptr. Every use tests existence first.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->lifeToken() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.get() ? other.get()->lifeToken() : nullptr) {}

  bool exists() const { return life_ && life_->alive; }
  T* get() const { return exists() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return exists(); }
  void reset() { ptr_ = nullptr; life_.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

// True when p is non-null and not yet destroyed (for raw pointers kept for the length of a call).
inline bool Exists(const Object* p) { return p && p->alive(); }

}  // namespace engine
