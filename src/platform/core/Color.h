/*
 * Provides a float RGBA colour for arithmetic and an 8-bit one for compact storage, with explicit
 * conversions between them because going to bytes loses range and precision. The float operators
 * work on all four components and do not clamp, so the sum of two opaque colours has alpha 2.
 * Clamping happens on the way into Color32, or on the factor in Lerp.
 */
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/core/Mathf.h"
#include "platform/core/Vector4.h"

namespace engine {

// Linear RGBA colour, components nominally 0..1 (not clamped: HDR and tints may exceed 1).
struct Color {
  // A default colour is fully transparent, while the three-component constructor gives alpha 1.
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  explicit constexpr operator Vector4() const { return {r, g, b, a}; }

  // Unity's palette; note its yellow is (1, 0.92, 0.016), not pure (1, 1, 0).
  static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;

  // The index is not checked: whatever is not 0, 1 or 2 gives alpha.
  constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

  // The weights add up to 1, so a grey maps to its own level; pure green gives 0.587. Alpha is
  // ignored.
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

  static constexpr Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  // A t outside 0..1 extrapolates: from 0 to 1 at t 1.5 gives 1.5.
  static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }

  // "#RRGGBB", "#RRGGBBAA", "#RGB" or "#RGBA" (the '#' optional, hex digits either case). On
  // anything else returns false and leaves out untouched.
  static bool TryParseHex(std::string_view text, Color& out);
  // "#RRGGBBAA", components clamped into 0..1 and rounded.
  std::string ToHex() const;

  // HSV with all three in 0..1, as Unity's Color.HSVToRGB / RGBToHSV.
  static Color HSVToRGB(float h, float s, float v);
  // Alpha is not carried through, and HSVToRGB returns alpha 1, so a caller doing a round trip
  // must restore it.
  static void RGBToHSV(const Color& c, float& h, float& s, float& v);
};

// Defined after the struct because constants of type Color need the complete type; inline lets
// many source files include the definitions without duplicate symbols.
inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// Written as fractions of 255 so that Color32 gets exactly 235 and 4.
inline constexpr Color Color::yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
// Componentwise, as for a tint: white leaves the other colour unchanged, and alphas multiply too.
constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
// Alpha is scaled as well, so half of an opaque colour has alpha 0.5.
constexpr Color operator*(const Color& x, float k) { return {x.r * k, x.g * k, x.b * k, x.a * k}; }
constexpr Color operator*(float k, const Color& x) { return {x.r * k, x.g * k, x.b * k, x.a * k}; }
constexpr Color operator/(const Color& x, float k) { return {x.r / k, x.g / k, x.b / k, x.a / k}; }
constexpr Color& operator+=(Color& x, const Color& y) { return x = x + y; }
constexpr Color& operator-=(Color& x, const Color& y) { return x = x - y; }
constexpr Color& operator*=(Color& x, const Color& y) { return x = x * y; }
constexpr Color& operator*=(Color& x, float k) { return x = x * k; }
// Approximate, as Unity (compared as Vector4).
constexpr bool operator==(const Color& x, const Color& y) { return Vector4(x) == Vector4(y); }
constexpr bool operator!=(const Color& x, const Color& y) { return !(x == y); }

// 8-bit RGBA colour (vertex colours, textures).
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Clamped into 0..1 and rounded, so 0.5 -> 128.
  explicit Color32(const Color& c)
      : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
  // A byte survives the trip to Color and back, but a float need not: 0.5 becomes 128, which reads
  // back as about 0.502.
  explicit constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  // Exact, unlike the comparison of Color.
  friend constexpr bool operator==(const Color32&, const Color32&) = default;

 private:
  // The clamp must come before the cast, which would otherwise wrap: 1.2 scales to 306 and would
  // be stored as 50.
  static std::uint8_t ToByte(float f) {
    return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(f) * 255.0f));
  }
};

std::ostream& operator<<(std::ostream& os, const Color& c);

}  // namespace engine
