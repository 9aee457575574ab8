// kelvane-export animation: the program itself, run undisturbed on the
// headless back-end, with a run of its main window's frames encoded as one
// animated GIF or WebP file.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "playback/playback_state.h"
#include "platform/headless/headless.h"
#include "render/digits.h"
#include "render/frame.h"
#include "tools/export/animation/gif_encoder.h"
#include "tools/export/animation/webp_encoder.h"
#include "tools/export/animation_request.h"
#include "tools/export/export.h"
#include "tools/export/output_target.h"
#include "tools/export/program_screen.h"

namespace kelvane_export {

namespace {

// The program stops on its last frame; the animation shows its last frame
// this long (or a frame's time, if that is longer) before it starts over.
constexpr int kLastFrameHoldMs = 2000;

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
  if (ProgressDue(static_cast<int>(capture.taken), static_cast<int>(total))) {
    PrintLine(std::to_string(capture.taken) + " of " + std::to_string(total) + " frames taken for " +
              capture.request->path);
  }
}

}  // namespace

int RunAnimation(const AnimationRequest& request) {
  if (const int status = PrepareOutputTarget(request.path); status != kExitOk) return status;
  if (const int status = CheckProgramCanDraw(); status != kExitOk) return status;

  ResetProgramScreen(request.screen);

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
  if (capture.taken < capture.frames.size()) return ReportEndedBefore(capture.frames[capture.taken], result.message);

  std::vector<uint8_t> file;
  std::string error;
  if (!encoder->Finish(&file, &error)) {
    PrintLine("cannot write '" + request.path + "': " + error);
    return kExitWriteFailed;
  }
  if (const int status = WriteOutputTarget(request.path, file.data(), file.size()); status != kExitOk) return status;
  if (ReportsProgress(static_cast<int>(capture.frames.size()))) {
    PrintLine(std::to_string(capture.frames.size()) + " frames written to " + request.path + " (" +
              std::to_string(file.size()) + " bytes" + PaletteSummary(*encoder) + ")");
  }
  return kExitOk;
}

}  // namespace kelvane_export
