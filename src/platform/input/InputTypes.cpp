/*
 * Translates between Key values and the names used in binding paths. KeyName indexes a table
 * directly, while KeyFromName folds its input, strips a digit prefix, then searches the same table
 * and finally the aliases. The tables are constant, so no state passes between calls.
 */
#include "platform/input/InputTypes.h"

#include <string>

namespace engine {

namespace {

// Control names as binding paths spell them, indexed by Key.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "upArrow", "downArrow", "leftArrow", "rightArrow",
    "space", "enter", "escape", "tab", "backspace",
    "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
};

// Other spellings people and scenario files use for the same keys (already folded).
struct Alias {
  std::string_view name;
  Key key;
};
constexpr Alias kAliases[] = {
    {"up", Key::UpArrow},         {"down", Key::DownArrow},       {"left", Key::LeftArrow},
    {"right", Key::RightArrow},   {"return", Key::Enter},         {"esc", Key::Escape},
    {"leftcontrol", Key::LeftCtrl}, {"rightcontrol", Key::RightCtrl}, {"spacebar", Key::Space},
};

// Drops separators and lowers ASCII letters, so "Left_Shift" and "leftShift" both become
// "leftshift". Other bytes pass unchanged.
std::string Fold(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '-' || c == '\t') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

}  // namespace

std::string_view KeyName(Key key) {
  const auto i = static_cast<std::size_t>(key);
  // Key::Count or a value beyond it gives an empty name instead of a read past the table.
  return i < kKeyCount ? kKeyNames[i] : std::string_view{};
}

Key KeyFromName(std::string_view name) {
  std::string folded = Fold(name);
  if (folded.empty()) return Key::None;
  // "Digit1" and "Alpha1" (the two engine spellings of the top-row digits) are just "1".
  for (std::string_view prefix : {std::string_view("digit"), std::string_view("alpha")}) {
    // The exact length admits one character after the prefix: "digit1" (6 = 5 + 1) becomes "1",
    // while "digit12" stays whole.
    if (folded.size() == prefix.size() + 1 && folded.compare(0, prefix.size(), prefix) == 0) {
      folded.erase(0, prefix.size());
    }
  }
  // Starts at 1 to skip None's empty entry. Table names are folded too, since "upArrow" holds a
  // capital the input has lost.
  for (std::size_t i = 1; i < kKeyCount; ++i)
    if (Fold(kKeyNames[i]) == folded) return static_cast<Key>(i);
  for (const Alias& a : kAliases)
    if (a.name == folded) return a.key;
  return Key::None;
}

}  // namespace engine
