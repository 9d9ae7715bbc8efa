#include "platform/backend/DesktopBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/backend/DeviceUnits.h"
#include "platform/backend/TextInputBridge.h"
#include "platform/input/Cursor.h"
#include "platform/input/InputDevices.h"

namespace engine {

namespace {

// Physical key positions, as the bindings name them (a "w" binding is the key where W sits on a
// US keyboard, whatever the layout prints on it).
Key KeyOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_UP:
      return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
      return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
      return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return Key::RightArrow;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightCtrl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    default:
      return Key::None;
  }
}

bool MouseButtonOf(Uint8 sdl, MouseButton& out) {
  switch (sdl) {
    case SDL_BUTTON_LEFT:
      out = MouseButton::Left;
      return true;
    case SDL_BUTTON_RIGHT:
      out = MouseButton::Right;
      return true;
    case SDL_BUTTON_MIDDLE:
      out = MouseButton::Middle;
      return true;
    default:
      return false;
  }
}

struct PadButton {
  SDL_GameControllerButton sdl;
  GamepadButton button;
};
constexpr PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, GamepadButton::South},
    {SDL_CONTROLLER_BUTTON_B, GamepadButton::East},
    {SDL_CONTROLLER_BUTTON_X, GamepadButton::West},
    {SDL_CONTROLLER_BUTTON_Y, GamepadButton::North},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, GamepadButton::LeftStickPress},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, GamepadButton::RightStickPress},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadButton::DpadRight},
    {SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
    {SDL_CONTROLLER_BUTTON_BACK, GamepadButton::Select},
};

float Axis(Sint16 v) { return std::max(-1.0f, static_cast<float>(v) / 32767.0f); }

// The text field's editing key for a physical key, if it has one.
std::optional<UiKey> EditKeyOf(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_BACKSPACE:
      return UiKey::Backspace;
    case SDL_SCANCODE_DELETE:
      return UiKey::Delete;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return UiKey::Enter;
    case SDL_SCANCODE_ESCAPE:
      return UiKey::Escape;
    case SDL_SCANCODE_LEFT:
      return UiKey::Left;
    case SDL_SCANCODE_RIGHT:
      return UiKey::Right;
    case SDL_SCANCODE_HOME:
      return UiKey::Home;
    case SDL_SCANCODE_END:
      return UiKey::End;
    default:
      return std::nullopt;
  }
}

}  // namespace

struct DesktopBackend::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_GameController* pad = nullptr;
  SDL_JoystickID padId = -1;
  bool sdlUp = false;
  bool mouseAsTouch = false;
  bool fingerDown = false;  // the mouse finger in touch mode
  int windowW = 1, windowH = 1;
  std::unordered_map<SDL_FingerID, int> fingers;
  int nextFinger = 1;  // 0 is the mouse finger
  CursorLockMode appliedLock = CursorLockMode::None;
  bool appliedVisible = true;
  TextInputBridge text;
  bool textInputOn = false;
  SDL_Sensor* accel = nullptr;  // the device's own accelerometer (phones, tablets, some laptops)
  bool padAccel = false;        // the pad has one (and it is switched on while tilt steering is)
  bool padAccelOn = false;

  ~Impl() {
    if (window) {
      // Hand the pointer back before the window goes.
      SDL_SetRelativeMouseMode(SDL_FALSE);
      SDL_SetWindowGrab(window, SDL_FALSE);
    }
    if (textInputOn) SDL_StopTextInput();
    if (accel) SDL_SensorClose(accel);
    if (pad) SDL_GameControllerClose(pad);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (sdlUp) SDL_Quit();
  }

  void OpenFirstPad() {
    if (pad) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      if ((pad = SDL_GameControllerOpen(i))) {
        padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        padAccel = SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL) == SDL_TRUE;
        padAccelOn = false;
        return;
      }
    }
  }

  void ClosePad() {
    if (pad) SDL_GameControllerClose(pad);
    pad = nullptr;
    padId = -1;
    padAccel = padAccelOn = false;
  }

  void OpenAccelerometer() {
    if (accel) return;
    for (int i = 0; i < SDL_NumSensors(); ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL && (accel = SDL_SensorOpen(i))) return;
  }

  // Tilt steering reads the device's sensor, else a pad's; with neither it reads nothing.
  void ReadAccelerometer(InputDevices& in) {
    float data[3] = {0.0f, 0.0f, 0.0f};
    if (accel && SDL_SensorGetData(accel, data, 3) == 0) {
      in.SetAccelerometer(true, AccelerationInG(data));
      return;
    }
    if (pad && padAccel) {
      // A pad's sensor costs battery: on only while the game listens.
      const bool want = in.accelerometerEnabled();
      if (want != padAccelOn) {
        SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, want ? SDL_TRUE : SDL_FALSE);
        padAccelOn = want;
      }
      if (padAccelOn && SDL_GameControllerGetSensorData(pad, SDL_SENSOR_ACCEL, data, 3) == 0) {
        in.SetAccelerometer(true, AccelerationInG(data));
      } else {
        in.SetAccelerometer(true, Vector3::zero);
      }
      return;
    }
    in.SetAccelerometer(false);
  }
};

DesktopBackend::DesktopBackend() : impl_(std::make_unique<Impl>()) {}
DesktopBackend::~DesktopBackend() = default;

bool DesktopBackend::isOpen() const { return impl_->window != nullptr; }

bool DesktopBackend::Open(const WindowOptions& o, std::string& error) {
  Impl& I = *impl_;
  if (I.window) return true;
  // Left to itself SDL falls back to an off-screen driver when there is no display, and its
  // Wayland probe prints to stderr. Ask for the display the session has; an explicit
  // SDL_VIDEODRIVER (kmsdrm on a console, offscreen for tools) is honoured as given.
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (!forced || !*forced) {
    std::string drivers;
    if (const char* d = std::getenv("DISPLAY"); d && *d) drivers = "x11";
    if (const char* d = std::getenv("WAYLAND_DISPLAY"); d && *d) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display available (") + SDL_GetError() + ")";
    return false;
  }
  I.sdlUp = true;
  // Pads are a bonus: a machine without the subsystem still plays with the keyboard.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_InitSubSystem(SDL_INIT_SENSOR);

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.depthBuffer ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  const int w = std::clamp(o.width, 64, 16384), h = std::clamp(o.height, 64, 16384);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (o.samples > 1) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::min(o.samples, 16));
  }
  I.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!I.window && o.samples > 1) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    I.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  }
  if (!I.window) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return false;
  }
  I.context = SDL_GL_CreateContext(I.window);
  if (!I.context && o.samples > 1) {
    // Some drivers only refuse the multisampled format when the context is made.
    SDL_DestroyWindow(I.window);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    I.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    I.context = I.window ? SDL_GL_CreateContext(I.window) : nullptr;
  }
  if (!I.context) {
    error = std::string("OpenGL 3.3 is not available (") + SDL_GetError() + ")";
    return false;
  }
  SDL_GL_MakeCurrent(I.window, I.context);
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is not available (the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10) + ")";
    return false;
  }
  SetVSync(o.vsync);
  I.mouseAsTouch = o.mouseAsTouch;
  // SDL starts with text input on; it is only wanted while a text field has focus (on a phone it
  // brings up the on-screen keyboard).
  SDL_StopTextInput();
  I.textInputOn = false;
  I.OpenFirstPad();
  I.OpenAccelerometer();
  InputDevices::current().SetGamepadConnected(I.pad != nullptr);
  UpdateSize();
  return true;
}

void DesktopBackend::SetVSync(bool on) {
  if (!impl_->context) return;
  // Not every driver lets the interval change; the frame then simply runs as the driver does.
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void DesktopBackend::UpdateSize() {
  Impl& I = *impl_;
  if (!I.window) return;
  SDL_GetWindowSize(I.window, &I.windowW, &I.windowH);
  SDL_GL_GetDrawableSize(I.window, &drawableW_, &drawableH_);
  I.windowW = std::max(1, I.windowW);
  I.windowH = std::max(1, I.windowH);
  drawableW_ = std::max(1, drawableW_);
  drawableH_ = std::max(1, drawableH_);
  InputDevices::current().SetScreenSize(drawableW_, drawableH_);
}

bool DesktopBackend::PumpEvents() {
  Impl& I = *impl_;
  InputDevices& in = InputDevices::current();
  if (!I.window) return false;
  // Window points to drawable pixels, origin bottom-left as the game measures the screen.
  auto toPixels = [&](float x, float y) {
    const float sx = static_cast<float>(drawableW_) / I.windowW, sy = static_cast<float>(drawableH_) / I.windowH;
    return Vector2(x * sx, (I.windowH - y) * sy);
  };
  // Text input follows the focused field, as the frame just run left it.
  if (const bool want = I.text.Sync(); want != I.textInputOn) {
    if (want) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
    I.textInputOn = want;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            UpdateSize();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Releases made while another window has focus never arrive: let go of everything now.
            in.ResetAll();
            I.text.ForgetHeldKeys();
            I.fingerDown = false;
            I.fingers.clear();
            Cursor::SetFocused(false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Cursor::SetFocused(true);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        I.text.OnKey(KeyOf(e.key.keysym.scancode), EditKeyOf(e.key.keysym.scancode), e.type == SDL_KEYDOWN,
                     e.key.repeat != 0);
        break;
      case SDL_TEXTINPUT:
        I.text.OnText(e.text.text);
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // real touches arrive as fingers
        const Vector2 p = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        in.SetMousePosition(p);
        const float sx = static_cast<float>(drawableW_) / I.windowW, sy = static_cast<float>(drawableH_) / I.windowH;
        in.AddMouseDelta(Vector2(e.motion.xrel * sx, -e.motion.yrel * sy));
        if (I.mouseAsTouch && I.fingerDown) in.MoveTouch(0, p);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const Vector2 p = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        in.SetMousePosition(p);
        if (I.mouseAsTouch && e.button.button == SDL_BUTTON_LEFT) {
          if (down && !I.fingerDown) in.BeginTouch(0, p);
          if (!down && I.fingerDown) in.EndTouch(0);
          I.fingerDown = down;
          break;
        }
        MouseButton b;
        if (MouseButtonOf(e.button.button, b)) in.SetMouseButton(b, down);
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // The game's zoom expects wheel units of 120 per notch.
        in.AddScroll(Vector2(e.wheel.preciseX * 120.0f * flip, e.wheel.preciseY * 120.0f * flip));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vector2 p = TouchToPixels(e.tfinger.x, e.tfinger.y, drawableW_, drawableH_);
        if (e.type == SDL_FINGERDOWN) {
          const int id = I.nextFinger++;
          if (I.nextFinger > 1000000) I.nextFinger = 1;
          I.fingers[e.tfinger.fingerId] = id;
          in.BeginTouch(id, p);
          break;
        }
        auto it = I.fingers.find(e.tfinger.fingerId);
        if (it == I.fingers.end()) break;
        if (e.type == SDL_FINGERMOTION) {
          in.MoveTouch(it->second, p);
        } else {
          in.EndTouch(it->second);
          I.fingers.erase(it);
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        I.OpenFirstPad();
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (I.pad && e.cdevice.which == I.padId) {
          I.ClosePad();
          in.SetGamepadConnected(false);
          I.OpenFirstPad();
        }
        break;
      default:
        break;
    }
  }

  ApplyCursor();
  I.ReadAccelerometer(in);

  // The pad is read as a state, not from events, so a missed event never leaves a stick held.
  if (I.pad) {
    in.SetGamepadConnected(true);
    SDL_GameController* p = I.pad;
    // SDL's stick y grows downwards; the game's grows upwards.
    in.SetGamepadStick(GamepadStick::Left, Vector2(Axis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX)),
                                                   -Axis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY))));
    in.SetGamepadStick(GamepadStick::Right, Vector2(Axis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_RIGHTX)),
                                                    -Axis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_RIGHTY))));
    in.SetGamepadTrigger(GamepadTrigger::Left, Axis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
    in.SetGamepadTrigger(GamepadTrigger::Right, Axis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
    for (const PadButton& b : kPadButtons) in.SetGamepadButton(b.button, SDL_GameControllerGetButton(p, b.sdl) != 0);
  }
  return !quit_;
}

void DesktopBackend::ApplyCursor() {
  Impl& I = *impl_;
  // With on-screen controls the mouse is a finger: it must stay free to press them.
  const CursorLockMode lock = I.mouseAsTouch ? CursorLockMode::None : Cursor::effectiveLockState();
  const bool visible = I.mouseAsTouch || Cursor::effectiveVisible();
  if (lock != I.appliedLock) {
    // Relative mode hides the pointer and reports only its movement, which is what the mouse orbit
    // wants; a confined pointer stays visible inside the window.
    SDL_SetRelativeMouseMode(lock == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(I.window, lock == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    // Switching warps the pointer; that jump is no movement of the player's.
    InputDevices::current().SetMouseDelta(Vector2(0.0f, 0.0f));
    I.appliedLock = lock;
  }
  if (visible != I.appliedVisible && lock != CursorLockMode::Locked) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    I.appliedVisible = visible;
  }
}

void DesktopBackend::SetTitle(const std::string& title) {
  if (impl_->window) SDL_SetWindowTitle(impl_->window, title.c_str());
}

void DesktopBackend::Present() {
  if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

bool DesktopBackend::Capture(Screenshot& out) const {
  if (!impl_->context) return false;
  const int width = drawableW_, height = drawableH_;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(height));
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL reads bottom-up; pictures are stored top-down.
  out.width = width;
  out.height = height;
  out.rgba.resize(raw.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&out.rgba[static_cast<std::size_t>(y) * row], &raw[static_cast<std::size_t>(height - 1 - y) * row],
                row);
  return true;
}

}  // namespace engine
