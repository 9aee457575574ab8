// The icon at the icon theme's sizes and as SVG: every picture is the .ico's
// artwork, the small ones hinted to stay crisp, and the SVG draws what the
// PNG images show.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "resources/icon/icon_art.h"
#include "resources/icon/icon_scene.h"
#include "resources/icon/icon_svg.h"

namespace {

const int kThemeSizes[] = {16, 24, 32, 48, 64, 128, 256};

uint32_t Rgb(const icon::RgbaImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

int Alpha(const icon::RgbaImage& image, int x, int y) {
  return image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3];
}

TEST(IconTheme, EveryImageIsTheRoundedTileAtItsSize) {
  for (int side : kThemeSizes) {
    SCOPED_TRACE("side " + std::to_string(side));
    const icon::RgbaImage image = icon::DrawIconRgba(side);
    ASSERT_EQ(image.width, side);
    ASSERT_EQ(image.height, side);
    ASSERT_EQ(image.rgba.size(), static_cast<size_t>(side * side * 4));
    // The rounded corners mostly see through (smoothed: a corner pixel of a
    // small image is partly covered); the edges' middles and the centre do not.
    for (int corner : {0, side - 1}) {
      EXPECT_LT(Alpha(image, corner, 0), 128);
      EXPECT_LT(Alpha(image, corner, side - 1), 128);
    }
    EXPECT_EQ(Alpha(image, side / 2, 0), 255);
    EXPECT_EQ(Alpha(image, 0, side / 2), 255);
    EXPECT_EQ(Alpha(image, side / 2, side / 2), 255);
  }
}

TEST(IconTheme, ThirtyTwoPixelImageIsThe256ColourImageOfTheIco) {
  const icon::IndexedImage ico = icon::DrawIcon256Colours();
  const icon::RgbaImage png = icon::DrawIconRgba(icon::kIconSize);
  ASSERT_EQ(png.width, ico.width);
  for (int y = 0; y < ico.height; ++y) {
    for (int x = 0; x < ico.width; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      const size_t at = static_cast<size_t>(y * ico.width + x);
      // The mask keeps the pixels the tile covers at least half of.
      EXPECT_EQ(ico.transparent[at] != 0, Alpha(png, x, y) < 128);
      if (!ico.transparent[at]) {
        EXPECT_EQ(Rgb(png, x, y), ico.palette[ico.pixels[at]]);
      }
    }
  }
}

TEST(IconTheme, SmallImagesKeepTheAxisAndTheDiscsCrisp) {
  // At 16 and 24 pixels the major axis is a single row of its own colour
  // between plain tile, not a smear over two rows, and each disc has a pixel
  // of its full colour at its centre.
  for (int side : {16, 24}) {
    SCOPED_TRACE("side " + std::to_string(side));
    const icon::RgbaImage image = icon::DrawIconRgba(side);
    const std::vector<icon::Layer> scene = icon::IconScene(side, true);
    const uint32_t tile = scene[0].rgb;
    const icon::Layer& axis = scene[1];
    const int row = static_cast<int>(axis.y0);
    const int column = static_cast<int>((axis.x0 + axis.x1) / 2);  // between the foci
    EXPECT_EQ(Rgb(image, column, row), axis.rgb);
    EXPECT_EQ(Rgb(image, column, row - 1), tile);
    EXPECT_EQ(Rgb(image, column, row + 1), tile);
    for (const icon::Layer& layer : scene) {
      if (layer.shape != icon::Shape::kDisc) continue;
      EXPECT_EQ(Rgb(image, static_cast<int>(layer.x0), static_cast<int>(layer.y0)), layer.rgb)
          << "disc at " << layer.x0 << "," << layer.y0;
    }
  }
}

// The SVG as rsvg-convert draws it, `side` pixels square, or empty.
icon::RgbaImage RenderSvg(const std::string& svg, int side, std::string* error) {
  char folder[] = "/tmp/kelvane-icon-svg-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    *error = "no temporary folder";
    return {};
  }
  const std::string in = std::string(folder) + "/kelvane.svg", out = std::string(folder) + "/kelvane.png";
  std::ofstream(in) << svg;
  const std::string command = "rsvg-convert --width=" + std::to_string(side) + " --height=" +
                              std::to_string(side) + " --output=" + out + " " + in;
  icon::RgbaImage image;
  if (std::system(command.c_str()) != 0) {
    *error = "rsvg-convert failed (package librsvg2-bin; scripts/setup --tests installs it)";
  } else {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, out.c_str()) != 0) {
      png.format = PNG_FORMAT_RGBA;
      image.width = static_cast<int>(png.width);
      image.height = static_cast<int>(png.height);
      image.rgba.resize(PNG_IMAGE_SIZE(png));
      if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) image = {};
    }
    if (image.width == 0) *error = "cannot read what rsvg-convert wrote";
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(folder);
  return image;
}

TEST(IconTheme, SvgDrawsThePictureOfThePngImages) {
  const std::string svg = icon::DrawIconSvg();
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
  for (int side : {64, 256}) {
    SCOPED_TRACE("side " + std::to_string(side));
    std::string error;
    const icon::RgbaImage drawn = RenderSvg(svg, side, &error);
    ASSERT_EQ(drawn.width, side) << error;
    const icon::RgbaImage expected = icon::DrawIconRgba(side);
    // Both smooth the edges their own way: compare colours over black
    // (premultiplied), allowing for edges, and demand near-identity overall.
    long total = 0;
    int far = 0;
    for (size_t i = 0; i < expected.rgba.size(); i += 4) {
      int worst = 0;
      for (size_t c = 0; c < 3; ++c) {
        const int a = expected.rgba[i + c] * expected.rgba[i + 3] / 255;
        const int b = drawn.rgba[i + c] * drawn.rgba[i + 3] / 255;
        worst = std::max(worst, std::abs(a - b));
        total += std::abs(a - b);
      }
      if (worst > 64) ++far;
    }
    const size_t pixels = expected.rgba.size() / 4;
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(pixels * 3), 3.0) << "mean difference per channel";
    EXPECT_LT(far, static_cast<int>(pixels / 100)) << "pixels far from the PNG image";
  }
}

}  // namespace
