// The interrupt's clean-up, in a process of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// posix_spawn needs the environment passed explicitly, so the child gets this process's own.
extern char** environ;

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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard error goes to err.txt, created or truncated, so the report can be read
  // back after it ends.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // Every signal is set to its default and none is blocked, as a user's shell would start the
  // program, so nothing inherited from the test runner hides SIGTERM; the flags below are what
  // make the spawn apply both settings.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string program = INTERRUPT_AT_EXIT_PATH;
  std::string a1 = temporary, a2 = report;
  // posix_spawn takes non-const char pointers, so the arguments are copied into strings that
  // outlive the call.
  char* argv[] = {program.data(), a1.data(), a2.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  // 143 is 128 plus SIGTERM's number 15, the status a shell reports for a process ended by
  // SIGTERM, yet here the process must have exited rather than died by the signal.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 143);
  std::string err;
  if (std::FILE* f = std::fopen(errPath.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) err.append(buffer, n);
    std::fclose(f);
  }
  // The report must appear exactly once, whole, with a newline.
  EXPECT_EQ(err, report + "\n");
  EXPECT_FALSE(fs::exists(temporary));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
