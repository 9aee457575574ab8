// The picture of Kelvane at work in docs/: it is what the program shows now
// (made again the way the kelvane_redraw_screenshot target makes it), and the
// README shows it right under its two commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/export/export_runner.h"

namespace {

const char kPicture[] = "docs/kelvane-at-work.png";

std::string SourcePath(const std::string& relative) {
  return std::string(KELVANE_CONFIGURED_SOURCE_DIR) + "/" + relative;
}

// Whether `picture` has the colour of `other`'s pixel (x, y) at (x, y) or at
// one of its eight neighbours: a line drawn one pixel thinner or an edge one
// pixel over still finds its colour beside it.
bool ColourNearby(const DecodedPng& picture, const DecodedPng& other, int x, int y) {
  const uint8_t* wanted = &other.rgb[3 * (static_cast<size_t>(y) * other.width + x)];
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) continue;
      const uint8_t* p = &picture.rgb[3 * (static_cast<size_t>(ny) * picture.width + nx)];
      if (p[0] == wanted[0] && p[1] == wanted[1] && p[2] == wanted[2]) return true;
    }
  }
  return false;
}

TEST(Screenshot, DocsPictureIsWhatTheProgramShowsNow) {
  char work[] = "/tmp/kelvane-screenshot-XXXXXX";
  ASSERT_NE(mkdtemp(work), nullptr);
  const std::string made = std::string(work) + "/picture.png";
  const std::string command = std::string("\"") + KELVANE_CMAKE_COMMAND + "\" -DEXPORT=" + KELVANE_EXPORT_PATH +
                              " -DCOMPOSE=" + KELVANE_COMPOSE_PATH + " -DWORK=" + work + "/frames" +
                              " -DOUTPUT=" + made + " -P " + KELVANE_SCREENSHOT_SCRIPT;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const DecodedPng now = ReadPng(made);
  const DecodedPng committed = ReadPng(SourcePath(kPicture));
  std::system(("rm -rf " + std::string(work)).c_str());
  ASSERT_TRUE(now.ok) << now.error;
  ASSERT_TRUE(committed.ok) << committed.error;
  const std::string redraw = "; rebuild it with the kelvane_redraw_screenshot target";
  ASSERT_EQ(committed.width, now.width) << redraw;
  ASSERT_EQ(committed.height, now.height) << redraw;
  // The same windows, frame and layout. A little room for a font or
  // rasteriser of another version drawing some edges differently, and for
  // wide lines whose width another release of the GL rounds to a pixel
  // less: a pixel counts as differing only where neither picture has the
  // other's colour within a pixel of it.
  size_t differing = 0;
  for (int y = 0; y < now.height; ++y) {
    for (int x = 0; x < now.width; ++x) {
      if (!ColourNearby(committed, now, x, y) || !ColourNearby(now, committed, x, y)) ++differing;
    }
  }
  const size_t pixels = static_cast<size_t>(now.width) * now.height;
  EXPECT_LE(differing, pixels / 200) << differing << " of " << pixels << " pixels differ" << redraw;
}

TEST(Screenshot, ReadmeShowsItRightUnderItsTwoCommands) {
  std::ifstream in(SourcePath("README.md"));
  ASSERT_TRUE(in) << "no README.md";
  std::string line;
  // The first code block: the two commands.
  while (std::getline(in, line) && line.rfind("```", 0) != 0) {
  }
  std::string commands;
  while (std::getline(in, line) && line.rfind("```", 0) != 0) commands += line + "\n";
  EXPECT_EQ(commands, "scripts/run\nscripts/test\n");
  // Then, after at most a blank line, the picture.
  while (std::getline(in, line) && line.empty()) {
  }
  EXPECT_EQ(line.rfind("![", 0), 0u) << "the line under the commands: " << line;
  EXPECT_NE(line.find(std::string("](") + kPicture + ")"), std::string::npos) << line;
  EXPECT_EQ(access(SourcePath(kPicture).c_str(), R_OK), 0) << kPicture;
}

}  // namespace
