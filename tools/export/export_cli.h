// kelvane-export's command line, on CLI11: the commands and their options,
// values checked as they are read, help anywhere on the line, and our own
// exit statuses (2 for usage) and one-line messages.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "tools/export/frames_request.h"

namespace kelvane_export {

// Refuses a value that is itself an option: in "frames --at --out DIR" --at
// has no value (the parser would otherwise take "--out" as its value).
CLI::Validator ValueIsNotAnOption();

// An option's value checked by `read` (one of the readers in
// frames_request.h, or a command's own) into a scratch value, so that a bad
// value is a usage error that names the option; `what` names the value.
template <class Value>
CLI::Validator Checked(std::string (*read)(const std::string&, Value*), const char* what) {
  return CLI::Validator(
      [read](std::string& text) {
        Value scratch{};
        return read(text, &scratch);
      },
      what);
}

// --screen WxH, read into `screen` once parsed: the same option for every
// command that runs the program.
inline CLI::Option* AddScreenOption(CLI::App& command, std::string* screen) {
  return command
      .add_option("--screen", *screen,
                  "the virtual screen, each side 64 to 4096 pixels;\n"
                  "the window is square, 0.8 of the screen height")
      ->option_text("WxH")
      ->check(ValueIsNotAnOption())
      ->check(Checked(ReadScreenSize, "screen size"));
}

// Parses the command line, runs the chosen command and returns the exit status.
int RunExportCommandLine(int argc, char** argv);

}  // namespace kelvane_export
