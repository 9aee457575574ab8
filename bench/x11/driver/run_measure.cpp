#include "bench/x11/driver/run_measure.h"

#include "bench/x11/driver/child_process.h"
#include "bench/x11/driver/proc_stats.h"
#include "bench/x11/monotonic_clock.h"

namespace xbench {

namespace {

constexpr int64_t kFirstFrameTimeoutNs = 30000 * kNsPerMs;
constexpr int64_t kCloseTimeoutNs = 5000 * kNsPerMs;
constexpr int64_t kSettleNs = 300 * kNsPerMs;  // the server idle again before the next run

// The program asked to close as a window manager asks; killed when it does
// not end in time. Then every window of it is waited out.
std::string CloseProgram(ScreenWatcher& watcher, pid_t pid) {
  int status = 0;
  std::string end;
  if (watcher.AskMainWindowToClose() && WaitForEnd(pid, MonotonicNs() + kCloseTimeoutNs, &status)) {
    end = DescribeStatus(status);
  } else {
    KillAndReap(pid);
    end = "killed: did not close";
  }
  watcher.WaitForNoWindows(MonotonicNs() + kCloseTimeoutNs);
  watcher.DrainUntil(MonotonicNs() + kSettleNs);
  return end;
}

RunFigures Failed(ScreenWatcher& watcher, pid_t pid, bool ended, int status, const std::string& what) {
  RunFigures f;
  f.failure = what;
  if (ended) {
    f.failure += " (it ended: " + DescribeStatus(status) + ")";
  } else {
    KillAndReap(pid);
  }
  watcher.WaitForNoWindows(MonotonicNs() + kCloseTimeoutNs);
  watcher.DrainUntil(MonotonicNs() + kSettleNs);
  return f;
}

}  // namespace

RunFigures MeasureRun(ScreenWatcher& watcher, const ProgramUnderTest& program, const RunSettings& settings) {
  watcher.BeginRun();
  std::string error;
  const int64_t spawnNs = MonotonicNs();
  const pid_t pid = Spawn(program.path, program.args,
                          {{"DISPLAY", settings.displayName}, {"LP_NUM_THREADS", settings.llvmpipeThreads}}, &error);
  if (pid < 0) {
    RunFigures f;
    f.failure = error;
    return f;
  }
  bool ended = false;
  int status = 0;
  const auto hasEnded = [&] { return ended || (ended = HasEnded(pid, &status)); };

  if (!watcher.WaitForFrames(1, spawnNs + kFirstFrameTimeoutNs, hasEnded)) {
    return Failed(watcher, pid, ended, status, "no first frame on screen");
  }
  RunFigures f;
  f.startMs = NsToMs(watcher.Frames()[0].timeNs - spawnNs);
  f.mainBox = watcher.MainBox();

  // The measured ticks start at the second tick's frame: the first tick is
  // due one period after the window is made, and when the set-up took longer
  // it comes at once, off the clock's grid. The CPU times are read as the
  // first measured frame reaches the screen and again as the last one does.
  constexpr size_t kFirstMeasured = 2;
  const size_t lastFrame = kFirstMeasured + static_cast<size_t>(settings.ticks);
  const int64_t tickWaitNs = settings.periodNs * (settings.ticks + 3) * 3 + kFirstFrameTimeoutNs;
  if (!watcher.WaitForFrames(kFirstMeasured + 1, MonotonicNs() + tickWaitNs, hasEnded)) {
    return Failed(watcher, pid, ended, status, "no steady tick after the first frame");
  }
  const double programCpu0 = CpuTimeMs(pid);
  const double serverCpu0 = CpuTimeMs(settings.serverPid);
  if (!watcher.WaitForFrames(lastFrame + 1, MonotonicNs() + tickWaitNs, hasEnded)) {
    return Failed(watcher, pid, ended, status,
                  "only " + std::to_string(watcher.Frames().size()) + " frames on screen");
  }
  f.programCpuMs = CpuTimeMs(pid) - programCpu0;
  f.serverCpuMs = CpuTimeMs(settings.serverPid) - serverCpu0;
  f.peakKiB = PeakResidentKiB(pid);

  std::vector<int64_t> tickFrames;
  for (size_t i = kFirstMeasured; i <= lastFrame; ++i) tickFrames.push_back(watcher.Frames()[i].timeNs);
  f.ticks = TickFiguresOf(tickFrames, settings.periodNs);
  f.end = CloseProgram(watcher, pid);
  f.measured = true;
  return f;
}

}  // namespace xbench
