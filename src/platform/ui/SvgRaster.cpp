/*
 * Renders an SVG file through librsvg and cairo into tightly packed RGBA8 pixels with straight
 * alpha, and writes such pixels to a PNG. The two directions mirror each other: cairo works with
 * premultiplied colour and padded rows, so one divides by alpha and the other multiplies by it.
 * Failures return false; rasterising also fills in an error text and leaves the output image
 * untouched.
 */
#include "platform/ui/SvgRaster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Frees the error on every return path. The message falls back to a fixed text when the library
// set none.
struct GErrorHolder {
  GError* error = nullptr;
  ~GErrorHolder() {
    if (error) g_error_free(error);
  }
  std::string message() const { return error && error->message ? error->message : "unknown error"; }
};

}  // namespace

bool RasteriseSvg(const std::filesystem::path& file, RgbaImage& out, std::string& error, float scale,
                  int* unscaledWidth, int* unscaledHeight) {
  return RasteriseSvg(file, out, error, [scale](int, int) { return scale; }, unscaledWidth, unscaledHeight);
}

bool RasteriseSvg(const std::filesystem::path& file, RgbaImage& out, std::string& error,
                  const std::function<float(int width, int height)>& chooseScale, int* unscaledWidth,
                  int* unscaledHeight) {
  GErrorHolder gerr;
  RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &gerr.error);
  if (!handle) {
    error = gerr.message();
    return false;
  }
  double w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
    // No absolute width/height: fall back to the viewBox, which our art always has.
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength lw, lh;
    RsvgRectangle viewBox;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lw, &hasHeight, &lh, &hasViewBox, &viewBox);
    // Without a viewBox either, the size stays unusable and the check below rejects the file.
    if (hasViewBox) {
      w = viewBox.width;
      h = viewBox.height;
    }
  }
  const int unscaledW = static_cast<int>(std::lround(w)), unscaledH = static_cast<int>(std::lround(h));
  float scale = chooseScale ? chooseScale(unscaledW, unscaledH) : 1.0f;
  // Written as a negated comparison so that NaN fails it too. Zero, negative and infinite scales
  // also fall back to 1.
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  // Scales the exact size, not the rounded one: 10.4 at scale 2 gives 21 pixels, not 20. A tiny
  // result is raised to 1 pixel, while an empty size stays 0 and is rejected.
  const int pw = w > 0.0 ? std::max(1, static_cast<int>(std::lround(w * scale))) : 0;
  const int ph = h > 0.0 ? std::max(1, static_cast<int>(std::lround(h * scale))) : 0;
  if (pw <= 0 || ph <= 0 || pw > 8192 || ph > 8192) {
    g_object_unref(handle);
    error = "no usable size (give the svg a width and height or a viewBox)";
    return false;
  }

  // Set before drawing, so the caller gets these sizes even when rendering then fails.
  if (unscaledWidth) *unscaledWidth = unscaledW;
  if (unscaledHeight) *unscaledHeight = unscaledH;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  // The viewport does the scaling: librsvg fits the document into it.
  const RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerr.error);
  // Both are released before the result is tested, so either path has only the surface left to
  // destroy.
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!drawn) {
    cairo_surface_destroy(surface);
    error = gerr.message();
    return false;
  }
  // Cairo must finish pending drawing before its pixel memory is read directly.
  cairo_surface_flush(surface);

  // Cairo keeps premultiplied ARGB in native-endian 32-bit words; the atlas is straight RGBA8.
  out.width = pw;
  out.height = ph;
  out.pixels.assign(static_cast<std::size_t>(pw) * ph * 4, 0);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < ph; ++y) {
    // Source rows are stride bytes apart, which may exceed pw * 4; the output has no such padding.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * pw * 4;
    for (int x = 0; x < pw; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      // Avoids dividing by zero; the pixel keeps the zeros from assign.
      if (a == 0) continue;
      const std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // Undoes the premultiplication, with a / 2 added to round to nearest: a stored 64 at alpha
      // 128 gives 16384 / 128 = 128. The cap keeps the result within a byte.
      dst[x * 4 + 0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (r * 255 + a / 2) / a));
      dst[x * 4 + 1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (g * 255 + a / 2) / a));
      dst[x * 4 + 2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (b * 255 + a / 2) / a));
      dst[x * 4 + 3] = static_cast<std::uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

bool WriteRgbaPng(const std::filesystem::path& file, const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t a = src[x * 4 + 3];
      // Premultiplies with rounding: 128 at alpha 128 gives 16511 / 255 = 64. At alpha 0 the
      // colour becomes 0 and is lost.
      const std::uint32_t r = (src[x * 4 + 0] * a + 127) / 255;
      const std::uint32_t g = (src[x * 4 + 1] * a + 127) / 255;
      const std::uint32_t b = (src[x * 4 + 2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Tells cairo that the pixels were changed behind its back, which it requires before it uses the
  // surface again.
  cairo_surface_mark_dirty(surface);
  const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace engine
