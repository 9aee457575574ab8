// kelvane-export's help texts, laid out from its CLI11 command line: the
// commands' descriptions, their options' help and their footers.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace kelvane_export {

class ExportHelpFormatter : public CLI::Formatter {
 public:
  // The tool's help (what it is for, the usage, every command in detail), or
  // one command's (its usage line, then its details).
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
};

// The usage lines and the command list: what follows a usage error.
std::string ToolUsage(const CLI::App& tool);

}  // namespace kelvane_export
