// The built binary on a real pseudo-terminal: keys without echo, Enter as 13, and the
// terminal given back as it was found, also when the program is interrupted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "support/files.hpp"
#include "support/pty_session.hpp"

namespace vozodor {
namespace {

using test_support::PtySession;
using test_support::TempDir;

const std::string kPage1Prompt = "to display next page.\r\n";

class OnATerminal : public ::testing::Test {
 protected:
  OnATerminal() { test_support::write_file(dir_.file("zuno.cfg"), test_support::Bytes(1206, 0)); }
  TempDir dir_;
};

TEST_F(OnATerminal, KeysAreNotEchoedAndEnterArrivesAs13) {
  PtySession s({"zuno.cfg"}, dir_.path());
  const termios before = s.initial_mode();
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("z");
  ASSERT_TRUE(s.wait_for("display previous page."));
  // Nothing but the next screen follows the prompt: the key was not echoed.
  EXPECT_EQ(s.output().find("z\x1b[2J"), std::string::npos);
  s.send("\r");  // Enter: with CR-to-NL translation on it would turn the page instead
  ASSERT_TRUE(s.wait_for("These persons will NOT be listed in KORVALD bulletin:"));
  ASSERT_TRUE(s.wait_for("quit&save\r\n"));
  s.send("\r");
  const auto r = s.wait_exit();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(test_support::same_mode(s.mode(), before));
  // The last thing written sets normal attributes.
  ASSERT_GE(r.output.size(), 4u);
  EXPECT_EQ(r.output.substr(r.output.size() - 4), "\x1b[0m");
}

TEST_F(OnATerminal, PagesStartTopLeft) {
  PtySession s({"zuno.cfg"}, dir_.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  EXPECT_EQ(s.output().rfind("\x1b[2J\x1b[H\r\n\r\nYour previous ZUNO", 0), 0u);
  s.send("0");
  EXPECT_EQ(s.wait_exit().exit_status, 3);
}

TEST_F(OnATerminal, LinesAreEchoedByTheTerminal) {
  PtySession s({"zuno.cfg"}, dir_.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("a");
  ASSERT_TRUE(s.wait_for("[1-99]\r\n"));
  s.send("42\r");  // the terminal turns Enter into a line end in line mode
  ASSERT_TRUE(s.wait_for("42\r\n"));
  ASSERT_TRUE(s.wait_for("A) Users listed: 42\r\n"));
  s.send("0");
  EXPECT_EQ(s.wait_exit().exit_status, 3);
}

TEST_F(OnATerminal, InterruptGivesTheTerminalBackAndSavesNothing) {
  for (const bool in_key_read : {true, false}) {
    SCOPED_TRACE(in_key_read ? "at a key" : "at a line");
    PtySession s({"zuno.cfg"}, dir_.path());
    const termios before = s.initial_mode();
    ASSERT_TRUE(s.wait_for(kPage1Prompt));
    if (!in_key_read) {
      s.send("b");
      ASSERT_TRUE(s.wait_for("[0.0-100.0]\r\n"));
    }
    s.send("\x03");
    const auto r = s.wait_exit();
    EXPECT_EQ(r.signal, SIGINT);
    EXPECT_TRUE(test_support::same_mode(s.mode(), before));
    // In line mode the terminal itself echoes the interrupt key as "^C", before or after us.
    std::string output = r.output;
    if (output.size() >= 2 && output.compare(output.size() - 2, 2, "^C") == 0) {
      output.resize(output.size() - 2);
    }
    ASSERT_GE(output.size(), 4u);
    EXPECT_EQ(output.substr(output.size() - 4), "\x1b[0m");
    EXPECT_EQ(test_support::read_file(dir_.file("zuno.cfg")), test_support::Bytes(1206, 0));
  }
}

TEST_F(OnATerminal, EveryEndingSignalGivesTheTerminalBack) {
  const int signals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2,
                         SIGALRM, SIGABRT, SIGVTALRM, SIGPROF, SIGRTMIN + 2};
  for (const int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    PtySession s({"zuno.cfg"}, dir_.path());
    const termios before = s.initial_mode();
    ASSERT_TRUE(s.wait_for(kPage1Prompt));
    ASSERT_TRUE(s.wait_for_key_mode());
    kill(s.pid(), sig);
    const auto r = s.wait_exit();
    EXPECT_EQ(r.signal, sig);
    EXPECT_TRUE(test_support::same_mode(s.mode(), before));
    ASSERT_GE(r.output.size(), 4u);
    EXPECT_EQ(r.output.substr(r.output.size() - 4), "\x1b[0m");
  }
  EXPECT_EQ(test_support::read_file(dir_.file("zuno.cfg")), test_support::Bytes(1206, 0));
}

// Under a job-control parent, as under a shell, so that the stop really happens: an orphaned
// process group would ignore it.
TEST_F(OnATerminal, SuspendGivesTheTerminalBackAndResumeKeepsKeysWorking) {
  test_support::PtyOptions options;
  options.job = test_support::Job::kForeground;
  PtySession s({"zuno.cfg"}, dir_.path(), options);
  const termios before = s.initial_mode();
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  ASSERT_TRUE(s.wait_for_key_mode());
  kill(s.pid(), SIGTSTP);
  ASSERT_TRUE(s.wait_stopped());
  EXPECT_TRUE(test_support::same_mode(s.mode(), before));
  kill(s.pid(), SIGCONT);
  ASSERT_TRUE(s.wait_for_key_mode());
  s.send("z");
  ASSERT_TRUE(s.wait_for("display previous page."));
  s.send("0");
  EXPECT_EQ(s.wait_exit().exit_status, 3);
  EXPECT_TRUE(test_support::same_mode(s.mode(), before));
}

// What the documents say of leaving and of arrow keys.
TEST(OnATerminalAsDocumented, CtrlCInTheWalkLeavesAnEmptyFileThatTheNextStartOffersToDiscard) {
  test_support::TempDir dir;
  {
    PtySession s({"zuno.cfg"}, dir.path());
    ASSERT_TRUE(s.wait_for("[1-99]\r\n"));
    s.send("\x03");
    EXPECT_EQ(s.wait_exit().signal, SIGINT);
  }
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::Bytes{});
  PtySession again({"zuno.cfg"}, dir.path());
  ASSERT_TRUE(again.wait_for("any other key to DELETE it and continue\r\n"));
  again.send("x");
  ASSERT_TRUE(again.wait_for("How many users will be listed? [1-99]\r\n"));
  again.send("\x03");
  EXPECT_EQ(again.wait_exit().signal, SIGINT);
}

TEST(OnATerminalAsDocumented, AnArrowKeyIsSeveralKeys) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), test_support::Bytes(1206, 0));
  PtySession s({"zuno.cfg"}, dir.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  // Up arrow: the escape turns to the colour page, "[" back to page 1, "A" opens editor A.
  s.send("\x1b[A");
  ASSERT_TRUE(s.wait_for("display previous page."));
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  ASSERT_TRUE(s.wait_for("How many users will be listed? [1-99]\r\n"));
  s.send("\x03");
  EXPECT_EQ(s.wait_exit().signal, SIGINT);
}

TEST(OnATerminalEveryEnding, GivesTheTerminalBackAsItWasFound) {
  const struct {
    std::string name;
    std::vector<std::string> steps;  // text to wait for, then keys to send, in turn
    int status;
    bool held;
  } cases[] = {
      {"abort", {"to display next page.\r\n", "0"}, 3, false},
      {"save", {"to display next page.\r\n", "\r", "quit&save\r\n", "\r"}, 0, false},
      {"end of input at a line",
       {"to display next page.\r\n", "b", "[0.0-100.0]\r\n", "\x04"},
       3,
       false},
      {"file held by another program", {}, 99, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), test_support::Bytes(1206, 0));
    const int holder = open(dir.file("zuno.cfg").c_str(), O_RDONLY);
    if (c.held) {
      ASSERT_EQ(flock(holder, LOCK_EX), 0);
    }
    test_support::PtySession s({"zuno.cfg"}, dir.path());
    const termios before = s.initial_mode();
    for (std::size_t i = 0; i + 1 < c.steps.size(); i += 2) {
      ASSERT_TRUE(s.wait_for(c.steps[i]));
      s.send(c.steps[i + 1]);
    }
    const auto r = s.wait_exit();
    close(holder);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(test_support::same_mode(s.mode(), before));
    ASSERT_GE(r.output.size(), 4u);
    EXPECT_EQ(r.output.substr(r.output.size() - 4), "\x1b[0m");
  }
}

}  // namespace
}  // namespace vozodor
