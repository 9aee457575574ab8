// kelvane-export animation, run as a user runs it: the animation, read back
// with giflib and libwebp, shows the program's own frames with the program's
// rhythm; bad requests are refused and a failed write leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/app/program_harness.h"
#include "tests/tools/export/animation/animation_reader.h"
#include "tests/tools/export/export_runner.h"

namespace {

namespace fs = std::filesystem;

// A small screen keeps every run short: the window is 102 pixels outside.
const std::string kScreen = "160x128";

// The colours the program draws flat, as its frames hold them: the clear
// colour, the centre marker (on the small screen it shows beside the
// attracting centre's sphere), the trace, the second-focus marker, the
// construction lines, the axis and directrix, the read-outs.
const uint32_t kFlatColours[] = {0x030303, 0x1ae6e6, 0xe66666, 0xcc66cc, 0x4ce666, 0x8099b2, 0xcce61a};

// A GIF of the playback keeps every other colour within this many steps in
// each channel.
constexpr int kGifChannelBound = 8;

uint32_t ColourAt(const std::vector<uint8_t>& rgb, size_t pixel) {
  return (uint32_t{rgb[pixel * 3]} << 16) | (uint32_t{rgb[pixel * 3 + 1]} << 8) | rgb[pixel * 3 + 2];
}

int ChannelError(uint32_t a, uint32_t b) {
  int error = 0;
  for (int shift : {0, 8, 16}) {
    error = std::max(error, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
  }
  return error;
}

std::string Join(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

std::string Shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& a : arguments) text += "'" + a + "' ";
  return text;
}

class ExportAnimation : public ScratchFolderTest {
 protected:
  // The program's frames, as 'frames' writes them for the same screen.
  std::vector<DecodedPng> ProgramFrames(const std::vector<int>& numbers) {
    const fs::path folder = root_ / "frames";
    const ExportResult r =
        RunExport({"frames", "--at", Join(numbers), "--out", folder.string(), "--screen", kScreen});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    std::vector<DecodedPng> pictures;
    for (int n : numbers) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%03d.png", n);
      pictures.push_back(ReadPng((folder / name).string()));
      EXPECT_TRUE(pictures.back().ok) << name << ": " << pictures.back().error;
    }
    return pictures;
  }

};

// Every frame of the animation against the program's frame; returns the
// largest channel error seen. WebP must be exact. A GIF must be exact for
// every flat colour and every colour its palette holds, and near for the rest.
int CompareFrames(const ReadAnimation& animation, const std::vector<DecodedPng>& program, bool gif) {
  int worst = 0;
  for (size_t i = 0; i < program.size() && i < animation.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const std::vector<uint8_t>& want = program[i].rgb;
    const std::vector<uint8_t>& got = animation.frames[i].rgb;
    EXPECT_EQ(animation.width, program[i].width);
    EXPECT_EQ(animation.height, program[i].height);
    if (got.size() != want.size()) {
      ADD_FAILURE() << "sizes differ";
      continue;
    }
    if (!gif) {
      EXPECT_TRUE(got == want) << "the WebP frame differs from the program's";
      continue;
    }
    for (size_t p = 0; p < want.size() / 3; ++p) {
      const uint32_t w = ColourAt(want, p), g = ColourAt(got, p);
      const bool flat = std::find(std::begin(kFlatColours), std::end(kFlatColours), w) != std::end(kFlatColours);
      const bool held = std::find(animation.palette.begin(), animation.palette.end(), w) != animation.palette.end();
      if (flat || held) {
        if (g != w) {
          ADD_FAILURE() << "pixel " << p << (flat ? " of a flat colour" : " of a palette colour") << " changed";
          return worst;
        }
      }
      worst = std::max(worst, ChannelError(w, g));
    }
  }
  return worst;
}

struct Choice {
  const char* file;
  std::vector<std::string> range;  // --from, --to, --every as given
  std::vector<int> frames;         // the frames they choose
  std::vector<int> durationsMs;
  bool gifExact;                   // few enough colours for the palette to hold them all
};

// A few ranges, in both formats: the frames chosen, each shown for 100 ms
// times the step, the last held, looping forever, each the program's own.
TEST_F(ExportAnimation, ChosenFramesWithTheProgramsRhythm) {
  const Choice choices[] = {
      {"first.webp", {"--to", "8"}, {1, 2, 3, 4, 5, 6, 7, 8}, {100, 100, 100, 100, 100, 100, 100, 2000}, false},
      {"end.gif", {"--from", "590"}, {590, 591, 592, 593, 594, 595, 596, 597, 598, 599},
       {100, 100, 100, 100, 100, 100, 100, 100, 100, 2000}, true},
      {"steps.gif", {"--from", "100", "--to", "130", "--every", "7"}, {100, 107, 114, 121, 128},
       {700, 700, 700, 700, 2000}, true},
      {"long-steps.webp", {"--from=550", "--every=25"}, {550, 575}, {2500, 2500}, false},
      {"one.gif", {"--from", "300", "--to", "300"}, {300}, {2000}, true},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(std::string(c.file) + " " + Shown(c.range));
    const fs::path file = root_ / c.file;
    std::vector<std::string> command = {"animation", "--out", file.string(), "--screen", kScreen};
    command.insert(command.end(), c.range.begin(), c.range.end());
    const ExportResult r = RunExport(command);
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "");

    const ReadAnimation animation = ReadAnimationFile(file.string());
    ASSERT_TRUE(animation.ok) << animation.error;
    EXPECT_EQ(animation.loopCount, 0) << "loops forever";
    ASSERT_EQ(animation.frames.size(), c.frames.size());
    std::vector<int> durations;
    for (const ReadFrame& f : animation.frames) durations.push_back(f.durationMs);
    EXPECT_EQ(durations, c.durationsMs);

    const bool gif = fs::path(c.file).extension() == ".gif";
    const int worst = CompareFrames(animation, ProgramFrames(c.frames), gif);
    if (gif && c.gifExact) {
      EXPECT_EQ(worst, 0) << "the palette holds every colour of these frames";
    }
    if (!gif) {
      for (const ReadFrame& f : animation.frames) EXPECT_TRUE(f.lossless);
    }
    fs::remove_all(root_ / "frames");
  }
}

// The animation's first frames against the frames the program presents
// when it runs directly, not through another export.
TEST_F(ExportAnimation, TheFramesAreTheProgramsOwn) {
  const fs::path file = root_ / "start.webp";
  const ExportResult r = RunExport({"animation", "--out", file.string(), "--to", "3", "--screen", kScreen});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "") << "three frames: no progress report";

  app_test::RunOptions options;
  options.config.screenWidth = 160;
  options.config.screenHeight = 128;
  options.hashFrames = false;
  options.keepFramesAt = {1, 2, 3};
  const app_test::ProgramOutcome direct = app_test::RunProgram(options, [] { headless::StopAfterSwaps(3); });
  ASSERT_EQ(direct.kept.size(), 3u);

  const ReadAnimation animation = ReadAnimationFile(file.string());
  ASSERT_TRUE(animation.ok) << animation.error;
  ASSERT_EQ(animation.frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(direct.kept[i].frameIndex, static_cast<int>(i) + 1);
    EXPECT_EQ(animation.width, direct.kept[i].width);
    EXPECT_EQ(animation.height, direct.kept[i].height);
    EXPECT_TRUE(animation.frames[i].rgb == direct.kept[i].rgb) << "frame " << i + 1;
  }
  EXPECT_NE(direct.kept[0].rgb, direct.kept[2].rgb);
}

// The whole playback as a GIF: more colours than a palette holds, so the
// flat ones stay exact and the spheres' shades come within the bound the
// command states; progress as 'frames' gives it.
TEST_F(ExportAnimation, WholePlaybackAsGif) {
  const fs::path file = root_ / "orbit.gif";
  const ExportResult r = RunExport({"animation", "--out", file.string(), "--screen", kScreen});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exitStatus, 0) << r.err;

  std::vector<int> all;
  for (int n = 1; n <= 599; ++n) all.push_back(n);
  const ReadAnimation animation = ReadAnimationFile(file.string());
  ASSERT_TRUE(animation.ok) << animation.error;
  ASSERT_EQ(animation.frames.size(), 599u);
  EXPECT_EQ(animation.loopCount, 0);
  EXPECT_EQ(animation.frames[0].durationMs, 100);
  EXPECT_EQ(animation.frames[598].durationMs, 2000);
  for (size_t i = 1; i < animation.frames.size(); ++i) {
    const ReadFrame& f = animation.frames[i];
    EXPECT_LT(f.width * f.height, animation.width * animation.height) << "frame " << i + 1 << " stored whole";
  }
  const int worst = CompareFrames(animation, ProgramFrames(all), true);
  EXPECT_GT(worst, 0) << "the playback has more colours than a palette";
  EXPECT_LE(worst, kGifChannelBound);
  for (uint32_t flat : kFlatColours) {
    EXPECT_NE(std::find(animation.palette.begin(), animation.palette.end(), flat), animation.palette.end())
        << std::hex << flat << " is drawn by the program and must be in the palette";
  }

  const std::vector<std::string> lines = SplitLines(r.err);
  ASSERT_GE(lines.size(), 13u) << r.err;
  EXPECT_EQ(lines[0], "kelvane-export: 50 of 599 frames taken for " + file.string());
  EXPECT_EQ(lines[11], "kelvane-export: 599 of 599 frames taken for " + file.string());
  const std::string written = "kelvane-export: 599 frames written to " + file.string() + " (" +
                              std::to_string(fs::file_size(file)) + " bytes; ";
  EXPECT_EQ(lines.back().rfind(written, 0), 0u) << lines.back();
  const std::string stated = "the 7 flat ones exact, the rest within " + std::to_string(worst) + " per channel)";
  EXPECT_NE(lines.back().find(stated), std::string::npos) << lines.back();
}

// Bad values: one line naming the fault, exit status 2, no file.
TEST_F(ExportAnimation, BadValuesAreRefused) {
  const std::string gif = (root_ / "a.gif").string();
  fs::create_directory(root_ / "folder.gif");
  fs::create_directory(root_ / "line\nfolder.gif");
  std::ofstream(root_ / "file") << "x";
  const std::vector<std::vector<std::string>> cases = {
      {"--out", gif, "--from", "0"},
      {"--out", gif, "--from", "600"},
      {"--out", gif, "--from", "-1"},
      {"--out", gif, "--from", ""},
      {"--out", gif, "--to", "0"},
      {"--out", gif, "--to", "600"},
      {"--out", gif, "--to", "1x"},
      {"--out", gif, "--from", "10", "--to", "9"},
      {"--out", gif, "--from", "599", "--to", "1"},
      {"--out", gif, "--every", "0"},
      {"--out", gif, "--every", "599"},
      {"--out", gif, "--every", "+2"},
      {"--out", gif, "--every", "1.5"},
      {"--out", gif, "--screen", "63x100"},
      {"--out", gif, "--screen", "1280x4097"},
      {"--out", gif, "--screen", "1280"},
      {"--out", (root_ / "a.png").string()},
      {"--out", (root_ / "a").string()},
      {"--out", (root_ / "gif").string()},
      {"--out", (root_ / ".gif").string()},
      {"--out", ""},
      {"--out", (root_ / "no" / "a.gif").string()},
      {"--out", (root_ / "file" / "a.webp").string()},
      {"--out", (root_ / "folder.gif").string()},
      // Control characters in a path are shown escaped: still one line.
      {"--out", (root_ / "no\nsuch" / "a.gif").string()},
      {"--out", (root_ / "line\nfolder.gif").string()},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(Shown(arguments));
    std::vector<std::string> command = {"animation"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ExpectValueRefused(RunExport(command));
  }
  EXPECT_EQ(FilesIn(root_), (std::vector<std::string>{"file", "folder.gif", "line\nfolder.gif"}));
}

// The progress and the summary quote the file's path with its control
// characters escaped, each message one line.
TEST_F(ExportAnimation, MessagesQuoteThePathOnOneLine) {
  const fs::path file = root_ / "two\nlines\t.gif";
  const std::string shown = (root_ / "two\\nlines\\t.gif").string();
  const ExportResult r = RunExport({"animation", "--out", file.string(), "--to", "6", "--screen", kScreen});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_EQ(lines[0], "kelvane-export: 6 of 6 frames taken for " + shown);
  EXPECT_EQ(lines[1].rfind("kelvane-export: 6 frames written to " + shown + " (", 0), 0u) << lines[1];
  EXPECT_TRUE(fs::exists(file));
}

// A malformed command line: the fault, then the usage; exit status 2.
TEST_F(ExportAnimation, UsageErrors) {
  const std::string gif = (root_ / "a.gif").string();
  const std::vector<std::vector<std::string>> cases = {
      {"animation"},
      {"animation", "--from", "1"},
      {"animation", "--out", gif, "--out", gif},
      {"animation", "--out", gif, "--every", "2", "--every", "3"},
      {"animation", "--out", gif, "--at", "1"},
      {"animation", "--out", gif, "extra"},
      {"animation", "--out", gif, "--to"},
      {"animation", "--out"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(Shown(arguments));
    ExpectUsageError(RunExport(arguments));
  }
  EXPECT_TRUE(FilesIn(root_).empty());
}

// A file that cannot be written whole (here: larger than the size limit
// the process runs under) ends the export with status 1, naming the file,
// and leaves nothing behind.
TEST_F(ExportAnimation, FailedWriteLeavesNoFile) {
  for (const char* name : {"orbit.gif", "orbit.webp"}) {
    SCOPED_TRACE(name);
    const fs::path file = root_ / name;
    // A file-size limit of 1 KiB, and SIGXFSZ's default action, which a
    // user's shell leaves it (the process ends unless the export itself
    // turns the signal off).
    const ExportResult r = RunExportWithFileSizeLimit(
        {"animation", "--out", file.string(), "--to", "20", "--screen", kScreen}, 1024, SIG_DFL);

    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitStatus, 1);
    const std::vector<std::string> lines = SplitLines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "kelvane-export: cannot write '" + file.string() + "': File too large") << r.err;
    EXPECT_TRUE(FilesIn(root_).empty());
  }
}

TEST_F(ExportAnimation, HelpDescribesTheCommand) {
  ExpectCommandHelp("animation",
                    "usage: kelvane-export animation --out FILE [--from N] [--to M] [--every K] [--screen WxH]\n",
                    {".gif", ".webp", "median cut", "loops forever", "100 ms times K", "held for 2 seconds"});
}

}  // namespace
