#include "tools/export/export_help.h"

#include <algorithm>

namespace kelvane_export {

namespace {

const char kToolUsage[] =
    "usage: kelvane-export <command> [--help]\n"
    "       kelvane-export --help\n"
    "       kelvane-export --version\n";

const char kExitStatus[] =
    "\nexit status: 0 on success, 1 if the output cannot be written,\n"
    "2 on a usage error, 130 or 143 when interrupted (SIGINT, SIGTERM).\n";

// Between the option column and its help.
constexpr size_t kOptionGap = 2;
constexpr const char* kOptionIndent = "    ";

// A command's description is its one-line summary, a blank line, then the
// text --help shows before the options.
std::string Summary(const CLI::App& command) {
  const std::string description = command.get_description();
  return description.substr(0, description.find('\n'));
}

std::string Prose(const CLI::App& command) {
  const std::string description = command.get_description();
  const size_t blank = description.find("\n\n");
  return blank == std::string::npos ? std::string() : description.substr(blank + 2);
}

std::vector<const CLI::Option*> OptionsOf(const CLI::App& command) {
  return command.get_options([&command](const CLI::Option* option) { return option != command.get_help_ptr(); });
}

std::string OptionColumn(const CLI::Option& option) {
  return option.get_name() + " " + option.get_option_text();
}

// "--at N[,N...] --out DIR [--screen WxH]": required options, then the others
// in brackets, each in the order the command adds them.
std::string Synopsis(const CLI::App& command) {
  std::string required, optional;
  for (const CLI::Option* option : OptionsOf(command)) {
    if (option->get_required()) {
      required += " " + OptionColumn(*option);
    } else {
      optional += " [" + OptionColumn(*option) + "]";
    }
  }
  return required + optional;
}

// Each option with its help beside it; continuation lines line up under it.
std::string OptionList(const CLI::App& command) {
  const std::vector<const CLI::Option*> options = OptionsOf(command);
  size_t width = 0;
  for (const CLI::Option* option : options) width = std::max(width, OptionColumn(*option).size());
  std::string out;
  for (const CLI::Option* option : options) {
    std::string column = OptionColumn(*option);
    column.resize(width + kOptionGap, ' ');
    const std::string blank(std::string(kOptionIndent).size() + width + kOptionGap, ' ');
    const std::string help = option->get_description();
    size_t start = 0;
    for (bool first = true; start <= help.size(); first = false) {
      size_t end = help.find('\n', start);
      if (end == std::string::npos) end = help.size();
      out += (first ? kOptionIndent + column : blank) + help.substr(start, end - start) + "\n";
      start = end + 1;
    }
  }
  return out;
}

// What --help tells of a command after its usage line.
std::string Details(const CLI::App& command) { return Prose(command) + OptionList(command) + command.get_footer(); }

std::string CommandList(const CLI::App& tool) {
  std::string out = "commands:\n";
  for (const CLI::App* command : tool.get_subcommands([](const CLI::App*) { return true; })) {
    std::string name = command->get_name();
    name.resize(std::max<size_t>(name.size(), 10), ' ');
    out += "  " + name + " " + Summary(*command) + "\n";
  }
  return out;
}

}  // namespace

std::string ToolUsage(const CLI::App& tool) { return kToolUsage + CommandList(tool); }

std::string ExportHelpFormatter::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
  if (app->get_parent() != nullptr) {
    return "usage: kelvane-export " + app->get_name() + Synopsis(*app) + "\n\n" + Details(*app) + kExitStatus;
  }
  std::string out = app->get_description() + "\n" + kToolUsage + "\n" + CommandList(*app);
  for (const CLI::App* command : app->get_subcommands([](const CLI::App*) { return true; })) {
    out += "\n" + command->get_name() + "\n" + Details(*command);
  }
  return out + kExitStatus;
}

}  // namespace kelvane_export
