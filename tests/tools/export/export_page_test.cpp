// kelvane-export page, run as a user runs it: one complete, self-contained
// page whose packed frames are the program's own frames, bit for bit, and
// whose read-outs are the read-out export's; bad requests are refused and a
// failed or interrupted write leaves nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/tools/export/export_runner.h"
#include "tools/export/page/frame_pack.h"

namespace {

namespace fs = std::filesystem;

// A small screen keeps every run short.
const std::string kScreen = "160x128";
constexpr int kLastFrame = 599;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a script element of the page holds.
std::string ScriptText(const std::string& html, const std::string& id) {
  const std::string open = "id=\"" + id + "\">";
  const size_t start = html.find(open);
  if (start == std::string::npos) return std::string();
  const size_t from = start + open.size();
  return html.substr(from, html.find("</script>", from) - from);
}

std::vector<uint8_t> FromBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

std::string Shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& a : arguments) text += "'" + a + "' ";
  return text;
}

class ExportPage : public ScratchFolderTest {};

// The page holds every frame of the playback exactly as 'frames' writes it,
// the read-outs of every frame as 'readouts' writes them, and refers to
// nothing outside itself.
TEST_F(ExportPage, HoldsTheProgramsFramesAndReadouts) {
  const fs::path page = root_ / "orbit.html";
  const ExportResult r = RunExport({"page", "--out", page.string(), "--screen", kScreen});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> lines = SplitLines(r.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("kelvane-export: 599 frames written to " + page.string() + " (", 0), 0u) << r.err;
  EXPECT_EQ(FilesIn(root_), std::vector<std::string>{"orbit.html"});

  const std::string html = ReadFile(page);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  // Every address in the page is a data: URI.
  int addresses = 0;
  for (const std::string attribute : {" src=\"", " href=\"", " action=\"", " srcset=\""}) {
    for (size_t at = html.find(attribute); at != std::string::npos; at = html.find(attribute, at + 1), ++addresses) {
      const std::string value = html.substr(at + attribute.size(), 60);
      EXPECT_EQ(value.rfind("data:", 0), 0u) << attribute << value;
    }
  }
  EXPECT_GE(addresses, 2);  // the page's icon and the panel's
  EXPECT_NE(html.find(">PAUSA - REST</button>"), std::string::npos);
  EXPECT_NE(html.find(">REDRAW</button>"), std::string::npos);

  const fs::path frames = root_ / "frames";
  ASSERT_EQ(RunExport({"frames", "--at", "all", "--out", frames.string(), "--screen", kScreen}).exitStatus, 0);
  const DecodedPng first = ReadPng(frames / "frame-001.png");
  ASSERT_TRUE(first.ok) << first.error;
  int seen = 0;
  std::string error;
  ASSERT_TRUE(page::UnpackFrames(
      FromBase64(ScriptText(html, "kelvane-frames")), first.width, first.height,
      [&](int index, const std::vector<uint8_t>& canvas) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%03d.png", index + 1);
        const DecodedPng png = ReadPng(frames / name);
        ASSERT_TRUE(png.ok) << name << ": " << png.error;
        EXPECT_TRUE(png.rgb == canvas) << name;
        ++seen;
      },
      &error))
      << error;
  EXPECT_EQ(seen, kLastFrame);

  // Each frame's row: its six values as the read-out export writes them.
  const ExportResult readouts = RunExport({"readouts"});
  ASSERT_EQ(readouts.exitStatus, 0);
  const std::vector<std::string> rows = SplitLines(readouts.out);
  ASSERT_EQ(rows.size(), size_t{kLastFrame} + 1);
  const std::string json = ScriptText(html, "kelvane-readouts");
  size_t at = 0;
  for (size_t n = 1; n < rows.size(); ++n) {
    const std::vector<std::string> fields = SplitFields(rows[n]);
    std::string expected = "[";
    for (size_t k = 1; k <= 6; ++k) expected += (k > 1 ? ",\"" : "\"") + fields[k] + "\"";
    at = json.find(expected, at);
    ASSERT_NE(at, std::string::npos) << "frame " << n << ": " << expected;
  }
}

TEST_F(ExportPage, BadValuesAreRefused) {
  const std::string html = (root_ / "a.html").string();
  fs::create_directory(root_ / "folder.html");
  std::ofstream(root_ / "file") << "x";
  const std::vector<std::vector<std::string>> cases = {
      {"--out", html, "--screen", "63x100"},
      {"--out", html, "--screen", "1280x4097"},
      {"--out", html, "--screen", "1280"},
      {"--out", ""},
      {"--out", (root_ / "no" / "a.html").string()},
      {"--out", (root_ / "file" / "a.html").string()},
      {"--out", (root_ / "folder.html").string()},
      {"--out", (root_.string() + "/")},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(Shown(arguments));
    std::vector<std::string> command = {"page"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ExpectValueRefused(RunExport(command));
  }
  EXPECT_EQ(FilesIn(root_), (std::vector<std::string>{"file", "folder.html"}));
}

// A malformed command line: the fault, then the usage; exit status 2.
TEST_F(ExportPage, UsageErrors) {
  const std::string html = (root_ / "a.html").string();
  const std::vector<std::vector<std::string>> cases = {
      {"page"},
      {"page", "--screen", "320x256"},
      {"page", "--out", html, "--out", html},
      {"page", "--out", html, "--at", "1"},
      {"page", "--out", html, "extra"},
      {"page", "--out", html, "--screen"},
      {"page", "--out"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(Shown(arguments));
    ExpectUsageError(RunExport(arguments));
  }
  EXPECT_TRUE(FilesIn(root_).empty());
}

// A page that cannot be written whole (larger than the size limit the
// process runs under) ends the export with status 1, naming the file, and
// leaves nothing behind.
TEST_F(ExportPage, FailedWriteLeavesNoFile) {
  const fs::path file = root_ / "orbit.html";
  const ExportResult r =
      RunExportWithFileSizeLimit({"page", "--out", file.string(), "--screen", kScreen}, 4096, SIG_IGN);

  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitStatus, 1);
  const std::vector<std::string> lines = SplitLines(r.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("kelvane-export: cannot write '" + file.string() + "': ", 0), 0u) << r.err;
  EXPECT_TRUE(FilesIn(root_).empty());
}

// Interrupted while the program runs: one line, 128 + the signal, no file.
TEST_F(ExportPage, InterruptLeavesNoFile) {
  for (const auto& [signal, status] : {std::pair<int, int>{SIGINT, 130}, std::pair<int, int>{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    const fs::path file = root_ / "orbit.html";
    // The default screen: the run takes seconds, long enough to land in.
    RunningExport run({"page", "--out", file.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(run.Running()) << "the export ended before it could be interrupted";
    run.Signal(signal);
    const ExportResult r = run.Finish();
    EXPECT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.exitStatus, status);
    EXPECT_EQ(SplitLines(r.err).back(), "kelvane-export: interrupted: " + file.string() + " was not written");
    EXPECT_TRUE(FilesIn(root_).empty());
  }
}

TEST_F(ExportPage, HelpDescribesTheCommand) {
  ExpectCommandHelp("page", "usage: kelvane-export page --out FILE [--screen WxH]\n",
                    {"PAUSA - REST", "REDRAW", "100 ms", "fetches nothing", "frame-NNN.png", "readouts"});
}

}  // namespace
