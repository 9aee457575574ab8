// Runs of the program one after another in one process, started the way the
// soak starts each of its runs: each begins as a fresh program does, whatever
// the run before changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/headless/headless.h"
#include "resources/resource_ids.h"
#include "tools/soak/soak_program_state.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

namespace {

using kelvane_soak::KeepFreshProgramState;
using kelvane_soak::StartFreshProgram;

constexpr int kEndMs = 1500;

HWND Main() { return headless::FindWindowByClass("OpenGL"); }
HWND Panel() { return headless::FindWindowByTitle("CONTROLES"); }

void Command(int id) {
  HWND panel = Panel();
  ASSERT_NE(panel, nullptr);
  PostMessageA(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
}

// One run: `script` adds its own events; Esc ends it. The main window's
// frames, in order.
std::vector<std::vector<uint8_t>> RunOnce(const std::function<void()>& script) {
  headless::Config config;
  config.screenWidth = 320;
  config.screenHeight = 240;
  StartFreshProgram(config);
  std::vector<std::vector<uint8_t>> frames;
  headless::OnSwap([&frames](const headless::Frame& frame) {
    if (frame.window == Main()) frames.push_back(frame.rgb);
  });
  script();
  headless::At(kEndMs, [] { headless::TypeChar(27, Main()); });
  const headless::RunResult result = headless::RunWinMain(WinMain);
  EXPECT_EQ(result.reason, headless::EndReason::kReturned) << result.message;
  EXPECT_EQ(result.exitCode, 0);
  return frames;
}

// After a run that zooms, pans and pauses, the next run's frames are a fresh
// program's, frame for frame.
TEST(SoakRuns, EachRunStartsAsAFreshProgram) {
  KeepFreshProgramState();
  const std::vector<std::vector<uint8_t>> fresh = RunOnce([] {});
  ASSERT_GE(fresh.size(), 5u);

  const std::vector<std::vector<uint8_t>> changed = RunOnce([] {
    headless::At(300, [] {
      Command(IDC_ZOOM_IN);
      Command(IDC_ZOOM_IN);
      Command(IDC_PAN_MORE);
    });
    headless::At(900, [] { Command(IDC_PAUSE); });
  });
  ASSERT_GE(changed.size(), 5u);
  EXPECT_NE(changed.back(), fresh.back()) << "the run before changed nothing that shows";

  const std::vector<std::vector<uint8_t>> next = RunOnce([] {});
  ASSERT_EQ(next.size(), fresh.size());
  for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(next[i], fresh[i]) << "frame " << i;
}

}  // namespace
