// kelvane-soak's command line: what it accepts, the one-line errors (status
// 2) for what it does not, and its help.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/soak/soak_options.h"

namespace {

using kelvane_soak::ParseSoakOptions;
using kelvane_soak::SoakOptions;

// One row of the table: `events` and `seed` are checked only when `ok`, and `error` is compared
// only when it is not.
struct OptionsCase {
  std::vector<std::string> arguments;
  bool ok;
  uint64_t events, seed;
  const char* error;  // when not ok
};

// The arguments are taken by value and "kelvane-soak" is inserted as argv[0] before any pointer is
// taken. Nothing resizes the vector afterwards, so each data() pointer stays valid until
// ParseSoakOptions returns.
bool Parse(std::vector<std::string> arguments, SoakOptions* options, std::string* error) {
  arguments.insert(arguments.begin(), "kelvane-soak");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  return ParseSoakOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// The rows cover both ends of each range (events 1 to 1000000000, seed 0 to 4294967295), leading
// zeros ("0007" gives 7), and a trailing newline. That newline is refused and shown as the two
// characters '\\' 'n', so the error stays on one line.
TEST(SoakOptions, ReadsEventsAndSeedAndRefusesTheRestInOneLine) {
  const OptionsCase cases[] = {
      {{"--events", "20000", "--seed", "1"}, true, 20000, 1, ""},
      {{"--seed", "4294967295", "--events", "1000000000"}, true, 1000000000, 4294967295u, ""},
      {{"--events", "0007", "--seed", "0"}, true, 7, 0, ""},
      {{}, false, 0, 0, "--events is missing"},
      {{"--events", "5"}, false, 0, 0, "--seed is missing"},
      {{"--events"}, false, 0, 0, "--events needs a value"},
      {{"--events", "--seed", "1"}, false, 0, 0, "--events needs a value"},
      {{"--events", "0", "--seed", "1"}, false, 0, 0,
       "--events takes a whole number from 1 to 1000000000, not '0'"},
      {{"--events", "1000000001", "--seed", "1"}, false, 0, 0,
       "--events takes a whole number from 1 to 1000000000, not '1000000001'"},
      {{"--events", "-5", "--seed", "1"}, false, 0, 0,
       "--events takes a whole number from 1 to 1000000000, not '-5'"},
      {{"--events", "5", "--seed", "4294967296"}, false, 0, 0,
       "--seed takes a whole number from 0 to 4294967295, not '4294967296'"},
      {{"--events", "1\n", "--seed", "1"}, false, 0, 0,
       "--events takes a whole number from 1 to 1000000000, not '1\\n'"},
      {{"--events", "5", "--seed", "1", "--events", "6"}, false, 0, 0, "--events given twice"},
      {{"--events", "5", "--seed", "1", "extra"}, false, 0, 0, "unknown argument 'extra'"},
      {{"--frames", "5"}, false, 0, 0, "unknown argument '--frames'"},
  };
  for (const OptionsCase& c : cases) {
    std::string shown;
    // Brackets around each argument show empty or blank ones in the trace, as in [--events][5].
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    SoakOptions options;
    std::string error;
    EXPECT_EQ(Parse(c.arguments, &options, &error), c.ok) << error;
    if (c.ok) {
      EXPECT_FALSE(options.help);
      EXPECT_EQ(options.events, c.events);
      EXPECT_EQ(options.seed, c.seed);
    } else {
      EXPECT_EQ(error, c.error);
      // Every refusal, the escaped newline case included, must fit on one line.
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
}

// Help is accepted even after an unknown argument, or where a value is expected ("--events
// --help"). -h is taken the same as --help.
TEST(SoakOptions, HelpAnywhereWins) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"--events", "5", "-h"}, {"--bogus", "--help"}, {"--events", "--help"}}) {
    SoakOptions options;
    std::string error;
    EXPECT_TRUE(Parse(arguments, &options, &error)) << error;
    EXPECT_TRUE(options.help);
  }
}

struct Outcome {
  // Stays -1 when the command ended other than by a normal exit.
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Outcome RunSoak(const std::string& arguments) {
  // Files of this process's own: CTest runs the tests of this file side by side.
  const std::string stem = testing::TempDir() + "soak_" + std::to_string(getpid());
  const std::string out = stem + "_out.txt";
  const std::string err = stem + "_err.txt";
  // The shell splits `arguments` at spaces, so "" passes no argument and "--events 10 --seed x"
  // passes four.
  const std::string command = std::string(KELVANE_SOAK_PATH) + " " + arguments + " >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = Slurp(out);
  o.err = Slurp(err);
  // The files are removed after reading. Later runs in the same process reuse the same names, and
  // they must not see this run's output.
  std::remove(out.c_str());
  std::remove(err.c_str());
  return o;
}

TEST(SoakCommand, BadUsageIsOneLineAndStatus2) {
  for (const char* arguments : {"", "--events", "--events 10 --seed x", "--seed 1 --events 0", "bogus"}) {
    SCOPED_TRACE(arguments);
    const Outcome o = RunSoak(arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    ASSERT_FALSE(o.err.empty());
    // Finding the first newline at size() - 1 means exactly one newline, at the end. The ASSERT
    // above keeps size() - 1 from wrapping on empty output.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    // rfind with position 0 matches only at the start, so this is a starts-with test.
    EXPECT_EQ(o.err.rfind("kelvane-soak: ", 0), 0u) << o.err;
  }
}

TEST(SoakCommand, HelpTellsTheLastLineAndStatuses) {
  const Outcome o = RunSoak("--help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.rfind("usage: kelvane-soak --events N --seed S\n", 0), 0u) << o.out;
  // The help must describe the summary line that a soak run prints last.
  EXPECT_NE(o.out.find("soak: N events, R runs, F frames, V violations, peak RSS M MiB"), std::string::npos);
}

}  // namespace
