// kelvane-export animation: its command line (CLI11), read into a request.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "tools/export/animation_request.h"
#include "tools/export/export.h"
#include "tools/export/export_cli.h"

namespace kelvane_export {

namespace {

// The options as given; read into a request after parsing.
struct AnimationArguments {
  // Each value stays as typed so the validators check the text while parsing, and Run reads it
  // into the request only afterwards; an empty string means the option was not given.
  std::string out, from, to, every, screen;
};

// Returns an empty string when the name ends in .gif or .webp, which is how `Checked` tells the
// parser the value is good; otherwise it returns the message the usage error shows.
std::string ReadFormat(const std::string& text, animation::Format* format) {
  if (animation::FormatForPath(text, format)) return std::string();
  return "bad file name '" + text + "': it must end in .gif or .webp";
}

// Every value was already checked by the same reader during parsing, so the readers' messages are
// dropped here and only the parsed values are kept.
int Run(const AnimationArguments& arguments) {
  AnimationRequest request;
  request.path = arguments.out;
  ReadFormat(arguments.out, &request.format);
  // An option left out keeps the request's own value, so only the given ones are read.
  if (!arguments.from.empty()) ReadFrameNumber(arguments.from, &request.from);
  if (!arguments.to.empty()) ReadFrameNumber(arguments.to, &request.to);
  if (!arguments.every.empty()) ReadFrameStep(arguments.every, &request.every);
  if (!arguments.screen.empty()) ReadScreenSize(arguments.screen, &request.screen);
  // This check spans two options, so no single-option validator can make it: --from 10 --to 5
  // fails here with usage status, before the program is run.
  if (request.from > request.to) {
    return ReportValueError("bad range: --from " + std::to_string(request.from) + " comes after --to " +
                            std::to_string(request.to));
  }
  return RunAnimation(request);
}

}  // namespace

// Registers the subcommand and returns it with its run action; the caller calls that action only
// when this subcommand was parsed.
ExportCommand AddAnimationCommand(CLI::App& tool) {
  CLI::App* app = tool.add_subcommand(
      "animation",
      "the playback as one animated GIF or WebP picture\n\n"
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
      "  frame.\n");
  // The options write into this struct during parsing, and the run action at the end uses it
  // later, so it is shared and outlives this function.
  auto arguments = std::make_shared<AnimationArguments>();
  app->add_option("--out", arguments->out,
                  "the file to write, ending in .gif or .webp (in any\n"
                  "case); its folder must exist; an existing file is\n"
                  "replaced")
      ->option_text("FILE")
      ->required()
      ->check(ValueIsNotAnOption())
      ->check(Checked(ReadFormat, "file name"));
  app->add_option("--from", arguments->from, "the first frame, 1 to 599 (default 1)")
      ->option_text("N")
      ->check(ValueIsNotAnOption())
      ->check(Checked(ReadFrameNumber, "frame number"));
  app->add_option("--to", arguments->to, "the last frame to take, N to 599 (default 599)")
      ->option_text("M")
      ->check(ValueIsNotAnOption())
      ->check(Checked(ReadFrameNumber, "frame number"));
  // The step adds to the frame number from --from: --from 1 --to 10 --every 4 takes frames 1, 5
  // and 9.
  app->add_option("--every", arguments->every, "every K-th frame, 1 to 598 (default 1)")
      ->option_text("K")
      ->check(ValueIsNotAnOption())
      ->check(Checked(ReadFrameStep, "step"));
  // The same --screen option and reader as the other commands that run the program.
  AddScreenOption(*app, &arguments->screen);
  app->footer(
      "  Frame N is the picture 'frames' writes as frame-NNN.png. When more\n"
      "  than five frames are taken, progress goes to standard error. The file\n"
      "  appears only complete: it is written as an unnamed file in its folder\n"
      "  (under a hidden temporary name where the file system has none) and\n"
      "  named when done; if it cannot be written, or the export is interrupted\n"
      "  (130 for SIGINT, 143 for SIGTERM), nothing is left behind. A bad frame\n"
      "  number, step, screen size, file name or folder is a usage error.\n");
  return {app, [arguments] { return Run(*arguments); }};
}

}  // namespace kelvane_export
