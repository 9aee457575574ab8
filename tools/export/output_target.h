// The file a command is to write, checked before the program runs: its
// folder must exist and take files, and the name must not be a folder's.
#pragma once

#include <string>

// kExitOk, or kExitUsage after saying in one line what is wrong.
int CheckOutputTarget(const std::string& path);
