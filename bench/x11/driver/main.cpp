// kelvane-x11-bench: the program on X beside a bare Xlib + GLX program that
// draws the same frame in the same rhythm (kelvane-bare-glx), both on a
// private Xvfb started for the purpose, in turns, several rounds. For each:
// the time from its spawn to its first frame on screen, the CPU time of the
// program and of the X server over the ticks, its peak resident memory, and
// its rhythm as seen on screen (tick interval mean and p99, drift). Prints
// every run, then the medians side by side with their ratios and targets.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/x11/driver/report.h"
#include "bench/x11/driver/run_measure.h"
#include "bench/x11/driver/screen_watcher.h"
#include "bench/x11/driver/xvfb_server.h"
#include "bench/x11/monotonic_clock.h"

namespace {

constexpr int64_t kPeriodNs = 100 * xbench::kNsPerMs;  // the program's animation clock
// The program holds its playback once the orbit closes, after table entry
// 100: every measured frame must come before that.
constexpr int kMaxTicks = 90;

struct Options {
  int runs = 7;
  int ticks = 50;
  std::string program;
  std::string bare;
  std::string xvfb = "Xvfb";
  std::string screen = "1280x1024x24";
  std::string llvmpipeThreads = "0";  // single-threaded llvmpipe, as the project runs it everywhere
  bool trace = false;
  bool verbose = false;
  bool check = false;
};

const char kUsage[] =
    "usage: kelvane-x11-bench [options]\n"
    "  --runs N          measured runs of each program (default 7), after one warm-up run of each\n"
    "  --ticks N         ticks measured in each run, 2 to 90 (default 50)\n"
    "  --program PATH    the program (default: kelvane beside this executable)\n"
    "  --bare PATH       the bare Xlib + GLX program (default: kelvane-bare-glx beside this executable)\n"
    "  --xvfb PATH       the Xvfb to start (default: Xvfb on the PATH)\n"
    "  --screen WxHxD    the private screen (default 1280x1024x24)\n"
    "  --lp-threads N    LP_NUM_THREADS for both programs (default 0: llvmpipe draws on the calling thread)\n"
    "  --trace           print every damage and window event\n"
    "  --verbose         let Xvfb print its messages\n"
    "  --check           exit with status 3 when a target is missed\n";

std::string ExecutableFolder() {
  char path[PATH_MAX] = "";
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string s(path, static_cast<size_t>(n));
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? "." : s.substr(0, slash);
}

bool ParseCount(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseOptions(int argc, char** argv, Options* o) {
  const std::string folder = ExecutableFolder();
  o->program = folder + "/kelvane";
  o->bare = folder + "/kelvane-bare-glx";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--runs" && hasValue) {
      if (!ParseCount(argv[++i], 1, 1000, &o->runs)) return false;
    } else if (a == "--ticks" && hasValue) {
      if (!ParseCount(argv[++i], 2, kMaxTicks, &o->ticks)) return false;
    } else if (a == "--program" && hasValue) {
      o->program = argv[++i];
    } else if (a == "--bare" && hasValue) {
      o->bare = argv[++i];
    } else if (a == "--xvfb" && hasValue) {
      o->xvfb = argv[++i];
    } else if (a == "--screen" && hasValue) {
      o->screen = argv[++i];
    } else if (a == "--lp-threads" && hasValue) {
      int threads = 0;
      if (!ParseCount(argv[++i], 0, 64, &threads)) return false;
      o->llvmpipeThreads = std::to_string(threads);
    } else if (a == "--trace") {
      o->trace = true;
    } else if (a == "--verbose") {
      o->verbose = true;
    } else if (a == "--check") {
      o->check = true;
    } else {
      return false;
    }
  }
  return true;
}

std::string GeometryOf(const xbench::Box& b) {
  return std::to_string(b.width) + "x" + std::to_string(b.height) + "+" + std::to_string(b.x) + "+" +
         std::to_string(b.y);
}

xbench::RunFigures RunOnce(xbench::ScreenWatcher& watcher, const xbench::ProgramUnderTest& p,
                           const xbench::RunSettings& settings, bool trace, const char* what) {
  if (trace) std::printf("%s %s\n", what, p.name.c_str());
  return xbench::MeasureRun(watcher, p, settings);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (const std::string* path : {&options.program, &options.bare}) {
    if (access(path->c_str(), X_OK) != 0) {
      std::fprintf(stderr, "kelvane-x11-bench: cannot run %s\n", path->c_str());
      return 1;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  xbench::XvfbServer server;
  std::string error;
  if (!server.Start(options.xvfb, options.screen, options.verbose, &error)) {
    std::fprintf(stderr, "kelvane-x11-bench: %s\n", error.c_str());
    return 1;
  }
  xbench::ScreenWatcher watcher;
  if (!watcher.Open(server.DisplayName(), &error)) {
    std::fprintf(stderr, "kelvane-x11-bench: %s\n", error.c_str());
    return 1;
  }
  watcher.SetTrace(options.trace);

  xbench::RunSettings settings;
  settings.displayName = server.DisplayName();
  settings.serverPid = server.Pid();
  settings.ticks = options.ticks;
  settings.periodNs = kPeriodNs;
  settings.llvmpipeThreads = options.llvmpipeThreads;
  xbench::ProgramUnderTest program{"kelvane", options.program, {}};
  xbench::ProgramUnderTest bare{"bare GLX", options.bare, {}};

  // The warm-up runs fill the file cache for both, and the program's shows
  // where its main window is: the bare program opens its window there.
  const xbench::RunFigures warmProgram = RunOnce(watcher, program, settings, options.trace, "warm-up:");
  if (!warmProgram.measured) {
    std::fprintf(stderr, "kelvane-x11-bench: %s: %s\n", program.name.c_str(), warmProgram.failure.c_str());
    return 1;
  }
  bare.args = {"--geometry", GeometryOf(warmProgram.mainBox)};
  const xbench::RunFigures warmBare = RunOnce(watcher, bare, settings, options.trace, "warm-up:");
  if (!warmBare.measured) {
    std::fprintf(stderr, "kelvane-x11-bench: %s: %s\n", bare.name.c_str(), warmBare.failure.c_str());
    return 1;
  }

  std::printf("Kelvane on X: the program beside a bare Xlib + GLX program drawing the same frame\n");
  std::printf("private Xvfb %s, screen %s; main window %s; LP_NUM_THREADS=%s\n", server.DisplayName().c_str(),
              options.screen.c_str(), GeometryOf(warmProgram.mainBox).c_str(), options.llvmpipeThreads.c_str());
  std::printf("%d runs of each, in turns; %d ticks of %lld ms per run\n\n", options.runs, options.ticks,
              static_cast<long long>(kPeriodNs / xbench::kNsPerMs));
  xbench::PrintRunHeader();

  xbench::ProgramRuns programRuns{program.name, {}};
  xbench::ProgramRuns bareRuns{bare.name, {}};
  for (int round = 1; round <= options.runs; ++round) {
    // Turns alternate, so that neither program always runs on a server the
    // other has just warmed.
    const bool programFirst = round % 2 == 1;
    for (int turn = 0; turn < 2; ++turn) {
      const bool isProgram = (turn == 0) == programFirst;
      const xbench::ProgramUnderTest& p = isProgram ? program : bare;
      const xbench::RunFigures f = RunOnce(watcher, p, settings, options.trace, "run:");
      xbench::PrintRun(p.name, round, f);
      if (f.measured) (isProgram ? programRuns : bareRuns).runs.push_back(f);
    }
  }
  const int missed = xbench::PrintSummary(programRuns, bareRuns, options.ticks, xbench::NsToMs(kPeriodNs));
  const bool allMeasured = static_cast<int>(programRuns.runs.size()) == options.runs &&
                           static_cast<int>(bareRuns.runs.size()) == options.runs;
  if (!allMeasured) return 1;
  return options.check && missed > 0 ? 3 : 0;
}
