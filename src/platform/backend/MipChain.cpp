/*
 * Builds a texture's mip levels on the CPU by repeated halving and uploads each one as it is made.
 * Only the current level is held, since each is computed from the one before it.
 */
#include "platform/backend/MipChain.h"

#include <algorithm>
#include <cstddef>

namespace engine {

MipLevel HalveMipLevel(const MipLevel& level, int channels) {
  MipLevel out;
  out.width = std::max(1, level.width / 2);
  out.height = std::max(1, level.height / 2);
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * channels, 0);
  auto at = [&](int x, int y, int c) {
    return level.pixels[(static_cast<std::size_t>(y) * level.width + x) * channels + c];
  };
  for (int y = 0; y < out.height; ++y) {
    // A 2x2 block, or 2x3 / 3x2 / 3x3 where an odd last row or column joins it.
    const int y0 = 2 * y, y1 = std::min(level.height, y == out.height - 1 ? level.height : 2 * y + 2);
    for (int x = 0; x < out.width; ++x) {
      // A width of 5 halves to 2: texel 0 averages columns 0 and 1, texel 1 averages columns 2 to
      // 4. A width of 1 keeps its single column.
      const int x0 = 2 * x, x1 = std::min(level.width, x == out.width - 1 ? level.width : 2 * x + 2);
      const int n = (x1 - x0) * (y1 - y0);
      for (int c = 0; c < channels; ++c) {
        int sum = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx) sum += at(sx, sy, c);
        // Adding n / 2 before dividing rounds to nearest: a sum of 10 over 4 texels gives 3, not
        // 2.
        out.pixels[(static_cast<std::size_t>(y) * out.width + x) * channels + c] =
            static_cast<std::uint8_t>((sum + n / 2) / n);
      }
    }
  }
  return out;
}

void UploadMipChain(GLint internalFormat, GLenum format, int width, int height, int channels,
                    const std::uint8_t* pixels) {
  // Rows are tightly packed. With GL's default alignment of 4, a row of 5 RGB texels would be read
  // as 16 bytes instead of 15.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  // This copies the full base image, so pixels must point to width * height * channels bytes.
  MipLevel level{width, height, {pixels, pixels + static_cast<std::size_t>(width) * height * channels}};
  int index = 0;
  // Runs until both sides are 1: an 8x2 image adds 4x1, 2x1 and 1x1, leaving index at 3.
  while (level.width > 1 || level.height > 1) {
    level = HalveMipLevel(level, channels);
    glTexImage2D(GL_TEXTURE_2D, ++index, internalFormat, level.width, level.height, 0, format, GL_UNSIGNED_BYTE,
                 level.pixels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, index);
  // Puts back GL's default, which other uploads may rely on.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace engine
