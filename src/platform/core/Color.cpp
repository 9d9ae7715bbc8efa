/*
 * Converts colours to and from hex text and between RGB and HSV. ToHex goes through Color32, so
 * its clamping and rounding are those of that type, and its eight digits can be read back by
 * TryParseHex. Hue is a fraction of a full turn, split into six sectors.
 */
#include "platform/core/Color.h"

#include <cmath>
#include <ostream>

namespace engine {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool Color::TryParseHex(std::string_view text, Color& out) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  const std::size_t n = text.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int digits[8] = {};
  for (std::size_t i = 0; i < n; ++i) {
    digits[i] = HexDigit(text[i]);
    if (digits[i] < 0) return false;
  }
  // Alpha stays 255, opaque, when the text has only three or six digits.
  int channel[4] = {255, 255, 255, 255};
  if (n <= 4) {
    for (std::size_t i = 0; i < n; ++i) channel[i] = digits[i] * 17;  // #RGB: each digit doubled
  } else {
    for (std::size_t i = 0; i < n / 2; ++i) channel[i] = digits[2 * i] * 16 + digits[2 * i + 1];
  }
  out = Color(channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, channel[3] / 255.0f);
  return true;
}

std::string Color::ToHex() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const Color32 c(*this);
  const std::uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
  std::string s = "#";
  for (std::uint8_t v : bytes) {
    s += kDigits[v >> 4];
    s += kDigits[v & 15];
  }
  return s;
}

Color Color::HSVToRGB(float h, float s, float v) {
  if (s == 0.0f) return {v, v, v, 1.0f};
  if (v == 0.0f) return {0.0f, 0.0f, 0.0f, 1.0f};
  // Any hue is wrapped into one turn, so 1.25 acts as 0.25: h6 is 1.5, sector 1, f 0.5, and with s
  // and v at 1 the result is (0.5, 1, 0).
  const float h6 = Mathf::Repeat(h, 1.0f) * 6.0f;
  int sector = static_cast<int>(std::floor(h6));
  const float f = h6 - static_cast<float>(sector);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  // Repeat may return exactly 1, making the sector 6; the modulo takes it back to red.
  switch (sector % 6) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
  }
}

void Color::RGBToHSV(const Color& c, float& h, float& s, float& v) {
  const float mx = c.maxColorComponent();
  const float mn = Mathf::Min(Mathf::Min(c.r, c.g), c.b);
  const float d = mx - mn;
  v = mx;
  s = mx > 0.0f ? d / mx : 0.0f;
  // Greys have no hue, and d would be a zero divisor below.
  if (d <= 0.0f) {
    h = 0.0f;
    return;
  }
  float hh;
  if (mx == c.r) hh = (c.g - c.b) / d;
  else if (mx == c.g) hh = 2.0f + (c.b - c.r) / d;
  else hh = 4.0f + (c.r - c.g) / d;
  hh /= 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, wrapped to 0.917.
  if (hh < 0.0f) hh += 1.0f;
  h = hh;
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
