#include "platform/input/Cursor.h"

#include <utility>

namespace engine {

Cursor::PointerClaim::PointerClaim(PointerClaim&& other) noexcept
    : held_(std::exchange(other.held_, false)), generation_(other.generation_) {}

Cursor::PointerClaim& Cursor::PointerClaim::operator=(PointerClaim&& other) noexcept {
  if (this != &other) {
    Release();
    held_ = std::exchange(other.held_, false);
    generation_ = other.generation_;
  }
  return *this;
}

void Cursor::PointerClaim::Release() {
  if (!held_) return;
  held_ = false;
  // A claim from before a Reset was already dropped with it.
  if (generation_ == Cursor::generation_ && Cursor::claims_ > 0) --Cursor::claims_;
}

Cursor::PointerClaim Cursor::ClaimPointer() {
  PointerClaim claim;
  claim.held_ = true;
  claim.generation_ = generation_;
  ++claims_;
  return claim;
}

CursorLockMode Cursor::effectiveLockState() {
  if (!focused_ || claims_ > 0) return CursorLockMode::None;
  return lockState;
}

bool Cursor::effectiveVisible() {
  switch (effectiveLockState()) {
    case CursorLockMode::Locked:
      return false;
    case CursorLockMode::None:
      // Released for a panel or on focus loss: the player needs to see where it is.
      return visible || claims_ > 0 || !focused_;
    case CursorLockMode::Confined:
      return visible;
  }
  return visible;
}

void Cursor::Reset() {
  lockState = CursorLockMode::None;
  visible = true;
  claims_ = 0;
  focused_ = true;
  ++generation_;
}

}  // namespace engine
