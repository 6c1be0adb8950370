// Lines as sysops type them on a terminal: the built binary on a pseudo-terminal, its screen
// rendered by libvterm. A key and its line in one burst, pasted lines with every line end,
// erasing with DEL and ^H, and a line left in the middle by a resume.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/process.hpp"
#include "support/pty_session.hpp"
#include "support/vterm_screen.hpp"

namespace vozodor {
namespace {

using test_support::PtySession;
using test_support::TempDir;

const std::string kPage1Prompt = "to display next page.\r\n";
const std::string kClearHome = "\x1b[2J\x1b[H";

// What the screen shows from its last clear on.
std::vector<std::string> last_screen(const std::string& output) {
  const std::size_t clear = output.rfind(kClearHome);
  return test_support::rendered_rows(clear == std::string::npos ? output : output.substr(clear));
}

bool shows(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

record::ConfigRecord record_of(const TempDir& dir) {
  const test_support::Bytes bytes = test_support::read_file(dir.file("zuno.cfg")).value();
  record::ConfigRecord r;
  std::copy_n(bytes.begin(), record::kRecordSize, r.bytes().begin());
  return r;
}

class Typed : public ::testing::Test {
 protected:
  Typed() {
    record::ConfigRecord r;
    r.set_users_listed(25);
    test_support::write_file(dir_.file("zuno.cfg"), test_support::to_bytes(r));
  }
  TempDir dir_;
};

// Sends `key` at page 1, then `line` (at once when `burst`, else once the value's prompt is
// there); the editor is to be back on page 1 with `row` without asking for anything more,
// having shown `echoed` under the prompt as the operator typed it. Saves and ends.
void answer_at_page1(const TempDir& dir, const std::string& key, const std::string& line,
                     bool burst, const std::string& echoed, const std::string& row) {
  PtySession s({"zuno.cfg"}, dir.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  const std::size_t mark = s.output().size();
  if (burst) {
    s.send(key + line);
  } else {
    s.send(key);
    ASSERT_TRUE(s.wait_for("]\r\n"));
    ASSERT_TRUE(s.wait_sleeping());
    s.send(line);
  }
  ASSERT_TRUE(s.wait_for(kPage1Prompt)) << s.output().substr(mark);
  const std::string after = s.output().substr(mark);
  // The value's prompt with the line under it, then page 1 with the value.
  const std::size_t page = after.rfind(kClearHome);
  ASSERT_NE(page, std::string::npos);
  EXPECT_TRUE(shows(test_support::rendered_rows(after.substr(0, page)), echoed)) << after;
  EXPECT_TRUE(shows(last_screen(after), row)) << after;
  ASSERT_TRUE(s.wait_sleeping());
  s.send("\r");
  ASSERT_TRUE(s.wait_for("quit&save\r\n"));
  s.send("\r");
  EXPECT_EQ(s.wait_exit().exit_status, 0);
}

// A key and its line in one burst, as a paste, a terminal's macro or a laggy link deliver
// them, are one answer, whatever ends the line.
TEST_F(Typed, AKeyAndItsLineInOneBurstAreOneAnswer) {
  const struct {
    std::string name;
    std::string key;
    std::string line;
    std::string echoed;  // the row under the prompt, as the operator saw it
    std::string row;     // page 1's row afterwards
  } cases[] = {
      {"a weight ended by CR", "b", "7.5\r", "7.5", "B) Points given for each KB uploaded: 7.5"},
      {"the list size ended by CR LF", "a", "42\r\n", "42", "A) Users listed: 42"},
      {"a weight ended by LF", "c", "-1.5\n", "-1.5",
       "C) Points taken for each KB downloaded: -1.5"},
      {"a weight ended by CR NUL", "d", std::string("3\r\0", 3), "3",
       "D) Points given for each call to BBS: 3.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer_at_page1(dir_, c.key, c.line, true, c.echoed, c.row);
  }
}

// Backspace as DOS consoles and many BBS terminals send it (^H), and as the terminal's own
// erase key (DEL) sends it, erases the character typed last; ^U erases the line. The screen
// shows the line as it now stands.
TEST_F(Typed, CtrlHAndDelEraseWhatWasTyped) {
  const struct {
    std::string name;
    std::string line;
    std::string echoed;
    std::string row;
  } cases[] = {
      {"one ^H", "2.6\b5\r", "2.5", "B) Points given for each KB uploaded: 2.5"},
      {"two ^H", "40\b\b5\r", "5", "B) Points given for each KB uploaded: 5.0"},
      {"DEL",
       "2.6\x7f"
       "5\r",
       "2.5", "B) Points given for each KB uploaded: 2.5"},
      {"^H on an empty line", "\b\b9\r", "9", "B) Points given for each KB uploaded: 9.0"},
      {"the line erased with ^U",
       "99\x15"
       "7\r",
       "7", "B) Points given for each KB uploaded: 7.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer_at_page1(dir_, "b", c.line, false, c.echoed, c.row);
  }
}

// ^D on an empty line ends the input, as it does in the terminal's own line mode; inside a line
// it does nothing.
TEST_F(Typed, CtrlDOnAnEmptyLineEndsTheInput) {
  const test_support::Bytes before = test_support::read_file(dir_.file("zuno.cfg")).value();
  PtySession s({"zuno.cfg"}, dir_.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("b");
  ASSERT_TRUE(s.wait_for("[0.0-100.0]\r\n"));
  s.send("5\x04");
  ASSERT_TRUE(s.wait_for("5"));
  s.send("\x15\x04");
  const test_support::ProcessResult r = s.wait_exit();
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_NE(r.output.find("End of input, nothing saved."), std::string::npos) << r.output;
  EXPECT_EQ(test_support::read_file(dir_.file("zuno.cfg")), before);
}

// A word erased with ^W in a name, and what the screen shows of it.
TEST_F(Typed, AWordIsErasedWithCtrlW) {
  PtySession s({"zuno.cfg"}, dir_.path());
  ASSERT_TRUE(s.wait_for(kPage1Prompt));
  s.send("\r");
  ASSERT_TRUE(s.wait_for("quit&save\r\n"));
  s.send("a");
  ASSERT_TRUE(s.wait_for("max. 30 characters.\r\n"));
  s.send("Jim Bob  \x17");
  ASSERT_TRUE(s.wait_until([](const std::string& out) { return shows(last_screen(out), "Jim"); }));
  s.send("Al\r");
  ASSERT_TRUE(s.wait_for("quit&save\r\n"));
  EXPECT_TRUE(shows(last_screen(s.output()), "A) Jim Al"));
  s.send("\r");
  EXPECT_EQ(s.wait_exit().exit_status, 0);
  EXPECT_EQ(record_of(dir_).text(record::excluded_name(1)), "Jim Al");
}

// The first-run walk pasted whole, with each kind of line end: every answer lands on its own
// step, the walk ends on page 1, and the save holds what was pasted.
TEST(TypedWalk, APastedWalkEndsOnPage1WithEveryLineEnd) {
  const struct {
    std::string name;
    std::string line_end;
  } cases[] = {
      {"CR LF", "\r\n"},
      {"CR", "\r"},
      {"LF", "\n"},
      {"CR NUL", std::string("\r\0", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    test_support::write_file(dir.file("users.dat"), {1});
    std::string walk = test_support::walk_input("users.dat", "bull.txt");
    std::string pasted;
    for (const char ch : walk) {
      pasted += ch == '\n' ? c.line_end : std::string(1, ch);
    }
    PtySession s({"zuno.cfg"}, dir.path());
    ASSERT_TRUE(s.wait_for("[1-99]\r\n"));
    s.send(pasted);
    ASSERT_TRUE(s.wait_for(kPage1Prompt));
    ASSERT_TRUE(s.wait_for_key_mode());
    s.send("\r");
    ASSERT_TRUE(s.wait_for("quit&save\r\n"));
    s.send("\r");
    const test_support::ProcessResult r = s.wait_exit();
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output.find("Invalid value!"), std::string::npos);
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")),
              test_support::to_bytes(test_support::walked_record("users.dat", "bull.txt")));
  }
}

// Stopped with Ctrl-Z in the middle of a line under a real shell and brought back with fg: the
// prompt and the typed part are on the screen again, and the line goes on from there.
TEST_F(Typed, CtrlZInTheMiddleOfALineKeepsIt) {
  if (!test_support::file_exists("/bin/bash")) {
    GTEST_SKIP() << "no bash to run the editor as a job";
  }
  test_support::PtyOptions options;
  options.program = "/bin/bash";
  options.environment = {"PS1=$ ", "HISTFILE=/dev/null", "TERM=xterm"};
  PtySession shell({"--norc", "--noprofile", "-i"}, dir_.path(), options);
  ASSERT_TRUE(shell.wait_for("$ "));
  const std::string editor = std::filesystem::absolute(test_support::editor_program()).string();
  shell.send(editor + " zuno.cfg\r");
  ASSERT_TRUE(shell.wait_for(kPage1Prompt));
  shell.send("b");
  ASSERT_TRUE(shell.wait_for("[0.0-100.0]\r\n"));
  shell.send("12");
  ASSERT_TRUE(shell.wait_for("12"));
  shell.send("\x1a");
  ASSERT_TRUE(shell.wait_for("Stopped"));
  ASSERT_TRUE(shell.wait_for("$ "));
  const std::size_t mark = shell.output().size();
  shell.send("fg\r");
  ASSERT_TRUE(shell.wait_until([mark](const std::string& out) {
    const std::vector<std::string> rows = test_support::rendered_rows(out.substr(mark));
    return shows(rows, "12");
  }));
  const std::vector<std::string> rows = test_support::rendered_rows(shell.output().substr(mark));
  EXPECT_TRUE(shows(rows, "How many points should user get of each uploaded KB? [0.0-100.0]"))
      << shell.output();
  shell.send(".5\r");
  ASSERT_TRUE(shell.wait_for(kPage1Prompt));
  EXPECT_TRUE(shows(last_screen(shell.output()), "B) Points given for each KB uploaded: 12.5"));
  shell.send("\r");
  ASSERT_TRUE(shell.wait_for("quit&save\r\n"));
  shell.send("\r");
  ASSERT_TRUE(shell.wait_for("$ "));
  shell.send("exit\r");
  EXPECT_EQ(shell.wait_exit().exit_status, 0);
  EXPECT_FLOAT_EQ(record_of(dir_).real(record::kPointsPerKbUp), 12.5f);
}

}  // namespace
}  // namespace vozodor
