#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Straight-alpha RGBA8 pixels, rows top first.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Rasterises an SVG file with librsvg at the pixel size of its width/height (the viewBox size when
// it has none), scaled by `scale`. False, with `error` set, when the file cannot be read or drawn.
// `unscaledWidth`/`unscaledHeight`, when given, receive that size before scaling (rounded pixels).
bool RasteriseSvg(const std::filesystem::path& file, RgbaImage& out, std::string& error, float scale = 1.0f,
                  int* unscaledWidth = nullptr, int* unscaledHeight = nullptr);
// The same with the scale picked from that unscaled size (width, height) once the file is read,
// for art drawn at a given screen size.
bool RasteriseSvg(const std::filesystem::path& file, RgbaImage& out, std::string& error,
                  const std::function<float(int width, int height)>& chooseScale, int* unscaledWidth = nullptr,
                  int* unscaledHeight = nullptr);

// Writes straight-alpha RGBA8 as a PNG (for looking at the art and the atlas). False on failure.
bool WriteRgbaPng(const std::filesystem::path& file, const RgbaImage& image);

}  // namespace engine
