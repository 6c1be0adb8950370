// The screen after a resize and after a stop and resume: the built binary on a pseudo-terminal,
// under a real shell's job control where it matters, rendered by libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "app/run.hpp"
#include "console/console.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe_posix.hpp"
#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/pty_session.hpp"
#include "support/scripted_terminal.hpp"
#include "support/vterm_screen.hpp"

namespace vozodor {
namespace {

using test_support::PtySession;
using test_support::TempDir;
using test_support::VtermScreen;

const std::string kPage1Prompt = "to display next page.\r\n";
const std::string kListSizePrompt = "How many users will be listed? [1-99]\r\n";
const std::string kClearHome = "\x1b[2J\x1b[H";

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

class Redrawn : public ::testing::Test {
 protected:
  Redrawn() {
    record::ConfigRecord r;
    r.set_users_listed(25);
    r.set_text(record::kUserFilePath, "/var/bbbs/users.dat");
    test_support::write_file(dir_.file("zuno.cfg"), test_support::to_bytes(r));
  }
  TempDir dir_;
};

TEST_F(Redrawn, AResizeAtAPageWritesItsScreenAgain) {
  PtySession s({"zuno.cfg"}, dir_.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  const std::string page = s.output();
  ASSERT_EQ(page.rfind(kClearHome, 0), 0u);
  ASSERT_TRUE(s.wait_sleeping());
  s.resize(30, 100);
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  // The same screen, byte for byte, drawn on the larger window.
  EXPECT_EQ(s.output().substr(page.size()), page);
  const std::vector<std::string> rows =
      test_support::rendered_rows(s.output().substr(page.size()), 30, 100);
  EXPECT_EQ(rows[2], "Your previous ZUNO configuration is this:");
  EXPECT_EQ(rows[4], "A) Users listed: 25");
  EXPECT_EQ(rows[16], "to display next page.");
  // The key read goes on.
  s.send("z");
  ASSERT_TRUE(s.wait_for("display previous page."));
  s.send("0");
  EXPECT_EQ(s.wait_exit().exit_status, 3);
}

// The other questions that wait for one key: the unreadable file's, and the path editors'.
TEST(RedrawnQuestions, AResizeWritesTheirScreenAgain) {
  const struct {
    std::string name;
    test_support::Bytes file;
    std::string key;                // sent once page 1 is there
    std::string line;               // sent once the key's prompt is there
    std::string prompt;             // the question's last line
    std::vector<std::string> rows;  // on the screen drawn again, from row 1
    std::string answer;
    std::string then;
  } cases[] = {
      {"the unreadable file",
       {1, 2, 3},
       "",
       "",
       "any other key to DELETE it and continue\r\n",
       {"An error occured when reading ZUNO configuration file zuno.cfg: Press A to",
        "abort, any other key to DELETE it and continue"},
       "a",
       ""},
      {"a user file that cannot be opened",
       test_support::Bytes(1206, 0),
       "h",
       "nothere.dat\r",
       "any other key to re-enter.\r\n",
       {"", "Name and location of BBBS user file, max. 200 characters", "nothere.dat", "",
        "File nothere.dat doesn't exist!", " Press c to continue or any other key to re-enter."},
       "c",
       "H) BBBS user file: nothere.dat\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), c.file);
    PtySession s({"zuno.cfg"}, dir.path());
    if (!c.key.empty()) {
      ASSERT_TRUE(s.wait_for(kPage1Prompt));
      s.send(c.key);
      ASSERT_TRUE(s.wait_for("max. 200 characters\r\n"));
      s.send(c.line);
    }
    ASSERT_TRUE(s.wait_for(c.prompt));
    ASSERT_TRUE(s.wait_sleeping());
    const std::size_t mark = s.output().size();
    s.resize(30, 100);
    ASSERT_TRUE(s.wait_for(c.prompt));
    const std::string again = s.output().substr(mark);
    EXPECT_EQ(again.rfind(kClearHome, 0), 0u);
    const std::vector<std::string> rows = test_support::rendered_rows(again, 30, 100);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rows[i], c.rows[i]) << i;
    }
    s.send(c.answer);
    if (!c.then.empty()) {
      ASSERT_TRUE(s.wait_for(c.then));
      s.send("0");
    }
    EXPECT_EQ(s.wait_exit().exit_status, c.then.empty() ? 99 : 3);
  }
}

TEST_F(Redrawn, ABurstOfSignalsWritesTheScreenOnce) {
  PtySession s({"zuno.cfg"}, dir_.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  const std::string page = s.output();
  ASSERT_TRUE(s.wait_sleeping());
  // Held still while the window changes five times; the resizes and the resume are one.
  kill(s.pid(), SIGSTOP);
  ASSERT_TRUE(s.wait_stopped());
  for (int columns = 81; columns <= 85; ++columns) {
    s.resize(25, columns);
  }
  kill(s.pid(), SIGCONT);
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("z");
  ASSERT_TRUE(s.wait_for("display previous page."));
  const std::string after = s.output().substr(page.size());
  EXPECT_EQ(count_of(after, kPage1Prompt), 1) << after;
  EXPECT_EQ(after.rfind(page, 0), 0u);
  s.send("0");
  EXPECT_EQ(s.wait_exit().exit_status, 3);
}

// The line typed so far is part of the screen: a resize at a line prompt writes the prompt again
// with it, and the line goes on from there.
TEST_F(Redrawn, AResizeAtALinePromptWritesItsScreenWithWhatWasTyped) {
  PtySession s({"zuno.cfg"}, dir_.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("a");
  ASSERT_TRUE(s.wait_for(kListSizePrompt));
  const std::string prompt = s.output().substr(s.output().rfind(kClearHome));
  s.send("4");
  ASSERT_TRUE(s.wait_for("4"));
  ASSERT_TRUE(s.wait_sleeping());
  const std::size_t mark = s.output().size();
  s.resize(30, 100);
  ASSERT_TRUE(s.wait_for(kListSizePrompt + "4"));
  // The same screen, the typed part included, drawn on the larger window.
  EXPECT_EQ(s.output().substr(mark), prompt + "4");
  s.send("2\r");
  ASSERT_TRUE(s.wait_for("A) Users listed: 42\r\n"));
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("0");
  EXPECT_EQ(s.wait_exit().exit_status, 3);
}

// Stopped and continued by signals from elsewhere, as `kill -STOP` and `kill -CONT` do: the
// terminal keeps the half-typed line, and Ctrl-R shows it again.
TEST_F(Redrawn, AResumeAtALinePromptWritesItsScreenAndKeepsWhatWasTyped) {
  test_support::PtyOptions options;
  options.job = test_support::Job::kForeground;
  PtySession s({"zuno.cfg"}, dir_.path(), options);
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("a");
  ASSERT_TRUE(s.wait_for(kListSizePrompt));
  s.send("4");
  ASSERT_TRUE(s.wait_for("4"));
  ASSERT_TRUE(s.wait_sleeping());
  kill(s.pid(), SIGTSTP);
  ASSERT_TRUE(s.wait_stopped());
  kill(s.pid(), SIGCONT);
  ASSERT_TRUE(s.wait_for(kClearHome + kListSizePrompt));
  s.send("\x12");  // Ctrl-R: the terminal reprints the line typed so far
  ASSERT_TRUE(s.wait_for("4"));
  s.send("2\r");
  ASSERT_TRUE(s.wait_for("A) Users listed: 42\r\n"));
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("0");
  EXPECT_EQ(s.wait_exit().exit_status, 3);
}

// The operator's own road: the editor as a job of an interactive bash, resized at page 1,
// stopped with Ctrl-Z and brought back with fg, resized again.
TEST_F(Redrawn, AfterCtrlZAndFgThePageIsBackAndTheKeysWork) {
  if (!test_support::file_exists("/bin/bash")) {
    GTEST_SKIP() << "no bash to run the editor as a job";
  }
  test_support::PtyOptions options;
  options.program = "/bin/bash";
  options.environment = {"PS1=$ ", "HISTFILE=/dev/null", "TERM=xterm"};
  PtySession shell({"--norc", "--noprofile", "-i"}, dir_.path(), options);
  ASSERT_TRUE(shell.wait_for("$ "));
  const std::string editor = std::filesystem::absolute(VOZODOR_BINARY).string();
  shell.send(editor + " zuno.cfg\r");
  ASSERT_TRUE(shell.wait_for(kPage1Prompt));
  const std::string first = shell.output();
  const std::string page = first.substr(first.rfind(kClearHome));
  const std::vector<std::string> page_rows = test_support::rendered_rows(page);
  // A resize at page 1.
  std::size_t mark = shell.output().size();
  shell.resize(25, 100);
  ASSERT_TRUE(shell.wait_for(kPage1Prompt));
  EXPECT_EQ(shell.output().substr(mark), page);
  // Ctrl-Z: the shell takes the terminal and writes its lines over the page.
  shell.send("\x1a");
  ASSERT_TRUE(shell.wait_for("Stopped"));
  ASSERT_TRUE(shell.wait_for("$ "));
  mark = shell.output().size();
  shell.send("fg\r");
  ASSERT_TRUE(shell.wait_for(kPage1Prompt));
  // Everything after fg, the shell's echo included, leaves the page on the screen.
  EXPECT_EQ(test_support::rendered_rows(shell.output().substr(mark)), page_rows);
  // A resize after the resume, and then keys in key mode again: no Enter needed.
  mark = shell.output().size();
  shell.resize(30, 90);
  ASSERT_TRUE(shell.wait_for(kPage1Prompt));
  EXPECT_EQ(shell.output().substr(mark), page);
  shell.send("z");
  ASSERT_TRUE(shell.wait_for("display previous page."));
  shell.send("0");
  ASSERT_TRUE(shell.wait_for("$ "));
  shell.send("echo status=$?\r");
  ASSERT_TRUE(shell.wait_for("status=3"));
  shell.send("exit\r");
  EXPECT_EQ(shell.wait_exit().exit_status, 0);
}

// Stops and continues the program at the read it is in, as `kill -STOP` and `kill -CONT` from
// elsewhere do, and gives what it wrote once it has written `last` again.
std::string resumed(PtySession& s, const std::string& last) {
  EXPECT_TRUE(s.wait_sleeping());
  const std::size_t mark = s.output().size();
  kill(s.pid(), SIGTSTP);
  EXPECT_TRUE(s.wait_stopped());
  kill(s.pid(), SIGCONT);
  EXPECT_TRUE(s.wait_for(last));
  return s.output().substr(mark);
}

// The screen drawn again after a resume shows what the operator saw before it: every question
// that follows a typed line keeps the line that the terminal echoed, on the same rows.
TEST_F(Redrawn, AResumeAfterATypedLineShowsTheLine) {
  test_support::write_file(dir_.file("bull.txt"), {});
  const struct {
    std::string name;
    // Sent in turn, each once the text behind it is there; the last text is all that the
    // program writes before it reads, so that nothing of it is still on its way at the stop.
    std::vector<std::string> steps;
    std::string typed;  // the typed line, on the screen drawn again
  } cases[] = {
      {"the user file's question",
       {"h", "max. 200 characters\r\n", "missing.dat\r", "any other key to re-enter.\r\n"},
       "missing.dat"},
      {"the bulletin's question",
       {"i", "max. 200 characters\r\n", "bull.txt\r", "any other key to re-enter.\r\n"},
       "bull.txt"},
      {"the name editor after a refusal",
       {"\r", "quit&save\r\n", "a", "max. 30 characters.\r\n",
        "Alexander Theodor von Humboldt-Ritter\r",
        "Please re-enter.\r\nEnter name of person to exclude, enter to clear, max. 30 "
        "characters.\r\n"},
       "Alexander Theodor von Humboldt-Ritter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::PtyOptions options;
    options.job = test_support::Job::kForeground;
    PtySession s({"zuno.cfg"}, dir_.path(), options);
    ASSERT_TRUE(s.wait_for(kPage1Prompt));
    for (std::size_t i = 0; i < c.steps.size(); i += 2) {
      s.send(c.steps[i]);
      ASSERT_TRUE(s.wait_for(c.steps[i + 1]));
    }
    const std::vector<std::string> seen = test_support::rendered_rows(s.output());
    const std::string again = resumed(s, c.steps.back());
    EXPECT_EQ(again.rfind(kClearHome, 0), 0u);
    EXPECT_EQ(test_support::rendered_rows(again), seen);
    EXPECT_NE(std::find(seen.begin(), seen.end(), c.typed), seen.end());
    kill(s.pid(), SIGKILL);
  }
}

// However many names are refused without a clear, the screen drawn again is one screenful,
// wrapped as the terminal wrapped it, and the editor goes on.
TEST_F(Redrawn, AResumeAfterManyRefusedNamesDrawsOneScreenful) {
  test_support::PtyOptions options;
  options.job = test_support::Job::kForeground;
  PtySession s({"zuno.cfg"}, dir_.path(), options);
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("\r");
  ASSERT_TRUE(s.wait_for("quit&save\r\n"));
  s.send("a");
  const std::string prompt = "max. 30 characters.\r\n";
  ASSERT_TRUE(s.wait_for(prompt));
  for (int i = 0; i < 150; ++i) {
    // Of a length that leaves the rows of the last one cut at the top of the screen.
    s.send(std::string(1000, static_cast<char>('a' + i % 26)) + "\r");
    ASSERT_TRUE(s.wait_for("Please re-enter.\r\n"));
    ASSERT_TRUE(s.wait_for(prompt));
  }
  const std::vector<std::string> seen = test_support::rendered_rows(s.output());
  const std::string again = resumed(s, prompt);
  // 25 rows of 80 cells, a line end for each row, and the clear.
  EXPECT_LE(again.size(), 25u * 80u + 25u * 2u + kClearHome.size());
  EXPECT_EQ(test_support::rendered_rows(again), seen);
  s.send("Bob\r");
  ASSERT_TRUE(s.wait_for("A) Bob\r\n"));
  s.send("\r");
  EXPECT_EQ(s.wait_exit().exit_status, 0);
}

// Output that is no terminal gets exactly the bytes it always got, signals or not.
TEST_F(Redrawn, RedirectedOutputIsNeverDrawnAgain) {
  std::string outputs[2];
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "with signals" : "without");
    test_support::write_file(dir_.file("zuno.cfg"), test_support::Bytes(1206, 0));
    test_support::PtyOptions options;
    options.job = test_support::Job::kForeground;
    options.output_file = dir_.file("out");
    PtySession s({"zuno.cfg"}, dir_.path(), options);
    ASSERT_TRUE(s.wait_for_key_mode());
    ASSERT_TRUE(s.wait_sleeping());
    if (signalled) {
      s.resize(30, 100);
      kill(s.pid(), SIGWINCH);
      kill(s.pid(), SIGTSTP);
      ASSERT_TRUE(s.wait_stopped());
      kill(s.pid(), SIGCONT);
      ASSERT_TRUE(s.wait_for_key_mode());
    }
    s.send("a");
    ASSERT_TRUE(s.wait_for_line_mode());
    ASSERT_TRUE(s.wait_sleeping());
    if (signalled) {
      kill(s.pid(), SIGTSTP);
      ASSERT_TRUE(s.wait_stopped());
      kill(s.pid(), SIGCONT);
    }
    s.send("42\r0");
    EXPECT_EQ(s.wait_exit().exit_status, 3);
    const test_support::Bytes out = test_support::read_file(dir_.file("out")).value();
    outputs[signalled ? 1 : 0].assign(out.begin(), out.end());
  }
  EXPECT_NE(outputs[0].find("A) Users listed: 42\n"), std::string::npos);
  EXPECT_EQ(outputs[1], outputs[0]);
}

// What the terminal is handed to draw again: on a terminal everything shown since the last
// clear, the output of each read and the echo of each typed line; the question about an
// unreadable file, written before any clear, is the first screen. Other output has no screen to
// draw.
TEST(RedrawnScreen, IsEverythingSinceTheLastClear) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "on a terminal" : "redirected");
    const TempDir dir;
    // The question, the walk, an editor on page 1, the colour page, a name and the save.
    test_support::ScriptedTerminal t(
        "x" + test_support::walk_input(dir.file("users.dat"), dir.file("bull.txt")) +
            "b1.5\nz\raBob\n\r",
        terminal);
    console::Console console(t);
    io::PosixFileSystem files;
    io::PosixPathProbe probe;
    test_support::write_file(dir.file("zuno.cfg"), {1, 2, 3});
    test_support::write_file(dir.file("users.dat"), {1});
    app::run({dir.file("zuno.cfg")}, console, files, probe);
    ASSERT_GT(t.reads().size(), 20u);
    for (const auto& read : t.reads()) {
      if (!terminal) {
        EXPECT_EQ(read.screen, "");
        continue;
      }
      const std::string before = t.shown().substr(0, read.shown_size);
      const std::size_t clear = before.rfind(kClearHome);
      const std::string expected =
          clear == std::string::npos ? before : before.substr(clear + kClearHome.size());
      EXPECT_EQ(read.screen, expected) << read.output_size;
    }
  }
}

// The screen that bytes from the program leave on a terminal of `size`, its cursor included:
// line feeds go out as a line end, as the terminal's output processing sends them.
std::vector<std::string> shown_on(const std::string& bytes, console::ScreenSize size,
                                  bool utf8 = false) {
  std::string sent;
  for (const char c : bytes) {
    sent += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  VtermScreen screen(size.rows, size.columns, utf8);
  screen.feed(sent);
  std::vector<std::string> text;
  for (int row = 1; row <= size.rows; ++row) {
    text.push_back(screen.row_text(row));
  }
  text.push_back("cursor " + std::to_string(screen.cursor_row()) + "," +
                 std::to_string(screen.cursor_column()));
  return text;
}

std::string lines(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) {
    text += "line " + std::to_string(n) + "\n";
  }
  return text;
}

// Drawn again for the terminal's size, the kept screen starts at the first row still shown and
// leaves the terminal as the whole of it did, cursor and all.
TEST(RedrawnScreen, StartsAtTheFirstRowTheTerminalShows) {
  const std::string ae = "\xc3\xa4";  // a two-byte character, one cell
  std::string umlauts;
  for (int i = 0; i < 200; ++i) {
    umlauts += ae;
  }
  const struct {
    std::string name;
    std::string bytes;
    console::ScreenSize size;
    std::string drawn;  // behind the clear
    bool utf8;
  } cases[] = {
      {"a screen that fits", lines(1, 5) + "prompt", {25, 80}, lines(1, 5) + "prompt", false},
      {"more lines than rows", lines(1, 40) + "prompt", {10, 80}, lines(32, 40) + "prompt", false},
      {"the cursor on an empty last row", lines(1, 40), {10, 80}, lines(32, 40), false},
      {"a long line cut by whole rows",
       std::string(1000, 'x') + "\n" + std::string(250, 'y') + "\n",
       {3, 80},
       std::string(90, 'y') + "\n",
       false},
      {"a line of exactly two rows",
       std::string(160, 'z') + "\n",
       {2, 80},
       std::string(80, 'z') + "\n",
       false},
      {"characters of more than one byte",
       umlauts + "\n",
       {2, 80},
       umlauts.substr(320) + "\n",
       true},
      {"a colour above the rows shown",
       "\x1b[1;31m" + lines(1, 40),
       {10, 80},
       "\x1b[1;31m" + lines(1, 40),
       false},
      {"a size not known", lines(1, 40), {0, 0}, lines(1, 40), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console::ScreenRecord record;
    record.add(c.bytes);
    const std::string drawn = record.drawn(c.size);
    EXPECT_EQ(drawn, kClearHome + c.drawn);
    if (c.size.rows > 0) {
      EXPECT_EQ(shown_on(drawn, c.size, c.utf8), shown_on(kClearHome + c.bytes, c.size, c.utf8));
    }
  }
}

// Text of every length, with line ends and characters of two bytes, written in pieces past the
// record's bound: drawn again on terminals up to 300 by 100 it leaves the screen as the whole
// of it did.
TEST(RedrawnScreen, LeavesTheScreenAsAllOfItDid) {
  std::mt19937 random(25);
  for (int n = 0; n < 100; ++n) {
    const console::ScreenSize size{1 + static_cast<int>(random() % 100),
                                   2 + static_cast<int>(random() % 299)};
    console::ScreenRecord record;
    std::string all;
    for (unsigned piece = random() % 300; piece > 0; --piece) {
      std::string bytes;
      for (unsigned length = random() % 400; length > 0; --length) {
        const unsigned k = random() % 40;
        bytes += k == 0   ? "\n"
                 : k == 1 ? "\xc3\xa4"
                          : std::string(1, static_cast<char>('a' + k % 26));
      }
      record.add(bytes);
      all += bytes;
    }
    SCOPED_TRACE(std::to_string(all.size()) + " bytes on " + std::to_string(size.rows) +
                 " rows of " + std::to_string(size.columns));
    EXPECT_EQ(shown_on(record.drawn(size), size, true), shown_on(kClearHome + all, size, true));
  }
}

// However much is written without a clear, the record keeps the newest bytes up to its bound,
// and a character cut by the bound goes whole.
TEST(RedrawnScreen, KeepsTheNewestBytesUpToItsBound) {
  console::ScreenRecord record;
  std::string last;
  for (int i = 0; i < 3000; ++i) {
    last = "Name " + std::string(40, static_cast<char>('a' + i % 26)) + " is longer!\n";
    record.add(last);
  }
  EXPECT_EQ(record.bytes().size(), console::kKeptScreenBytes);
  EXPECT_EQ(record.bytes().substr(record.bytes().size() - last.size()), last);
  // One write larger than the bound, whose first kept byte would be half a character.
  const std::string big = "\xc3\xa4" + std::string(console::kKeptScreenBytes - 1, 'q');
  record.add(big);
  EXPECT_EQ(record.bytes(), std::string(console::kKeptScreenBytes - 1, 'q'));
  record.clear();
  EXPECT_EQ(record.drawn(), kClearHome);
}

}  // namespace
}  // namespace vozodor
