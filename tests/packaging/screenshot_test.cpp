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
  // rasteriser of another version drawing some edges differently.
  size_t differing = 0;
  for (size_t i = 0; i < now.rgb.size(); i += 3) {
    if (now.rgb[i] != committed.rgb[i] || now.rgb[i + 1] != committed.rgb[i + 1] ||
        now.rgb[i + 2] != committed.rgb[i + 2]) {
      ++differing;
    }
  }
  const size_t pixels = now.rgb.size() / 3;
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
