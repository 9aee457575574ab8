// A window with a rendering context resized, minimised and restored over and
// over keeps the memory of its drawing buffers bounded: each new size
// replaces the old buffers rather than adding to them.
#include <GL/gl.h>

#include "tests/platform/core/core_test_support.h"
#include "tests/support/heap_usage.h"

namespace layer_test {
namespace {

class ResizeMemory : public LayerTest {
 protected:
  void StartDrawing() {
    RegisterLoggingClass("Drawn", CS_OWNDC);
    hwnd_ = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 420, 330, nullptr, "Drawn");
    ASSERT_NE(StartGL(hwnd_, &hdc_), nullptr);
  }
  // Resizes between two sizes (and minimises and restores on the way),
  // drawing a frame at each size.
  void Churn(int times) {
    for (int i = 0; i < times; ++i) {
      const int width = i % 2 == 0 ? 400 : 421;
      const int height = i % 2 == 0 ? 300 : 333;
      SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      DrawSolid(hdc_, i % 256, 40, 90);
      if (i % 10 == 0) {
        ShowWindow(hwnd_, SW_MINIMIZE);
        ShowWindow(hwnd_, SW_RESTORE);
        DrawSolid(hdc_, 10, i % 256, 90);
      }
    }
  }
  HWND hwnd_ = nullptr;
  HDC hdc_ = nullptr;
};

TEST_F(ResizeMemory, ResizingAWindowWithAContextKeepsMemoryBounded) {
  StartDrawing();
  Churn(20);  // the renderer's one-time allocations
  const size_t before = test_support::HeapBytesInUse();
  constexpr int kResizes = 160;
  Churn(kResizes);
  const size_t after = test_support::HeapBytesInUse();
  // One frame's colour and depth at the larger size is about 1.1 MB: keeping
  // a buffer per resize would grow by well over 100 MB here.
  constexpr size_t kGenerousBound = 24u << 20;
  EXPECT_LT(after > before ? after - before : 0, kGenerousBound)
      << "the heap grew from " << before << " to " << after << " bytes over " << kResizes << " resizes";

  // And it still draws at the size it has now.
  DrawSolid(hdc_, 200, 100, 50);
  const headless::Frame* frame = headless::LastFrame(hwnd_);
  ASSERT_NE(frame, nullptr);
  RECT client;
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(frame->width, client.right);
  EXPECT_EQ(frame->height, client.bottom);
  const size_t middle = (static_cast<size_t>(frame->height / 2) * static_cast<size_t>(frame->width) +
                         static_cast<size_t>(frame->width / 2)) * 3;
  EXPECT_EQ(frame->rgb[middle], 200);
  EXPECT_EQ(frame->rgb[middle + 1], 100);
  EXPECT_EQ(frame->rgb[middle + 2], 50);
}

}  // namespace
}  // namespace layer_test
