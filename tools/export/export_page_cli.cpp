// kelvane-export page: its command line (CLI11), read into a request.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "tools/export/export.h"
#include "tools/export/export_cli.h"
#include "tools/export/export_page.h"

namespace kelvane_export {

namespace {

// The raw option text. Run turns it into a request only after CLI11 has parsed and checked every
// option.
struct PageArguments {
  std::string out, screen;
};

// A CLI11 check: an empty return accepts the value. Only a path whose last '/' ends it is refused.
// For example, "pages/" leaves the name "" and is refused, while "pages/a.html" leaves "a.html"
// and passes.
std::string ReadPageName(const std::string& text) {
  const size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.empty()) return "bad file name '" + text + "': no name";
  return std::string();
}

int Run(const PageArguments& arguments) {
  PageRequest request;
  request.path = arguments.out;
  // An empty string means --screen was not given, so the request keeps its 1280x1024 default.
  if (!arguments.screen.empty()) ReadScreenSize(arguments.screen, &request.screen);
  return RunPage(request);
}

}  // namespace

ExportCommand AddPageCommand(CLI::App& tool) {
  CLI::App* app = tool.add_subcommand(
      "page",
      "the whole playback as one web page that plays, pauses and restarts\n\n"
      "  Runs Kelvane itself, undisturbed from start-up, on a virtual screen of\n"
      "  W x H pixels (default 1280x1024) with no display, as 'frames' does, and\n"
      "  writes frames 1 to 599 of its main window, the six read-outs of every\n"
      "  frame and its control panel as one HTML5 page. The page needs nothing\n"
      "  else and fetches nothing: open it from a disk, a USB stick or a web\n"
      "  server. It shows each frame for 100 ms, as the program does, then keeps\n"
      "  the last; every pixel is the program's own (frame N is the picture\n"
      "  'frames' writes as frame-NNN.png). Its panel's \"PAUSA - REST\" pauses\n"
      "  and resumes, \"REDRAW\" shows frame 1 again; beside the picture a table\n"
      "  gives the read-outs of the frame on screen, as 'readouts' writes them.\n");
  // The options write into this object. The lambda returned below holds a copy of the pointer, so
  // the object outlives this function.
  auto arguments = std::make_shared<PageArguments>();
  app->add_option("--out", arguments->out,
                  "the page to write (FILE.html); its folder must\n"
                  "exist; an existing file is replaced")
      ->option_text("FILE")
      ->required()
      ->check(ValueIsNotAnOption())
      ->check(CLI::Validator([](std::string& text) { return ReadPageName(text); }, "file name"));
  AddScreenOption(*app, &arguments->screen);
  app->footer(
      "  Progress goes to standard error. The page appears only complete: it is\n"
      "  written as an unnamed file in its folder (under a hidden temporary name\n"
      "  where the file system has none) and named when done; if it cannot be\n"
      "  written, or the export is interrupted (130 for SIGINT, 143 for SIGTERM),\n"
      "  nothing is left behind. A bad screen size, file name or folder is a\n"
      "  usage error.\n");
  // The subcommand paired with the action that runs once its options are read.
  return {app, [arguments] { return Run(*arguments); }};
}

}  // namespace kelvane_export
