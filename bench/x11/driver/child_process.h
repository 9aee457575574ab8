// Starting, waiting for and ending the processes the benchmark runs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xbench {

// Starts `path` with `args` (not counting argv[0]) in the driver's
// environment with `env` set on top of it (name, value). Standard output goes
// to /dev/null; standard error is the driver's own. Returns the process id,
// or -1 with `error` said.
pid_t Spawn(const std::string& path, const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env, std::string* error);

// Whether the process has ended; reaps it and keeps its wait status when it has.
bool HasEnded(pid_t pid, int* status);

// Waits until the process ends or the deadline (CLOCK_MONOTONIC ns) passes.
bool WaitForEnd(pid_t pid, int64_t deadlineNs, int* status);

// SIGKILL, then reaps it.
void KillAndReap(pid_t pid);

// "exit 0", "signal 9", ...
std::string DescribeStatus(int status);

}  // namespace xbench
