#pragma once

namespace engine {

// How the pointer is held while the game has it.
enum class CursorLockMode {
  None,      // free, as the desktop moves it
  Locked,    // held in the window and hidden; only its movement reaches the game (mouse orbit)
  Confined,  // kept inside the window, still visible
};

// The pointer as the game wants it. Game code sets lockState and visible; the window backend
// applies what is in force (effectiveLockState, effectiveVisible) once a frame. Without a window the
// state is only kept, so tests and headless runs see the same decisions.
//
// A lock is only in force while the window has focus and no menu or panel wants the pointer: a
// panel that needs it holds a PointerClaim while it is shown, and the lock comes back by itself when
// the last claim goes. The game's lock request is not touched by either.
class Cursor {
 public:
  static inline CursorLockMode lockState = CursorLockMode::None;
  static inline bool visible = true;

  // Held by whatever needs the pointer free (a menu, a panel, the pause): releases the lock while
  // any claim lives. Movable; an empty claim (default-made or moved from) holds nothing.
  class PointerClaim {
   public:
    PointerClaim() = default;
    ~PointerClaim() { Release(); }
    PointerClaim(PointerClaim&& other) noexcept;
    PointerClaim& operator=(PointerClaim&& other) noexcept;
    PointerClaim(const PointerClaim&) = delete;
    PointerClaim& operator=(const PointerClaim&) = delete;

    bool held() const { return held_; }
    void Release();

   private:
    friend class Cursor;
    bool held_ = false;
    unsigned generation_ = 0;
  };

  [[nodiscard]] static PointerClaim ClaimPointer();
  static int pointerClaims() { return claims_; }
  static bool pointerWantedByUI() { return claims_ > 0; }

  // Window focus as the backend reports it; a headless game always has it.
  static void SetFocused(bool focused) { focused_ = focused; }
  static bool focused() { return focused_; }

  // What is in force now: the requested lock, unless the window lost focus or the UI wants the
  // pointer; hidden while locked, else as `visible` says (a released pointer is always shown).
  static CursorLockMode effectiveLockState();
  static bool effectiveVisible();

  // Back to a free, visible pointer with no claims and focus (tests, a loop started again). Claims
  // made before no longer count.
  static void Reset();

 private:
  static inline int claims_ = 0;
  static inline bool focused_ = true;
  static inline unsigned generation_ = 0;
};

}  // namespace engine
