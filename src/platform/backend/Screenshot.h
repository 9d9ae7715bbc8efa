#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// A captured frame: RGBA, rows top-down, as a picture file stores it.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  bool valid() const { return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4; }
  // Writes a PNG (alpha dropped: frames are opaque). False with a reason when it cannot.
  bool WritePng(const std::filesystem::path& file, std::string& error) const;
  // How many different RGB colours the frame holds: 1 means it is one flat fill (nothing drawn).
  std::size_t DistinctColors() const;
};

}  // namespace engine
