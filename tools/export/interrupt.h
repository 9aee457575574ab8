// What kelvane-export does when it is interrupted (SIGINT, SIGTERM, SIGHUP):
// remove the temporary file it is writing, say in one line what it has
// written, and exit with 128 + the signal's number (130 for Ctrl-C, 143 for
// SIGTERM). Files reach their final names only complete (see output_file.h),
// so an interrupted export leaves finished files and nothing else.
//
// The signals are taken by a thread of their own (sigwait), not by a signal
// handler: the clean-up is ordinary code, and it waits while a file is being
// renamed, so the line it prints always matches what is on disk.
#pragma once

#include <string>
#if !defined(_WIN32)
#include <mutex>
#endif

namespace kelvane_export::interrupt {

// Call first in main, before any other thread starts (threads inherit the
// blocked signals). A signal ignored when the program starts (a background
// job's SIGINT, nohup's SIGHUP) stays ignored.
void Install();

// The line to print when interrupted; "kelvane-export: interrupted" until set.
// Control characters are shown escaped.
void SetReport(const std::string& line);

#if !defined(_WIN32)  // files are written on Linux only
// While held, an interrupt waits: hold it across a change that must be seen
// whole (a temporary file created and tracked, renamed and untracked, and
// the report that counts it).
std::unique_lock<std::mutex> Hold();

// With Hold() held: temporary files to remove if interrupted, and the
// report, changed in the same step as the files it counts.
void Track(const std::string& path);
void Untrack(const std::string& path);
void SetReportHeld(const std::string& line);

#endif

}  // namespace kelvane_export::interrupt
