/*
 * Turns a captured RGBA frame into a PNG on disk and counts its distinct colours. Both methods
 * check valid() first, so their loops can step through rgba four bytes at a time without running
 * past its end.
 */
#include "platform/backend/Screenshot.h"

#include <algorithm>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace engine {

bool Screenshot::WritePng(const std::filesystem::path& file, std::string& error) const {
  if (!valid()) {
    error = "no frame to write";
    return false;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  // Encoded in memory and written here, so a failed write or close (a full disk) is seen.
  std::vector<unsigned char> png;
  // The encoder takes a plain function pointer, so the lambda captures nothing and reaches the
  // vector through context.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3) || png.empty()) {
    error = "cannot encode the frame as PNG";
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes the last buffered bytes and a failure there sets the stream's fail state, so
  // the check below has to come after it.
  if (out) out.close();
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

std::size_t Screenshot::DistinctColors() const {
  if (!valid()) return 0;
  std::vector<std::uint32_t> colors;
  colors.reserve(static_cast<std::size_t>(width) * height);
  // Each pixel packs into one integer, (255, 128, 0) as 0xFF8000; sorting then puts equal colours
  // side by side, as std::unique needs.
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    colors.push_back(static_cast<std::uint32_t>(rgba[i]) << 16 | static_cast<std::uint32_t>(rgba[i + 1]) << 8 |
                     rgba[i + 2]);
  std::sort(colors.begin(), colors.end());
  return static_cast<std::size_t>(std::unique(colors.begin(), colors.end()) - colors.begin());
}

}  // namespace engine
