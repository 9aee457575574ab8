// kelvane-export frames, run as a user runs it: the pictures it writes are
// exactly the frames the program presents, and bad requests are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/app/program_harness.h"
#include "tests/tools/export/export_runner.h"

namespace {

namespace fs = std::filesystem;

class ExportFrames : public ScratchFolderTest {};

// The three frames written match, pixel for pixel, the frames the program
// presents in its main window when run directly; N = 1 is the initial paint.
TEST_F(ExportFrames, WritesTheProgramsOwnFrames) {
  const fs::path out = root_ / "frames";  // does not exist yet
  const ExportResult r = RunExport({"frames", "--at", "1,300,599", "--out", out.string(), "--screen", "320x256"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");  // three frames: no progress report
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"frame-001.png", "frame-300.png", "frame-599.png"}));

  app_test::RunOptions options;
  options.config.screenWidth = 320;
  options.config.screenHeight = 256;
  options.hashFrames = false;
  options.keepFramesAt = {1, 300, 599};
  const app_test::ProgramOutcome direct = app_test::RunProgram(options, [] { headless::StopAfterSwaps(599); });
  EXPECT_TRUE(direct.exited && direct.exitStatus == 0 && direct.faults.empty());
  ASSERT_EQ(direct.kept.size(), 3u);
  for (const app_test::KeptFrame& frame : direct.kept) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", frame.frameIndex);
    SCOPED_TRACE(name);
    const DecodedPng png = ReadPng((out / name).string());
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_TRUE(png.rgb8);
    // The main window's client area: 204 x 204 outside, smaller inside.
    EXPECT_EQ(png.width, frame.width);
    EXPECT_EQ(png.height, frame.height);
    EXPECT_LT(png.width, 204);
    EXPECT_LT(png.height, png.width);
    EXPECT_TRUE(png.rgb == frame.rgb) << "the picture differs from the program's frame";
  }
  // Three different moments of the playback.
  EXPECT_NE(direct.kept[0].rgb, direct.kept[1].rgb);
  EXPECT_NE(direct.kept[1].rgb, direct.kept[2].rgb);
}

// --window panel: the control panel as the screen shows it while each frame
// is up, exactly the picture the headless screen holds for it then; frame 1
// is the panel as it first appears, right after that frame.
TEST_F(ExportFrames, PanelPicturesAreWhatTheScreenShows) {
  const ExportResult r = RunExport(
      {"frames", "--at", "1,5", "--out", root_.string(), "--screen", "320x256", "--window", "panel"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FilesIn(root_), (std::vector<std::string>{"panel-001.png", "panel-005.png"}));

  app_test::RunOptions options;
  options.config.screenWidth = 320;
  options.config.screenHeight = 256;
  options.hashFrames = false;
  // Frame 1 is drawn at 0 ms, frame 5 by the tick at 400 ms; the next tick comes 100 ms later.
  const app_test::ProgramOutcome direct = app_test::RunProgram(options, [] {
    headless::At(50, [] { app_test::KeepPicture(app_test::Panel(), "panel-001.png"); });
    headless::At(450, [] { app_test::KeepPicture(app_test::Panel(), "panel-005.png"); });
    headless::StopAtTime(460);
  });
  EXPECT_TRUE(direct.faults.empty());
  for (const char* name : {"panel-001.png", "panel-005.png"}) {
    SCOPED_TRACE(name);
    const app_test::KeptPicture* shown = direct.FindPicture(name);
    ASSERT_NE(shown, nullptr);
    const DecodedPng png = ReadPng(root_ / name);
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_TRUE(png.rgb8);
    EXPECT_EQ(png.width, shown->width);
    EXPECT_EQ(png.height, shown->height);
    EXPECT_GT(png.width, 200);  // the panel's client area, not the main window's
    EXPECT_TRUE(png.rgb == shown->rgb) << "the picture differs from the panel on the screen";
  }
}

// The default screen is 1280 x 1024: a window of 819 pixels a side.
TEST_F(ExportFrames, DefaultScreen) {
  const ExportResult r = RunExport({"frames", "--at=2", "--out=" + root_.string()});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const DecodedPng png = ReadPng((root_ / "frame-002.png").string());
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_LT(png.width, 819);
  EXPECT_GT(png.width, 780);
  EXPECT_LT(png.height, png.width);
}

TEST_F(ExportFrames, AllFramesWithProgress) {
  const ExportResult r = RunExport({"frames", "--at", "all", "--out", root_.string(), "--screen", "100x80"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> files = FilesIn(root_);
  ASSERT_EQ(files.size(), 599u);
  EXPECT_EQ(files.front(), "frame-001.png");
  EXPECT_EQ(files.back(), "frame-599.png");
  const std::vector<std::string> progress = SplitLines(r.err);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), "kelvane-export: 599 of 599 frames written to " + root_.string());
  EXPECT_GE(progress.size(), 10u);
}

// Asked twice, a frame is written once.
TEST_F(ExportFrames, RepeatedNumbers) {
  const ExportResult r = RunExport({"frames", "--at", "3,2,3", "--out", root_.string(), "--screen", "100x80"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(FilesIn(root_), (std::vector<std::string>{"frame-002.png", "frame-003.png"}));
}

// Bad values: one line naming the fault, exit status 2, nothing written.
TEST_F(ExportFrames, BadValuesAreRefused) {
  const std::string file = (root_ / "a-file").string();
  std::ofstream(file) << "x";
  const std::string missingParent = (root_ / "no" / "such").string();
  const std::string out = (root_ / "out").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--at", "0", "--out", out},
      {"--at", "600", "--out", out},
      {"--at", "-1", "--out", out},
      {"--at", "1,,2", "--out", out},
      {"--at", "1,", "--out", out},
      {"--at", "", "--out", out},
      {"--at", "x", "--out", out},
      {"--at", "all,1", "--out", out},
      {"--at", "0001000", "--out", out},
      {"--at", "1", "--out", out, "--screen", "4097x1024"},
      {"--at", "1", "--out", out, "--screen", "1024x4097"},
      {"--at", "1", "--out", out, "--screen", "63x100"},
      {"--at", "1", "--out", out, "--screen", "1280"},
      {"--at", "1", "--out", out, "--screen", "1280x"},
      {"--at", "1", "--out", out, "--screen", "x1024"},
      {"--at", "1", "--out", out, "--screen", "+1280x1024"},
      {"--at", "1", "--out", missingParent},
      {"--at", "1", "--out", file},
      {"--at", "1", "--out", ""},
      {"--at", "1", "--out", out, "--window", "both"},
      {"--at", "1", "--out", out, "--window", ""},
      {"--at", "1", "--out", out, "--window", "Panel"},
  };
  for (const auto& arguments : cases) {
    std::vector<std::string> command = {"frames"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string shown;
    for (const std::string& a : arguments) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    ExpectValueRefused(RunExport(command));
  }
  // The folder is made only after the request is found good.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(root_ / "no"));
}

// A malformed command line: the fault, then the usage; exit status 2.
TEST_F(ExportFrames, UsageErrors) {
  const std::string out = root_.string();
  const std::vector<std::vector<std::string>> cases = {
      {"frames"},
      {"frames", "--at", "1"},
      {"frames", "--out", out},
      {"frames", "--at", "1", "--out", out, "--at", "2"},
      {"frames", "--at", "1", "--out", out, "--frames"},
      {"frames", "--at", "1", "--out", out, "extra"},
      {"frames", "--at", "1", "--out"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const ExportResult r = RunExport(arguments);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("usage: kelvane-export"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(FilesIn(root_).empty());
}

// A picture that cannot be written ends the export with a non-zero status,
// naming the file, and leaves no partial file.
TEST_F(ExportFrames, WriteFailure) {
  fs::create_directory(root_ / "frame-003.png");  // a folder where the picture should go
  const ExportResult r = RunExport({"frames", "--at", "2,3,4", "--out", root_.string(), "--screen", "100x80"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("frame-003.png"), std::string::npos) << r.err;
  EXPECT_EQ(FilesIn(root_), (std::vector<std::string>{"frame-002.png", "frame-003.png"}));
  EXPECT_TRUE(fs::is_directory(root_ / "frame-003.png"));
}

// Interrupted while a picture is being written (SIGINT as from Ctrl-C, or
// SIGTERM): the pictures in the folder are the complete ones and nothing
// else, one line says how many, and the status is 128 + the signal. Killed
// (SIGKILL, no clean-up possible): still only complete pictures.
TEST_F(ExportFrames, InterruptLeavesOnlyCompletePictures) {
  struct Case {
    int signal;
    int status;
    const char* folder;
  };
  for (const Case& c : {Case{SIGINT, 130, "int"}, Case{SIGTERM, 143, "term"}, Case{SIGKILL, -1, "kill"}}) {
    SCOPED_TRACE(c.folder);
    const fs::path out = root_ / c.folder;
    // A large screen: each picture takes long enough to write for the
    // signal to land while one is being written.
    RunningExport run({"frames", "--at", "1,2,3,4,5", "--out", out.string(), "--screen", "4096x4096"});
    // Once the first picture is in place, a file open in the folder is a
    // later picture being written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto pictures = [&] {
      const std::vector<std::string> files = FilesIn(out, true);
      return std::count_if(files.begin(), files.end(), [](const std::string& name) { return name[0] != '.'; });
    };
    while (run.Running() && std::chrono::steady_clock::now() < deadline &&
           !(fs::exists(out) && pictures() >= 1 && run.Writing(out))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(run.Running()) << "the export ended before it could be interrupted";
    run.Signal(c.signal);
    const ExportResult r = run.Finish();

    if (c.signal == SIGKILL) {
      EXPECT_FALSE(r.exited);
      EXPECT_EQ(r.signal, SIGKILL);
    } else {
      EXPECT_TRUE(r.exited) << "ended by signal " << r.signal;
      EXPECT_EQ(r.exitStatus, c.status);
    }
    const std::vector<std::string> files = FilesIn(out);
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(name.size() == 13 && name.rfind("frame-", 0) == 0 && name.substr(9) == ".png") << "not a picture's name";
      const DecodedPng png = ReadPng(out / name);
      EXPECT_TRUE(png.ok) << png.error;
    }
    if (c.signal == SIGKILL) continue;
    const std::vector<std::string> lines = SplitLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0], "kelvane-export: interrupted: " + std::to_string(files.size()) + " of 5 frames written to " +
                            out.string());
  }
}

TEST_F(ExportFrames, HelpDescribesTheCommand) {
  ExpectCommandHelp("frames",
                    "usage: kelvane-export frames --at N[,N...] --out DIR [--screen WxH] [--window main|panel]\n", {});
}

}  // namespace
