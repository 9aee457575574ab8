#include "tools/export/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tools/one_line/one_line.h"

namespace kelvane_export::interrupt {
namespace {

// What the signal thread reads. It lives until the process ends: the thread
// is detached and may take a signal while exit runs the destructors of
// statics, so this is never destroyed.
struct Shared {
  std::mutex lock;
  // Guarded by lock.
  std::string report = "kelvane-export: interrupted";
  std::vector<std::string> temporaries;
};

Shared& State() {
  static Shared* const state = new Shared;
  return *state;
}

[[noreturn]] void OnSignal(int signal) {
  Shared& state = State();
  state.lock.lock();  // never released: the process ends here
  for (const std::string& path : state.temporaries) unlink(path.c_str());
  // Straight to the descriptor: the main thread may hold stdio's locks, and
  // what it buffered for standard output is dropped with the rest.
  const std::string line = state.report + "\n";
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  _exit(128 + signal);
}

}  // namespace

void Install() {
  // A write past the file-size limit fails with EFBIG and is reported like
  // any failed write, instead of killing the process.
  ::signal(SIGXFSZ, SIG_IGN);
  State();  // made before the thread that reads it
  sigset_t taken;
  sigemptyset(&taken);
  bool any = false;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&taken, signal);
    any = true;
  }
  if (!any) return;
  pthread_sigmask(SIG_BLOCK, &taken, nullptr);
  std::thread([taken] {
    int signal = 0;
    if (sigwait(&taken, &signal) == 0) OnSignal(signal);
  }).detach();
}

void SetReport(const std::string& line) {
  const std::unique_lock<std::mutex> held = Hold();
  SetReportHeld(line);
}

void SetReportHeld(const std::string& line) { State().report = kelvane_tools::OneLine(line); }

std::unique_lock<std::mutex> Hold() { return std::unique_lock<std::mutex>(State().lock); }

void Track(const std::string& path) { State().temporaries.push_back(path); }

void Untrack(const std::string& path) {
  std::vector<std::string>& temporaries = State().temporaries;
  temporaries.erase(std::remove(temporaries.begin(), temporaries.end(), path), temporaries.end());
}

}  // namespace kelvane_export::interrupt
