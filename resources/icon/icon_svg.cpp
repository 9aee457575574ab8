#include "resources/icon/icon_svg.h"

#include <cstdio>
#include <vector>

#include "resources/icon/icon_scene.h"

namespace icon {
namespace {

// Enough digits that every coordinate is the design's to a thousandth of a pixel.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string Colour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

std::string Element(const Layer& l) {
  const std::string colour = Colour(l.rgb);
  switch (l.shape) {
    case Shape::kTile:
      return "<rect width=\"" + Number(l.x1) + "\" height=\"" + Number(l.y1) + "\" rx=\"" + Number(l.size) +
             "\" fill=\"" + colour + "\"/>";
    case Shape::kDisc:
      return "<circle cx=\"" + Number(l.x0) + "\" cy=\"" + Number(l.y0) + "\" r=\"" + Number(l.size) +
             "\" fill=\"" + colour + "\"/>";
    case Shape::kOrbit:
      return "<ellipse cx=\"" + Number(l.x0) + "\" cy=\"" + Number(l.y0) + "\" rx=\"" + Number(l.x1) +
             "\" ry=\"" + Number(l.y1) + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
             Number(2 * l.size) + "\"/>";
    case Shape::kSegment:
      // A round-capped line is the segment's stadium shape exactly.
      return "<line x1=\"" + Number(l.x0) + "\" y1=\"" + Number(l.y0) + "\" x2=\"" + Number(l.x1) + "\" y2=\"" +
             Number(l.y1) + "\" stroke=\"" + colour + "\" stroke-width=\"" + Number(2 * l.size) +
             "\" stroke-linecap=\"round\"/>";
  }
  return "";
}

}  // namespace

std::string DrawIconSvg() {
  const std::string side = Number(kIconSize);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
                    "\" viewBox=\"0 0 " + side + " " + side + "\">\n";
  for (const Layer& layer : IconScene(kIconSize, false)) svg += "  " + Element(layer) + "\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace icon
