// What /proc tells of a running process: CPU time and peak resident memory.
#pragma once

#include <sys/types.h>

namespace xbench {

// CPU time of the process's threads so far, in milliseconds: the scheduler's
// nanosecond count of each thread (/proc/PID/task/*/schedstat) where the
// kernel keeps it, else user plus system time of /proc/PID/stat, which only
// counts in steps of 10 ms. A thread that has ended by the time of a reading
// is missing from the first kind. -1 when neither can be read.
double CpuTimeMs(pid_t pid);

// Peak resident set size in KiB (VmHWM of /proc/PID/status); -1 when unknown.
long PeakResidentKiB(pid_t pid);

}  // namespace xbench
