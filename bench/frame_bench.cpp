// One frame of the program at the default window's size, on the headless
// screen (offscreen llvmpipe): RenderFrame cycling through the whole
// playback, beside a frame that only clears and swaps, on the same window
// and context. Both swaps present the picture (glFinish and the copy to the
// screen), so the difference is the cost of drawing the frame.
#include <GL/gl.h>
#include <GL/glu.h>

#include <benchmark/benchmark.h>

#include "orbit/orbit.h"
#include "platform/headless/headless.h"
#include "playback/playback_state.h"
#include "render/frame.h"
#include "render/scene.h"
#include "render/surface.h"

namespace {

// The default window: 0.8 of a 1024-pixel-high screen, square.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kWindowSide = 819;

LRESULT CALLBACK BenchWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The program's set-up sequence on a window of the default size, once.
void SetUpWindowOnce()
{
    static const bool done = [] {
        headless::Config config;
        config.screenWidth = kScreenWidth;
        config.screenHeight = kScreenHeight;
        headless::Reset(config);
        WNDCLASSA wc = {};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = BenchWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FrameBench";
        RegisterClassA(&wc);
        HWND hwnd = CreateWindowExA(0, "FrameBench", "bench", WS_OVERLAPPEDWINDOW, 10, 20, kWindowSide,
                                    kWindowSide, nullptr, nullptr, wc.hInstance, nullptr);
        windowWidth = kWindowSide;
        windowHeight = kWindowSide;
        hDC = GetDC(hwnd);
        SetupPixelFormat(hDC);
        SetupPalette(hDC);
        hRC = wglCreateContext(hDC);
        wglMakeCurrent(hDC, hRC);
        InitScene();
        InitOrbitParameters();
        SimulateOrbit();
        planetQuadric = gluNewQuadric();
        sunQuadric = gluNewQuadric();
        return true;
    }();
    (void)done;
}

void ReportClientSize(benchmark::State& state)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    state.counters["width"] = viewport[2];
    state.counters["height"] = viewport[3];
}

// Every frame of the playback in turn, 0 to 598, then again from the start.
void BM_RenderFrame(benchmark::State& state)
{
    SetUpWindowOnce();
    frameIndex = 0;
    for (auto _ : state) {
        if (frameIndex >= kTableSize - 1) frameIndex = 0;
        RenderFrame();
    }
    ReportClientSize(state);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// The least a frame can do: clear both buffers and present.
void BM_ClearAndSwap(benchmark::State& state)
{
    SetUpWindowOnce();
    for (auto _ : state) {
        glClearColor(0.01f, 0.01f, 0.01f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFlush();
        SwapBuffers(hDC);
    }
    ReportClientSize(state);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond);

}  // namespace
