// The Windows build under wine, where Windows is not Linux: the console (its escape sequences,
// keys without Enter, lines with its own echo, its modes given back on every way out), the
// sharing modes that keep a second writer out while readers go on, devices that are no files, a
// create that a kill leaves nothing of, piped bytes that are the Linux build's exactly, and the
// command line, paths and keys as a Windows user types them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/process.hpp"
#include "support/pty_session.hpp"
#include "support/vterm_screen.hpp"

namespace vozodor {
namespace {

using test_support::Bytes;
using test_support::TempDir;
using test_support::VtermScreen;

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
// wine makes the Windows command line from the words it is given, read in the Unix locale; the
// Windows build's texts are UTF-8 inside, as a Linux build's in a UTF-8 locale.
const std::vector<std::string> kUtf8Words = {"LC_ALL=C.UTF-8"};
const std::string kCompanionExe = windows_name(from_environment("VOZODORCTL_EXE"));

// The arguments, then every setting of the first-run walk but the list size, which a new file
// needs beside it.
std::vector<std::string> with_the_walk(std::vector<std::string> args) {
  for (const char* setting :
       {"points_per_kb_up=1", "points_per_kb_down=-1", "points_per_call=1", "points_per_file_up=1",
        "points_per_file_down=-1", "points_per_message=1", "user_file_path=u", "bulletin_path=b",
        "row_colours.fup=1", "row_colours.fdown=2", "row_colours.bup=3", "row_colours.bdown=4",
        "row_colours.calls=5", "row_colours.msg=6", "row_colours.name=7", "row_colours.rank=8",
        "row_colours.line=9", "row_colours.points=10", "row_colours.end=11"}) {
    args.emplace_back(setting);
  }
  return args;
}

test_support::ProcessResult ctl(const std::vector<std::string>& args, const TempDir& dir) {
  return test_support::run_companion(args, dir.path());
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
std::string witnessed_ending(test_support::PtySession& session) {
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
  EXPECT_TRUE(test_support::same_mode(session.mode(), session.initial_mode()));
  char text[16];
  std::snprintf(text, sizeof text, "%lx", status);
  return text;
}

// The editor under the witness on a pseudo-terminal, its screen rendered as it goes.
class OnTheConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::programs_are_windows() || kWitness.empty()) {
      GTEST_SKIP() << "runs the Windows build under wine only";
    }
    test_support::write_file(dir_.file("zuno.cfg"), test_support::to_bytes(coloured()));
    test_support::PtyOptions options;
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
  std::optional<test_support::PtySession> session_;
  std::unique_ptr<VtermScreen> screen_;
};

void expect_cell(const VtermScreen& screen, int row, int column, char ch, bool bold, bool blink,
                 int foreground) {
  const test_support::Cell c = screen.cell(row, column);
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
  const std::optional<Bytes> saved = test_support::read_file(dir_.file("zuno.cfg"));
  ASSERT_TRUE(saved.has_value());
  record::ConfigRecord expected = coloured();
  expected.set_users_listed(42);
  EXPECT_EQ(saved, test_support::to_bytes(expected));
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
  EXPECT_EQ(test_support::read_file(dir_.file("zuno.cfg")), test_support::to_bytes(coloured()));
}

TEST_F(OnTheConsole, CtrlCAtALineGivesTheConsoleBackAndSavesNothing) {
  ASSERT_TRUE(wait_for_row(17, "to display next page."));
  session_->send("b");
  ASSERT_TRUE(session_->wait_for("uploaded KB? [0.0-100.0]"));
  session_->send("7");
  ASSERT_TRUE(session_->wait_for("7"));
  session_->send("\x03");
  EXPECT_EQ(ended(), "c000013a");
  EXPECT_EQ(test_support::read_file(dir_.file("zuno.cfg")), test_support::to_bytes(coloured()));
}

// The companion reading a document typed on the console: a whole line typed, then Ctrl-C. The
// console cuts the read short with nothing read, which must not be taken for the end of the
// document; the program ends as on Ctrl-C, with the console's modes given back and nothing
// imported.
TEST(WindowsConsole, CtrlCInTheCompanionGivesTheConsoleBackAndImportsNothing) {
  if (!test_support::programs_are_windows() || kWitness.empty()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const Bytes original = test_support::to_bytes(coloured());
  test_support::write_file(dir.file("zuno.cfg"), original);
  test_support::PtyOptions options;
  options.program = kWitness;
  test_support::PtySession session({kCompanionExe, "import", "--partial", "zuno.cfg", "-"},
                                   dir.path(), options);
  // Wine's console host has the terminal once it is in raw mode; the console echoes what is
  // typed once the program reads it.
  ASSERT_TRUE(session.wait_for_key_mode());
  session.send("{\"users_listed\": 5}\r");
  ASSERT_TRUE(session.wait_for("{\"users_listed\": 5}", 20000));
  session.send("\x03");
  EXPECT_EQ(witnessed_ending(session), "c000013a") << session.output();
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), original);
}

// The editor holding its file on a terminal, while other programs try it.
TEST(WindowsFiles, AHeldFileKeepsWritersOutAndLetsReadersIn) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const Bytes original = test_support::to_bytes(coloured());
  test_support::write_file(dir.file("zuno.cfg"), original);
  test_support::PtySession editor({"zuno.cfg"}, dir.path());
  ASSERT_TRUE(editor.wait_for("to display next page."));
  ASSERT_TRUE(editor.wait_for_key_mode());

  const auto read = ctl({"get", "zuno.cfg", "users_listed"}, dir);
  EXPECT_EQ(read.exit_status, 0);
  EXPECT_EQ(read.output, "25\n");
  EXPECT_NE(read.errors.find("note: locked by an editor, which may still change it"),
            std::string::npos)
      << read.errors;
  const auto busy = ctl({"set", "zuno.cfg", "users_listed=20"}, dir);
  EXPECT_EQ(busy.exit_status, 5);
  EXPECT_NE(busy.errors.find("is locked by an editor that has it open"), std::string::npos)
      << busy.errors;
  const auto second = test_support::run_binary({"zuno.cfg"}, "b2.5\n\r\r", dir.path());
  EXPECT_EQ(second.exit_status, 99);
  EXPECT_EQ(second.output, "Can't open file zuno.cfg for wb!\n");
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), original);

  // A waiting write goes in once the editor has ended.
  test_support::ProcessResult waited;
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

// A program that is not ours holding a file (tests/support/file_holder_windows.cpp): without
// sharing, or shared under a byte-range lock of the record's bytes. It holds the file from its
// start until the holder goes.
class ForeignHolder {
 public:
  ForeignHolder(const std::string& how, const std::string& path) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    input_ = ends[1];
    test_support::Launch launch;
    launch.program = from_environment("VOZODOR_FILE_HOLDER");
    launch.input_fd = ends[0];
    launch.time_limit_ms = -1;
    pid_ = test_support::start_program({how, path}, said_.path(), launch,
                                       {"", said_.file("said"), said_.file("errors")});
    close(ends[0]);
    // It says so once it holds the file.
    for (int looks = 0; looks < 20000 && !holding(); ++looks) {
      usleep(1000);
    }
    const Bytes errors = test_support::read_file(said_.file("errors")).value_or(Bytes{});
    EXPECT_TRUE(holding()) << "the holder never held " << path << ": "
                           << std::string(errors.begin(), errors.end());
  }
  ~ForeignHolder() { let_go(); }
  ForeignHolder(const ForeignHolder&) = delete;
  ForeignHolder& operator=(const ForeignHolder&) = delete;

  // Ends its input, upon which it lets the file go and ends, and waits for that.
  void let_go() {
    if (input_ >= 0) {
      close(input_);
      input_ = -1;
      test_support::wait_for(pid_, 20000);
    }
  }

 private:
  bool holding() const {
    return test_support::read_file(said_.file("said")).value_or(Bytes{}) ==
           Bytes{'h', 'o', 'l', 'd', 'i', 'n', 'g', '\n'};
  }

  TempDir said_;
  int input_ = -1;
  pid_t pid_ = -1;
};

// A file that another program holds, without sharing or under a lock of its bytes, is held as an
// editor holds it: the companion is refused with 5 and its --wait waits for it, and the editor
// refuses it as it refuses a file held by another editor, never offering to delete it.
TEST(WindowsFiles, AFileHeldByAnotherProgramIsBusyAndWaitedFor) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  for (const std::string how : {"unshared", "locked"}) {
    SCOPED_TRACE(how);
    const TempDir dir;
    const Bytes original = test_support::to_bytes(coloured());
    test_support::write_file(dir.file("zuno.cfg"), original);
    ForeignHolder holder(how, windows_name(dir.file("zuno.cfg")));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"get", "zuno.cfg", "users_listed"},
          std::vector<std::string>{"export", "zuno.cfg"},
          std::vector<std::string>{"check", "zuno.cfg"},
          std::vector<std::string>{"set", "zuno.cfg", "users_listed=20"}}) {
      SCOPED_TRACE(args.front());
      const auto busy = ctl(args, dir);
      EXPECT_EQ(busy.exit_status, 5) << busy.errors;
      EXPECT_EQ(busy.output, "");
      EXPECT_EQ(busy.errors, "vozodorctl: zuno.cfg: is locked by another program\n");
    }
    // "x" would delete the file at the recovery prompt.
    const auto editor = test_support::run_binary({"zuno.cfg"}, "x\r\r", dir.path());
    EXPECT_EQ(editor.exit_status, 99);
    EXPECT_EQ(editor.output, "Can't open file zuno.cfg for wb!\n");

    test_support::ProcessResult waited;
    std::thread writer([&] {
      waited = ctl({"set", "--wait=60", "zuno.cfg", "users_listed=20"}, dir);
    });
    holder.let_go();
    writer.join();
    EXPECT_EQ(waited.exit_status, 0) << waited.errors;
    record::ConfigRecord expected = coloured();
    expected.set_users_listed(20);
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(expected));
  }
}

// Windows programs cannot rename over or delete a held file; a Linux one beside wine can, and the
// save then fails rather than write a file that the path no longer names.
TEST(WindowsFiles, ASaveReachesTheFileThePathNamesOrFails) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const Bytes other = test_support::pattern_bytes(record::kRecordSize, 28);
  test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(coloured()));
  test_support::PtySession editor({"zuno.cfg"}, dir.path());
  ASSERT_TRUE(editor.wait_for("to display next page."));
  ASSERT_TRUE(editor.wait_for_key_mode());
  test_support::write_file(dir.file("new.cfg"), other);
  ASSERT_EQ(std::rename(dir.file("new.cfg").c_str(), dir.file("zuno.cfg").c_str()), 0);
  editor.send("\r");
  ASSERT_TRUE(editor.wait_for("Press letters A-E to change or enter to quit&save"));
  editor.send("\r");
  const auto r = editor.wait_exit(10000);
  EXPECT_EQ(r.exit_status, 99);
  EXPECT_NE(r.output.find("Can't write file zuno.cfg!"), std::string::npos);
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), other);
}

TEST(WindowsFiles, DevicesAndFoldersAreNoConfigurationFiles) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  std::filesystem::create_directory(dir.file("folder"));
  for (const std::string name : {"NUL", "CON", "folder"}) {
    SCOPED_TRACE(name);
    // "x" would delete whatever stood there at the recovery prompt.
    const auto r = test_support::run_binary({name}, "x\r\r", dir.path());
    EXPECT_EQ(r.exit_status, 99);
    EXPECT_EQ(r.output, "Can't open file " + name + " for wb!\n");
    const auto got = ctl({"get", name, "users_listed"}, dir);
    EXPECT_EQ(got.exit_status, 99);
    EXPECT_NE(got.errors.find("is not a regular file"), std::string::npos) << got.errors;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
}

// Starts the companion on `args` in `dir`, ends it with `signal` after `delay_us` and waits for
// its end.
void end_companion_after(const std::vector<std::string>& args, const TempDir& dir, long delay_us,
                         int signal) {
  test_support::Launch launch;
  launch.program = test_support::companion_program();
  const pid_t pid = test_support::start_program(args, dir.path(), launch, {});
  usleep(static_cast<useconds_t>(delay_us));
  kill(pid, signal);
  test_support::wait_for(pid, -1);
}

// The names in the folder, in order, once `settled` takes them: the server of wine closes what
// an ended program held a moment later, and until then a name of its own may still be there,
// and go while it is looked at. The last listing after five seconds otherwise.
std::vector<std::string> names_once_settled(
    const TempDir& dir, const std::function<bool(const std::vector<std::string>&)>& settled) {
  std::vector<std::string> names;
  for (int tries = 0; tries < 500; ++tries) {
    names.clear();
    std::error_code gone;
    for (const auto& e : std::filesystem::directory_iterator(dir.path(), gone)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    if (settled(names)) {
      break;
    }
    usleep(10000);
  }
  return names;
}

// The names with their sizes, for a failure's message.
std::string listing(const TempDir& dir, const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& name : names) {
    std::error_code gone;
    all += " " + name + " (" + std::to_string(std::filesystem::file_size(dir.file(name), gone)) +
           " bytes)";
  }
  return all;
}

TEST(WindowsFiles, ACreateEndedAtAnyMomentLeavesAWholeFileOrNothing) {
  if (!test_support::programs_are_windows()) {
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
    end_companion_after(create, dir, delay(random), SIGKILL);
    const std::vector<std::string> names =
        names_once_settled(dir, [&](const std::vector<std::string>& now) {
          std::error_code gone;
          return now.empty() ||
                 (now == std::vector<std::string>{"zuno.cfg"} &&
                  std::filesystem::file_size(dir.file("zuno.cfg"), gone) == record::kRecordSize);
        });
    SCOPED_TRACE("run " + std::to_string(run));
    if (names.empty()) {
      ++none;
      continue;
    }
    ASSERT_EQ(names, std::vector<std::string>{"zuno.cfg"}) << "left:" << listing(dir, names);
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg"))->size(), record::kRecordSize);
    ++made;
  }
  std::printf("40 creates killed: %d left nothing, %d a whole file\n", none, made);
}

TEST(WindowsFiles, ABackupEndedAtAnyMomentIsWholeOrAbsentAndNeverInTheWay) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  // Large enough that the copy takes most of a run, so that the ends fall in it too.
  const TempDir dir;
  Bytes big = test_support::to_bytes(coloured());
  big.resize(32u << 20, 'x');
  test_support::write_file(dir.file("zuno.cfg"), big);
  const auto backup = [](int users) {
    return std::vector<std::string>{"set", "--backup=zuno.bak", "zuno.cfg",
                                    "users_listed=" + std::to_string(users)};
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ctl(backup(19), dir).exit_status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_EQ(test_support::read_file(dir.file("zuno.bak")), big);
  std::filesystem::remove(dir.file("zuno.bak"));
  std::mt19937 random(20261220);
  std::uniform_int_distribution<long> delay(0, whole.count());
  int made = 0;
  int none = 0;
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::optional<Bytes> before = test_support::read_file(dir.file("zuno.cfg"));
    end_companion_after(backup(20 + run), dir, delay(random), run % 2 == 0 ? SIGTERM : SIGKILL);
    const std::vector<std::string> names =
        names_once_settled(dir, [&](const std::vector<std::string>& now) {
          std::error_code gone;
          return now == std::vector<std::string>{"zuno.cfg"} ||
                 (now == std::vector<std::string>{"zuno.bak", "zuno.cfg"} &&
                  std::filesystem::file_size(dir.file("zuno.bak"), gone) == big.size());
        });
    const std::string left = listing(dir, names);
    if (names == std::vector<std::string>{"zuno.cfg"}) {
      ++none;
      continue;
    }
    ASSERT_EQ(names, (std::vector<std::string>{"zuno.bak", "zuno.cfg"})) << "left:" << left;
    ASSERT_EQ(std::filesystem::file_size(dir.file("zuno.bak")), big.size()) << "left:" << left;
    EXPECT_TRUE(test_support::read_file(dir.file("zuno.bak")) == before);
    std::filesystem::remove(dir.file("zuno.bak"));
    ++made;
  }
  std::printf("30 backups ended: %d left none, %d a whole one\n", none, made);
  // Whatever the ended ones left beside the file, a later backup is made.
  const auto after = ctl(backup(50), dir);
  EXPECT_EQ(after.exit_status, 0) << after.errors;
  EXPECT_EQ(test_support::read_file(dir.file("zuno.bak")).value_or(Bytes{}).size(), big.size());
}

// The companion on a console shows control bytes of outside text and never sends them.
TEST(WindowsConsole, TheCompanionShowsControlBytesOfOutsideText) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  record::ConfigRecord r = coloured();
  r.set_text(record::excluded_name(3), "\x1b[6n");
  test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(r));
  test_support::PtyOptions options;
  options.program = test_support::companion_program();
  test_support::PtySession get({"get", "zuno.cfg", "excluded_names.3", "users_listed"}, dir.path(),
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
// status; raw, and with the names in a code page, where the Linux build is in a UTF-8 locale as
// the Windows build always is.
TEST(WindowsPipes, OutputIsTheLinuxBuildsByteForByte) {
  if (!test_support::programs_are_windows()) {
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
       test_support::walk_input("USERS.DAT", "BULL.TXT") + "\r\ra1\n\r"},
      {"every page and editor", test_support::to_bytes(odd),
       "zn5\nzhUSERS.DAT\nic\rb1e1\n\ra\xe9t\x1a\n\r"},
      {"a short file, given up", Bytes(100, 1), "a"},
      {"end of input", test_support::to_bytes(odd), "zz"},
  };
  // The Linux builds through names of their own, which the environment does not replace.
  const TempDir builds;
  std::filesystem::create_symlink(VOZODOR_BINARY, builds.file("vozodor"));
  for (const std::string charset : {"", "cp437"})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (charset.empty() ? "" : ", " + charset));
      const std::vector<std::string> environment = {kUtf8Words.front(),
                                                    "VOZODOR_CHARSET=" + charset};
      const TempDir linux_dir;
      const TempDir windows_dir;
      for (const TempDir* d : {&linux_dir, &windows_dir}) {
        test_support::write_file(d->file("USERS.DAT"), {1});
        if (c.start) {
          test_support::write_file(d->file("zuno.cfg"), *c.start);
        }
      }
      test_support::Launch on_linux;
      on_linux.program = builds.file("vozodor");
      on_linux.environment = environment;
      test_support::Launch on_windows;
      on_windows.environment = environment;
      const auto expected =
          test_support::run_binary({"zuno.cfg"}, c.input, linux_dir.path(), on_linux);
      const auto got =
          test_support::run_binary({"zuno.cfg"}, c.input, windows_dir.path(), on_windows);
      EXPECT_EQ(got.exit_status, expected.exit_status);
      EXPECT_EQ(got.output, expected.output);
      EXPECT_EQ(got.errors, expected.errors);
      EXPECT_EQ(test_support::read_file(windows_dir.file("zuno.cfg")),
                test_support::read_file(linux_dir.file("zuno.cfg")));
      EXPECT_EQ(test_support::read_file(windows_dir.file("BULL.TXT")),
                test_support::read_file(linux_dir.file("BULL.TXT")));
    }
#ifdef VOZODORCTL_BINARY
  std::filesystem::create_symlink(VOZODORCTL_BINARY, builds.file("vozodorctl"));
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(odd));
  const std::vector<std::vector<std::string>> commands = {
      {"keys"},
      {"show", "zuno.cfg"},
      {"export", "zuno.cfg"},
      {"get", "zuno.cfg", "points_per_kb_up", "excluded_names.1"},
      {"check", "zuno.cfg"},
      {"--help"}};
  for (const std::string charset : {"", "cp437"})
    for (const auto& args : commands) {
      SCOPED_TRACE(args.front() + (charset.empty() ? "" : ", " + charset));
      const std::vector<std::string> environment = {kUtf8Words.front(),
                                                    "VOZODOR_CHARSET=" + charset};
      test_support::Launch on_linux;
      on_linux.program = builds.file("vozodorctl");
      on_linux.environment = environment;
      test_support::Launch on_windows;
      on_windows.environment = environment;
      auto expected = test_support::run_binary(args, "", dir.path(), on_linux);
      const auto got = test_support::run_companion(args, dir.path(), "", on_windows);
      // The help's one difference: its manual is the zip's text, not man's.
      const std::string man = "'man vozodorctl' has the manual.";
      if (const std::size_t at = expected.output.find(man); at != std::string::npos) {
        expected.output.replace(at, man.size(), "vozodorctl.txt in the zip has the manual.");
      }
      EXPECT_EQ(got.exit_status, expected.exit_status);
      EXPECT_EQ(got.output, expected.output);
      EXPECT_EQ(got.errors, expected.errors);
    }
#endif
}

// ----- as a Windows user types: the command line, paths, the console's code pages -----

// A companion command run in cmd on a console whose code page is `code_page`, under the
// witness, which gives the run a console of its own; gives what the console showed.
std::string in_cmd(const std::string& code_page, const std::vector<std::string>& command,
                   const TempDir& dir) {
  std::vector<std::string> args = {"cmd.exe", "/c", "chcp", code_page, ">NUL", "&", kCompanionExe};
  args.insert(args.end(), command.begin(), command.end());
  test_support::PtyOptions options;
  options.program = kWitness;
  options.environment = kUtf8Words;
  test_support::PtySession session(args, dir.path(), options);
  return session.wait_exit(20000).output;
}

// The arguments are read as the user typed them, whatever the console's code page: the name is
// converted into the code page asked for, and shown back as typed.
TEST(WindowsCommandLine, ANameArrivesAsTypedInEveryCodePage) {
  if (!test_support::programs_are_windows() || kWitness.empty()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  for (const std::string code_page : {"437", "850", "1252", "65001"}) {
    SCOPED_TRACE("code page " + code_page);
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(coloured()));
    const std::string shown =
        in_cmd(code_page,
               {"set", "zuno.cfg", "excluded_names.1=J\xc3\xb6rg", "--charset=cp437", "&",
                kCompanionExe, "get", "zuno.cfg", "excluded_names.1", "--charset=cp437"},
               dir);
    const std::optional<Bytes> saved = test_support::read_file(dir.file("zuno.cfg"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(Bytes(saved->begin() + 1046, saved->begin() + 1051),
              (Bytes{0x4A, 0x94, 0x72, 0x67, 0x00}))
        << shown;
    EXPECT_NE(shown.find("J\xc3\xb6rg\r"), std::string::npos) << shown;
  }
  // Raw keeps the bytes typed, as on a UTF-8 Linux terminal; a file's name is its characters.
  const TempDir dir;
  test_support::Launch utf8;
  utf8.environment = kUtf8Words;
  const auto made = test_support::run_companion(
      with_the_walk({"set", "--create", "J\xc3\xb6rg.cfg", "users_listed=5",
                     "excluded_names.1=J\xc3\xb6rg", "--charset=raw"}),
      dir.path(), "", utf8);
  EXPECT_EQ(made.exit_status, 0) << made.errors;
  const std::optional<Bytes> made_bytes = test_support::read_file(dir.file("J\xc3\xb6rg.cfg"));
  ASSERT_TRUE(made_bytes.has_value());
  EXPECT_EQ(Bytes(made_bytes->begin() + 1046, made_bytes->begin() + 1052),
            (Bytes{0x4A, 0xC3, 0xB6, 0x72, 0x67, 0x00}));
}

// A record's bytes are the console code page's characters: "M\x81\xe1ig" is Müßig in code pages
// 437 and 850, and in the DOS code page where the console's is UTF-8, from the companion and on
// the editor's exclusion page alike. Only what the console would obey stays in caret notation:
// the escape, a C1 control typed as UTF-8, and a byte that a code page makes one (0x81 in 1252).
TEST(WindowsConsole, RecordBytesAreTheCodePagesCharacters) {
  if (!test_support::programs_are_windows() || kWitness.empty()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  record::ConfigRecord r = coloured();
  r.set_text(record::excluded_name(1), "M\x81\xe1ig");
  r.set_text(record::excluded_name(2), "\x1b[6n");
  r.set_text(record::excluded_name(3), "x\xc2\x9by");
  const struct {
    std::string code_page;
    std::string name;
  } cases[] = {
      {"437", "M\xc3\xbc\xc3\x9fig"},
      {"850", "M\xc3\xbc\xc3\x9fig"},
      {"65001", "M\xc3\xbc\xc3\x9fig"},
      {"1252", "MM-^A\xc3\xa1ig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code page " + c.code_page);
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(r));
    const std::string shown = in_cmd(
        c.code_page,
        {"get", "zuno.cfg", "excluded_names.1", "excluded_names.2", "excluded_names.3"}, dir);
    for (const std::string& line : {c.name, std::string("^[[6n"), std::string("xM-^[y")}) {
      EXPECT_NE(shown.find(line + "\r"), std::string::npos) << line << " in:\n" << shown;
    }
    EXPECT_EQ(shown.find("\x1b[6n"), std::string::npos);
    if (c.code_page == "1252") {
      continue;
    }
    test_support::PtyOptions options;
    options.program = kWitness;
    options.environment = kUtf8Words;
    test_support::PtySession editor(
        {"cmd.exe", "/c", "chcp", c.code_page, ">NUL", "&", kEditorExe, "zuno.cfg"}, dir.path(),
        options);
    ASSERT_TRUE(editor.wait_for("to display next page.", 20000));
    ASSERT_TRUE(editor.wait_for_key_mode());
    editor.send("\r");
    ASSERT_TRUE(editor.wait_for("Press letters A-E to change or enter to quit&save", 20000));
    EXPECT_NE(editor.output().find("A) " + c.name), std::string::npos) << editor.output();
    EXPECT_NE(editor.output().find("B) ^[[6n"), std::string::npos) << editor.output();
    EXPECT_NE(editor.output().find("C) xM-^[y"), std::string::npos) << editor.output();
    editor.send("\r");
    EXPECT_EQ(witnessed_ending(editor), "0");
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(r));
  }
}

// Paths longer than 260 characters, typed plainly or as \\?\, as on Linux.
TEST(WindowsCommandLine, PathsOfAnyLengthAreFiles) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const std::string folder(150, 'd');
  std::filesystem::create_directories(dir.file(folder + "/" + folder));
  const std::string relative = folder + "\\" + folder + "\\";
  const std::string full = windows_name(dir.path()) + "\\" + relative;
  ASSERT_GT(full.size(), 300u);
  for (const std::string& path : {relative + "a.cfg", full + "b.cfg", "\\\\?\\" + full + "c.cfg"}) {
    SCOPED_TRACE(path);
    const auto made = ctl(with_the_walk({"set", "--create", path, "users_listed=5"}), dir);
    EXPECT_EQ(made.exit_status, 0) << made.errors;
    const auto got = ctl({"get", path, "users_listed"}, dir);
    EXPECT_EQ(got.output, "5\n") << got.errors;
  }
  EXPECT_EQ(
      test_support::read_file(dir.file(folder + "/" + folder + "/c.cfg")).value_or(Bytes{}).size(),
      record::kRecordSize);
  // The editor opens one and saves it.
  const auto edited = test_support::run_binary({relative + "a.cfg"}, "a7\n\r\r", dir.path());
  EXPECT_EQ(edited.exit_status, 0) << edited.output;
  EXPECT_EQ(ctl({"get", relative + "a.cfg", "users_listed"}, dir).output, "7\n");
}

// A path in the record that is not UTF-8 was written by a DOS program, in the system's OEM
// code page (437 here): "J\x94rg.dat" is Jörg.dat, which the companion finds once the path is
// set (it warns of a user file that cannot be opened).
TEST(WindowsCommandLine, ARecordsDosPathNamesItsFile) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const std::string document =
      "{\"format\": \"zuno-config\", \"version\": 1, \"user_file_path\": {\"hex\": "
      "\"4a9472672e646174\"}}";
  test_support::write_file(dir.file("path.json"), Bytes(document.begin(), document.end()));
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "there" : "missing");
    test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(coloured()));
    if (there) {
      test_support::write_file(dir.file("J\xc3\xb6rg.dat"), {1});
    }
    // wine names the Linux side's files in the Unix locale's charset.
    test_support::Launch utf8;
    utf8.environment = kUtf8Words;
    const auto set = test_support::run_companion({"import", "--partial", "zuno.cfg", "path.json"},
                                                 dir.path(), "", utf8);
    EXPECT_EQ(set.exit_status, 0) << set.errors;
    EXPECT_EQ(set.errors.find("user_file_path") == std::string::npos, there) << set.errors;
  }
}

// \\.\ and \\?\ are judged by what they name: a file on a volume is a file, a device a device.
// A name's trailing dots and spaces go, as in every Windows program.
TEST(WindowsCommandLine, PrefixedPathsAreJudgedByWhatTheyName) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const std::string here = windows_name(dir.path()) + "\\";
  const auto made =
      ctl(with_the_walk({"set", "--create", "\\\\.\\" + here + "new.cfg", "users_listed=5"}), dir);
  EXPECT_EQ(made.exit_status, 0) << made.errors;
  EXPECT_EQ(test_support::read_file(dir.file("new.cfg")).value_or(Bytes{}).size(),
            record::kRecordSize);
  const struct {
    std::string path;
    int status;
    std::string says;
  } cases[] = {
      {"\\\\.\\" + here + "new.cfg", 0, ""},
      {"\\\\?\\" + here + "new.cfg", 0, ""},
      {"new.cfg.", 0, ""},
      {"new.cfg ", 0, ""},
      {"new.cfg. .", 0, ""},
      {"\\\\.\\" + here + "missing.cfg", 4, "no such file"},
      {"\\\\?\\" + here + "missing.cfg", 4, "no such file"},
      {"\\\\.\\NUL", 99, "is not a regular file"},
      {"\\\\?\\NUL", 99, "is not a regular file"},
      {"\\\\.\\Z:", 99, "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto got = ctl({"get", c.path, "users_listed"}, dir);
    EXPECT_EQ(got.exit_status, c.status) << got.errors;
    EXPECT_EQ(got.output, c.status == 0 ? "5\n" : "");
    EXPECT_NE(got.errors.find(c.says), std::string::npos) << got.errors;
  }
}

// A name that Windows cannot hold is refused for the system's own reason, never as a missing
// file: a character that no name holds, or a name longer than 255 characters.
TEST(WindowsCommandLine, AnIllegalOrOverlongNameGetsTheSystemsReason) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(coloured()));
  const std::string document = ctl({"export", "zuno.cfg"}, dir).output;
  test_support::write_file(dir.file("zuno.json"), Bytes(document.begin(), document.end()));
  for (const std::string& name :
       {std::string("a<b.cfg"), std::string("a|b.cfg"), std::string(264, 'n') + ".cfg",
        "folder\\" + std::string(300, 'f') + "\\zuno.cfg"}) {
    SCOPED_TRACE(name.substr(0, 20));
    for (const auto& [args, says] :
         {std::pair{std::vector<std::string>{"create", name, "--from=zuno.json"},
                    std::string(": cannot be created: ")},
          std::pair{std::vector<std::string>{"get", name, "users_listed"},
                    std::string(": cannot be opened: ")}}) {
      const auto refused = ctl(args, dir);
      EXPECT_EQ(refused.exit_status, 99) << refused.errors;
      const std::size_t at = refused.errors.find(says);
      ASSERT_NE(at, std::string::npos) << refused.errors;
      std::string reason = refused.errors.substr(at + says.size());
      std::transform(reason.begin(), reason.end(), reason.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      EXPECT_NE(reason.find("name"), std::string::npos) << refused.errors;
      EXPECT_EQ(reason.find("no such file"), std::string::npos) << refused.errors;
    }
  }
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(coloured()));
}

// cmd leaves wildcards to the program, which expands them as Windows programs do, in double
// quotes too (a word with a blank reaches the program quoted); matching nothing, a word stays as
// typed.
TEST(WindowsCommandLine, WildcardsNameTheFilesTheyMatch) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  for (const std::string name : {"b1/a.cfg", "b1/B.CFG", "b 1/a.cfg", "bbs/one/zuno.cfg",
                                 "bbs/two/zuno.cfg", "bbs/two/other.cfg", "my bbs/one/zuno.cfg"}) {
    std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
    test_support::write_file(dir.file(name), Bytes(record::kRecordSize, 0));
  }
  test_support::write_file(dir.file("b1/c.txt"), {1});
  std::filesystem::create_directories(dir.file("bbs/three"));
  // What `check` says of each file it was given, one line each, on its output or its errors.
  const struct {
    std::string word;
    std::vector<std::string> said;
  } cases[] = {
      {"b1\\*.cfg", {"b1\\a.cfg: users_listed", "b1\\B.CFG: users_listed"}},
      {"B1/?.CFG", {"B1/a.cfg: users_listed", "B1/B.CFG: users_listed"}},
      {"bbs\\*\\zuno.cfg",
       {"bbs\\one\\zuno.cfg: users_listed", "bbs\\two\\zuno.cfg: users_listed"}},
      {"b 1\\*.cfg", {"b 1\\a.cfg: users_listed"}},
      {"my bbs\\*\\zuno.cfg", {"my bbs\\one\\zuno.cfg: users_listed"}},
      {"b1\\*.none", {"b1\\*.none: no such file"}},
      {"b 1\\*.none", {"b 1\\*.none: no such file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const auto got = ctl({"check", c.word}, dir);
    EXPECT_NE(got.exit_status, 0);
    const std::string all = got.output + got.errors;
    EXPECT_EQ(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')), c.said.size())
        << all;
    for (const std::string& said : c.said) {
      EXPECT_NE(all.find(said), std::string::npos) << all;
    }
  }
}

// The help of both programs sends its reader to the zip's manuals, which man cannot show.
TEST(WindowsCommandLine, TheHelpNamesTheZipsManuals) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const auto editor = test_support::run_binary({"/?"}, "", dir.path());
  EXPECT_EQ(editor.exit_status, 0);
  EXPECT_TRUE(editor.output.ends_with("\nThe manual: vozodor.txt in the zip.\n")) << editor.output;
  const auto companion = ctl({"/?"}, dir);
  EXPECT_EQ(companion.exit_status, 0);
  EXPECT_TRUE(
      companion.output.ends_with("\n'vozodorctl help COMMAND' tells more of one command;\n"
                                 "vozodorctl.txt in the zip has the manual.\n"))
      << companion.output;
  EXPECT_EQ(editor.output.find("man "), std::string::npos);
  EXPECT_EQ(companion.output.find("'man "), std::string::npos);
}

// /? is --help and /x is -x, for both programs; a message quotes the switch as typed.
TEST(WindowsCommandLine, SwitchesAreTheDashOptions) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  const struct {
    std::string typed;
    std::string as;
  } cases[] = {{"/?", "--help"},          {"/h", "-h"},         {"/x", "-x"}, {"/help", "--help"},
               {"/version", "--version"}, {"/wrong", "--wrong"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Taken for a path, the switch would name a file at the root of the drive, which is the
    // root here: whatever a run makes there is removed again.
    const std::filesystem::path at_root = std::filesystem::path("/") / c.typed.substr(1);
    const bool there = std::filesystem::exists(at_root);
    const auto typed = test_support::run_binary({c.typed, "zuno.cfg"}, "", dir.path());
    if (!there && std::filesystem::exists(at_root)) {
      std::filesystem::remove(at_root);
      ADD_FAILURE() << "the editor made " << at_root;
    }
    const auto dashed = test_support::run_binary({c.as, "zuno.cfg"}, "", dir.path());
    EXPECT_NE(dashed.output.find(c.as == "--version" ? "vozodor " : "USAGE: VOZODOR "),
              std::string::npos);
    // What the dashed form says, with the switch quoted as typed where a message quotes it.
    const auto as_typed = [&](std::string said) {
      for (const std::string& quoted : {"option " + c.as + "!", "option '" + c.as + "'"}) {
        const std::size_t at = said.find(quoted);
        if (at != std::string::npos) {
          said.replace(at + quoted.find(c.as), c.as.size(), c.typed);
        }
      }
      return said;
    };
    EXPECT_EQ(typed.exit_status, dashed.exit_status);
    EXPECT_EQ(typed.output, as_typed(dashed.output));
    const auto ctl_typed = ctl({c.typed}, dir);
    const auto ctl_dashed = ctl({c.as}, dir);
    EXPECT_EQ(ctl_typed.exit_status, ctl_dashed.exit_status);
    EXPECT_EQ(ctl_typed.output, ctl_dashed.output);
    EXPECT_EQ(ctl_typed.errors, as_typed(ctl_dashed.errors));
    if (c.typed == "/x") {
      EXPECT_EQ(typed.output, "Error: Unknown option /x!\nUSAGE: VOZODOR <cfgfile>\n");
      EXPECT_NE(ctl_typed.errors.find("unknown option '/x'"), std::string::npos)
          << ctl_typed.errors;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The indented command lines of a section of README.txt, from its title to the next one.
std::vector<std::string> readme_txt_commands(const std::string& section) {
  const Bytes text =
      test_support::read_file(std::string(VOZODOR_SOURCE_DIR) + "/packaging/windows/README.txt")
          .value_or(Bytes{});
  std::istringstream lines(std::string(text.begin(), text.end()));
  std::vector<std::string> commands;
  bool inside = false;
  for (std::string line, before; std::getline(lines, line); before = line) {
    if (!line.empty() && line.find_first_not_of('-') == std::string::npos) {
      inside = before == section;
    } else if (inside && line.starts_with("    ")) {
      commands.push_back(line.substr(4));
    }
  }
  return commands;
}

// The lines of the README's block of cmd commands in its Windows section.
std::vector<std::string> readme_windows_commands() {
  const Bytes text =
      test_support::read_file(std::string(VOZODOR_SOURCE_DIR) + "/README.md").value_or(Bytes{});
  std::istringstream lines(std::string(text.begin(), text.end()));
  std::vector<std::string> commands;
  bool in_section = false;
  bool in_block = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("## ")) {
      in_section = line == "## On Windows";
    } else if (in_section && line.starts_with("```")) {
      in_block = !in_block;
    } else if (in_block) {
      commands.push_back(line);
    }
  }
  return commands;
}

// The cmd examples of README.txt and of the README's Windows section, typed into cmd as they
// are written, one after another, in a board's folder C:\bbs whose boards include one in a
// folder with a space in its name. The editor's examples, which wait for an operator, are the
// console tests'; PowerShell's have no PowerShell under wine.
TEST(WindowsDocs, TheCmdExamplesRunAsWritten) {
  if (!test_support::programs_are_windows() || from_environment("VOZODOR_WINE").empty()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  std::vector<std::string> commands;
  for (const std::string section : {"Starting the editor", "The companion from cmd"}) {
    for (const std::string& command : readme_txt_commands(section)) {
      if (!command.starts_with("vozodor.exe ")) {
        commands.push_back(command);
      }
    }
  }
  const std::vector<std::string> readme = readme_windows_commands();
  ASSERT_EQ(readme.size(), 2u);
  commands.insert(commands.end(), readme.begin(), readme.end());
  ASSERT_GE(commands.size(), 12u);
  // The board's folder, on the prefix's drive C, as the examples name it; the programs beside
  // the record, as README.txt suggests.
  const std::filesystem::path drive_c =
      std::filesystem::path(from_environment("WINEPREFIX")) / "drive_c";
  const std::filesystem::path bbs = drive_c / "bbs";
  std::filesystem::remove_all(bbs);
  for (const std::string board : {"one", "board 3"}) {
    std::filesystem::create_directories(bbs / board);
    test_support::write_file(bbs / board / "zuno.cfg", test_support::to_bytes(coloured()));
  }
  test_support::write_file(bbs / "zuno.cfg", test_support::to_bytes(coloured()));
  record::ConfigRecord old = coloured();
  old.set_users_listed(9);
  test_support::write_file(bbs / "zuno.old", test_support::to_bytes(old));
  std::filesystem::copy_file(from_environment("VOZODORCTL_EXE"), bbs / "vozodorctl.exe");
  // Typed at cmd's prompt, each command followed by the status it left.
  std::string typed;
  for (const std::string& command : commands) {
    typed += command + "\r\necho [status %errorlevel%]\r\n";
  }
  typed += "exit\r\n";
  // cmd reads what is typed in the console's code page, 437 here, in which "ö" is 0x94.
  for (std::size_t at = typed.find("\xc3\xb6"); at != std::string::npos;
       at = typed.find("\xc3\xb6")) {
    typed.replace(at, 2, "\x94");
  }
  test_support::Launch launch;
  launch.program = from_environment("VOZODOR_WINE");
  launch.in_child = [] { dup2(1, 2); };  // the messages among the output, as a console shows them
  const auto r = test_support::run_binary({"cmd.exe"}, typed, drive_c.string(), launch);
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  // What each command said, up to its status.
  std::size_t from = 0;
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const std::size_t status = r.output.find("[status ", from);
    ASSERT_NE(status, std::string::npos) << r.output;
    const std::string said = r.output.substr(from, status - from);
    const int code = std::atoi(r.output.c_str() + status + 8);
    from = r.output.find('\n', status);
    // 1 is a "no": check found something, diff found a difference, a change changed a byte.
    EXPECT_LE(code, 1) << said;
    for (const std::string wrong :
         {"no such file", "no key", "usage", "unknown", "cannot", "not recognized"}) {
      EXPECT_EQ(said.find(wrong), std::string::npos) << said;
    }
  }
  EXPECT_NE(r.output.find("users_listed"), std::string::npos);
  // The loop over the boards reached every one of them, the one with a space in its name too.
  for (const std::string board : {"one", "board 3"}) {
    SCOPED_TRACE(board);
    const std::optional<Bytes> saved = test_support::read_file(bbs / board / "zuno.cfg");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved)[0], 20);
  }
  const std::optional<Bytes> record = test_support::read_file(bbs / "zuno.cfg");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(Bytes(record->begin() + 1046, record->begin() + 1051),
            (Bytes{0x4A, 0x94, 0x72, 0x67, 0x00}));
  EXPECT_TRUE(std::filesystem::exists(bbs / "zuno.json"));
  std::filesystem::remove_all(bbs);
}

// A document typed on the console ends with Ctrl-Z at the start of a line, then Enter, and is
// imported. The witness types the keys, since wine's console host drops a Ctrl-Z that comes
// from the terminal (see the witness).
TEST(WindowsConsole, CtrlZThenEnterEndsATypedDocument) {
  if (!test_support::programs_are_windows() || kWitness.empty()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(coloured()));
  test_support::PtyOptions options;
  options.program = kWitness;
  options.environment = {
      "VOZODOR_WITNESS_KEYS={\"format\": \"zuno-config\", \"version\": 1,\r"
      "\"users_listed\": 5}\r\x1a\r"};
  test_support::PtySession session({kCompanionExe, "import", "--partial", "zuno.cfg", "-"},
                                   dir.path(), options);
  EXPECT_EQ(witnessed_ending(session), "0") << session.output();
  record::ConfigRecord expected = coloured();
  expected.set_users_listed(5);
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(expected));
}

// A key is its bytes as a UTF-8 terminal sends them, one a read, on both systems: "ö" is two
// keys that each turn the page, so "öa" opens the editor of page 1 on both.
TEST(WindowsConsole, TheSameKeysTurnTheSamePagesOnBothSystems) {
  if (!test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  const TempDir builds;
  std::filesystem::create_symlink(VOZODOR_BINARY, builds.file("vozodor"));
  for (const bool on_windows : {false, true}) {
    SCOPED_TRACE(on_windows ? "Windows" : "Linux");
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(coloured()));
    test_support::PtyOptions options;
    options.environment = kUtf8Words;
    if (!on_windows) {
      options.program = builds.file("vozodor");
    }
    test_support::PtySession session({"zuno.cfg"}, dir.path(), options);
    ASSERT_TRUE(session.wait_for("to display next page.", 20000));
    ASSERT_TRUE(session.wait_for_key_mode());
    session.send("\xc3\xb6");
    session.send("a");
    EXPECT_TRUE(session.wait_for("How many users will be listed? [1-99]", 20000));
    session.send("\x03");
    session.wait_exit(10000);
  }
}

// The editor takes a name typed on the console as the character typed, in the console's code
// page or in UTF-8, and stores it in the board's code page; its page shows it as typed.
TEST(WindowsConsole, ANameTypedInTheEditorIsItsCharacterInEveryCodePage) {
  if (!test_support::programs_are_windows() || kWitness.empty()) {
    GTEST_SKIP() << "runs the Windows build under wine only";
  }
  for (const std::string code_page : {"437", "65001"}) {
    SCOPED_TRACE("code page " + code_page);
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(coloured()));
    test_support::PtyOptions options;
    options.program = kWitness;
    options.environment = kUtf8Words;
    test_support::PtySession session({"cmd.exe", "/c", "chcp", code_page, ">NUL", "&", kEditorExe,
                                      "--charset=cp437", "zuno.cfg"},
                                     dir.path(), options);
    ASSERT_TRUE(session.wait_for("to display next page.", 20000));
    ASSERT_TRUE(session.wait_for_key_mode());
    session.send("\r");
    ASSERT_TRUE(session.wait_for("Press letters A-E to change or enter to quit&save", 20000));
    session.send("a");
    ASSERT_TRUE(session.wait_for("max. 30 characters.", 20000));
    session.send("J\xc3\xb6rg\r");
    ASSERT_TRUE(session.wait_for("A) J\xc3\xb6rg", 20000)) << session.output();
    session.send("\r");
    EXPECT_EQ(witnessed_ending(session), "0");
    const std::optional<Bytes> saved = test_support::read_file(dir.file("zuno.cfg"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(Bytes(saved->begin() + 1046, saved->begin() + 1051),
              (Bytes{0x4A, 0x94, 0x72, 0x67, 0x00}));
  }
}

}  // namespace
}  // namespace vozodor
