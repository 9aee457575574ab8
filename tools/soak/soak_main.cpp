// kelvane-soak: the whole program under random events, run after run, with
// its invariants checked throughout and its memory watched.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "tools/exit_status/exit_status.h"
#include "tools/soak/soak_options.h"
#include "tools/soak/soak_program_state.h"
#include "tools/soak/soak_run.h"

namespace kelvane_soak {
namespace {

using kelvane_tools::kExitOk;
using kelvane_tools::kExitUsage;
// A run broke an invariant.
constexpr int kExitViolations = 1;

constexpr int kShortestRun = 50;
constexpr int kLongestRun = 800;  // events

SoakTotals totals;
uint64_t eventsWanted = 0;

double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

long PeakRssKiB() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long CurrentRssKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void PrintSummary() {
  std::printf("soak: %llu events, %llu runs, %llu frames, %llu violations, peak RSS %.0f MiB\n",
              static_cast<unsigned long long>(totals.events), static_cast<unsigned long long>(totals.runs),
              static_cast<unsigned long long>(totals.frames), static_cast<unsigned long long>(totals.violations),
              MiB(PeakRssKiB()));
  std::fflush(stdout);
}

// The program ends the process itself only on a fatal error: a violation.
void AtExit() {
  if (!SoakRunInProgress()) return;
  std::fprintf(stderr, "kelvane-soak: violation: the program ended the process in run %llu\n",
               static_cast<unsigned long long>(totals.runs + 1));
  ++totals.violations;
  PrintSummary();
  std::_Exit(kExitViolations);
}

// A line at each milestone of events: 10 000, 20 000, 50 000, 100 000, ...
uint64_t Milestone(int k) {
  static const uint64_t kSteps[] = {1, 2, 5};
  uint64_t m = 10000 * kSteps[k % 3];
  for (int i = 0; i < k / 3; ++i) m *= 10;
  return m;
}

void ReportMilestones(int* next, std::chrono::steady_clock::time_point start) {
  while (totals.events >= Milestone(*next) && Milestone(*next) <= eventsWanted) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: at %llu events: %llu runs (%llu to the end), %llu frames, %llu violations, RSS %.1f MiB, "
                "peak RSS %.1f MiB, %.3f ms per event\n",
                static_cast<unsigned long long>(totals.events), static_cast<unsigned long long>(totals.runs),
                static_cast<unsigned long long>(totals.runsToTheEnd),
                static_cast<unsigned long long>(totals.frames),
                static_cast<unsigned long long>(totals.violations), MiB(CurrentRssKiB()), MiB(PeakRssKiB()),
                1000.0 * seconds / static_cast<double>(totals.events));
    std::fflush(stdout);
    ++*next;
  }
}

// The soak as the command line asks for it; the exit status.
int RunSoak(int argc, char** argv) {
  SoakOptions options;
  std::string error;
  if (!ParseSoakOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "kelvane-soak: %s (%s)\n", error.c_str(), kSoakUsage);
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kSoakHelp, stdout);
    return kExitOk;
  }
  eventsWanted = options.events;
  KeepFreshProgramState();
  std::atexit(AtExit);

  std::mt19937 runs(static_cast<uint32_t>(options.seed));
  int nextMilestone = 0;
  const auto start = std::chrono::steady_clock::now();
  while (totals.events < eventsWanted) {
    const uint32_t runSeed = runs();
    const uint64_t length = kShortestRun + runs() % (kLongestRun - kShortestRun + 1);
    const uint64_t before = totals.events;
    // The first run takes the most memory any run takes: the peak that
    // follows it shows whether memory stays flat.
    SoakRun(runSeed, std::min<uint64_t>(length, eventsWanted - totals.events), totals.runs == 0, &totals);
    if (totals.events == before) break;  // a run that gave no event cannot be followed by better ones
    ReportMilestones(&nextMilestone, start);
  }
  PrintSummary();
  return totals.violations == 0 ? kExitOk : kExitViolations;
}

}  // namespace
}  // namespace kelvane_soak

int main(int argc, char** argv) { return kelvane_soak::RunSoak(argc, argv); }
