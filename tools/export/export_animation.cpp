// kelvane-export animation: the program itself, run undisturbed on the
// headless back-end, with a run of its main window's frames encoded as one
// animated GIF or WebP file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "playback/playback_state.h"
#include "platform/headless/headless.h"
#include "render/digits.h"
#include "render/frame.h"
#include "tools/export/animation/gif_encoder.h"
#include "tools/export/animation/webp_encoder.h"
#include "tools/export/export.h"
#include "tools/export/animation_request.h"
#include "tools/export/interrupt.h"
#include "tools/export/output_file.h"

namespace {

// The program's clock: one frame every 100 ms.
constexpr int kFramePeriodMs = 100;
// The program stops on its last frame; the animation shows its last frame
// this long (or a frame's time, if that is longer) before it starts over.
constexpr int kLastFrameHoldMs = 2000;

// More frames than this and the user hears how far the export has come.
constexpr int kQuietFrameCount = 5;
constexpr int kProgressEvery = 50;

// The file's folder must exist and take files, and the name must not be a
// folder's: found out before the program runs, not after.
int CheckOutputFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return ReportValueError("cannot write '" + path + "': '" + folder + "' is not a folder");
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return ReportValueError("cannot write into folder '" + folder + "': " + std::strerror(errno));
  }
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return ReportValueError("'" + path + "' is a folder");
  return kExitOk;
}

animation::Colour Nominal8Bit(const float rgb[3]) {
  auto channel = [](float c) { return static_cast<uint8_t>(std::lround(static_cast<double>(c) * 255.0)); };
  return animation::PackColour(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

// Everything the program draws without lighting, each in one colour: the
// clear colour, the plot's points and lines, the read-outs.
std::vector<animation::Colour> ProgramFlatColours() {
  return {Nominal8Bit(kClearColour),      Nominal8Bit(kCentreMarkerColour), Nominal8Bit(kTraceColour),
          Nominal8Bit(kSecondFocusColour), Nominal8Bit(kConstructionColour), Nominal8Bit(kAxisColour),
          Nominal8Bit(kDigitColour)};
}

std::unique_ptr<animation::Encoder> MakeEncoder(animation::Format format) {
  if (format == animation::Format::kWebp) return std::make_unique<animation::WebpEncoder>();
  animation::GifOptions options;
  options.flatColours = ProgramFlatColours();
  return std::make_unique<animation::GifEncoder>(options);
}

// The frames to take, in order: from, from + every, ... up to `to`.
std::vector<int> ChosenFrames(const AnimationRequest& request) {
  std::vector<int> frames;
  for (int n = request.from; n <= request.to; n += request.every) frames.push_back(n);
  return frames;
}

// For a GIF: how many colours the frames hold and how close the palette
// keeps them.
std::string PaletteSummary(const animation::Encoder& encoder) {
  const auto* gif = dynamic_cast<const animation::GifEncoder*>(&encoder);
  if (gif == nullptr) return "";
  const animation::GifPaletteReport& report = gif->PaletteReport();
  if (report.maxChannelError == 0) return "; " + std::to_string(report.frameColours) + " colours, all exact";
  return "; " + std::to_string(report.frameColours) + " colours in a palette of " +
         std::to_string(report.paletteColours) + ": the " + std::to_string(report.flatColoursKept) +
         " flat ones exact, the rest within " + std::to_string(report.maxChannelError) + " per channel";
}

struct Capture {
  const AnimationRequest* request = nullptr;
  std::vector<int> frames;
  size_t taken = 0;
  animation::Encoder* encoder = nullptr;
  HWND mainWindow = nullptr;
  bool failed = false;

  bool Done() const { return failed || taken == frames.size(); }
};

// Each frame stays up until the next one taken: `every` ticks of the
// program's clock; the last one is held.
int DurationMs(const Capture& capture, size_t k) {
  const int frameTime = capture.request->every * kFramePeriodMs;
  return k + 1 < capture.frames.size() ? frameTime : std::max(frameTime, kLastFrameHoldMs);
}

void OnFrame(Capture& capture, const headless::Frame& frame) {
  if (capture.Done()) return;
  if (capture.mainWindow == nullptr) capture.mainWindow = headless::FindWindowByClass("OpenGL");
  // Frame N is the one that moved the playback to entry N.
  if (frame.window != capture.mainWindow || frameIndex != capture.frames[capture.taken]) return;
  std::string error;
  animation::RgbFrame rgb;
  rgb.rgb = frame.rgb.data();
  rgb.width = frame.width;
  rgb.height = frame.height;
  if (!capture.encoder->AddFrame(rgb, DurationMs(capture, capture.taken), &error)) {
    PrintLine(error);
    capture.failed = true;
    return;
  }
  ++capture.taken;
  const size_t total = capture.frames.size();
  if (total > kQuietFrameCount && (capture.taken % kProgressEvery == 0 || capture.taken == total)) {
    PrintLine(std::to_string(capture.taken) + " of " + std::to_string(total) + " frames taken for " +
              capture.request->path);
  }
}

}  // namespace

int RunAnimation(const AnimationRequest& request) {
  if (const int status = CheckOutputFile(request.path); status != kExitOk) return status;
  interrupt::SetReport("kelvane-export: interrupted: " + request.path + " was not written");

  headless::Config config;
  config.screenWidth = request.screenWidth;
  config.screenHeight = request.screenHeight;
  headless::Reset(config);

  const std::unique_ptr<animation::Encoder> encoder = MakeEncoder(request.format);
  Capture capture;
  capture.request = &request;
  capture.frames = ChosenFrames(request);
  capture.encoder = encoder.get();
  headless::OnSwap([&capture](const headless::Frame& frame) { OnFrame(capture, frame); });
  // Undisturbed until the last frame asked for has been taken.
  headless::StopWhen([&capture] { return capture.Done(); });

  const headless::RunResult result = headless::RunWinMain(WinMain);
  if (capture.failed) return kExitWriteFailed;
  if (capture.taken < capture.frames.size()) {
    PrintLine("the program ended before frame " + std::to_string(capture.frames[capture.taken]) + " (" +
              result.message + ")");
    return kExitWriteFailed;
  }

  std::vector<uint8_t> file;
  std::string error;
  if (!encoder->Finish(&file, &error)) {
    PrintLine("cannot write '" + request.path + "': " + error);
    return kExitWriteFailed;
  }
  // Under its final name only complete (an interrupt removes the rest).
  OutputFile output(request.path);
  if (!output.Open(&error) || std::fwrite(file.data(), 1, file.size(), output.file()) != file.size() ||
      !output.Commit(&error, "kelvane-export: interrupted: " + request.path + " written")) {
    if (error.empty()) error = "cannot write '" + request.path + "': " + std::strerror(errno);
    output.Discard();
    PrintLine(error);
    return kExitWriteFailed;
  }
  if (capture.frames.size() > kQuietFrameCount) {
    PrintLine(std::to_string(capture.frames.size()) + " frames written to " + request.path + " (" +
              std::to_string(file.size()) + " bytes" + PaletteSummary(*encoder) + ")");
  }
  return kExitOk;
}
