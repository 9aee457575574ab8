// kelvane-export: command-line entry, dispatch to the subcommands, usage and help.
#include <csignal>
#include <cstdio>
#include <string>

#include "tools/export.h"

namespace {

// The subcommands, in the order help lists them: name, synopsis (empty when the command takes no
// options), one-line summary, full description and the function that runs it. The frames and
// animation entries exist only in builds other than Windows, so on Windows they are neither listed
// nor found.
const ExportCommand kCommands[] = {
    {"tables", "", "the orbit tables as CSV: positions, velocities, distances",
     "  Integrates the orbit from its fixed initial conditions and writes the\n"
     "  tables to standard output as CSV: a header line, then one row for each\n"
     "  entry 0 to 599:\n"
     "    index,x,y,vx,vy,sun_distance,focus_distance,directrix_distance\n"
     "  x, y: position; vx, vy: velocity; the distances are from the attracting\n"
     "  centre (first focus), from the second focus and from the directrix.\n"
     "  Values have nine significant digits, enough to read back the exact\n"
     "  single-precision numbers. The distances of entry 599 are never computed\n"
     "  by the orbit model, so its last three fields are empty.\n",
     RunTablesCommand},
    {"readouts", "", "the six read-outs of every frame as CSV: values and digits shown",
     "  Integrates the orbit and writes, for every frame of the playback, the six\n"
     "  numbers the picture shows, as CSV on standard output: a header line, then\n"
     "  one row for each frame_index 1 to 599, the playback index after the\n"
     "  frame's advance, whose table entry the read-outs show:\n"
     "    frame_index,sun_x10,focus_x10,directrix_x10,focal_sum_x10,ratio_x100,\n"
     "    step_over_100,shown_sun,shown_focus,shown_directrix,shown_focal_sum,\n"
     "    shown_ratio,shown_step\n"
     "  sun_x10, focus_x10, directrix_x10: ten times the distance to the\n"
     "    attracting centre, to the second focus and to the directrix;\n"
     "  focal_sum_x10: ten times the sum of the two focal distances;\n"
     "  ratio_x100: a hundred times focus distance / directrix distance (the\n"
     "    eccentricity);\n"
     "  step_over_100: frame_index times the single-precision 0.01.\n"
     "  These six are the single-precision values exactly as the digit drawing\n"
     "  receives them, with nine significant digits. A read-out shows four\n"
     "  digits of its value times 100, truncated: the distances and the sum in\n"
     "  thousandths, the ratio in ten-thousandths, the step number whole.\n"
     "  shown_*: what each of the six read-outs shows, in the same order, as\n"
     "    four characters, one per digit cell, '_' for a cell that shows nothing.\n"
     "  The orbit tables hold no distances for entry 599; the read-outs of the\n"
     "  last frame are formed from that entry's position in the same way.\n",
     RunReadoutsCommand},
#if !defined(_WIN32)  // the Windows build has no headless back-end to run the program on
    {"frames", "--at N[,N...] --out DIR [--screen WxH] [--window main|panel]",
     "frames of the running program as PNG pictures",
     "  Runs Kelvane itself, undisturbed from start-up, on a virtual screen of\n"
     "  W x H pixels (default 1280x1024) with no display, and writes the chosen\n"
     "  frames of its main window as DIR/frame-NNN.png (N with three digits).\n"
     "  Frame N is the picture presented by the frame that moved the playback to\n"
     "  entry N: the trace of entries 0 to N-1 and the body, construction lines\n"
     "  and read-outs of entry N. Frame 1 is drawn by the first paint, 599 is\n"
     "  the last.\n"
     "    --at N[,N...]  the frames to write, each 1 to 599; --at all: every one\n"
     "    --out DIR      the folder to write into; created if missing (its\n"
     "                   parent must exist)\n"
     "    --screen WxH   the virtual screen, each side 64 to 4096 pixels; the\n"
     "                   window is square, 0.8 of the screen height\n"
     "    --window W     main (the default): the main window's client area, as\n"
     "                   DIR/frame-NNN.png; panel: the control panel's client\n"
     "                   area as the screen shows it while frame N is up, as\n"
     "                   DIR/panel-NNN.png (the panel opens after frame 1 is\n"
     "                   drawn: its frame 1 is the panel as it first appears)\n"
     "  Each picture is 8-bit RGB, top row first; the main window and the\n"
     "  control panel are windows of their own, each without the other. When\n"
     "  more than five frames are asked for, progress goes to standard error.\n"
     "  A bad frame number, screen size, window or folder is a usage error.\n",
     RunFramesCommand},
    {"animation", "--out FILE [--from N] [--to M] [--every K] [--screen WxH]",
     "the playback as one animated GIF or WebP picture",
     "  Runs Kelvane itself, undisturbed from start-up, on a virtual screen of\n"
     "  W x H pixels (default 1280x1024) with no display, as 'frames' does, and\n"
     "  writes frames N, N+K, N+2K, ... up to M of its main window as one\n"
     "  animation that loops forever, in the format FILE's name ends in:\n"
     "    .gif   GIF: one palette of at most 256 colours for the whole\n"
     "           animation. When the frames hold no more colours than that,\n"
     "           every pixel is exact. Otherwise the colours drawn flat (the\n"
     "           clear colour, the plot's points and lines, the read-outs)\n"
     "           stay exact, and median cut chooses the rest of the palette\n"
     "           for the shading of the two spheres, each pixel taking its\n"
     "           nearest colour, without dithering; the last line of the\n"
     "           progress report says how near. Every frame after the first\n"
     "           is stored as the rectangle that changed.\n"
     "    .webp  WebP, lossless: every pixel of every frame is exact.\n"
     "  Each frame is shown for 100 ms times K, the program's own rhythm; the\n"
     "  last is held for 2 seconds (or 100 ms times K, if that is longer)\n"
     "  before the animation starts over, as the program stops on its last\n"
     "  frame.\n"
     "    --out FILE     the file to write, ending in .gif or .webp (in any\n"
     "                   case); its folder must exist; an existing file is\n"
     "                   replaced\n"
     "    --from N       the first frame, 1 to 599 (default 1)\n"
     "    --to M         the last frame to take, N to 599 (default 599)\n"
     "    --every K      every K-th frame, 1 to 598 (default 1)\n"
     "    --screen WxH   the virtual screen, each side 64 to 4096 pixels; the\n"
     "                   window is square, 0.8 of the screen height\n"
     "  Frame N is the picture 'frames' writes as frame-NNN.png. When more\n"
     "  than five frames are taken, progress goes to standard error. The file\n"
     "  is written once every frame is encoded; if it cannot be written,\n"
     "  nothing is left behind. A bad frame number, step, screen size, file\n"
     "  name or folder is a usage error.\n",
     RunAnimationCommand},
#endif
};

#if !defined(_WIN32)
// The purpose text shown by the whole-tool help; this one names pictures and animations because
// frames and animation are built here.
const char kPurpose[] =
    "kelvane-export prints the numbers behind Kelvane's orbit picture and\n"
    "writes its frames as pictures and animations, for slides, web pages and\n"
    "spreadsheets and to compare one build with another.\n";
#else
// Without frames and animation, the purpose mentions only the numbers.
const char kPurpose[] =
    "kelvane-export prints the numbers behind Kelvane's orbit picture, for\n"
    "slides and spreadsheets and to compare one build with another.\n";
#endif

const char kUsage[] =
    "usage: kelvane-export <command> [--help]\n"
    "       kelvane-export --help\n";

// Starts with a newline so that it stands apart from the last description it follows.
const char kExitStatus[] =
    "\nexit status: 0 on success, 1 if the output cannot be written,\n"
    "2 on a usage error.\n";

// Used for errors, so it takes the stream; %-10s pads each name to ten columns to line up the
// summaries.
void PrintUsage(std::FILE* file) {
  std::fprintf(file, "%scommands:\n", kUsage);
  for (const ExportCommand& command : kCommands) {
    std::fprintf(file, "  %-10s %s\n", command.name, command.summary);
  }
}

// The whole tool: what it is for, the usage, then every command in detail.
int PrintToolHelp() {
  // Output goes through an OutputStream, and the result of Finish becomes the exit status, so a
  // failed write to standard output is not silent.
  OutputStream out(stdout, "standard output");
  // Purpose, usage, then the summary list; the full descriptions follow, each after a blank line
  // and its command name.
  out.Printf("%s\n%s\ncommands:\n", kPurpose, kUsage);
  for (const ExportCommand& command : kCommands) {
    out.Printf("  %-10s %s\n", command.name, command.summary);
  }
  for (const ExportCommand& command : kCommands) {
    out.Printf("\n%s\n%s", command.name, command.description);
  }
  out.Write(kExitStatus);
  return out.Finish();
}

// Help for one command: its usage line with its synopsis, then its description and the exit
// status.
int PrintCommandHelp(const ExportCommand& command) {
  OutputStream out(stdout, "standard output");
  // The separator is printed only for a non-empty synopsis, so tables and readouts get "usage:
  // kelvane-export tables" with no trailing space.
  out.Printf("usage: kelvane-export %s%s%s\n\n%s", command.name, *command.synopsis ? " " : "",
             command.synopsis, command.description);
  out.Write(kExitStatus);
  return out.Finish();
}

bool IsHelpOption(const std::string& argument) {
  return argument == "--help" || argument == "-h";
}

// Linear search by exact name over the commands of this build; nullptr when no entry matches, as
// for frames on Windows.
const ExportCommand* FindCommand(const std::string& name) {
  for (const ExportCommand& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace

// The message, then the usage list, both on standard error; returning kExitUsage lets every caller
// return this call directly.
int ReportUsageError(const std::string& message) {
  std::fprintf(stderr, "kelvane-export: %s\n", message.c_str());
  PrintUsage(stderr);
  return kExitUsage;
}

// For commands that take nothing: only the first stray argument is reported, as an unknown option
// if it starts with '-'.
int ExpectNoArguments(const char* command, const ExportArguments& arguments) {
  if (arguments.empty()) return kExitOk;
  const std::string& first = arguments.front();
  if (!first.empty() && first[0] == '-') {
    return ReportUsageError("unknown option '" + first + "' for '" + command + "'");
  }
  return ReportUsageError("unexpected argument '" + first + "' for '" + command + "'");
}

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A reader that goes away (kelvane-export tables | head) must show up as a
  // write error with a message and a status, not as a silent signal death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // argv[0], the program's own name, is left out.
  const ExportArguments arguments(argv + 1, argv + argc);
  if (arguments.empty()) return ReportUsageError("no command given");

  const std::string& first = arguments.front();
  // The tool's help only when it stands alone: "kelvane-export --help tables" is a usage error
  // about "tables".
  if (IsHelpOption(first)) {
    if (arguments.size() > 1) return ReportUsageError("unexpected argument '" + arguments[1] + "'");
    return PrintToolHelp();
  }
  // Any other leading dash is rejected before the command lookup, so an option cannot be mistaken
  // for a command name.
  if (!first.empty() && first[0] == '-') return ReportUsageError("unknown option '" + first + "'");

  const ExportCommand* command = FindCommand(first);
  if (command == nullptr) return ReportUsageError("unknown command '" + first + "'");

  // The command sees only what follows its name.
  const ExportArguments rest(arguments.begin() + 1, arguments.end());
  // Help only when it is the sole argument after the command. With other arguments it reaches the
  // command's own parser; frames and animation reject it as an unknown option, and the others as a
  // stray argument.
  if (rest.size() == 1 && IsHelpOption(rest.front())) return PrintCommandHelp(*command);
  // The command's result is the exit status: kExitOk, kExitWriteFailed or kExitUsage.
  return command->run(rest);
}
