// kelvane-export's command line, on CLI11: the commands and their options,
// values checked as they are read, help anywhere on the line, and our own
// exit statuses (2 for usage) and one-line messages.
#pragma once

namespace CLI {
class Validator;
}

// Refuses a value that is itself an option: in "frames --at --out DIR" --at
// has no value (the parser would otherwise take "--out" as its value).
CLI::Validator ValueIsNotAnOption();

// Parses the command line, runs the chosen command and returns the exit status.
int RunExportCommandLine(int argc, char** argv);
