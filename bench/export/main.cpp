// kelvane-export-bench: the whole playback exported four ways at one screen
// size — 599 PNG frames (frames --at all), one GIF and one WebP animation,
// one web page — in turns, several rounds. For each: wall-clock and CPU time
// and the bytes written; then the medians side by side, the times as a ratio
// of the PNG frames', and the targets: the GIF under 5 MB, the WebP under
// 3 MB, each written in at most 1.5 times the PNG frames' time; the page at
// most 3 MB, written in at most the PNG frames' time.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/export/timed_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMegabyte = 1e6;
constexpr double kGifLimitBytes = 5 * kMegabyte;
constexpr double kWebpLimitBytes = 3 * kMegabyte;
constexpr double kAnimationTimeRatioLimit = 1.5;
constexpr double kPageLimitBytes = 3 * kMegabyte;
constexpr double kPageTimeRatioLimit = 1.0;

const char kUsage[] =
    "usage: kelvane-export-bench [--runs N] [--screen WxH] [--export PATH]\n"
    "  --runs N        rounds of the three exports (default 3); medians are reported\n"
    "  --screen WxH    the virtual screen (default 1280x1024, kelvane-export's own)\n"
    "  --export PATH   the kelvane-export to time (default: the one built beside this)\n";

struct Way {
  const char* name;
  std::vector<std::string> args;  // with OUT for the output
  std::string out;                // file or folder
  double limitBytes;              // 0: none
  double timeRatioLimit;          // of the PNG frames' time; 0: none
  std::vector<double> wall, cpu, bytes;
  std::string lastLine;           // of its standard error
};

uint64_t BytesAt(const fs::path& path) {
  std::error_code ignored;
  if (!fs::is_directory(path)) return fs::file_size(path, ignored);
  uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(path)) total += entry.file_size();
  return total;
}

std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const size_t newline = trimmed.rfind('\n');
  return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string screen = "1280x1024";
  std::string program = KELVANE_EXPORT_PATH;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 < argc && option == "--runs") {
      runs = std::atoi(argv[++i]);
    } else if (i + 1 < argc && option == "--screen") {
      screen = argv[++i];
    } else if (i + 1 < argc && option == "--export") {
      program = argv[++i];
    } else {
      std::fputs(kUsage, option == "--help" ? stdout : stderr);
      return option == "--help" ? 0 : 2;
    }
  }
  if (runs < 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/kelvane-export-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  Way ways[] = {
      {"frames --at all (PNG)", {"frames", "--at", "all", "--out"}, (root / "frames").string(), 0, 0, {}, {}, {}, ""},
      {"animation .gif", {"animation", "--out"}, (root / "orbit.gif").string(), kGifLimitBytes, kAnimationTimeRatioLimit,
       {}, {}, {}, ""},
      {"animation .webp", {"animation", "--out"}, (root / "orbit.webp").string(), kWebpLimitBytes, kAnimationTimeRatioLimit,
       {}, {}, {}, ""},
      {"page .html", {"page", "--out"}, (root / "orbit.html").string(), kPageLimitBytes, kPageTimeRatioLimit,
       {}, {}, {}, ""},
  };

  int status = 0;
  for (int round = 0; round < runs && status == 0; ++round) {
    for (Way& way : ways) {
      std::vector<std::string> args = way.args;
      args.insert(args.end(), {way.out, "--screen", screen});
      const exportbench::TimedRun run = exportbench::RunTimed(program, args);
      if (!run.ok) {
        std::fprintf(stderr, "kelvane-export-bench: %s\n", run.failure.c_str());
        status = 1;
        break;
      }
      way.wall.push_back(run.wallSeconds);
      way.cpu.push_back(run.cpuSeconds);
      way.bytes.push_back(static_cast<double>(BytesAt(way.out)));
      way.lastLine = LastLine(run.err);
      std::printf("round %d  %-22s %7.2f s wall %7.2f s cpu %10.0f bytes\n", round + 1, way.name, run.wallSeconds,
                  run.cpuSeconds, way.bytes.back());
      std::fflush(stdout);
      std::error_code ignored;
      fs::remove_all(way.out, ignored);
    }
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  if (status != 0) return status;

  const double pngWall = Median(ways[0].wall), pngCpu = Median(ways[0].cpu);
  std::printf("\nthe whole playback (599 frames) on a %s screen, medians of %d rounds\n", screen.c_str(), runs);
  std::printf("%-22s %8s %8s %9s %9s %9s  %s\n", "", "wall s", "cpu s", "MB", "wall/PNG", "cpu/PNG", "targets");
  for (const Way& way : ways) {
    const double wall = Median(way.wall), cpu = Median(way.cpu), bytes = Median(way.bytes);
    std::string targets;
    if (way.limitBytes > 0) {
      const bool small = bytes < way.limitBytes;
      const bool quick = wall <= way.timeRatioLimit * pngWall;
      char text[96];
      std::snprintf(text, sizeof text, "< %.0f MB: %s; <= %.1fx PNG time: %s", way.limitBytes / kMegabyte,
                    small ? "met" : "MISSED", way.timeRatioLimit, quick ? "met" : "MISSED");
      targets = text;
    }
    std::printf("%-22s %8.2f %8.2f %9.3f %9.2f %9.2f  %s\n", way.name, wall, cpu, bytes / kMegabyte, wall / pngWall,
                cpu / pngCpu, targets.c_str());
  }
  std::printf("\nGIF: %s\n", ways[1].lastLine.c_str());
  return 0;
}
