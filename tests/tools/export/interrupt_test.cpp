// The interrupt's clean-up, in a process of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A signal that arrives while the process exits (after main returned, while
// the destructors of statics run) still removes the temporary file and says
// the report, whole, with the signal's status.
TEST(Interrupt, ASignalDuringExitStillCleansUp) {
  std::string folder = (fs::path(testing::TempDir()) / "kelvane-interrupt-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string temporary = folder + "/.frame-003.png.1-0.tmp";
  const std::string report = "kelvane-export: interrupted: 2 of 5 frames written to " + folder;
  const std::string errPath = folder + "/err.txt";

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // As a user's shell starts it: SIGTERM at its default and not blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGTERM, SIG_DFL);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
    execl(INTERRUPT_AT_EXIT_PATH, INTERRUPT_AT_EXIT_PATH, temporary.c_str(), report.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 143);
  std::string err;
  if (std::FILE* f = std::fopen(errPath.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) err.append(buffer, n);
    std::fclose(f);
  }
  EXPECT_EQ(err, report + "\n");
  EXPECT_FALSE(fs::exists(temporary));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
