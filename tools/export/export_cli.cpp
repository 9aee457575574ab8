#include "tools/export/export_cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tools/export/export.h"
#include "tools/export/export_help.h"
#include "tools/one_line/one_line.h"
#include "kelvane_version.h"

namespace kelvane_export {

namespace {

const char kToolDescription[] =
    "kelvane-export prints the numbers behind Kelvane's orbit picture and\n"
    "writes its frames as pictures, for slides and spreadsheets and to compare\n"
    "one build with another.\n";

bool IsHelpOption(const std::string& argument) { return argument == "--help" || argument == "-h"; }

// Every option is long ("--name"), help has "-h" too.
constexpr char kLongOptionStart[] = "--";

// --help or -h anywhere asks for help, whatever else the line holds: the
// arguments to parse instead (the first command named, if any, and --help),
// or none when no help is asked for. The parser itself would check values
// and missing values before it looks for help.
std::vector<std::string> HelpRequest(const std::vector<std::string>& arguments, const CLI::App& tool) {
  if (std::find_if(arguments.begin(), arguments.end(), IsHelpOption) == arguments.end()) return {};
  for (const std::string& name : arguments) {
    if (!tool.get_subcommands([&name](const CLI::App* command) { return command->get_name() == name; }).empty()) {
      return {name, "--help"};
    }
  }
  return {"--help"};
}

// "kelvane-export --version", alone on the line.
bool AsksForVersion(const std::vector<std::string>& arguments) {
  return arguments.size() == 1 && arguments.front() == "--version";
}

int PrintVersion() {
  OutputStream out(stdout, "standard output");
  out.Write("kelvane-export " KELVANE_VERSION "\n");
  return out.Finish();
}

int PrintHelp(const CLI::App& tool) {
  OutputStream out(stdout, "standard output");
  out.Write(tool.help().c_str());
  return out.Finish();
}

int ReportUsageError(const CLI::App& tool, const std::string& message) {
  PrintLine(message);
  std::fputs(ToolUsage(tool).c_str(), stderr);
  return kExitUsage;
}

const CLI::App* ChosenCommand(const CLI::App& tool) {
  const std::vector<CLI::App*> chosen = tool.get_subcommands();
  return chosen.empty() ? nullptr : chosen.front();
}

bool StartsWithDash(const std::string& argument) { return !argument.empty() && argument[0] == '-'; }

// Why `value` cannot be an option's value ("needs a value ('--out' is an
// option)"); empty when it can.
std::string OptionAsValue(const std::string& value) {
  if (value.rfind(kLongOptionStart, 0) != 0 && !IsHelpOption(value)) return std::string();
  return "needs a value ('" + value + "' is an option)";
}

// An option that took another option as its value ("--at --out DIR"), said
// as the value check says it; empty when there is none. Newer releases of
// the parser check for missing required options before they check values,
// and would report the option left without a value instead.
std::string OptionGivenAnOption(const CLI::App& tool) {
  const CLI::App* command = ChosenCommand(tool);
  if (command == nullptr) return std::string();
  for (const CLI::Option* option : command->get_options()) {
    for (const std::string& value : option->results()) {
      const std::string why = OptionAsValue(value);
      if (!why.empty()) return option->get_name() + ": " + why;
    }
  }
  return std::string();
}

// The parser's fault in our words: what it could not place, which option
// lacks its value or came twice, what is missing.
std::string Explain(const CLI::App& tool, const CLI::ParseError& error, const std::vector<std::string>& arguments) {
  const CLI::App* command = ChosenCommand(tool);
  std::vector<std::string> leftovers = command != nullptr ? command->remaining(false) : std::vector<std::string>();
  if (leftovers.empty()) leftovers = tool.remaining(false);
  if (!leftovers.empty()) {
    const std::string& first = leftovers.front();
    if (command == nullptr) {
      return (StartsWithDash(first) ? "unknown option '" : "unknown command '") + first + "'";
    }
    return (StartsWithDash(first) ? "unknown option '" : "unexpected argument '") + first + "' for '" +
           command->get_name() + "'";
  }
  if (command == nullptr) return "no command given";
  for (const CLI::Option* option : command->get_options()) {
    if (option->count() > 1) return "option '" + option->get_name() + "' given twice";
  }
  // Values ran out: the last argument is the option that needed one ("--out"
  // or "--out=").
  const std::string last = arguments.empty() ? std::string() : arguments.back().substr(0, arguments.back().find('='));
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && command->get_option_no_throw(last) != nullptr) {
    return "option '" + last + "' needs a value";
  }
  for (const CLI::Option* option : command->get_options()) {
    if (option->get_required() && option->count() == 0) {
      return "'" + command->get_name() + "' needs " + option->get_name() + " " + option->get_option_text();
    }
  }
  return error.what();
}

}  // namespace

void PrintLine(const std::string& message) {
  std::fprintf(stderr, "kelvane-export: %s\n", kelvane_tools::OneLine(message).c_str());
}

int ReportValueError(const std::string& message) {
  PrintLine(message);
  return kExitUsage;
}

int ReportEndedBefore(int frame, const std::string& why) {
  PrintLine("the program ended before frame " + std::to_string(frame) + " (" + why + ")");
  return kExitWriteFailed;
}

CLI::Validator ValueIsNotAnOption() {
  return CLI::Validator([](std::string& value) { return OptionAsValue(value); }, "VALUE");
}

int RunExportCommandLine(int argc, char** argv) {
  CLI::App tool(kToolDescription, "kelvane-export");
  // Set before the commands are added: they take the tool's formatter.
  tool.formatter(std::make_shared<ExportHelpFormatter>());
  tool.require_subcommand(1);
  const std::vector<ExportCommand> commands = {AddTablesCommand(tool), AddReadoutsCommand(tool),
#if !defined(_WIN32)  // the Windows build has no headless back-end to run the program on
                                               AddFramesCommand(tool), AddAnimationCommand(tool),
                                               AddPageCommand(tool)
#endif
  };

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (AsksForVersion(arguments)) return PrintVersion();
  const std::vector<std::string> help = HelpRequest(arguments, tool);
  std::vector<std::string> parsed = help.empty() ? arguments : help;
  std::reverse(parsed.begin(), parsed.end());  // CLI11 takes the arguments last first
  try {
    tool.parse(parsed);
  } catch (const CLI::CallForHelp&) {
    return PrintHelp(tool);  // the chosen command's help, or the tool's
  } catch (const CLI::ValidationError& error) {
    return ReportValueError(error.what());  // "--at: bad frame number '0': ..."
  } catch (const CLI::ParseError& error) {
    const std::string misplaced = OptionGivenAnOption(tool);
    if (!misplaced.empty()) return ReportValueError(misplaced);
    return ReportUsageError(tool, Explain(tool, error, arguments));
  }
  for (const ExportCommand& command : commands) {
    if (command.app->parsed() > 0) return command.run();
  }
  return ReportUsageError(tool, "no command given");
}

}  // namespace kelvane_export
