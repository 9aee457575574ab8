// A quadric that cannot be made: the program says "gluNewQuadric failed" and
// ends with status 1, having given up its rendering context and drawn
// nothing. GLU only fails for want of memory, so this test executable puts
// its own gluNewQuadric in front of the library's, failing on request.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "render/frame.h"
#include "tests/app/scenario.h"

namespace {

int failingCall = 0;  // which call fails (1: the first); 0: none
int calls = 0;

}  // namespace

extern "C" GLUquadric* GLAPIENTRY gluNewQuadric(void) {
  using NewQuadric = GLUquadric* (*)();
  static const NewQuadric library = reinterpret_cast<NewQuadric>(dlsym(RTLD_NEXT, "gluNewQuadric"));
  ++calls;
  if (calls == failingCall || library == nullptr) return nullptr;
  return library();
}

namespace {

using namespace app_test;

class QuadricFailure : public testing::TestWithParam<int> {};

TEST_P(QuadricFailure, ShowsItsMessageDrawsNothingAndExitsWithOne) {
  failingCall = GetParam();
  RunOptions options;
  options.config = SmallScreen();
  options.config.messageBoxDelayMs = 1000;
  ProgramOutcome out = RunProgram(options, [] {
    SnapAt(450, "box up");
    headless::At(460, [] { InvalidateRect(MainWindow(), nullptr, FALSE); });
    SnapAt(950, "box still up");
  });
  failingCall = 0;
  ExpectErrorExit(out, "gluNewQuadric failed");
  ASSERT_EQ(out.boxes.size(), 1u);
  EXPECT_TRUE(out.boxes[0].ownedByMainWindow);
  for (const char* label : {"box up", "box still up"}) {
    SCOPED_TRACE(label);
    const Snapshot* s = out.Find(label);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->haveContext);
    EXPECT_EQ(s->frameIndex, 0);
    EXPECT_EQ(s->mainSwaps, 0);
  }
  EXPECT_TRUE(out.faults.empty());
}

// The body's quadric is made first, then the centre's: either may fail.
INSTANTIATE_TEST_SUITE_P(FirstOrSecond, QuadricFailure, testing::Values(1, 2));

// With the stand-in failing nothing, the program runs as ever.
TEST(QuadricStandIn, PassesThroughWhenNotFailing) {
  ProgramOutcome out = RunProgram(SmallScreen(), [] {
    headless::At(550, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(out);
  EXPECT_EQ(out.MainSwaps(), 6);
}

}  // namespace
