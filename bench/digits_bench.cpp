// One frame's worth of read-outs: the six DrawNumber calls of a frame, at
// scale 0.04 and the frame's places, on offscreen GL in the initial view,
// finished (glFinish) in every iteration so the drawing is really done.
#include <GL/gl.h>

#include <cstdint>

#include <benchmark/benchmark.h>

#include "render/digits.h"
#include "render/scene.h"
#include "tests/support/offscreen_context.h"

namespace {

struct Readout {
    float value, x, y;
};

// Typical values: three distances and their sum (x10), the ratio (x100), the step.
constexpr Readout kReadouts[6] = {
    {28.4167f, -0.2f, 1.3f}, {47.3392f, -0.2f, 1.1f}, {37.8751f, -0.2f, 0.9f},
    {75.7559f, 1.0f, 1.3f},  {74.9818f, 1.0f, 0.9f},  {3.47f, 0.8f, -1.5f},
};
constexpr float kReadoutScale = 0.04f;
constexpr int kWindowSize = 640;

void BM_DrawSixReadouts(benchmark::State& state)
{
    kelvane_test::OffscreenContext gl(kWindowSize, kWindowSize);
    windowWidth = kWindowSize;
    windowHeight = kWindowSize;
    InitScene();
    // The depth test stays off: with it on, every iteration after the first
    // would draw at an already-written depth and be rejected early.
    for (auto _ : state) {
        for (const Readout& r : kReadouts) {
            DrawNumber(r.value, r.x, r.y, kReadoutScale);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_DrawSixReadouts)->Unit(benchmark::kMicrosecond);

void BM_SplitDigits(benchmark::State& state)
{
    int64_t digits[kDigitCells];
    float value = 12.345f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        SplitDigits(value, digits);
        benchmark::DoNotOptimize(digits);
    }
}
BENCHMARK(BM_SplitDigits);

}  // namespace
