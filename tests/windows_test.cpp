// The Windows build under wine, where Windows is not Linux: the console (its escape sequences,
// keys without Enter, lines with its own echo, its modes given back on every way out), the
// sharing modes that keep a second writer out while readers go on, devices that are no files, a
// create that a kill leaves nothing of, and piped bytes that are the Linux build's exactly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/process.hpp"
#include "support/pty_session.hpp"
#include "support/vterm_screen.hpp"

namespace vozodor {
namespace {

using testing::Bytes;
using testing::TempDir;
using testing::VtermScreen;

std::string from_environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// The witness runs a program in its console and tells the console's modes before and after.
const std::string kWitness = from_environment("VOZODOR_WITNESS");
// The editor's executable as Windows names it, for the witness to start.
std::string windows_name(const std::string& unix_path) {
  std::string name = "Z:" + unix_path;
  for (char& c : name) {
    c = c == '/' ? '\\' : c;
  }
  return name;
}
const std::string kEditorExe = windows_name(from_environment("VOZODOR_EXE"));
const std::string kCompanionExe = windows_name(from_environment("VOZODORCTL_EXE"));

testing::ProcessResult ctl(const std::vector<std::string>& args, const TempDir& dir) {
  return testing::run_companion(args, dir.path());
}

// A record whose colour page shows four kinds of attributes.
record::ConfigRecord coloured() {
  record::ConfigRecord r;
  r.set_users_listed(25);
  r.set_text(record::row_colour(1), "\x1b[0;34m");
  r.set_text(record::row_colour(8), "\x1b[1;30m");
  r.set_text(record::row_colour(9), "\x1b[0;5;36m");
  r.set_text(record::row_colour(11), "\x1b[1;5;33m");
  return r;
}

// Waits for the witness's report of the console's modes and the program's ending; gives the
// ending, and checks that the modes are as they were found.
std::string witnessed_ending(testing::PtySession& session) {
  const auto r = session.wait_exit(10000);
  const std::size_t at = r.output.find("witness: input ");
  EXPECT_NE(at, std::string::npos) << r.output;
  if (at == std::string::npos) {
    return "";
  }
  unsigned long in_before = 0;
  unsigned long out_before = 0;
  unsigned long in_after = 0;
  unsigned long out_after = 0;
  unsigned long status = 0;
  EXPECT_EQ(std::sscanf(r.output.c_str() + at,
                        "witness: input %lx output %lx before, input %lx output %lx after, "
                        "ended %lx",
                        &in_before, &out_before, &in_after, &out_after, &status),
            5);
  EXPECT_EQ(in_after, in_before) << "the input mode was not given back";
  EXPECT_EQ(out_after, out_before) << "the output mode was not given back";
  // And the terminal as wine's console found it.
  EXPECT_TRUE(testing::same_mode(session.mode(), session.initial_mode()));
  char text[16];
  std::snprintf(text, sizeof text, "%lx", status);
  return text;
}

// The editor under the witness on a pseudo-terminal, its screen rendered as it goes.
class OnTheConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::programs_are_windows() || kWitness.empty()) {
      GTEST_SKIP() << "runs the Windows build under wine only";
    }
    testing::write_file(dir_.file("zuno.cfg"), testing::to_bytes(coloured()));
    testing::PtyOptions options;
    options.program = kWitness;
    session_.emplace(std::vector<std::string>{kEditorExe, "zuno.cfg"}, dir_.path(), options);
  }

  // Waits until row `row` of the screen reads `text`, and the terminal is in the raw mode that
  // wine's console host reads keys in.
  bool wait_for_row(int row, const std::string& text) {
    const bool shown = session_->wait_until([&](const std::string& output) {
      VtermScreen screen;
      screen.feed(output);
      return screen.row_text(row) == text;
    });
    screen_ = std::make_unique<VtermScreen>();
    screen_->feed(session_->output());
    return shown && session_->wait_for_key_mode();
  }

  // The witness's report once the editor has ended.
  std::string ended() { return witnessed_ending(*session_); }

  TempDir dir_;
  std::optional<testing::PtySession> session_;
  std::unique_ptr<VtermScreen> screen_;
};

void expect_cell(const VtermScreen& screen, int row, int column, char ch, bool bold, bool blink,
                 int foreground) {
  const testing::Cell c = screen.cell(row, column);
  SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
  EXPECT_EQ(c.ch, ch);
  EXPECT_EQ(c.bold, bold);
  EXPECT_EQ(c.blink, blink);
  EXPECT_EQ(c.foreground, foreground);
}

TEST_F(OnTheConsole, PagesAreDrawnInColourKeysNeedNoEnterAndLinesAreEchoed) {
  ASSERT_TRUE(wait_for_row(17, "to display next page."));
  EXPECT_EQ(screen_->row_text(1), "");
  EXPECT_EQ(screen_->row_text(3), "Your previous ZUNO configuration is this:");
  EXPECT_EQ(screen_->row_text(5), "A) Users listed: 25");
  // One key, no Enter: the colour page, each line in its slot's attributes.
  session_->send("z");
  ASSERT_TRUE(wait_for_row(2, "Your previous ZUNO color configuration is this:"));
  ASSERT_TRUE(wait_for_row(19, " any other key to display previous page."));
  expect_cell(*screen_, 4, 1, 'N', false, false, -1);
  expect_cell(*screen_, 4, 4, 'T', false, false, 4);
  expect_cell(*screen_, 5, 4, 'T', false, false, -1);
  expect_cell(*screen_, 11, 4, 'T', true, false, 0);
  expect_cell(*screen_, 12, 22, 'u', false, true, 6);
  expect_cell(*screen_, 14, 4, 'T', true, true, 3);
  expect_cell(*screen_, 18, 1, 'P', true, true, 3);
  // Back to page 1, then editor A: its line echoed by the console as it is typed.
  session_->send("z");
  ASSERT_TRUE(wait_for_row(5, "A) Users listed: 25"));
  session_->send("a");
  ASSERT_TRUE(session_->wait_for("How many users will be listed? [1-99]"));
  session_->send("42");
  ASSERT_TRUE(session_->wait_for("42"));
  session_->send("\r");
  ASSERT_TRUE(wait_for_row(5, "A) Users listed: 42"));
  // Enter as 13: the exclusion page, then the save.
  session_->send("\r");
  ASSERT_TRUE(wait_for_row(4, "These persons will NOT be listed in KORVALD bulletin:"));
  session_->send("\r");
  EXPECT_EQ(ended(), "0");
  const std::optional<Bytes> saved = testing::read_file(dir_.file("zuno.cfg"));
  ASSERT_TRUE(saved.has_value());
  record::ConfigRecord expected = coloured();
  expected.set_users_listed(42);
  EXPECT_EQ(saved, testing::to_bytes(expected));
}

TEST_F(OnTheConsole, CtrlCAtAKeyGivesTheConsoleBackAndSavesNothing) {
  ASSERT_TRUE(wait_for_row(17, "to display next page."));
  session_->send("z");
  ASSERT_TRUE(wait_for_row(19, " any other key to display previous page."));
  session_->send("\x03");
  // Ended as the system ends a program on Ctrl-C.
  EXPECT_EQ(ended(), "c000013a");
  // The attributes in force were normal again before the end.
  const std::string& output = session_->output();
  const std::size_t report = output.find("witness: input ");
  ASSERT_NE(report, std::string::npos);
  EXPECT_NE(output.rfind("\x1b[0m", report), std::string::npos);
  EXPECT_GT(output.rfind("\x1b[0m", report), output.rfind("\x1b[1;5;33m", report));
  EXPECT_EQ(testing::read_file(dir_.file("zuno.cfg")), testing::to_bytes(coloured()));
}

TEST_F(OnTheConsole, CtrlCAtALineGivesTheConsoleBackAndSavesNothing) {
  ASSERT_TRUE(wait_for_row(17, "to display next page."));
  session_->send("b");
  ASSERT_TRUE(session_->wait_for("uploaded KB? [0.0-100.0]"));
  session_->send("7");
  ASSERT_TRUE(session_->wait_for("7"));
  session_->send("\x03");
  EXPECT_EQ(ended(), "c000013a");
  EXPECT_EQ(testing::read_file(dir_.file("zuno.cfg")), testing::to_bytes(coloured()));
}

// The companion reading a document typed on the console: a whole line typed, then Ctrl-C. The
// console cuts the read short with nothing read, which must not be taken for the end of the
// document; the program ends as on Ctrl-C, with the console's modes given back and nothing
// imported.
TEST(WindowsConsole, CtrlCInTheCompanionGivesTheConsoleBackAndImportsNothing) {
  if (!testing::programs_are_windows() || kWitness.empty()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const Bytes original = testing::to_bytes(coloured());
  testing::write_file(dir.file("zuno.cfg"), original);
  testing::PtyOptions options;
  options.program = kWitness;
  testing::PtySession session({kCompanionExe, "import", "--partial", "zuno.cfg", "-"}, dir.path(),
                              options);
  // Wine's console host has the terminal once it is in raw mode; the console echoes what is
  // typed once the program reads it.
  ASSERT_TRUE(session.wait_for_key_mode());
  session.send("{\"users_listed\": 5}\r");
  ASSERT_TRUE(session.wait_for("{\"users_listed\": 5}", 20000));
  session.send("\x03");
  EXPECT_EQ(witnessed_ending(session), "c000013a") << session.output();
  EXPECT_EQ(testing::read_file(dir.file("zuno.cfg")), original);
}

// The editor holding its file on a terminal, while other programs try it.
TEST(WindowsFiles, AHeldFileKeepsWritersOutAndLetsReadersIn) {
  if (!testing::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const Bytes original = testing::to_bytes(coloured());
  testing::write_file(dir.file("zuno.cfg"), original);
  testing::PtySession editor({"zuno.cfg"}, dir.path());
  ASSERT_TRUE(editor.wait_for("to display next page."));
  ASSERT_TRUE(editor.wait_for_key_mode());

  const auto read = ctl({"get", "zuno.cfg", "users_listed"}, dir);
  EXPECT_EQ(read.exit_status, 0);
  EXPECT_EQ(read.output, "25\n");
  EXPECT_NE(read.errors.find("note: locked by another program"), std::string::npos) << read.errors;
  const auto busy = ctl({"set", "zuno.cfg", "users_listed=20"}, dir);
  EXPECT_EQ(busy.exit_status, 5);
  EXPECT_NE(busy.errors.find("is locked by an editor that has it open"), std::string::npos)
      << busy.errors;
  const auto second = testing::run_binary({"zuno.cfg"}, "b2.5\n\r\r", dir.path());
  EXPECT_EQ(second.exit_status, 99);
  EXPECT_EQ(second.output, "Can't open file zuno.cfg for wb!\n");
  EXPECT_EQ(testing::read_file(dir.file("zuno.cfg")), original);

  // A waiting write goes in once the editor has ended.
  testing::ProcessResult waited;
  std::thread writer([&] {
    waited = ctl({"set", "--wait=60", "zuno.cfg", "users_listed=20"}, dir);
  });
  editor.send("0");
  EXPECT_EQ(editor.wait_exit(10000).exit_status, 3);
  writer.join();
  EXPECT_EQ(waited.exit_status, 0) << waited.errors;
  const auto after = ctl({"get", "zuno.cfg", "users_listed"}, dir);
  EXPECT_EQ(after.output, "20\n");
  EXPECT_EQ(after.errors, "");
}

// Windows programs cannot rename over or delete a held file; a Linux one beside wine can, and the
// save then fails rather than write a file that the path no longer names.
TEST(WindowsFiles, ASaveReachesTheFileThePathNamesOrFails) {
  if (!testing::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const Bytes other = testing::pattern_bytes(record::kRecordSize, 28);
  testing::write_file(dir.file("zuno.cfg"), testing::to_bytes(coloured()));
  testing::PtySession editor({"zuno.cfg"}, dir.path());
  ASSERT_TRUE(editor.wait_for("to display next page."));
  ASSERT_TRUE(editor.wait_for_key_mode());
  testing::write_file(dir.file("new.cfg"), other);
  ASSERT_EQ(std::rename(dir.file("new.cfg").c_str(), dir.file("zuno.cfg").c_str()), 0);
  editor.send("\r");
  ASSERT_TRUE(editor.wait_for("Press letters A-E to change or enter to quit&save"));
  editor.send("\r");
  const auto r = editor.wait_exit(10000);
  EXPECT_EQ(r.exit_status, 99);
  EXPECT_NE(r.output.find("Can't write file zuno.cfg!"), std::string::npos);
  EXPECT_EQ(testing::read_file(dir.file("zuno.cfg")), other);
}

TEST(WindowsFiles, DevicesAndFoldersAreNoConfigurationFiles) {
  if (!testing::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  std::filesystem::create_directory(dir.file("folder"));
  for (const std::string name : {"NUL", "CON", "folder"}) {
    SCOPED_TRACE(name);
    // "x" would delete whatever stood there at the recovery prompt.
    const auto r = testing::run_binary({name}, "x\r\r", dir.path());
    EXPECT_EQ(r.exit_status, 99);
    EXPECT_EQ(r.output, "Can't open file " + name + " for wb!\n");
    const auto got = ctl({"get", name, "users_listed"}, dir);
    EXPECT_EQ(got.exit_status, 99);
    EXPECT_NE(got.errors.find("is not a regular file"), std::string::npos) << got.errors;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
}

TEST(WindowsFiles, ACreateEndedAtAnyMomentLeavesAWholeFileOrNothing) {
  if (!testing::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const std::vector<std::string> create = {"create",
                                           "zuno.cfg",
                                           "users_listed=10",
                                           "points_per_kb_up=2.5",
                                           "points_per_kb_down=-0.5",
                                           "points_per_call=2",
                                           "points_per_file_up=3",
                                           "points_per_file_down=-2",
                                           "points_per_message=4",
                                           "user_file_path=users.dat",
                                           "bulletin_path=bull.txt",
                                           "row_colours.fup=1",
                                           "row_colours.fdown=2",
                                           "row_colours.bup=3",
                                           "row_colours.bdown=4",
                                           "row_colours.calls=5",
                                           "row_colours.msg=6",
                                           "row_colours.name=7",
                                           "row_colours.rank=8",
                                           "row_colours.line=9",
                                           "row_colours.points=10",
                                           "row_colours.end=11"};
  // How long a whole create takes here, so that the kills fall anywhere in it.
  const TempDir timing;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ctl(create, timing).exit_status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(7);
  std::uniform_int_distribution<long> delay(0, whole.count());
  int made = 0;
  int none = 0;
  for (int run = 0; run < 40; ++run) {
    const TempDir dir;
    testing::Launch launch;
    launch.program = testing::companion_program();
    const pid_t pid = testing::start_program(create, dir.path(), launch, {});
    usleep(static_cast<useconds_t>(delay(random)));
    kill(pid, SIGKILL);
    testing::wait_for(pid, -1);
    // The server of wine closes what the killed program held, a moment later; until then the
    // name of its own may still be there, and go while it is looked at.
    std::vector<std::string> names;
    for (int tries = 0; tries < 500; ++tries) {
      names.clear();
      std::error_code gone;
      for (const auto& e : std::filesystem::directory_iterator(dir.path(), gone)) {
        names.push_back(e.path().filename().string());
      }
      if (names.empty() ||
          (names == std::vector<std::string>{"zuno.cfg"} &&
           std::filesystem::file_size(dir.file("zuno.cfg"), gone) == record::kRecordSize)) {
        break;
      }
      usleep(10000);
    }
    SCOPED_TRACE("run " + std::to_string(run));
    if (names.empty()) {
      ++none;
      continue;
    }
    std::string listing;
    for (const std::string& name : names) {
      std::error_code gone;
      listing += " " + name + " (" +
                 std::to_string(std::filesystem::file_size(dir.file(name), gone)) + " bytes)";
    }
    ASSERT_EQ(names, std::vector<std::string>{"zuno.cfg"}) << "left:" << listing;
    EXPECT_EQ(testing::read_file(dir.file("zuno.cfg"))->size(), record::kRecordSize);
    ++made;
  }
  std::printf("40 creates killed: %d left nothing, %d a whole file\n", none, made);
}

// The companion on a console shows control bytes of outside text and never sends them.
TEST(WindowsConsole, TheCompanionShowsControlBytesOfOutsideText) {
  if (!testing::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  record::ConfigRecord r = coloured();
  r.set_text(record::excluded_name(3), "\x1b[6n");
  testing::write_file(dir.file("zuno.cfg"), testing::to_bytes(r));
  testing::PtyOptions options;
  options.program = testing::companion_program();
  testing::PtySession get({"get", "zuno.cfg", "excluded_names.3", "users_listed"}, dir.path(),
                          options);
  const auto ended = get.wait_exit(10000);
  EXPECT_EQ(ended.exit_status, 0);
  VtermScreen screen;
  screen.feed(ended.output);
  EXPECT_EQ(screen.row_text(1), "^[[6n");
  EXPECT_EQ(screen.row_text(2), "25");
  EXPECT_EQ(ended.output.find("\x1b[6n"), std::string::npos);
}

// The same session through both builds, on pipes: the same bytes out, the same file, the same
// status.
TEST(WindowsPipes, OutputIsTheLinuxBuildsByteForByte) {
  if (!testing::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  record::ConfigRecord odd = coloured();
  const std::uint32_t huge = 0x7F7FFFFF;  // the largest float, every digit of it shown
  std::memcpy(odd.bytes().data() + 2, &huge, 4);
  odd.set_text(record::excluded_name(1), "caf\xe9\x1a\r");
  const struct {
    std::string name;
    std::optional<Bytes> start;
    std::string input;
  } cases[] = {
      {"the first-run walk", std::nullopt,
       testing::walk_input("USERS.DAT", "BULL.TXT") + "\r\ra1\n\r"},
      {"every page and editor", testing::to_bytes(odd),
       "zn5\nzhUSERS.DAT\nic\rb1e1\n\ra\xe9t\x1a\n\r"},
      {"a short file, given up", Bytes(100, 1), "a"},
      {"end of input", testing::to_bytes(odd), "zz"},
  };
  // The Linux builds through names of their own, which the environment does not replace.
  const TempDir builds;
  std::filesystem::create_symlink(VOZODOR_BINARY, builds.file("vozodor"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir linux_dir;
    const TempDir windows_dir;
    for (const TempDir* d : {&linux_dir, &windows_dir}) {
      testing::write_file(d->file("USERS.DAT"), {1});
      if (c.start) {
        testing::write_file(d->file("zuno.cfg"), *c.start);
      }
    }
    testing::Launch on_linux;
    on_linux.program = builds.file("vozodor");
    const auto expected = testing::run_binary({"zuno.cfg"}, c.input, linux_dir.path(), on_linux);
    const auto got = testing::run_binary({"zuno.cfg"}, c.input, windows_dir.path());
    EXPECT_EQ(got.exit_status, expected.exit_status);
    EXPECT_EQ(got.output, expected.output);
    EXPECT_EQ(got.errors, expected.errors);
    EXPECT_EQ(testing::read_file(windows_dir.file("zuno.cfg")),
              testing::read_file(linux_dir.file("zuno.cfg")));
    EXPECT_EQ(testing::read_file(windows_dir.file("BULL.TXT")),
              testing::read_file(linux_dir.file("BULL.TXT")));
  }
#ifdef VOZODORCTL_BINARY
  std::filesystem::create_symlink(VOZODORCTL_BINARY, builds.file("vozodorctl"));
  const TempDir dir;
  testing::write_file(dir.file("zuno.cfg"), testing::to_bytes(odd));
  const std::vector<std::vector<std::string>> commands = {
      {"keys"},
      {"show", "zuno.cfg"},
      {"export", "zuno.cfg"},
      {"get", "zuno.cfg", "points_per_kb_up", "excluded_names.1"},
      {"check", "zuno.cfg"},
      {"--help"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args.front());
    testing::Launch on_linux;
    on_linux.program = builds.file("vozodorctl");
    const auto expected = testing::run_binary(args, "", dir.path(), on_linux);
    const auto got = ctl(args, dir);
    EXPECT_EQ(got.exit_status, expected.exit_status);
    EXPECT_EQ(got.output, expected.output);
    EXPECT_EQ(got.errors, expected.errors);
  }
#endif
}

}  // namespace
}  // namespace vozodor
