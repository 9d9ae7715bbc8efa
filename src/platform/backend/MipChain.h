#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace engine {

// One level of an 8-bit image, `channels` bytes a texel, rows top to bottom.
struct MipLevel {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// The next level down: half the size (at least 1), each texel the rounded mean of a 2x2 block; an
// odd last row or column folds into the texels beside it.
MipLevel HalveMipLevel(const MipLevel& level, int channels);

// Uploads 8-bit pixels with every mip level made by HalveMipLevel into the bound GL_TEXTURE_2D.
// glGenerateMipmap does the same filter, but a software renderer runs it as draws with shaders of
// their own, compiled the first time each texture format is seen: tens of milliseconds that would
// land on the first frame of a scene.
void UploadMipChain(GLint internalFormat, GLenum format, int width, int height, int channels,
                    const std::uint8_t* pixels);

}  // namespace engine
