// kelvane-export on a machine where no offscreen GL can be made (EGL's
// vendor library missing): the commands that draw say so in one line and
// end with status 1, without writing anything; those that do not draw work.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tools/export/export_runner.h"

namespace {

// The child inherits the environment: EGL is pointed at a vendor that does
// not exist, for the length of one test.
class WithoutEglVendor : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    ASSERT_EQ(setenv("__EGL_VENDOR_LIBRARY_FILENAMES", (root_ / "no-such-vendor.json").c_str(), 1), 0);
  }
  void TearDown() override {
    unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
    ScratchFolderTest::TearDown();
  }
};

TEST_F(WithoutEglVendor, DrawingCommandsSayWhyInOneLineAndWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const std::string frames = (root_ / "frames").string();
  const std::string gif = (root_ / "orbit.gif").string();
  const std::string html = (root_ / "orbit.html").string();
  const Case cases[] = {
      {"frames", {"frames", "--at", "1", "--out", frames, "--screen", "320x256"}},
      {"animation", {"animation", "--out", gif, "--to", "3", "--screen", "320x256"}},
      {"page", {"page", "--out", html, "--screen", "320x256"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportResult r = RunExport(c.arguments);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = SplitLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("kelvane-export: offscreen OpenGL: ", 0), 0u) << lines[0];
  }
  EXPECT_EQ(FilesIn(root_), std::vector<std::string>{}) << "something was written";
}

TEST_F(WithoutEglVendor, TablesNeedNoOpenGL) {
  const ExportResult r = RunExport({"tables"});
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_GT(SplitLines(r.out).size(), 1u);
}

}  // namespace
