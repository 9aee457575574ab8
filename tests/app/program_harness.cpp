#include "tests/app/program_harness.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/core/window_queries.h"
#include "playback/playback_state.h"
#include "render/frame.h"
#include "render/scene.h"

namespace app_test {

uint64_t HashPicture(const std::vector<uint8_t>& rgb) {
  uint64_t h = 1469598103934665603ull;
  size_t i = 0;
  for (; i + 8 <= rgb.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, rgb.data() + i, 8);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < rgb.size(); ++i) h = (h ^ rgb[i]) * 1099511628211ull;
  return h | 1;  // 0 stands for "no picture"
}

namespace {

// What the child writes, in memory shared with the parent: plain fixed-size
// records, complete at every moment, so an exit() in the child loses nothing.
constexpr int kMaxSnapshots = 512;
constexpr int kMaxSwaps = 4096;
constexpr int kMaxBoxes = 8;
constexpr int kMaxFaults = 16;
constexpr int kMaxKept = 4;
constexpr size_t kMaxKeptBytes = 8u << 20;  // one picture of a large screen
constexpr int kMaxPictures = 8;
constexpr size_t kMaxPictureBytes = 1u << 20;
constexpr int kMaxPictureControls = 16;

struct SharedSnapshot {
  char label[48];
  int64_t timeMs;
  int frameIndex, paused, mainSwaps;
  float zoom, pan;
  uint64_t lastFrameHash;
  RECT mainRect, mainClient, panelClient;
  bool mainShown, panelShown, haveContext, mainActive;
  long value;
};

struct SharedBox {
  char text[128];
  char caption[32];
  unsigned type;
  int64_t timeMs;
  int swapsBefore;
  bool ownedByMainWindow;
};

struct SharedKept {
  int frameIndex, width, height;
  size_t bytes;
};

struct SharedControl {
  int id;
  char title[128];
  DWORD style;
  RECT window, client;
  bool visible;
};

struct SharedPicture {
  char label[48];
  int width, height;
  size_t bytes;
  int controlCount;
  SharedControl controls[kMaxPictureControls];
};

struct Shared {
  bool runFinished;
  int reason, returned;
  int64_t endMs;
  int waits;
  int snapshotCount, swapCount, boxCount, faultCount, keptCount, pictureCount;
  int mainSwaps;
  SharedSnapshot snapshots[kMaxSnapshots];
  SwapRecord swaps[kMaxSwaps];
  SharedBox boxes[kMaxBoxes];
  char faults[kMaxFaults][160];
  SharedKept kept[kMaxKept];
  uint8_t keptPixels[kMaxKept][kMaxKeptBytes];
  SharedPicture pictures[kMaxPictures];
  uint8_t picturePixels[kMaxPictures][kMaxPictureBytes];
};

Shared* shared = nullptr;  // in the child: where observations go
const RunOptions* childOptions = nullptr;
uint64_t lastMainHash = 0;

void CopyText(char* to, size_t size, const std::string& from) {
  std::snprintf(to, size, "%s", from.c_str());
}

void OnFrame(const headless::Frame& frame) {
  const bool main = frame.window == MainWindow();
  const bool current = hRC != nullptr && wglGetCurrentContext() == hRC;
  uint64_t hash = 0;
  if (childOptions->hashFrames) hash = HashPicture(frame.rgb);
  if (main) {
    ++shared->mainSwaps;
    lastMainHash = hash;
    if (!current) Fault("a frame was presented without a current rendering context");
    if (frameIndex < 1 || frameIndex > 599) {
      Fault("a frame left frameIndex at " + std::to_string(frameIndex));
    }
    const std::vector<int>& keep = childOptions->keepFramesAt;
    if (std::find(keep.begin(), keep.end(), frameIndex) != keep.end() &&
        shared->keptCount < kMaxKept && frame.rgb.size() <= kMaxKeptBytes) {
      SharedKept& k = shared->kept[shared->keptCount];
      std::memcpy(shared->keptPixels[shared->keptCount], frame.rgb.data(), frame.rgb.size());
      k = SharedKept{frameIndex, frame.width, frame.height, frame.rgb.size()};
      ++shared->keptCount;
    }
  }
  if (shared->swapCount < kMaxSwaps) {
    shared->swaps[shared->swapCount++] =
        SwapRecord{frame.timeMs, main, frameIndex, current, hash, frame.width, frame.height};
  }
}

void OnBox(const headless::MessageBoxRecord& box) {
  if (shared->boxCount >= kMaxBoxes) return;
  SharedBox& b = shared->boxes[shared->boxCount++];
  CopyText(b.text, sizeof b.text, box.text);
  CopyText(b.caption, sizeof b.caption, box.caption);
  b.type = box.type;
  b.timeMs = box.timeMs;
  b.swapsBefore = shared->mainSwaps;
  b.ownedByMainWindow = box.owner != nullptr && box.owner == MainWindow();
}

[[noreturn]] void RunChild(const RunOptions& options, const std::function<void()>& script) {
  childOptions = &options;
  headless::Reset(options.config);
  headless::OnSwap(OnFrame);
  headless::OnMessageBox(OnBox);
  script();
  const headless::RunResult result =
      options.entry ? headless::Run(options.entry) : headless::RunWinMain(WinMain);
  shared->runFinished = true;
  shared->reason = static_cast<int>(result.reason);
  shared->returned = result.exitCode;
  shared->endMs = result.timeMs;
  shared->waits = headless::WaitCount();
  // Skip the rest of the test process's exit: the parent reports.
  std::fflush(nullptr);
  _exit(0);
}

ProgramOutcome Collect(const Shared& s) {
  ProgramOutcome out;
  out.runFinished = s.runFinished;
  out.reason = static_cast<headless::EndReason>(s.reason);
  out.returned = s.returned;
  out.endMs = s.endMs;
  out.waits = s.waits;
  for (int i = 0; i < s.snapshotCount; ++i) {
    const SharedSnapshot& p = s.snapshots[i];
    out.snapshots.push_back(Snapshot{p.label, p.timeMs, p.frameIndex, p.paused, p.mainSwaps, p.zoom,
                                     p.pan, p.lastFrameHash, p.mainRect, p.mainClient, p.panelClient, p.mainShown,
                                     p.panelShown, p.haveContext, p.mainActive, p.value});
  }
  out.swaps.assign(s.swaps, s.swaps + s.swapCount);
  for (int i = 0; i < s.boxCount; ++i) {
    const SharedBox& b = s.boxes[i];
    out.boxes.push_back(BoxRecord{b.text, b.caption, b.type, b.timeMs, b.swapsBefore, b.ownedByMainWindow});
  }
  for (int i = 0; i < s.faultCount; ++i) out.faults.emplace_back(s.faults[i]);
  for (int i = 0; i < s.keptCount; ++i) {
    const SharedKept& k = s.kept[i];
    out.kept.push_back(KeptFrame{k.frameIndex, k.width, k.height,
                                 std::vector<uint8_t>(s.keptPixels[i], s.keptPixels[i] + k.bytes)});
  }
  for (int i = 0; i < s.pictureCount; ++i) {
    const SharedPicture& p = s.pictures[i];
    KeptPicture picture;
    picture.label = p.label;
    picture.width = p.width;
    picture.height = p.height;
    picture.rgb.assign(s.picturePixels[i], s.picturePixels[i] + p.bytes);
    for (int c = 0; c < p.controlCount; ++c) {
      const SharedControl& k = p.controls[c];
      picture.controls.push_back(KeptControl{k.id, k.title, k.style, k.window, k.client, k.visible});
    }
    out.pictures.push_back(std::move(picture));
  }
  return out;
}

}  // namespace

int ProgramOutcome::MainSwaps() const {
  return static_cast<int>(std::count_if(swaps.begin(), swaps.end(),
                                        [](const SwapRecord& r) { return r.mainWindow; }));
}

std::vector<int> ProgramOutcome::MainFrameIndices() const {
  std::vector<int> indices;
  for (const SwapRecord& r : swaps) {
    if (r.mainWindow) indices.push_back(r.frameIndex);
  }
  return indices;
}

const Snapshot* ProgramOutcome::Find(const std::string& label) const {
  for (const Snapshot& s : snapshots) {
    if (s.label == label) return &s;
  }
  return nullptr;
}

const KeptPicture* ProgramOutcome::FindPicture(const std::string& label) const {
  for (const KeptPicture& p : pictures) {
    if (p.label == label) return &p;
  }
  return nullptr;
}

const KeptControl* KeptPicture::Control(int id, const char* title) const {
  for (const KeptControl& c : controls) {
    if (c.id == id && (title == nullptr || c.title == title)) return &c;
  }
  return nullptr;
}

ProgramOutcome RunProgram(const RunOptions& options, const std::function<void()>& script) {
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
  Shared* s = new (memory) Shared;  // the mapping starts zeroed

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    munmap(memory, sizeof(Shared));
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    shared = s;
    RunChild(options, script);
  }

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ProgramOutcome out = Collect(*s);
  out.exited = WIFEXITED(status);
  out.exitStatus = out.exited ? WEXITSTATUS(status) : -1;
  out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  munmap(memory, sizeof(Shared));
  return out;
}

ProgramOutcome RunProgram(const headless::Config& config, const std::function<void()>& script) {
  RunOptions options;
  options.config = config;
  return RunProgram(options, script);
}

void Snap(const std::string& label) {
  if (shared->snapshotCount >= kMaxSnapshots) {
    Fault("too many snapshots");
    return;
  }
  SharedSnapshot& p = shared->snapshots[shared->snapshotCount++];
  CopyText(p.label, sizeof p.label, label);
  p.timeMs = headless::NowMs();
  p.frameIndex = frameIndex;
  p.paused = paused;
  p.mainSwaps = shared->mainSwaps;
  p.zoom = zoom;
  p.pan = pan;
  p.lastFrameHash = lastMainHash;
  HWND main = MainWindow();
  HWND panel = Panel();
  p.mainRect = main ? headless::WindowRect(main) : RECT{};
  p.mainClient = main ? headless::ClientRect(main) : RECT{};
  p.panelClient = panel ? headless::ClientRect(panel) : RECT{};
  p.mainShown = main != nullptr && headless::IsShown(main);
  p.panelShown = panel != nullptr && headless::IsShown(panel);
  p.haveContext = hRC != nullptr;
  p.mainActive = main != nullptr && GetActiveWindow() == main;
  p.value = 0;
}

void SnapValue(const std::string& label, long value) {
  const int before = shared->snapshotCount;
  Snap(label);
  if (shared->snapshotCount > before) shared->snapshots[before].value = value;
}

void Fault(const std::string& what) {
  if (shared->faultCount >= kMaxFaults) return;
  CopyText(shared->faults[shared->faultCount++], sizeof shared->faults[0], what);
}

void SnapAt(int64_t timeMs, const std::string& label) {
  headless::At(timeMs, [label] { Snap(label); });
}

void KeepPicture(HWND window, const std::string& label) {
  int width = 0, height = 0;
  const std::vector<uint8_t> rgb = headless::ScreenPicture(window, &width, &height);
  if (shared->pictureCount >= kMaxPictures || rgb.size() > kMaxPictureBytes) {
    Fault("cannot keep the picture '" + label + "'");
    return;
  }
  const int index = shared->pictureCount++;
  SharedPicture& p = shared->pictures[index];
  CopyText(p.label, sizeof p.label, label);
  p.width = width;
  p.height = height;
  p.bytes = rgb.size();
  std::memcpy(shared->picturePixels[index], rgb.data(), rgb.size());
  const RECT origin = headless::ClientRect(window);
  const auto local = [&origin](const RECT& r) {
    return RECT{r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
  };
  p.controlCount = 0;
  for (HWND child : layer::ChildWindows(window)) {
    layer::WindowInfo info;
    if (p.controlCount >= kMaxPictureControls || !layer::GetWindowInfo(child, &info)) continue;
    SharedControl& c = p.controls[p.controlCount++];
    c.id = static_cast<int>(static_cast<short>(info.id));  // IDC_STATIC reads back as -1
    CopyText(c.title, sizeof c.title, info.title);
    c.style = info.style;
    c.window = local(info.windowRect);
    c.client = local(info.clientRect);
    c.visible = info.visible;
  }
}

HWND MainWindow() { return headless::FindWindowByClass("OpenGL"); }
HWND Panel() { return headless::FindWindowByTitle("CONTROLES"); }

}  // namespace app_test
