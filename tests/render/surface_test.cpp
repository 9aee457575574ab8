// The OpenGL surface of a window on the headless screen: the pixel-format
// request, the palette on true-colour, 8-bit and colour-index formats, and
// both pixel-format failures, which run in a child process because they end
// it (status 1 after an "Error" box, with no frame drawn while it is up).
#include "render/surface.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/core/window_queries.h"
#include "platform/headless/headless.h"
#include "playback/playback_state.h"
#include "render/frame.h"

namespace {

// ------------------------------------------------------------ the request

PIXELFORMATDESCRIPTOR ExpectedRequest(bool doubleBuffered, bool depth)
{
    PIXELFORMATDESCRIPTOR pfd;
    std::memset(&pfd, 0, sizeof pfd);
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = 0x04 | 0x20 | (doubleBuffered ? 0x01 : 0);  // window, OpenGL, double buffer
    pfd.iPixelType = 0;                                       // RGBA
    pfd.cColorBits = 8;
    pfd.cDepthBits = depth ? 16 : 0;
    pfd.iLayerType = 0;  // main plane
    return pfd;
}

// Every byte of the request, for each setting of the two flags.
TEST(PixelFormatRequest, EveryFieldFollowsTheFlags)
{
    static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor is 40 bytes");
    const int savedDouble = doubleBuffer, savedDepth = depthBuffer;
    EXPECT_EQ(savedDouble, 1);
    EXPECT_EQ(savedDepth, 1);
    for (int d : {1, 0}) {
        for (int z : {1, 0}) {
            SCOPED_TRACE("doubleBuffer " + std::to_string(d) + ", depthBuffer " + std::to_string(z));
            doubleBuffer = d;
            depthBuffer = z;
            const PIXELFORMATDESCRIPTOR actual = PixelFormatRequest();
            const PIXELFORMATDESCRIPTOR expected = ExpectedRequest(d != 0, z != 0);
            EXPECT_EQ(actual.dwFlags, expected.dwFlags);
            EXPECT_EQ(actual.cDepthBits, expected.cDepthBits);
            EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
        }
    }
    doubleBuffer = savedDouble;
    depthBuffer = savedDepth;
}

// ------------------------------------------------------------ palette arithmetic

PIXELFORMATDESCRIPTOR Format(BYTE type, DWORD flags, BYTE colourBits)
{
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.iPixelType = type;
    pfd.cColorBits = colourBits;
    return pfd;
}

PIXELFORMATDESCRIPTOR ThreeThreeTwo()
{
    PIXELFORMATDESCRIPTOR pfd = Format(PFD_TYPE_RGBA, PFD_NEED_PALETTE, 8);
    pfd.cRedBits = 3;
    pfd.cRedShift = 0;
    pfd.cGreenBits = 3;
    pfd.cGreenShift = 3;
    pfd.cBlueBits = 2;
    pfd.cBlueShift = 6;
    return pfd;
}

// The 3-3-2 levels, each code's share of 255 truncated.
const int kEightLevels[8] = {0, 36, 72, 109, 145, 182, 218, 255};
const int kFourLevels[4] = {0, 85, 170, 255};

TEST(PaletteEntries, ThreeThreeTwoFormatSpreadsEachChannelOverTheRange)
{
    const PIXELFORMATDESCRIPTOR format = ThreeThreeTwo();
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const PALETTEENTRY e = PaletteEntryFor(format, i);
        EXPECT_EQ(e.peRed, kEightLevels[i & 7]);
        EXPECT_EQ(e.peGreen, kEightLevels[(i >> 3) & 7]);
        EXPECT_EQ(e.peBlue, kFourLevels[i >> 6]);
        EXPECT_EQ(e.peFlags, 0);
    }
    const struct {
        int index, r, g, b;
    } spots[] = {{1, 36, 0, 0}, {64, 0, 0, 85}, {90, 72, 109, 85}, {255, 255, 255, 255}, {0, 0, 0, 0}};
    for (const auto& s : spots) {
        const PALETTEENTRY e = PaletteEntryFor(format, s.index);
        EXPECT_EQ(e.peRed, s.r) << s.index;
        EXPECT_EQ(e.peGreen, s.g) << s.index;
        EXPECT_EQ(e.peBlue, s.b) << s.index;
    }
}

// Channels with no bits, or shifted past every bit of the value, are 0: no
// division by zero and no oversized shift, whatever the descriptor says.
TEST(PaletteEntries, ChannelsWithoutBitsAreZero)
{
    PIXELFORMATDESCRIPTOR odd = Format(PFD_TYPE_RGBA, PFD_NEED_PALETTE, 8);
    odd.cRedBits = 0;
    odd.cGreenBits = 8;
    odd.cGreenShift = 40;
    odd.cBlueBits = 8;
    odd.cBlueShift = 0;
    const PALETTEENTRY e = PaletteEntryFor(odd, 200);
    EXPECT_EQ(e.peRed, 0);
    EXPECT_EQ(e.peGreen, 0);
    EXPECT_EQ(e.peBlue, 200);
    const PALETTEENTRY none = PaletteEntryFor(Format(PFD_TYPE_COLORINDEX, PFD_NEED_PALETTE, 8), 77);
    EXPECT_EQ(none.peRed + none.peGreen + none.peBlue, 0);
}

// Which formats get a palette, and how large.
TEST(PaletteEntries, OnlyRgbaFormatsThatNeedOneUpToFifteenBits)
{
    const struct {
        const char* name;
        PIXELFORMATDESCRIPTOR format;
        int entries;
    } cases[] = {
        {"3-3-2 needing a palette", ThreeThreeTwo(), 256},
        {"true colour, 32 bits", Format(PFD_TYPE_RGBA, 0, 32), 0},
        {"true colour, 16 bits", Format(PFD_TYPE_RGBA, 0, 16), 0},
        {"8-bit RGBA without the flag", Format(PFD_TYPE_RGBA, 0, 8), 0},
        {"colour index, 8 bits", Format(PFD_TYPE_COLORINDEX, 0, 8), 0},
        {"colour index flagged as needing one", Format(PFD_TYPE_COLORINDEX, PFD_NEED_PALETTE, 8), 0},
        {"4-bit palette format", Format(PFD_TYPE_RGBA, PFD_NEED_PALETTE, 4), 16},
        {"15-bit palette format", Format(PFD_TYPE_RGBA, PFD_NEED_PALETTE, 15), 32768},
        {"16-bit palette format: too many entries", Format(PFD_TYPE_RGBA, PFD_NEED_PALETTE, 16), 0},
        {"255-bit palette format", Format(PFD_TYPE_RGBA, PFD_NEED_PALETTE, 255), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaletteEntryCount(c.format), c.entries) << c.name;
    }
}

// ------------------------------------------------------------ on the headless screen

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A fresh screen of the given depth with one window and its own device context.
class SurfaceOnScreen : public testing::Test {
protected:
    void TearDown() override { hPalette = nullptr; }

    HDC OpenWindow(int screenDepth)
    {
        headless::Config config;
        config.screenDepth = screenDepth;
        headless::Reset(config);
        hPalette = nullptr;
        WNDCLASSA wc = {};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SurfaceTest";
        EXPECT_NE(RegisterClassA(&wc), 0);
        window_ = CreateWindowExA(0, "SurfaceTest", "surface", WS_OVERLAPPEDWINDOW, 10, 20, 200, 200, nullptr,
                                  nullptr, wc.hInstance, nullptr);
        EXPECT_NE(window_, nullptr);
        return GetDC(window_);
    }

    PIXELFORMATDESCRIPTOR FormatSet() const
    {
        PIXELFORMATDESCRIPTOR pfd = {};
        EXPECT_TRUE(layer::WindowPixelFormat(window_, &pfd));
        return pfd;
    }

    HWND window_ = nullptr;
};

// A true-colour screen: a double-buffered RGBA format with a 16-bit depth
// buffer, of the screen's own depth; no palette.
TEST_F(SurfaceOnScreen, TrueColourScreensGetNoPalette)
{
    for (int depth : {32, 24, 16}) {
        SCOPED_TRACE("screen depth " + std::to_string(depth));
        const HDC hdc = OpenWindow(depth);
        SetupPixelFormat(hdc);
        SetupPalette(hdc);
        EXPECT_EQ(hPalette, nullptr);
        const PIXELFORMATDESCRIPTOR set = FormatSet();
        EXPECT_EQ(GetPixelFormat(hdc) != 0, true);
        EXPECT_EQ(set.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(set.cColorBits, depth);
        EXPECT_EQ(set.cDepthBits, 16);
        EXPECT_NE(set.dwFlags & PFD_DOUBLEBUFFER, 0u);
        EXPECT_EQ(set.dwFlags & PFD_NEED_PALETTE, 0u);
    }
}

// An 8-bit screen: the 3-3-2 RGBA format, and a palette of its 256 colours,
// selected into the device context and realised there.
TEST_F(SurfaceOnScreen, EightBitScreenGetsTheThreeThreeTwoPalette)
{
    const HDC hdc = OpenWindow(8);
    SetupPixelFormat(hdc);
    SetupPalette(hdc);
    const PIXELFORMATDESCRIPTOR set = FormatSet();
    EXPECT_EQ(set.iPixelType, PFD_TYPE_RGBA);
    EXPECT_NE(set.dwFlags & PFD_NEED_PALETTE, 0u);
    EXPECT_EQ(set.cRedBits, 3);
    EXPECT_EQ(set.cGreenShift, 3);
    EXPECT_EQ(set.cBlueShift, 6);

    ASSERT_NE(hPalette, nullptr);
    const layer::Palette* palette = layer::FindPalette(hPalette);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->entries.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const PALETTEENTRY& e = palette->entries[size_t(i)];
        EXPECT_EQ(e.peRed, kEightLevels[i & 7]);
        EXPECT_EQ(e.peGreen, kEightLevels[(i >> 3) & 7]);
        EXPECT_EQ(e.peBlue, kFourLevels[i >> 6]);
        EXPECT_EQ(e.peFlags, 0);
    }
    const layer::DeviceContext* dc = layer::FindDC(hdc);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->selectedPalette, hPalette);
    EXPECT_FALSE(dc->forceBackground);
    EXPECT_TRUE(dc->hasRealised);
}

// A colour-index format set on the window anyway: no palette is built (its
// colours are for the program to choose) and nothing fails.
TEST_F(SurfaceOnScreen, ColourIndexFormatGetsNoPalette)
{
    const HDC hdc = OpenWindow(8);
    const int count = DescribePixelFormat(hdc, 1, 40, nullptr);
    int colourIndex = 0;
    for (int i = 1; i <= count && colourIndex == 0; ++i) {
        PIXELFORMATDESCRIPTOR pfd = {};
        DescribePixelFormat(hdc, i, 40, &pfd);
        if (pfd.iPixelType == PFD_TYPE_COLORINDEX) colourIndex = i;
    }
    ASSERT_NE(colourIndex, 0) << "the 8-bit screen offers a colour-index format";
    PIXELFORMATDESCRIPTOR pfd = {};
    DescribePixelFormat(hdc, colourIndex, 40, &pfd);
    ASSERT_EQ(SetPixelFormat(hdc, colourIndex, &pfd), TRUE);

    SetupPalette(hdc);
    EXPECT_EQ(hPalette, nullptr);
    EXPECT_EQ(layer::FindDC(hdc)->hasRealised, false);
}

// ------------------------------------------------------------ the failures

// A child process writes what it saw as lines to a pipe; the parent reads
// them and the exit status.
struct ChildRun {
    bool exited = false;
    int status = -1;
    std::vector<std::string> lines;
};

int reportFd = -1;

void Report(const std::string& line)
{
    const std::string text = line + "\n";
    const ssize_t written = write(reportFd, text.data(), text.size());
    (void)written;
}

ChildRun RunChild(const std::function<void()>& body)
{
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        reportFd = fds[1];
        body();
        Report("returned");
        _exit(98);
    }
    close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) out += (c == '\n') ? std::string("\\n") : std::string(1, c);
    return out;
}

const char* ownerClass = "";
int ticks = 0;

// At the process's exit: the virtual time, frames presented, ticks seen, the
// playback index and the pixel format of the owner window.
void ReportAtExit()
{
    const HWND owner = headless::FindWindowByClass(ownerClass);
    layer::WindowInfo info;
    const int format = (owner != nullptr && layer::GetWindowInfo(owner, &info)) ? info.pixelFormat : -1;
    const auto& boxes = headless::MessageBoxes();
    Report("exit time=" + std::to_string(headless::NowMs()) + " swaps=" + std::to_string(headless::TotalSwaps()) +
           " ticks=" + std::to_string(ticks) + " frameIndex=" + std::to_string(frameIndex) +
           " format=" + std::to_string(format) +
           " answer=" + std::to_string(boxes.empty() ? -1 : boxes.front().answer));
}

// A window whose creation sets the pixel format, with the program's timer
// running from before it; every tick asks for a frame.
LRESULT CALLBACK TickingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        SetTimer(hwnd, 1, 100, nullptr);
        hDC = GetDC(hwnd);
        SetupPixelFormat(hDC);
        return 0;
    case WM_TIMER:
        ++ticks;
        RenderFrame();
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

int TickingEntry()
{
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = TickingWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Ticking";
    RegisterClassA(&wc);
    CreateWindowExA(0, "Ticking", "ticking", WS_OVERLAPPEDWINDOW, 10, 20, 300, 300, nullptr, nullptr, wc.hInstance,
                    nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

constexpr int64_t kBoxDelayMs = 750;

struct FailureCase {
    const char* name;
    bool failChoose;
    bool wholeProgram;  // the program's WinMain, or the ticking window
    const char* text;
};

void RunFailure(const FailureCase& c)
{
    headless::Config config;
    config.failChoosePixelFormat = c.failChoose;
    config.failSetPixelFormat = !c.failChoose;
    config.messageBoxDelayMs = kBoxDelayMs;
    headless::Reset(config);
    ownerClass = c.wholeProgram ? "OpenGL" : "Ticking";
    headless::OnMessageBox([](const headless::MessageBoxRecord& box) {
        const bool ownedByWindow = box.owner != nullptr && box.owner == headless::FindWindowByClass(ownerClass);
        Report("box text=" + Escaped(box.text) + "|caption=" + box.caption + "|type=" + std::to_string(box.type) +
               "|owned=" + std::to_string(ownedByWindow) + "|time=" + std::to_string(box.timeMs));
    });
    headless::OnSwap([](const headless::Frame&) { Report("swap"); });
    std::atexit(ReportAtExit);  // after Reset: runs before the layer's own state goes
    if (c.wholeProgram) {
        headless::RunWinMain(WinMain);
    } else {
        headless::Run(TickingEntry);
    }
}

int Field(const std::string& line, const std::string& name)
{
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return -999;
    return std::atoi(line.c_str() + at + name.size() + 2);
}

// Each failure: one "Error" box with the error icon and the exact text, owned
// by the window; when it is answered the process ends with status 1. Ticks
// arrive while the box is up, but no frame is drawn or presented.
TEST(SurfaceFailure, ShowsTheErrorBoxThenExitsWithStatusOneDrawingNothing)
{
    const FailureCase cases[] = {
        {"ChoosePixelFormat fails in the program", true, true, "ChoosePixelFormat failed\\n"},
        {"SetPixelFormat fails in the program", false, true, "SetPixelFormat failed"},
        {"ChoosePixelFormat fails under a ticking window", true, false, "ChoosePixelFormat failed\\n"},
        {"SetPixelFormat fails under a ticking window", false, false, "SetPixelFormat failed"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildRun run = RunChild([&] { RunFailure(c); });
        std::string all;
        for (const std::string& line : run.lines) all += line + "\n";
        ASSERT_TRUE(run.exited) << "signal " << -run.status << "\n" << all;
        EXPECT_EQ(run.status, 1) << all;
        ASSERT_EQ(run.lines.size(), 2u) << all;  // the box, then the exit: no swap
        EXPECT_EQ(run.lines[0], "box text=" + std::string(c.text) + "|caption=Error|type=" +
                                    std::to_string(MB_OK | MB_ICONERROR) + "|owned=1|time=0");
        const std::string& exit = run.lines[1];
        ASSERT_EQ(exit.rfind("exit ", 0), 0u) << exit;
        EXPECT_EQ(Field(exit, "swaps"), 0);
        EXPECT_GE(Field(exit, "time"), kBoxDelayMs);  // the box was up that long
        EXPECT_EQ(Field(exit, "answer"), IDOK);
        EXPECT_EQ(Field(exit, "frameIndex"), 0);
        if (!c.wholeProgram) {
            EXPECT_GE(Field(exit, "ticks"), 5) << "ticks arrive while the box is up";
        }
        // A failed choice never reaches SetPixelFormat; a failed setting sets nothing.
        EXPECT_EQ(Field(exit, "format"), 0);
    }
}

// The same child set-up with nothing failing: the frames the program
// presents do reach the report, so "no swap" above means none was drawn.
TEST(SurfaceFailure, AWorkingProgramReportsItsFrames)
{
    const ChildRun run = RunChild([] {
        headless::Reset(headless::Config());
        ownerClass = "OpenGL";
        headless::OnSwap([](const headless::Frame&) { Report("swap"); });
        headless::StopAfterSwaps(3);
        const headless::RunResult result = headless::RunWinMain(WinMain);
        Report(std::string("end ") + headless::EndReasonName(result.reason));
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 98);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"swap", "swap", "swap",
                                                   std::string("end ") +
                                                       headless::EndReasonName(headless::EndReason::kSwapLimit),
                                                   "returned"}));
}

// The whole program's set-up on each kind of screen: the palette exactly
// where the screen needs one, and frames drawn either way.
TEST(SurfaceInProgram, PaletteOnlyOnThePaletteScreen)
{
    for (int depth : {32, 16, 8}) {
        SCOPED_TRACE("screen depth " + std::to_string(depth));
        headless::Config config;
        config.screenDepth = depth;
        headless::Reset(config);
        hPalette = nullptr;
        frameIndex = 0;
        paused = 0;
        headless::StopAfterSwaps(2);
        const headless::RunResult result = headless::RunWinMain(WinMain);
        EXPECT_EQ(result.reason, headless::EndReason::kSwapLimit) << result.message;
        EXPECT_EQ(result.swaps, 2);
        EXPECT_EQ(frameIndex, 2);
        if (depth == 8) {
            ASSERT_NE(hPalette, nullptr);
            ASSERT_NE(layer::FindPalette(hPalette), nullptr);
            EXPECT_EQ(layer::FindPalette(hPalette)->entries.size(), 256u);
        } else {
            EXPECT_EQ(hPalette, nullptr);
        }
        // The program keeps its quadrics for the life of the process; each
        // run here makes new ones.
        gluDeleteQuadric(sunQuadric);
        gluDeleteQuadric(planetQuadric);
        sunQuadric = nullptr;
        planetQuadric = nullptr;
    }
    hPalette = nullptr;
    frameIndex = 0;
}

}  // namespace
