#include "platform/painter/icon_draw.h"

#include <cstdint>
#include <cstring>

namespace painter {

namespace {

// One channel premultiplied by alpha, rounded, as cairo's ARGB32 stores it.
uint32_t Premultiply(uint32_t channel, uint32_t alpha) { return (channel * alpha + 127) / 255; }

// The icon as a premultiplied ARGB32 surface; null when it has no pixels.
cairo_surface_t* IconSurface(const layer::IconImage& icon) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.argb.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.width, icon.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const uint32_t p = icon.argb[static_cast<size_t>(y) * static_cast<size_t>(icon.width) + static_cast<size_t>(x)];
      const uint32_t a = p >> 24;
      const uint32_t pixel = (a << 24) | (Premultiply((p >> 16) & 0xFF, a) << 16) |
                             (Premultiply((p >> 8) & 0xFF, a) << 8) | Premultiply(p & 0xFF, a);
      std::memcpy(data + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4, &pixel,
                  4);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

void DrawIcon(cairo_t* cr, const layer::IconImage& icon, int x, int y) {
  cairo_surface_t* image = IconSurface(icon);
  if (image == nullptr) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (icon.width != kIconSide || icon.height != kIconSide) {
    cairo_scale(cr, static_cast<double>(kIconSide) / icon.width, static_cast<double>(kIconSide) / icon.height);
  }
  cairo_set_source_surface(cr, image, 0, 0);
  // Whole source pixels, as the platform stretches icons.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, icon.width, icon.height);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

}  // namespace painter
