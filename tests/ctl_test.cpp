// The companion command, as scripts meet it: the built binary on real files, every command and
// status, all-or-nothing changes, the editor's lock, and byte-exact round trips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "colour/palette.hpp"
#include "ctl/command_line.hpp"
#include "ctl/document.hpp"
#include "ctl/fields.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe_posix.hpp"
#include "record/config_record.hpp"
#include "support/companion_in_process.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/memory_streams.hpp"
#include "support/open_watch.hpp"
#include "support/process.hpp"
#include "support/pty_session.hpp"
#include "text/charset.hpp"
#include "text/surroundings.hpp"

namespace vozodor {
namespace {

using test_support::Bytes;
using test_support::TempDir;

test_support::ProcessResult ctl(const std::vector<std::string>& args, const TempDir& dir,
                                const std::string& input = "") {
  return test_support::run_companion(args, dir.path(), input);
}

// The same in process, for what needs no file: the tables' help, usage errors and completion.
test_support::ProcessResult in_process(const std::vector<std::string>& args) {
  return test_support::run_companion_in_process(args);
}

// The record that kWalkAssignments make of a new file.
record::ConfigRecord walk_assigned() {
  record::ConfigRecord r;
  r.set_users_listed(10);
  r.set_real(record::kPointsPerKbUp, 2.5f);
  r.set_real(record::kPointsPerKbDown, -0.5f);
  r.set_real(record::kPointsPerCall, 2.25f);
  r.set_real(record::kPointsPerFileUp, 3.0f);
  r.set_real(record::kPointsPerFileDown, -2.0f);
  r.set_real(record::kPointsPerMessage, 4.0f);
  r.set_text(record::kUserFilePath, "users.dat");
  r.set_text(record::kBulletinPath, "bull.txt");
  for (int slot = 1; slot <= 11; ++slot) {
    r.set_text(record::row_colour(slot), slot == 11 ? "" : "\x1b[1;34m");
  }
  return r;
}

// A record as the first-run walk leaves it, with a few hidden bytes.
record::ConfigRecord walked() {
  record::ConfigRecord r = walk_assigned();
  r.set_text(record::kUserFilePath, "/bbs/old-users.dat");
  r.set_text(record::kUserFilePath, "users.dat");  // leaves "s.dat" behind the terminator
  r.set_text(record::excluded_name(1), "Sysop");
  r.bytes()[record::kReservedOffset + 3] = 0x5A;
  return r;
}

using test_support::write_record;

// The indented form of the document, made in this process by the exporter itself. Tests use it
// both as input for import and as the exact text that show --json and --print must give.
std::string document_of(const record::ConfigRecord& r) { return ctl::export_document(r, false); }

// The settings of walked() spelled as arguments, with colours both by name and by number, since 9
// and bold-blue store the same bytes. The list leaves out the excluded name and cannot express
// hidden bytes, so a file created from it equals a fresh record with these settings and not
// walked() itself.
const std::string kWalkAssignments[] = {
    "users_listed=10",           "points_per_kb_up=2.5",     "points_per_kb_down=-0.5",
    "points_per_call=2.25",      "points_per_file_up=3",     "points_per_file_down=-2",
    "points_per_message=4",      "user_file_path=users.dat", "bulletin_path=bull.txt",
    "row_colours.fup=bold-blue", "row_colours.fdown=9",      "row_colours.bup=bold-blue",
    "row_colours.bdown=9",       "row_colours.calls=9",      "row_colours.msg=9",
    "row_colours.name=9",        "row_colours.rank=9",       "row_colours.line=9",
    "row_colours.points=9",      "row_colours.end=none",
};

// The arguments, then every assignment of the walk.
std::vector<std::string> with_walk(std::vector<std::string> args) {
  args.insert(args.end(), std::begin(kWalkAssignments), std::end(kWalkAssignments));
  return args;
}

// The rows that cannot mean anything on Windows, told as they are left out there: a file held by
// a Linux flock, which no Windows sharing mode sees (windows_test.cpp holds the file with a
// Windows editor instead), and arguments with bytes above 127, which reach a Windows program as
// text in its code page, converted by wine as the locale says.
bool held_by_a_linux_lock_on_windows(const std::vector<std::string>& args) {
  if (!test_support::programs_are_windows() ||
      std::find(args.begin(), args.end(), "locked.cfg") == args.end()) {
    return false;
  }
  std::printf("a file held by a Linux flock: left out on Windows\n");
  return true;
}

bool bytes_of_a_code_page_on_windows(const std::string& argument) {
  if (!test_support::programs_are_windows() ||
      std::none_of(argument.begin(), argument.end(), [](char c) { return c < 0; })) {
    return false;
  }
  std::printf("an argument with bytes above 127: left out on Windows\n");
  return true;
}

TEST(Ctl, EveryStatusFromItsCause) {
  const record::ConfigRecord base = walked();
  const std::string good = document_of(base);
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string d = good;
    d.replace(d.find(from), from.size(), to);
    return d;
  };
  const struct {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string says;  // a part of what it writes on standard error
  } cases[] = {
      {"get", {"get", "zuno.cfg", "users_listed"}, "", 0, ""},
      {"get an unknown key", {"get", "zuno.cfg", "users"}, "", 2, "no key 'users'"},
      {"get a missing file", {"get", "nothing.cfg", "users_listed"}, "", 4, "no such file"},
      {"get a short file", {"get", "short.cfg", "users_listed"}, "", 4, "shorter than 1206"},
      // Sources may be FIFOs and pipes; files that are written stay regular files only.
      {"get a FIFO without a writer", {"get", "fifo", "users_listed"}, "", 4, "shorter than 1206"},
      {"set a FIFO", {"set", "fifo", "users_listed=3"}, "", 99, "not a regular file"},
      {"get a folder", {"get", ".", "users_listed"}, "", 99, "not a regular file"},
      {"get a device", {"get", "/dev/zero", "users_listed"}, "", 99, "not a regular file"},
      {"set in range", {"set", "zuno.cfg", "users_listed=12"}, "", 0, ""},
      {"set out of range",
       {"set", "zuno.cfg", "users_listed=250"},
       "",
       3,
       "zuno.cfg: users_listed: 250 is outside 1..99"},
      {"set malformed", {"set", "zuno.cfg", "users_listed=5abc"}, "", 2, "\"5abc\" is not"},
      {"set a comma", {"set", "zuno.cfg", "points_per_call=1,5"}, "", 2, "\"1,5\" is not a real"},
      {"set an empty number", {"set", "zuno.cfg", "points_per_call="}, "", 2, "is not a real"},
      {"set beyond int16", {"set", "zuno.cfg", "users_listed=40000"}, "", 2, "16-bit"},
      {"set a name the field cannot hold",
       {"set", "zuno.cfg", "excluded_names.1=" + std::string(32, 'n')},
       "",
       2,
       "do not fit"},
      {"set a name the editors refuse",
       {"set", "zuno.cfg", "excluded_names.1=" + std::string(31, 'n')},
       "",
       3,
       "longer than 30"},
      {"set a colour number outside", {"set", "zuno.cfg", "row_colours.end=32"}, "", 3, "1..31"},
      {"set a colour that is none", {"set", "zuno.cfg", "row_colours.end=purple"}, "", 2, "colour"},
      {"set a missing file", {"set", "nothing.cfg", "users_listed=3"}, "", 4, "no such file"},
      {"set without =", {"set", "zuno.cfg", "users_listed"}, "", 2, "is not KEY=VALUE"},
      {"set a locked file",
       {"set", "locked.cfg", "users_listed=3"},
       "",
       5,
       "is locked by another program"},
      {"set a locked file as it is", {"set", "locked.cfg", "users_listed=10"}, "", 0, ""},
      {"set a locked file, a dry run", {"set", "-n", "locked.cfg", "users_listed=3"}, "", 0, ""},
      {"an unknown option", {"get", "--frob", "zuno.cfg", "users_listed"}, "", 2, "--frob"},
      {"an ambiguous option",
       {"set", "--ex=Foo", "zuno.cfg"},
       "",
       2,
       "option '--ex' is ambiguous: it may be --exit-code or --exclude"},
      {"the beginning of an option and its alias", {"show", "--col=never", "zuno.cfg"}, "", 0, ""},
      // --wait takes a decimal number of seconds, without blanks on either side.
      {"--wait of seconds", {"set", "--wait=0.5", "-n", "zuno.cfg", "users_listed=3"}, "", 0, ""},
      {"--wait with an exponent",
       {"set", "--wait=1e-3", "-n", "zuno.cfg", "users_listed=3"},
       "",
       0,
       ""},
      {"--wait in hex",
       {"set", "--wait=0x2", "-n", "zuno.cfg", "users_listed=3"},
       "",
       2,
       "--wait takes a number of seconds from 0 to 86400, not '0x2'"},
      {"--wait with a blank before",
       {"set", "--wait= 1", "-n", "zuno.cfg", "users_listed=3"},
       "",
       2,
       "not ' 1'"},
      {"--wait with a blank after",
       {"set", "--wait=1 ", "-n", "zuno.cfg", "users_listed=3"},
       "",
       2,
       "not '1 '"},
      {"--wait beyond a day",
       {"set", "--wait=1e9", "-n", "zuno.cfg", "users_listed=3"},
       "",
       2,
       "--wait takes at most 86400 seconds, not '1e9'"},
      {"an option of another command", {"show", "--compact", "zuno.cfg"}, "", 2, "no --compact"},
      {"no command", {}, "", 2, "no command"},
      {"import a syntax error",
       {"import", "zuno.cfg"},
       "{\"format\": \"zuno-config\",\n  oops}",
       2,
       "standard input: line 2, column 3"},
      {"import another version",
       {"import", "zuno.cfg"},
       with("\"version\": 1", "\"version\": 7"),
       2,
       "version: 7"},
      {"import an unknown key",
       {"import", "zuno.cfg"},
       with("\"version\": 1", "\"version\": 1, \"x\": 1"),
       2,
       "unknown key \"x\""},
      {"import a duplicate key",
       {"import", "zuno.cfg"},
       with("\"version\": 1", "\"version\": 1, \"version\": 1"),
       2,
       "duplicate key \"version\""},
      {"import a wrong type",
       {"import", "zuno.cfg"},
       with("\"users_listed\": 10", "\"users_listed\": \"10\""),
       2,
       "users_listed"},
      {"import beyond int16",
       {"import", "zuno.cfg"},
       with("\"users_listed\": 10", "\"users_listed\": 40000"),
       2,
       "16-bit"},
      {"import a missing key",
       {"import", "zuno.cfg"},
       with("\"users_listed\": 10,", ""),
       2,
       "users_listed: missing"},
      {"import a text that does not fit",
       {"import", "zuno.cfg"},
       with("\"Sysop\"", "\"" + std::string(32, 's') + "\""),
       2,
       "do not fit"},
      {"import a name the editors refuse",
       {"import", "zuno.cfg"},
       with("\"Sysop\"", "\"" + std::string(31, 's') + "\""),
       3,
       "longer than 30"},
      {"import a subset",
       {"import", "--partial", "zuno.cfg"},
       "{\"format\": \"zuno-config\", \"version\": 1, \"users_listed\": 20}",
       0,
       ""},
      {"check clean", {"check", "zuno.cfg"}, "", 0, ""},
      {"check a bad file", {"check", "zuno.cfg", "bad.cfg"}, "", 1, ""},
      {"check a missing file", {"check", "bad.cfg", "nothing.cfg"}, "", 4, "nothing.cfg: no such"},
      {"check standard input twice",
       {"check", "-", "-"},
       "",
       2,
       "standard input for one file only"},
      {"diff equal", {"diff", "zuno.cfg", "copy.cfg"}, "", 0, ""},
      {"diff differs", {"diff", "zuno.cfg", "bad.cfg"}, "", 1, ""},
      {"diff a missing file", {"diff", "zuno.cfg", "nothing.cfg"}, "", 4, "nothing.cfg: no such"},
      {"create over a file", {"create", "zuno.cfg", "--from", "doc.json"}, "", 4, "already exists"},
      {"create with settings missing",
       {"create", "new.cfg", "users_listed=10"},
       "",
       2,
       "points_per_kb_up: missing"},
      // A template that is not there is a mistake of the command line, not a file already made.
      {"create from a missing document",
       {"create", "new.cfg", "--from=nothing.json"},
       "",
       2,
       "nothing.json: no such file"},
      {"create from a folder", {"create", "new.cfg", "--from=."}, "", 2, ""},
      // A new file holds the whole walk, however it is made.
      {"set --create with settings missing",
       {"set", "--create", "new.cfg", "users_listed=10"},
       "",
       2,
       "new.cfg: points_per_kb_up: missing (a new file needs every setting of the first-run walk)"},
      {"import --create of a partial document with settings missing",
       {"import", "--create", "--partial", "new.cfg"},
       "{\"format\": \"zuno-config\", \"version\": 1, \"users_listed\": 20}",
       2,
       "standard input: row_colours.end: missing (a new file needs every setting"},
      {"create refuses what the editors refuse",
       {"create", "new.cfg", "--from", "bad.json"},
       "",
       3,
       "users_listed: 250 is outside"},
      // The first problem in the order 2, 4, 5, 3, 99 gives the status; all are listed.
      {"a usage problem before a missing file",
       {"set", "nothing.cfg", "users_listed=x"},
       "",
       2,
       "\"x\" is not"},
      {"a missing file before a refusal",
       {"create", "zuno.cfg", "--from", "bad.json"},
       "",
       4,
       "users_listed: 250"},
  };
  record::ConfigRecord bad = base;
  bad.set_users_listed(250);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (held_by_a_linux_lock_on_windows(c.args)) {
      continue;
    }
    const TempDir dir;
    write_record(dir, "zuno.cfg", base);
    write_record(dir, "copy.cfg", base);
    write_record(dir, "locked.cfg", base);
    write_record(dir, "bad.cfg", bad);
    test_support::write_file(dir.file("short.cfg"), Bytes(1205, 1));
    test_support::write_file(dir.file("doc.json"), Bytes(good.begin(), good.end()));
    const std::string bad_document = document_of(bad);
    test_support::write_file(dir.file("bad.json"), Bytes(bad_document.begin(), bad_document.end()));
    mkfifo(dir.file("fifo").c_str(), 0666);
    const int holder = open(dir.file("locked.cfg").c_str(), O_RDONLY);
    flock(holder, LOCK_EX);
    const auto r = ctl(c.args, dir, c.input);
    close(holder);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.exit_status, c.status) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    if (c.status != 0) {
      // Nothing is written unless the status is 0 or 1.
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(base));
      EXPECT_FALSE(test_support::file_exists(dir.file("new.cfg")));
    }
  }
}

TEST(Ctl, SetIsAllOrNothingAndListsEveryProblem) {
  const TempDir dir;
  write_record(dir, "zuno.cfg", walked());
  const auto r = ctl({"set", "zuno.cfg", "users_listed=20", "points_per_call=250",
                      "points_per_kb_down=0.5", "excluded_names.2=Bob"},
                     dir);
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_NE(r.errors.find("points_per_call: 250 is outside 0.0..100.0"), std::string::npos);
  EXPECT_NE(r.errors.find("points_per_kb_down: 0.5 is outside -100.0..0.0"), std::string::npos);
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(walked()));
  // Malformed values and unknown keys are all listed too, before the file is looked at.
  const auto m =
      ctl({"set", "zuno.cfg", "nokey=1", "users_listed=5abc", "points_per_call=1,5"}, dir);
  EXPECT_EQ(m.exit_status, 2);
  for (const char* part : {"no key 'nokey'", "\"5abc\"", "\"1,5\""}) {
    EXPECT_NE(m.errors.find(part), std::string::npos) << part;
  }
}

// Sets one value at a time in a new file and reads it back with get, so both the parsing of the
// text and the form in which the stored value is printed are checked.
TEST(Ctl, ValuesFollowTheEditorsRules) {
  // Floats near 100 lie about 0.0000076 apart. So 100.000001 rounds to exactly 100.0 and is
  // accepted, while 100.000004 is past the halfway point, rounds to the next float and is refused.
  // The paths show the field's room: 199 bytes and a terminator fill its 200 bytes, and 200 bytes
  // leave no place for the terminator.
  const struct {
    std::string assignment;
    int status;
    std::string get;  // what get gives afterwards, when set
  } cases[] = {
      {"points_per_kb_up=100.000001", 0, "100.0"},  // single precision: 100.0
      {"points_per_kb_up=100.000004", 3, ""},
      {"points_per_kb_down=-100.000001", 3, ""},  // the lower bound looks at the double
      {"points_per_kb_down=1e-50", 0, "0.0"},
      {"points_per_call=1d1", 0, "10.0"},
      {"points_per_call=bits:40200000", 0, "2.5"},
      {"points_per_call=bits:7fc00001", 3, ""},
      {"row_colours.fup=31", 0, "none"},
      {"row_colours.fup=blink-red", 0, "blink-red"},
      {"row_colours.fup=23", 0, "bold-blink-black"},
      {"user_file_path=caf\xe9 r\xf8ot", 0, "caf\xe9 r\xf8ot"},
      {"user_file_path=" + std::string(199, 'p'), 0, std::string(199, 'p')},
      {"user_file_path=" + std::string(200, 'p'), 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    if (bytes_of_a_code_page_on_windows(c.assignment)) {
      continue;
    }
    const TempDir dir;
    write_record(dir, "zuno.cfg", walked());
    // The key is what stands before the first "=", so a value that itself held an "=" would not
    // disturb it.
    const std::string key = c.assignment.substr(0, c.assignment.find('='));
    EXPECT_EQ(ctl({"set", "-q", "zuno.cfg", c.assignment}, dir).exit_status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(ctl({"get", "zuno.cfg", key}, dir).output, c.get + "\n");
    }
  }
  // A field that holds a refused value is no obstacle to setting another, and stays as it is.
  const TempDir dir;
  // Holds a users_listed that set would refuse as a new value. Giving the same 500 again changes
  // nothing and is therefore accepted, and the other assignment in the same command goes through.
  record::ConfigRecord odd = walked();
  odd.set_users_listed(500);
  write_record(dir, "zuno.cfg", odd);
  EXPECT_EQ(ctl({"set", "zuno.cfg", "users_listed=500", "points_per_call=7"}, dir).exit_status, 0);
  EXPECT_EQ(ctl({"get", "zuno.cfg", "users_listed", "points_per_call"}, dir).output, "500\n7.0\n");
  // --allow-out-of-range stores what the field can hold.
  EXPECT_EQ(ctl({"set", "--allow-out-of-range", "zuno.cfg", "users_listed=250"}, dir).exit_status,
            0);
  // The option lifts the range of the editors and not the limit of the field: 250 fits a 16-bit
  // integer and is stored as it is.
  EXPECT_EQ(ctl({"get", "zuno.cfg", "users_listed"}, dir).output, "250\n");
}

TEST(Ctl, GetShowsExactValues) {
  const TempDir dir;
  record::ConfigRecord r = walked();
  // A NaN with a payload bit has no decimal form that would bring back the same bits, so get must
  // fall back to the bit pattern. An ordinary "nan" would lose the last digit.
  r.set_real(record::kPointsPerMessage, std::bit_cast<float>(0x7fc00001u));
  // Negative zero compares equal to zero but differs in its sign bit, so it has to be printed with
  // its sign to be restored exactly.
  r.set_real(record::kPointsPerFileUp, -0.0f);
  // Escape, bell and an 8-bit byte in a name. Output that goes to a pipe must carry them
  // unchanged, since a script may store them again; only output on a terminal is made visible.
  r.set_text(record::excluded_name(2), "\x1b]0;x\a\xe9");
  write_record(dir, "zuno.cfg", r);
  const auto lines = ctl({"get", "zuno.cfg", "points_per_message", "points_per_file_up",
                          "excluded_names.2", "row_colours.fup", "row_colours.end", "users_listed"},
                         dir);
  // Values come out in the order the keys were given and not in the order of the record, one on
  // each line.
  EXPECT_EQ(lines.output, "bits:7fc00001\n-0.0\n\x1b]0;x\a\xe9\nbold-blue\nnone\n10\n");
  const auto nul = ctl({"get", "-z", "zuno.cfg", "bulletin_path", "users_listed"}, dir);
  // The literal is split because "\010" in one piece would be read as a single octal escape. The
  // length is given because the text holds NUL bytes: 8 characters and a NUL for the path, 2
  // digits and a NUL for the number, 12 in all.
  EXPECT_EQ(nul.output, std::string("bull.txt\0"
                                    "10\0",
                                    12));
  const auto json = ctl({"get", "--json", "zuno.cfg", "users_listed", "points_per_message"}, dir);
  // JSON has no number for a NaN, so the value becomes an object with its bits, while the integer
  // stays a plain number.
  EXPECT_EQ(json.output,
            "{\n  \"users_listed\": 10,\n  \"points_per_message\": {\"bits\": \"7fc00001\"}\n}\n");
  // "-" is the record on standard input.
  const std::string bytes(r.bytes().begin(), r.bytes().end());
  // The record is passed as a string built from its byte range, so the NUL bytes in it do not cut
  // it short.
  EXPECT_EQ(ctl({"get", "-", "users_listed"}, dir, bytes).output, "10\n");
}

// Checks the listing meant for reading: aligned columns, a remark beside a value that is displayed
// rounded, and a remark beside one that the editors would refuse. The refused value does not make
// show fail, so its status stays 0.
TEST(Ctl, ShowIsForPeople) {
  const TempDir dir;
  record::ConfigRecord r = walked();
  r.set_users_listed(250);
  write_record(dir, "zuno.cfg", r);
  const auto piped = ctl({"show", "zuno.cfg"}, dir);
  EXPECT_EQ(piped.exit_status, 0);
  // The value is shown with one decimal. 2.25 is exact in binary, so it lies precisely between 2.2
  // and 2.3 and goes to the even digit, 2.2; the stored value is added because the shown one is
  // not equal to it.
  EXPECT_NE(piped.output.find("points_per_call          2.2 (stored 2.25)\n"), std::string::npos);
  EXPECT_NE(piped.output.find("users_listed             250  (the editors would refuse this: 250 "
                              "is outside 1..99)\n"),
            std::string::npos);
  EXPECT_NE(piped.output.find("row_colours.fup          bold-blue\n"), std::string::npos);
  // Output to a pipe must hold no escape byte at all, neither from colouring nor from the colour
  // settings, which are stored as escape sequences but shown by name.
  EXPECT_EQ(piped.output.find('\x1b'), std::string::npos);
  const auto coloured = ctl({"show", "--color=always", "zuno.cfg"}, dir);
  // With colours forced, the name is drawn in the very colour it stands for and the colour is
  // reset before the line ends, so it does not run into the next line.
  EXPECT_NE(coloured.output.find("\x1b[1;34mbold-blue\x1b[0m\n"), std::string::npos);
  EXPECT_EQ(ctl({"show", "--json", "zuno.cfg"}, dir).output, document_of(r));
}

TEST(Ctl, OnATerminalControlBytesAreShownAndNoColorIsHonoured) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << test_support::kConsoleHostBytes;
  }
  const TempDir dir;
  record::ConfigRecord r = walked();
  r.set_text(record::excluded_name(3), "\x1b[6n");
  write_record(dir, "zuno.cfg", r);
  // The caller's NO_COLOR must not decide the case without it; it is given back afterwards.
  const char* callers = std::getenv("NO_COLOR");
  const std::optional<std::string> callers_no_color =
      callers != nullptr ? std::optional<std::string>(callers) : std::nullopt;
  for (const bool no_color : {false, true}) {
    SCOPED_TRACE(no_color ? "NO_COLOR" : "colours");
    // The shell's NO_COLOR is not this test's: it sets the one it relies on.
    if (no_color) {
      setenv("NO_COLOR", "1", 1);
    } else {
      unsetenv("NO_COLOR");
    }
    test_support::PtyOptions options;
    options.program = VOZODORCTL_BINARY;
    options.environment = {"TERM=xterm"};  // a terminal that draws colours
    test_support::PtySession s({"show", "zuno.cfg"}, dir.path(), options);
    const auto out = s.wait_exit();
    unsetenv("NO_COLOR");
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_NE(out.output.find("excluded_names.3         ^[[6n"), std::string::npos);
    test_support::PtySession get({"get", "zuno.cfg", "excluded_names.3"}, dir.path(), options);
    EXPECT_EQ(get.wait_exit().output, "^[[6n\r\n");
    EXPECT_EQ(out.output.find("\x1b[6n"), std::string::npos);
    EXPECT_EQ(out.output.find("\x1b[1;34mbold-blue") == std::string::npos, no_color);
  }
  if (callers_no_color) {
    setenv("NO_COLOR", callers_no_color->c_str(), 1);
  }
}

// Runs the program's completion as bash would for the words (the line split at "=" as bash splits
// it) and gives its answers, one a line.
std::string complete(const std::vector<std::string>& words) {
  const std::string& program = words.front();
  std::string array;
  for (const std::string& w : words) {
    array += " '" + w + "'";
  }
  const std::string folder =
      std::filesystem::path(test_support::companion_program()).parent_path().string();
  const std::string script =
      "PATH=" + folder + ":$PATH; source /usr/share/bash-completion/bash_completion; source " +
      std::string(VOZODOR_SOURCE_DIR) + "/docs/" + program + ".bash; COMP_WORDS=(" + array +
      "); COMP_CWORD=" + std::to_string(words.size() - 1) +
      "; COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}; _" + program +
      " 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const TempDir dir;
  test_support::write_file(dir.file("complete.sh"), Bytes(script.begin(), script.end()));
  FILE* p = popen(("bash " + dir.file("complete.sh")).c_str(), "r");
  std::string out;
  char buffer[256];
  while (p != nullptr && std::fgets(buffer, sizeof buffer, p) != nullptr) {
    out += buffer;
  }
  if (p != nullptr) {
    pclose(p);
  }
  return out;
}

TEST(Ctl, TheCompletionAsksTheProgramForKeysAndColours) {
  const struct {
    std::vector<std::string> words;
    std::string answers;
  } cases[] = {
      {{"vozodorctl", "se"}, "set\n"},
      {{"vozodorctl", "get", "zuno.cfg", "points_per_c"}, "points_per_call\n"},
      {{"vozodorctl", "set", "zuno.cfg", "excluded_names.5"}, "excluded_names.5=\n"},
      {{"vozodorctl", "set", "zuno.cfg", "row_colours.end", "=", "bold-blink-w"},
       "bold-blink-white\n"},
      {{"vozodorctl", "set", "zuno.cfg", "row_colours.end", "=", "no"}, "none\n"},
      {{"vozodorctl", "show", "--color", "=", "ne"}, "never\n"},
      // Right after "=" the word is "=" itself.
      {{"vozodorctl", "show", "--color", "="}, "auto\nalways\nnever\n"},
      // Each command's own options, as its usage line names them.
      {{"vozodorctl", "set", "--a"}, "--allow-out-of-range\n"},
      {{"vozodorctl", "set", "--j"}, "\n"},  // nothing
      {{"vozodorctl", "get", "--j"}, "--json\n"},
      {{"vozodorctl", "import", "--pr"}, "--print\n--print=\n"},
      {{"vozodorctl", "set", "--print", "=", "b"}, "both\n"},
      {{"vozodorctl", "set", "--back"}, "--backup=\n"},
      // The charsets of the charset table, never words of a human text.
      {{"vozodorctl", "show", "--charset", "="}, "raw\ncp437\ncp850\nlatin1\n"},
      {{"vozodorctl", "get", "--charset", "=", "n"}, "\n"},
      // The editor's own: its options before the file, the charsets, and nothing after the file.
      {{"vozodor", "--"}, "--charset=\n--door\n--help\n--version\n--\n"},
      {{"vozodor", "--charset", "=", "cp"}, "cp437\ncp850\n"},
      {{"vozodor", "--charset", "la"}, "latin1\n"},
      {{"vozodor", "zuno.cfg", "-"}, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.back());
    EXPECT_EQ(complete(c.words), c.answers);
  }
  // What it reads: every key a line, then the colours by number.
  const TempDir dir;
  const auto listing = ctl({"keys"}, dir);
  EXPECT_EQ(listing.output.rfind("users_listed             integer  1..99\n", 0), 0u);
  EXPECT_NE(listing.output.find("\nexcluded_names.5         text     at most 30 characters\n\n"
                                "colours:\n 1 blue\n"),
            std::string::npos);
  EXPECT_NE(listing.output.find("\n31 none\n"), std::string::npos);
}

TEST(Ctl, NothingIsWrittenWhenNothingChanges) {
  const TempDir dir;
  write_record(dir, "zuno.cfg", walked());
  // Sets access and modification time to a fixed second far in the past. Any write, even of the
  // same bytes, would move the modification time to the present, which comparing contents could
  // not show.
  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, dir.file("zuno.cfg").c_str(), long_ago, 0);
  const auto mtime = [&] {
    struct stat st {};
    stat(dir.file("zuno.cfg").c_str(), &st);
    return st.st_mtim.tv_sec;
  };
  // Both values are already in the file, the colour under its number 9 instead of its name. The
  // comparison is thus made on the stored bytes and not on the spelling. With --exit-code, status
  // 0 means that nothing changed and 1 that something did.
  const auto same =
      ctl({"set", "--exit-code", "zuno.cfg", "users_listed=10", "row_colours.fup=9"}, dir);
  EXPECT_EQ(same.exit_status, 0);
  EXPECT_EQ(mtime(), 1000000000);
  const std::string document = document_of(walked());
  EXPECT_EQ(ctl({"import", "--exit-code", "zuno.cfg"}, dir, document).exit_status, 0);
  EXPECT_EQ(mtime(), 1000000000);
  // A dry run reports through its status that a byte would change, and yet leaves the file time as
  // it was.
  EXPECT_EQ(ctl({"set", "-n", "--exit-code", "zuno.cfg", "users_listed=11"}, dir).exit_status, 1);
  EXPECT_EQ(mtime(), 1000000000);
  const auto changed =
      ctl({"set", "-v", "--exit-code", "zuno.cfg", "users_listed=11", "points_per_call=2.25"}, dir);
  EXPECT_EQ(changed.exit_status, 1);
  // With -v each assignment is told on its own line, with the old and new value for a change and
  // only the key for one that was already there. The whole error output is compared, so an
  // additional warning would fail the test.
  EXPECT_EQ(changed.errors, "changed: users_listed: 10 -> 11\nunchanged: points_per_call\n");
  EXPECT_NE(mtime(), 1000000000);
}

TEST(Ctl, PrintGivesTheResultingDocumentAlsoWithADryRun) {
  const record::ConfigRecord base = walked();
  record::ConfigRecord twelve = base;
  twelve.set_users_listed(12);
  twelve.set_text(record::row_colour(1), "\x1b[0;31m");
  const record::ConfigRecord fresh = walk_assigned();
  const std::string partial =
      "{\"format\": \"zuno-config\", \"version\": 1, \"users_listed\": 12, "
      "\"row_colours\": {\"fup\": \"red\"}}";
  const struct {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string printed;  // empty: nothing on standard output
    bool written;
  } cases[] = {
      {"set",
       {"set", "--print", "zuno.cfg", "users_listed=12", "row_colours.fup=red"},
       "",
       0,
       document_of(twelve),
       true},
      {"set -n",
       {"set", "-n", "--print", "zuno.cfg", "users_listed=12", "row_colours.fup=4"},
       "",
       0,
       document_of(twelve),
       false},
      {"set, unchanged",
       {"set", "--print", "--exit-code", "zuno.cfg", "users_listed=10"},
       "",
       0,
       document_of(base),
       false},
      {"import -n",
       {"import", "--partial", "-n", "--print", "--exit-code", "zuno.cfg"},
       partial,
       1,
       document_of(twelve),
       false},
      {"import",
       {"import", "--partial", "--print", "zuno.cfg"},
       partial,
       0,
       document_of(twelve),
       true},
      {"set --create -n", with_walk({"set", "--create", "-n", "--print", "-q", "new.cfg"}), "", 0,
       document_of(fresh), false},
      {"a refusal prints nothing",
       {"set", "--print", "zuno.cfg", "users_listed=250"},
       "",
       3,
       "",
       false},
      {"a missing file prints nothing",
       {"import", "--print", "nothing.cfg"},
       partial,
       4,
       "",
       false},
      {"only set and import print", {"create", "--print", "new.cfg"}, "", 2, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    write_record(dir, "zuno.cfg", base);
    const auto r = ctl(c.args, dir, c.input);
    EXPECT_EQ(r.exit_status, c.status) << r.errors;
    EXPECT_EQ(r.output, c.printed);
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")),
              test_support::to_bytes(c.written ? twelve : base));
    EXPECT_FALSE(test_support::file_exists(dir.file("new.cfg")));
  }
}

TEST(Ctl, BackupHoldsTheOldBytesAndIsMadeOnlyWhenAByteChanges) {
  // A longer file: the backup holds all of its bytes, with its mode and times.
  const record::ConfigRecord base = walked();
  Bytes old = test_support::to_bytes(base);
  old.insert(old.end(), {'t', 'a', 'i', 'l'});
  record::ConfigRecord twelve = base;
  twelve.set_users_listed(12);
  Bytes changed = test_support::to_bytes(twelve);
  changed.insert(changed.end(), {'t', 'a', 'i', 'l'});
  const Bytes other{'o', 'l', 'd'};
  const struct {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string says;
    bool changes;      // the record
    bool backup_made;  // holding the old bytes
  } cases[] = {
      {"a change", {"set", "--backup=zuno.cfg~", "zuno.cfg", "users_listed=12"}, 0, "", true, true},
      {"an import",
       {"import", "--partial", "--backup", "zuno.cfg~", "zuno.cfg"},
       0,
       "",
       true,
       true},
      {"no change, no backup",
       {"set", "--backup=zuno.cfg~", "zuno.cfg", "users_listed=10"},
       0,
       "",
       false,
       false},
      {"a dry run makes none",
       {"set", "-n", "--backup=zuno.cfg~", "zuno.cfg", "users_listed=12"},
       0,
       "",
       false,
       false},
      {"a name that is taken",
       {"set", "--backup=taken", "zuno.cfg", "users_listed=12"},
       4,
       "taken: already exists",
       false,
       false},
      {"a dry run finds it taken",
       {"set", "-n", "--backup=taken", "zuno.cfg", "users_listed=12"},
       4,
       "taken: already exists",
       false,
       false},
      {"a link is taken too, even to nothing",
       {"set", "--backup=link", "zuno.cfg", "users_listed=12"},
       4,
       "link: already exists",
       false,
       false},
      {"a folder that is not there",
       {"set", "--backup=no/such", "zuno.cfg", "users_listed=12"},
       99,
       "no/such: cannot be created",
       false,
       false},
      {"a refusal makes none",
       {"set", "--backup=zuno.cfg~", "zuno.cfg", "users_listed=250"},
       3,
       "outside",
       false,
       false},
      {"the lock held makes none",
       {"set", "--backup=zuno.cfg~", "locked.cfg", "users_listed=12"},
       5,
       "locked",
       false,
       false},
      {"an empty name",
       {"set", "--backup=", "zuno.cfg", "users_listed=12"},
       2,
       "--backup takes",
       false,
       false},
      {"only set and import",
       {"create", "--backup=zuno.cfg~", "new.cfg"},
       2,
       "no --backup",
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (held_by_a_linux_lock_on_windows(c.args)) {
      continue;
    }
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), old);
    test_support::write_file(dir.file("locked.cfg"), old);
    test_support::write_file(dir.file("taken"), other);
    ASSERT_EQ(symlink("nowhere", dir.file("link").c_str()), 0);
    chmod(dir.file("zuno.cfg").c_str(), 0640);
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, dir.file("zuno.cfg").c_str(), long_ago, 0);
    const int holder = open(dir.file("locked.cfg").c_str(), O_RDONLY);
    flock(holder, LOCK_EX);
    const std::string document =
        "{\"format\": \"zuno-config\", \"version\": 1, \"users_listed\": 12}";
    // The backup takes the file's mode as the umask lets it: the caller's must not decide.
    const mode_t umask_before = umask(022);
    const auto r = ctl(c.args, dir, document);
    umask(umask_before);
    close(holder);
    EXPECT_EQ(r.exit_status, c.status) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), c.changes ? changed : old);
    EXPECT_EQ(test_support::read_file(dir.file("taken")), other);
    EXPECT_FALSE(test_support::file_exists(dir.file("nowhere")));
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg~")),
              c.backup_made ? std::optional<Bytes>(old) : std::nullopt);
    if (c.backup_made) {
      struct stat st {};
      ASSERT_EQ(stat(dir.file("zuno.cfg~").c_str(), &st), 0);
      if (!test_support::programs_are_windows()) {  // Windows files have no such modes
        EXPECT_EQ(st.st_mode & 0777, 0640u);
      }
      EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    }
  }
  // A backup that cannot be written whole is removed, and the record is left as it was.
  if (test_support::programs_are_windows()) {
    std::printf("a backup cut by the file size limit: left out on Windows, which has none\n");
    return;
  }
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), old);
  test_support::Launch small;
  small.program = VOZODORCTL_BINARY;
  small.in_child = [] {
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const auto cut = test_support::run_binary(
      {"set", "--backup=zuno.cfg~", "zuno.cfg", "users_listed=12"}, "", dir.path(), small);
  EXPECT_EQ(cut.exit_status, 99);
  // Made whole or not at all: a copy that the limit would cut is not begun.
  EXPECT_NE(cut.errors.find("zuno.cfg~: cannot be created: File too large"), std::string::npos)
      << cut.errors;
  EXPECT_FALSE(test_support::file_exists(dir.file("zuno.cfg~")));
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), old);
}

TEST(Ctl, CreateMakesAWholeFileOnceAndSetCreateIsIdempotent) {
  const TempDir dir;
  const std::vector<std::string> args = with_walk({"create", "new.cfg"});
  const auto made = ctl(args, dir);
  EXPECT_EQ(made.exit_status, 0) << made.errors;
  // The warnings about the paths: nothing is created or required.
  EXPECT_NE(made.errors.find("warning: bulletin_path: bull.txt does not exist"), std::string::npos);
  EXPECT_FALSE(test_support::file_exists(dir.file("bull.txt")));
  EXPECT_EQ(test_support::read_file(dir.file("new.cfg")), test_support::to_bytes(walk_assigned()));
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(ctl(args, dir).exit_status, 4);
  // Provisioning: the first run creates, the second finds it as asked.
  for (const int status : {1, 0}) {
    EXPECT_EQ(
        ctl(with_walk({"set", "-q", "--create", "--exit-code", "other.cfg"}), dir).exit_status,
        status);
  }
  EXPECT_EQ(test_support::read_file(dir.file("other.cfg")),
            test_support::to_bytes(walk_assigned()));
}

TEST(Ctl, TheEditorsLockIsHonouredAndWaitedFor) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << test_support::kConsoleHostBytes;
  }
  const TempDir dir;
  write_record(dir, "zuno.cfg", walked());
  test_support::PtySession editor({"zuno.cfg"}, dir.path());
  ASSERT_TRUE(editor.wait_for("to display next page.\r\n"));
  const auto refused = ctl({"set", "zuno.cfg", "users_listed=33"}, dir);
  EXPECT_EQ(refused.exit_status, 5);
  EXPECT_NE(refused.errors.find("is locked by an editor that has it open"), std::string::npos)
      << refused.errors;
  // What would change no byte needs no lock, and a dry run judges the file as it is now; neither
  // waits, whatever --wait says.
  const auto started = std::chrono::steady_clock::now();
  for (const auto& [args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"set", "--wait=30", "zuno.cfg", "users_listed=10"}, 0},
           {{"set", "--wait=30", "--exit-code", "zuno.cfg", "users_listed=10"}, 0},
           {{"set", "--wait=30", "-n", "zuno.cfg", "users_listed=33"}, 0},
           {{"set", "--wait=30", "-n", "--exit-code", "zuno.cfg", "users_listed=33"}, 1},
           {{"set", "--wait=30", "-n", "zuno.cfg", "users_listed=0"}, 3},
       }) {
    const auto judged = ctl(args, dir);
    EXPECT_EQ(judged.exit_status, status) << args[2] << " " << args[3] << judged.errors;
    EXPECT_EQ(
        judged.errors.find("locked by an editor, which may still change it") != std::string::npos,
        status != 3)
        << judged.errors;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  const auto printed =
      ctl({"import", "-n", "--print=both", "zuno.cfg"}, dir,
          document_of(walked()).replace(document_of(walked()).find("10"), 2, "33"));
  EXPECT_EQ(printed.exit_status, 0) << printed.errors;
  EXPECT_EQ(printed.output.rfind("{\"changed\":true,\"before\":{", 0), 0u) << printed.output;
  // Reading needs no lock, and says that the editor may still change the file, naming the
  // editor as the writers name it.
  const auto read = ctl({"get", "zuno.cfg", "users_listed"}, dir);
  EXPECT_EQ(read.exit_status, 0);
  EXPECT_EQ(read.output, "10\n");
  EXPECT_NE(read.errors.find("note: locked by an editor, which may still change it"),
            std::string::npos)
      << read.errors;
  EXPECT_EQ(ctl({"get", "-q", "zuno.cfg", "users_listed"}, dir).errors, "");
  // With --wait the change goes in once the editor has ended.
  test_support::OpenWatch opens(dir.file("zuno.cfg"));
  test_support::ProcessResult waited;
  std::thread writer([&] {
    waited = ctl({"set", "--wait=10", "zuno.cfg", "users_listed=33"}, dir);
  });
  // The waiting companion holds nothing meanwhile, but it opens the path afresh at each try:
  // the try that met the lock, the read that judged the change, and the next try.
  EXPECT_TRUE(opens.wait_for_opens(3, std::chrono::seconds(10)));
  editor.send("0");
  EXPECT_EQ(editor.wait_exit().exit_status, 3);
  writer.join();
  EXPECT_EQ(waited.exit_status, 0) << waited.errors;
  EXPECT_EQ(ctl({"get", "zuno.cfg", "users_listed"}, dir).output, "33\n");
  // The companion holds the lock only while it writes: the editor opens the changed record.
  const auto after = test_support::run_binary({"zuno.cfg"}, "0", dir.path());
  EXPECT_EQ(after.exit_status, 3);
  EXPECT_NE(after.output.find("A) Users listed: 33\n"), std::string::npos);
}

// Writers of ours wait for each other: many at once on one file all end well, none of them
// loses another's change, and the file holds one of the values written.
TEST(Ctl, ManyWritersAtOnceAllEndWellAndNoneLosesAnothersChange) {
  const TempDir dir;
  write_record(dir, "zuno.cfg", walked());
  constexpr int kWriters = 16;
  std::vector<test_support::ProcessResult> results(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      results[static_cast<std::size_t>(i)] =
          ctl({"set", "--print=both", "zuno.cfg", "users_listed=" + std::to_string(20 + i)}, dir);
    });
  }
  for (std::thread& t : writers) {
    t.join();
  }
  // Each writer's "before" is the value that one other writer left, or the first one: a chain
  // through all of them, so no change was made on a record that another was about to replace.
  std::multiset<std::string> befores;
  std::set<std::string> afters;
  const auto value_in = [](const std::string& text, std::size_t from) {
    const std::size_t at = text.find("\"users_listed\":", from) + 15;
    return text.substr(at, text.find(',', at) - at);
  };
  for (const test_support::ProcessResult& r : results) {
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    befores.insert(value_in(r.output, r.output.find("\"before\"")));
    afters.insert(value_in(r.output, r.output.find("\"after\"")));
  }
  const std::string last = ctl({"get", "zuno.cfg", "users_listed"}, dir).output;
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(afters.count(last.substr(0, last.size() - 1)), 1u) << last;
  std::set<std::string> expected = afters;
  expected.erase(last.substr(0, last.size() - 1));
  expected.insert("10");
  EXPECT_EQ(std::set<std::string>(befores.begin(), befores.end()), expected);
  EXPECT_EQ(befores.size(), expected.size());
}

// The README's two lines for a repository of configuration files, run as a reader would run
// them: git shows a changed setting as that one line of the document, as the README shows it.
TEST(Ctl, GitShowsAChangedSettingAsItsLineOfTheDocument) {
  std::ifstream in(std::string(VOZODOR_SOURCE_DIR) + "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t start = readme.find("## Configurations in git");
  ASSERT_NE(start, std::string::npos);
  const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  const auto line_of = [&](const std::string& beginning) {
    const std::size_t at = section.find("\n" + beginning);
    return at == std::string::npos ? std::string()
                                   : section.substr(at + 1, section.find('\n', at + 1) - at - 1);
  };
  const std::string attributes = line_of("echo '*.cfg diff=zuno'");
  const std::string textconv = line_of("git config diff.zuno.textconv");
  ASSERT_FALSE(attributes.empty());
  ASSERT_FALSE(textconv.empty());
  const std::size_t hunk = section.find("\n@@ ");
  ASSERT_NE(hunk, std::string::npos);
  const std::string shown = section.substr(hunk + 1, section.find("```", hunk) - hunk - 1);
  const TempDir dir;
  write_record(dir, "zuno.cfg", walked());
  const std::string folder =
      std::filesystem::path(test_support::companion_program()).parent_path().string();
  const std::string script =
      "cd " + dir.path() + " && export PATH=" + folder + ":$PATH HOME=" + dir.path() +
      " GIT_CONFIG_NOSYSTEM=1 && git init -q && git config user.name t && git config user.email "
      "t@example.org && " +
      attributes + " && " + textconv +
      " && git add . && git commit -qm one && vozodorctl set zuno.cfg points_per_call=3 && git "
      "commit -qam two && git diff HEAD~ HEAD > diff";
  ASSERT_EQ(std::system(script.c_str()), 0) << script;
  const Bytes diff = test_support::read_file(dir.file("diff")).value();
  const std::string text(diff.begin(), diff.end());
  ASSERT_NE(text.find("\n@@ "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.find("\n@@ ") + 1), shown);
  std::string changed;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    const std::string line = text.substr(at, text.find('\n', at) - at);
    if ((line[0] == '-' || line[0] == '+') && line.rfind("---", 0) != 0 &&
        line.rfind("+++", 0) != 0) {
      changed += line + "\n";
    }
  }
  EXPECT_EQ(changed, "-  \"points_per_call\": 2.25,\n+  \"points_per_call\": 3.0,\n");
}

// Records of every kind of value: NaN payloads, infinities, -0.0, the two floats whose shortest
// form rounds twice, unterminated texts, 8-bit and control bytes, random hidden bytes.
record::ConfigRecord generated(std::mt19937& random) {
  record::ConfigRecord r;
  // About a quarter of the bytes are zero by choice, so that many texts end somewhere inside their
  // field with random bytes behind the terminator. With evenly random bytes alone, short fields
  // would mostly be unterminated.
  for (auto& b : r.bytes()) {
    b = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random() % 256);
  }
  // Single-precision bit patterns for values a decimal text can easily lose: NaNs with a quiet and
  // with a signalling payload, both infinities, negative zero, the smallest subnormal and the
  // largest finite number. 2.5 stands among them as an ordinary value.
  const std::uint32_t odd[] = {0x7fc00001, 0xffbfffff, 0x7f800000, 0xff800000, 0x80000000,
                               0x15ae43fd, 0x95ae43fd, 0x00000001, 0x7f7fffff, 0x40200000};
  for (const record::RealField f :
       {record::kPointsPerKbUp, record::kPointsPerKbDown, record::kPointsPerCall,
        record::kPointsPerFileUp, record::kPointsPerFileDown, record::kPointsPerMessage}) {
    // Half of the reals get one of these patterns; the others keep their random bits. The divisor
    // 10 in the next line is the length of the list and must be changed together with it.
    if (random() % 2 == 0) {
      r.set_real(f, std::bit_cast<float>(odd[random() % 10]));
    }
  }
  // The text fields are taken from the table of settings, so a new one is covered without a change
  // here. Two of the four choices leave the random bytes alone.
  for (const ctl::Field& f : ctl::fields()) {
    if (!f.rules().text_field) {
      continue;
    }
    switch (random() % 4) {
      case 0:  // printable UTF-8 text with a terminator
        // The length is at most one less than the width of the field, which leaves room for the
        // terminator. Bytes behind it stay random and form a tail.
        r.set_text(f.text,
                   std::string(random() % f.text.width, 'a' + static_cast<char>(random() % 26)));
        break;
      case 1:  // a palette colour or an empty text
        r.set_text(f.text, random() % 3 == 0 ? "" : "\x1b[0;5;33m");
        break;
      default:  // whatever the random bytes are: with or without terminator, 8-bit, control
        break;
    }
  }
  return r;
}

TEST(Ctl, RoundTripsAreByteExactOnGeneratedRecords) {
  // In-process over thousands of records: export, then the document read as create --from reads
  // it, gives the same 1206 bytes; the compact document read back into the record changes
  // nothing.
  std::mt19937 random(20261220);
  constexpr int kRecords = 3000;
  std::string stream;
  std::vector<record::ConfigRecord> records;
  for (int i = 0; i < kRecords; ++i) {
    const record::ConfigRecord r = generated(random);
    records.push_back(r);
    const std::string pretty = ctl::export_document(r, false);
    ctl::ImportOptions as_create;
    as_create.walk_settings_only = true;
    as_create.judge_always = true;
    as_create.allow_out_of_range = true;
    const ctl::ImportResult created =
        ctl::import_document(pretty, record::ConfigRecord(), as_create);
    ASSERT_TRUE(created.problems.empty()) << i << ": " << created.problems.front().message;
    ASSERT_EQ(created.record.bytes(), r.bytes()) << i << "\n" << pretty;
    stream += ctl::export_document(r, true);
  }
  // Through jq: one jq for all the documents, each of them then imported into its record.
  const TempDir dir;
  test_support::write_file(dir.file("documents"), Bytes(stream.begin(), stream.end()));
  const std::string command = "jq -c . < " + dir.file("documents") + " > " + dir.file("out");
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Bytes out = test_support::read_file(dir.file("out")).value();
  std::string text(out.begin(), out.end());
  std::size_t at = 0;
  for (int i = 0; i < kRecords; ++i) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const ctl::ImportResult back =
        ctl::import_document(std::string_view(text).substr(at, end - at), records[i], {});
    ASSERT_TRUE(back.problems.empty()) << i << ": " << back.problems.front().message;
    ASSERT_EQ(back.record.bytes(), records[i].bytes()) << i;
    at = end + 1;
  }
  // And a few through the binaries themselves, files and all.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const TempDir d;
    write_record(d, "zuno.cfg", records[static_cast<std::size_t>(i)]);
    const auto exported = ctl({"export", "zuno.cfg"}, d);
    ASSERT_EQ(exported.exit_status, 0);
    test_support::write_file(d.file("doc"), Bytes(exported.output.begin(), exported.output.end()));
    EXPECT_EQ(
        ctl({"create", "-q", "--allow-out-of-range", "copy.cfg", "--from", "doc"}, d).exit_status,
        0);
    EXPECT_EQ(test_support::read_file(d.file("copy.cfg")),
              test_support::read_file(d.file("zuno.cfg")));
    const std::string pipeline = "cd " + d.path() + " && " + test_support::companion_program() +
                                 " export zuno.cfg | jq -c . | " +
                                 test_support::companion_program() +
                                 " import -q --exit-code zuno.cfg";
    EXPECT_EQ(std::system(pipeline.c_str()), 0);
    EXPECT_EQ(test_support::read_file(d.file("zuno.cfg")),
              test_support::to_bytes(records[static_cast<std::size_t>(i)]));
  }
}

// The companion run in process on the real files, its streams in memory, in a UTF-8 locale
// without colour or a charset variable; or the built program in the folder. The properties run
// thousands of commands in process and a few through the program.
struct Ran {
  int status;
  std::string output;
  std::string errors;
};
struct Companion {
  std::function<Ran(const std::vector<std::string>& args)> run;
  std::function<std::string(const std::string& name)> path;  // a file of the folder, as given
};

Companion in_process(const TempDir& dir, bool terminal = false) {
  return {[terminal](const std::vector<std::string>& args) {
            io::PosixFileSystem files;
            io::PosixPathProbe probe;
            test_support::MemoryStreams streams;
            streams.output_terminal = terminal;
            streams.errors_terminal = terminal;
            const text::Surroundings surroundings{.locale_is_utf8 = [] { return true; },
                                                  .no_color = "1"};
            ctl::Platform platform{files, streams, probe};
            const int status = ctl::run(args, platform, surroundings);
            return Ran{status, streams.output, streams.errors};
          },
          [&dir](const std::string& name) { return dir.file(name); }};
}

Companion the_program(const TempDir& dir) {
  return {[&dir](const std::vector<std::string>& args) {
            const test_support::ProcessResult r = ctl(args, dir);
            return Ran{r.exit_status, r.output, r.errors};
          },
          [](const std::string& name) { return name; }};
}

// A text field's bytes as files hold them: empty, letters, 8-bit or any bytes, or a palette
// colour; with or without bytes behind the terminator, or without terminator. Where
// `acceptable`, a text the editors take, still with any bytes behind it.
void generated_text(std::mt19937& random, record::ConfigRecord& r, const ctl::Field& f,
                    bool acceptable) {
  const std::size_t width = f.text.width;
  auto* start = r.bytes().data() + f.text.offset;
  std::fill(start, start + width, 0);
  const auto text_byte = [&]() -> std::uint8_t {
    switch (random() % 3) {
      case 0:
        return static_cast<std::uint8_t>('a' + random() % 26);
      case 1:
        return static_cast<std::uint8_t>(0x80 + random() % 128);
      default:
        return static_cast<std::uint8_t>(1 + random() % 255);
    }
  };
  if (!acceptable && random() % 8 == 0) {
    std::generate(start, start + width, text_byte);  // no terminator
    return;
  }
  std::string text;
  if (f.kind == settings::Kind::kColour && (acceptable || random() % 2 == 0)) {
    const auto colour = static_cast<std::int16_t>(1 + random() % 31);
    text = colour == 31 ? "" : std::string(colour::palette_lookup(colour));
  } else {
    const std::size_t longest =
        acceptable
            ? (f.kind == settings::Kind::kName ? settings::kLongestName : settings::kPathRoom)
            : width - 1;
    const std::size_t length = random() % 3 == 0 ? 0 : random() % (longest + 1);
    for (std::size_t i = 0; i < length; ++i) {
      text.push_back(static_cast<char>(text_byte()));
    }
  }
  std::copy(text.begin(), text.end(), start);
  if (random() % 2 == 0) {
    const std::size_t room = width - text.size() - 1;
    const std::size_t tail = random() % (room + 1);
    for (std::size_t i = 0; i < tail; ++i) {
      start[text.size() + 1 + i] = static_cast<std::uint8_t>(random() % 256);
    }
  }
}

// A file's record: where `acceptable`, values the editors take; else integers and reals of any
// bits, NaN payloads and infinities among them. Texts as generated_text gives them, reserved
// bytes random or zero.
record::ConfigRecord generated_file(std::mt19937& random, bool acceptable) {
  record::ConfigRecord r;
  const std::uint32_t odd[] = {0x7fc00001, 0xffbfffff, 0x7f800001, 0xff800000,
                               0x80000000, 0x15ae43fd, 0x00000001, 0x7f7fffff};
  for (const ctl::Field& f : ctl::fields()) {
    if (f.rules().text_field) {
      generated_text(random, r, f, acceptable);
    } else if (f.kind == settings::Kind::kInteger) {
      r.set_integer(f.integer,
                    static_cast<std::int16_t>(acceptable ? 1 + random() % 99 : random() % 65536));
    } else if (acceptable) {
      const float size = static_cast<float>(random() % 1001) / 10.0f;
      r.set_real(f.real, f.sign == settings::Sign::kPositive ? size : -size);
    } else {
      r.set_real(f.real,
                 std::bit_cast<float>(random() % 2 == 0 ? odd[random() % 8]
                                                        : static_cast<std::uint32_t>(random())));
    }
  }
  if (random() % 2 == 0) {
    for (std::size_t i = 0; i < record::kReservedSize; ++i) {
      r.bytes()[record::kReservedOffset + i] =
          static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : random() % 256);
    }
  }
  return r;
}

// Where a field's bytes lie in the record.
std::pair<std::size_t, std::size_t> span_of(const ctl::Field& f) {
  if (f.rules().text_field) {
    return {f.text.offset, f.text.width};
  }
  return f.kind == settings::Kind::kInteger
             ? std::pair<std::size_t, std::size_t>{f.integer.offset, 2}
             : std::pair<std::size_t, std::size_t>{f.real.offset, 4};
}

// Two files: the other one fresh, some of its fields as the first has them.
std::pair<record::ConfigRecord, record::ConfigRecord> generated_pair(std::mt19937& random) {
  const record::ConfigRecord a = generated_file(random, random() % 3 == 0);
  record::ConfigRecord b = generated_file(random, random() % 2 == 0);
  for (const ctl::Field& f : ctl::fields()) {
    if (random() % 3 == 0) {
      const auto [offset, size] = span_of(f);
      std::copy_n(a.bytes().begin() + static_cast<std::ptrdiff_t>(offset), size,
                  b.bytes().begin() + static_cast<std::ptrdiff_t>(offset));
    }
  }
  return {a, b};
}

bool editors_refuse_some(const record::ConfigRecord& r) {
  return std::any_of(ctl::fields().begin(), ctl::fields().end(),
                     [&](const ctl::Field& f) { return ctl::why_refused(f, r).has_value(); });
}

std::optional<timespec> modified(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  return st.st_mtim;
}

// For one pair, in the code page `charset` (none when empty): A's whole export imported onto B
// gives A's bytes; the same import again changes nothing, not even the modification time; and
// the result exports as the document.
void expect_the_document_is_its_bytes(const Companion& companion, const TempDir& dir,
                                      const record::ConfigRecord& a, const record::ConfigRecord& b,
                                      const std::string& charset) {
  write_record(dir, "a.cfg", a);
  write_record(dir, "b.cfg", b);
  std::vector<std::string> exporting{"export", companion.path("a.cfg")};
  std::vector<std::string> importing{"import", "-q", "--exit-code"};
  if (!charset.empty()) {
    exporting.push_back("--charset=" + charset);
    importing.push_back("--charset=" + charset);
  }
  if (editors_refuse_some(a)) {
    importing.push_back("--allow-out-of-range");
  }
  importing.push_back(companion.path("b.cfg"));
  importing.push_back(companion.path("a.json"));
  const Ran exported = companion.run(exporting);
  ASSERT_EQ(exported.status, 0) << exported.errors;
  test_support::write_file(dir.file("a.json"),
                           Bytes(exported.output.begin(), exported.output.end()));
  SCOPED_TRACE(exported.output);
  const Ran first = companion.run(importing);
  EXPECT_EQ(first.status, a.bytes() == b.bytes() ? 0 : 1) << first.errors;
  ASSERT_EQ(test_support::read_file(dir.file("b.cfg")), test_support::to_bytes(a));
  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.file("b.cfg").c_str(), long_ago, 0), 0);
  const Ran second = companion.run(importing);
  EXPECT_EQ(second.status, 0) << second.errors;
  const std::optional<timespec> after = modified(dir.file("b.cfg"));
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->tv_sec, 1000000000);
  EXPECT_EQ(after->tv_nsec, 0);
  exporting[1] = companion.path("b.cfg");
  EXPECT_EQ(companion.run(exporting).output, exported.output);
}

TEST(Ctl, AWholeDocumentIsItsBytesOnAnyFile) {
  // Pairs of files of every kind; each pair as it is and in one of the code pages, in process
  // (on Windows, only the program's runs mean anything new) and through the program.
  std::mt19937 random(3320270104);
  const char* const code_pages[] = {"cp437", "cp850", "latin1"};
  const int in_process_pairs = test_support::programs_are_windows() ? 0 : 1500;
  const int program_pairs = test_support::programs_are_windows() ? 8 : 40;
  for (int i = 0; i < in_process_pairs + program_pairs && !HasFailure(); ++i) {
    SCOPED_TRACE("pair " + std::to_string(i));
    const TempDir dir;
    const Companion companion = i < in_process_pairs ? in_process(dir) : the_program(dir);
    const auto [a, b] = generated_pair(random);
    expect_the_document_is_its_bytes(companion, dir, a, b, "");
    expect_the_document_is_its_bytes(companion, dir, a, b, code_pages[i % 3]);
  }
}

// A partial document of some of A's values, its reserved bytes and its tails; and what it
// makes of B: each value it names becomes A's and nothing else changes. A text named without
// its tail is stored as the editor stores it; a tail named goes behind the text (the document's
// or the file's), where it fits or is the file's own, and is refused (2) otherwise.
struct PartialCase {
  std::string document;
  std::optional<record::ConfigRecord> result;  // nothing: refused
};

PartialCase generated_partial(std::mt19937& random, const record::ConfigRecord& a,
                              const record::ConfigRecord& b) {
  PartialCase made{"{\"format\": \"zuno-config\", \"version\": 1", b};
  record::ConfigRecord& r = *made.result;
  const auto named = [&] { return random() % 3 == 0; };
  std::set<const ctl::Field*> texts;
  std::string colours;
  std::string names;
  const bool names_named = named();
  for (const ctl::Field& f : ctl::fields()) {
    const bool is_name = f.kind == settings::Kind::kName;
    if (is_name ? !names_named : !named()) {
      continue;
    }
    const std::string value = ctl::document_value(f, a);
    if (f.is_general()) {
      made.document += ", \"" + std::string(f.key) + "\": " + value;
    } else if (is_name) {
      names += (names.empty() ? "" : ", ") + value;
    } else {
      colours += (colours.empty() ? "\"" : ", \"") +
                 std::string(f.key.substr(f.key.find('.') + 1)) + "\": " + value;
    }
    if (f.rules().text_field) {
      texts.insert(&f);
    } else {
      const auto [offset, size] = span_of(f);
      std::copy_n(a.bytes().begin() + static_cast<std::ptrdiff_t>(offset), size,
                  r.bytes().begin() + static_cast<std::ptrdiff_t>(offset));
    }
  }
  if (!colours.empty() || named()) {
    made.document += ", \"row_colours\": {" + colours + "}";
  }
  if (names_named) {
    made.document += ", \"excluded_names\": [" + names + "]";
  }
  std::string raw;
  if (named()) {
    const std::string reserved(
        reinterpret_cast<const char*>(a.bytes().data()) + record::kReservedOffset,
        record::kReservedSize);
    raw += "\"reserved\": \"" + ctl::to_hex(ctl::trim_zeros(reserved)) + "\"";
    std::copy_n(reserved.begin(), reserved.size(), r.bytes().begin() + record::kReservedOffset);
  }
  std::set<const ctl::Field*> tails;
  if (named()) {
    raw += std::string(raw.empty() ? "" : ", ") + "\"tails\": {";
    bool first = true;
    for (const ctl::Field& f : ctl::fields()) {
      if (f.rules().text_field && named()) {
        raw += std::string(first ? "\"" : ", \"") + std::string(f.key) + "\": \"" +
               ctl::to_hex(ctl::read_text(a, f.text).tail) + "\"";
        first = false;
        tails.insert(&f);
      }
    }
    raw += "}";
  }
  if (!raw.empty() || named()) {
    made.document += ", \"raw\": {" + raw + "}";
  }
  made.document += "}";
  for (const ctl::Field& f : ctl::fields()) {
    if (!f.rules().text_field) {
      continue;
    }
    auto* field = r.bytes().data() + f.text.offset;
    const ctl::StoredText text = ctl::read_text(texts.count(&f) != 0 ? a : b, f.text);
    const std::size_t used = text.text.size() + (text.terminated ? 1 : 0);
    const std::string tail = ctl::read_text(a, f.text).tail;
    const bool exactly = tails.count(&f) != 0 && (used + tail.size() <= f.text.width ||
                                                  tail != ctl::read_text(b, f.text).tail);
    if (exactly && used + tail.size() > f.text.width) {
      made.result.reset();
      return made;
    }
    if (exactly) {
      std::fill(field, field + f.text.width, 0);
      std::copy(tail.begin(), tail.end(), field + used);
    }
    std::copy(text.text.begin(), text.text.end(), field);
    if (text.terminated) {
      field[text.text.size()] = 0;
    }
  }
  return made;
}

TEST(Ctl, APartialDocumentChangesOnlyWhatItNames) {
  std::mt19937 random(3320270105);
  const int in_process_pairs = test_support::programs_are_windows() ? 0 : 1500;
  const int program_pairs = test_support::programs_are_windows() ? 8 : 40;
  int refused = 0;
  for (int i = 0; i < in_process_pairs + program_pairs && !HasFailure(); ++i) {
    const TempDir dir;
    const Companion companion = i < in_process_pairs ? in_process(dir) : the_program(dir);
    const auto [a, b] = generated_pair(random);
    const PartialCase partial = generated_partial(random, a, b);
    SCOPED_TRACE("pair " + std::to_string(i) + ": " + partial.document);
    write_record(dir, "b.cfg", b);
    test_support::write_file(dir.file("a.json"),
                             Bytes(partial.document.begin(), partial.document.end()));
    const Ran r = companion.run({"import", "-q", "--partial", "--allow-out-of-range",
                                 companion.path("b.cfg"), companion.path("a.json")});
    EXPECT_EQ(r.status, partial.result ? 0 : 2) << r.errors;
    EXPECT_EQ(test_support::read_file(dir.file("b.cfg")),
              test_support::to_bytes(partial.result.value_or(b)));
    refused += partial.result ? 0 : 1;
  }
  // The refusals are a few of them: most tails named fit.
  EXPECT_LT(refused, (in_process_pairs + program_pairs) / 4);
}

// The bytes after the record count in a comparison, also where both files have as many.
TEST(Ctl, DiffComparesTheBytesAfterTheRecord) {
  const TempDir dir;
  const auto longer = [&](const std::string& name, std::uint8_t after) {
    Bytes bytes = test_support::to_bytes(walked());
    bytes.resize(bytes.size() + 20, after);
    test_support::write_file(dir.file(name), bytes);
  };
  longer("sevens.cfg", 7);
  longer("also-sevens.cfg", 7);
  longer("eights.cfg", 8);
  const auto differ = ctl({"diff", "-q", "sevens.cfg", "eights.cfg"}, dir);
  EXPECT_EQ(differ.exit_status, 1) << differ.errors;
  EXPECT_EQ(differ.output, "after the record: the 20 bytes that follow in each differ\n");
  const auto same = ctl({"diff", "-q", "sevens.cfg", "also-sevens.cfg"}, dir);
  EXPECT_EQ(same.exit_status, 0) << same.errors;
  EXPECT_EQ(same.output, "");
}

// A value quoted in a message is outside text as any other: its control bytes in caret notation
// on a terminal, as they are to a script. A dry run's -v tells what would change.
TEST(Ctl, MessagesTellValuesAndChangesAsTheyAre) {
  const TempDir dir;
  write_record(dir, "zuno.cfg", walked());
  const struct {
    std::vector<std::string> args;
    bool terminal;
    int status;
    std::string says;   // on standard errors
    std::string never;  // nor this
  } cases[] = {
      {{"set", "zuno.cfg", "users_listed=\x1b[1m"},
       true,
       2,
       "users_listed: \"^[[1m\" is not an integer",
       "\\x1b"},
      {{"set", "zuno.cfg", "row_colours.fup=\x07\x7f"},
       true,
       2,
       "row_colours.fup: \"^G^?\" is not a colour number or name",
       "\x07"},
      {{"set", "zuno.cfg", "users_listed=\x1b[1m"},
       false,
       2,
       "users_listed: \"\x1b[1m\" is not an integer",
       "\\x1b"},
      {{"set", "-vn", "zuno.cfg", "users_listed=3", "points_per_call=2.25"},
       false,
       0,
       "would change: users_listed: 10 -> 3\nunchanged: points_per_call\n",
       "changed: users_listed"},
      {{"set", "-v", "zuno.cfg", "users_listed=3"},
       false,
       0,
       "changed: users_listed: 10 -> 3",
       "would"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back() + (c.terminal ? " on a terminal" : ""));
    std::vector<std::string> args = c.args;
    std::replace(args.begin(), args.end(), std::string("zuno.cfg"), dir.file("zuno.cfg"));
    const Ran r = in_process(dir, c.terminal).run(args);
    EXPECT_EQ(r.status, c.status) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find(c.never), std::string::npos) << r.errors;
  }
}

// A text field that holds `text`, its terminator, `tail` and zero bytes.
void store_exactly(record::ConfigRecord& r, record::TextField field, const std::string& text,
                   const std::string& tail) {
  auto* start = r.bytes().data() + field.offset;
  std::fill(start, start + field.width, 0);
  std::copy(text.begin(), text.end(), start);
  std::copy(tail.begin(), tail.end(), start + text.size() + 1);
}

// An exported document as users edit it: a text made longer or shorter goes in with the tail as
// given, unless that tail is the file's own and no longer fits behind it, when it is stored as
// the editor stores it; a colour may be its number, and what get prints, given back to set,
// stores the bytes it was printed from.
TEST(Ctl, DocumentsAndValuesAsUsersEditThem) {
  const TempDir dir;
  // user_file_path has "sers.dat" behind its terminator: raw.tails holds 736572732e646174.
  write_record(dir, "zuno.cfg", walked());
  const std::string exported = ctl({"export", "zuno.cfg"}, dir).output;
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::string d = exported;
    const std::size_t at = d.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return d.replace(at, from.size(), to);
  };
  const struct {
    std::string name;
    std::string from;
    std::string to;
    std::function<void(record::ConfigRecord&)> as_stored;  // nothing: refused
    int status;
    std::string says;
  } cases[] = {
      {"a longer text", "\"user_file_path\": \"users.dat\"",
       "\"user_file_path\": \"/bbs/data/users.dat\"",
       [](record::ConfigRecord& r) {
         store_exactly(r, record::kUserFilePath, "/bbs/data/users.dat", "sers.dat");
       },
       0, ""},
      {"a shorter text", "\"user_file_path\": \"users.dat\"", "\"user_file_path\": \"u.dat\"",
       [](record::ConfigRecord& r) {
         store_exactly(r, record::kUserFilePath, "u.dat", "sers.dat");
       },
       0, ""},
      // The file's own tail, which no longer fits behind the longer text: as the editor stores it.
      {"a longer text that the file's tail no longer fits behind",
       "\"user_file_path\": \"users.dat\"", "\"user_file_path\": \"" + std::string(195, 'p') + "\"",
       [](record::ConfigRecord& r) { r.set_text(record::kUserFilePath, std::string(195, 'p')); }, 0,
       ""},
      {"a colour by number", "\"rank\": \"bold-blue\"", "\"rank\": 12",
       [](record::ConfigRecord& r) {
         r.set_text(record::row_colour(8), colour::palette_lookup(12));
       },
       0, ""},
      {"a colour by number in a string", "\"rank\": \"bold-blue\"", "\"rank\": \"31\"",
       [](record::ConfigRecord& r) { store_exactly(r, record::row_colour(8), "", ""); }, 0, ""},
      {"a colour number outside", "\"rank\": \"bold-blue\"", "\"rank\": 32", nullptr, 3,
       "row_colours.rank: 32 is outside 1..31"},
      {"a colour number in a string outside", "\"rank\": \"bold-blue\"", "\"rank\": \"0\"", nullptr,
       3, "row_colours.rank: \"0\" is outside 1..31"},
      {"a colour that is none", "\"rank\": \"bold-blue\"", "\"rank\": \"purple\"", nullptr, 2,
       "\"purple\" is not a colour number or name"},
      // A tail that is not the file's is written as given, and says what it conflicts with.
      {"a changed tail that does not fit", "\"user_file_path\": \"736572732e646174\"",
       "\"user_file_path\": \"" + std::string(2 * 195, '7') + "\"", nullptr, 2,
       "raw.tails.user_file_path: its 195 bytes do not fit behind the 9-byte text in the 200-byte "
       "field; it is not the file's tail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_record(dir, "zuno.cfg", walked());
    const std::string document = edited(c.from, c.to);
    const auto r = ctl({"import", "zuno.cfg"}, dir, document);
    EXPECT_EQ(r.exit_status, c.status) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    record::ConfigRecord expected = walked();
    if (c.as_stored) {
      c.as_stored(expected);
    }
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(expected));
    // Where the file now stands for the document, the same document again finds it as asked.
    if (c.status == 0 && ctl({"export", "zuno.cfg"}, dir).output == document) {
      const auto again = ctl({"import", "--exit-code", "zuno.cfg"}, dir, document);
      EXPECT_EQ(again.exit_status, 0) << again.errors;
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(expected));
    }
  }
  // get's negative zero, given back to set, is the negative zero: diff finds nothing.
  record::ConfigRecord zeros = walked();
  zeros.set_real(record::kPointsPerKbDown, -0.0f);
  write_record(dir, "zuno.cfg", zeros);
  write_record(dir, "copy.cfg", walked());
  const std::string printed = ctl({"get", "zuno.cfg", "points_per_kb_down"}, dir).output;
  EXPECT_EQ(printed, "-0.0\n");
  EXPECT_EQ(
      ctl({"set", "copy.cfg", "points_per_kb_down=" + printed.substr(0, printed.size() - 1)}, dir)
          .exit_status,
      0);
  EXPECT_EQ(test_support::read_file(dir.file("copy.cfg")), test_support::to_bytes(zeros));
  const auto compared = ctl({"diff", "zuno.cfg", "copy.cfg"}, dir);
  EXPECT_EQ(compared.exit_status, 0) << compared.output;
}

// The UTF-16 units of a UTF-8 text, as bytes in the given order.
std::string utf16_of(const std::string& utf8, bool big_endian) {
  std::string units;
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    units += big_endian ? std::string{high, low} : std::string{low, high};
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (std::size_t k = 1; k <= more; ++k) {
      c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += more + 1;
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return units;
}

// A document in UTF-16 with its byte order mark, as Windows PowerShell's > and Notepad write one,
// is read as its UTF-8; without the mark, or broken, it is refused, and the message says UTF-16.
TEST(Ctl, ADocumentInUtf16WithItsMarkIsReadAsItsUtf8) {
  const TempDir dir;
  record::ConfigRecord r = walked();
  r.set_text(record::excluded_name(1), "J\xc3\xb6rg");
  r.set_text(record::kBulletinPath, "bull\xf0\x9f\x93\x8b.txt");  // beyond the first 65536
  write_record(dir, "zuno.cfg", r);
  const std::string exported = ctl({"export", "zuno.cfg"}, dir).output;
  ASSERT_NE(exported.find("J\xc3\xb6rg"), std::string::npos) << exported;
  const std::string little = utf16_of(exported, false);
  const std::string big = utf16_of(exported, true);
  const struct {
    std::string name;
    std::string document;
    int status;
    std::string says;
  } cases[] = {
      {"little-endian", "\xff\xfe" + little, 0, ""},
      {"big-endian", "\xfe\xff" + big, 0, ""},
      {"little-endian without its mark", little, 2,
       "the document is UTF-16 (little-endian) without a byte order mark"},
      {"big-endian without its mark", big, 2,
       "the document is UTF-16 (big-endian) without a byte order mark"},
      {"half a character at the end", "\xff\xfe" + little + "}", 2,
       "no UTF-16 character (little-endian, as its byte order mark says), but half of one"},
      {"a lone surrogate", "\xfe\xff" + big.substr(0, 20) + "\xd8\x3d" + big.substr(20), 2,
       "byte 23: no UTF-16 character (big-endian, as its byte order mark says)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_record(dir, "zuno.cfg", record::ConfigRecord{});
    test_support::write_file(dir.file("zuno.json"), Bytes(c.document.begin(), c.document.end()));
    const auto imported = ctl({"import", "zuno.cfg", "zuno.json"}, dir);
    EXPECT_EQ(imported.exit_status, c.status) << imported.errors;
    EXPECT_NE(imported.errors.find(c.says), std::string::npos) << imported.errors;
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")),
              test_support::to_bytes(c.status == 0 ? r : record::ConfigRecord{}));
    // From standard input the same.
    write_record(dir, "zuno.cfg", record::ConfigRecord{});
    EXPECT_EQ(ctl({"import", "zuno.cfg"}, dir, c.document).exit_status, c.status);
  }
}

TEST(Ctl, RawMembersRestoreHiddenBytesOrLeaveThem) {
  const record::ConfigRecord base = walked();
  const TempDir dir;
  record::ConfigRecord target;  // zero: no tails, no reserved bytes
  target.set_text(record::kBulletinPath, "abcdefghijkl");
  target.set_text(record::kBulletinPath, "ab");  // its own tail: "defghijkl"
  write_record(dir, "zuno.cfg", target);
  // With raw: the hidden bytes become the document's, byte for byte.
  EXPECT_EQ(ctl({"import", "zuno.cfg"}, dir, document_of(base)).exit_status, 0);
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(base));
  // Without raw (a hand-written template): the target's hidden bytes stay.
  write_record(dir, "zuno.cfg", target);
  std::string document = document_of(base);
  document.erase(document.find(",\n  \"raw\""), std::string::npos);
  document += "\n}\n";
  EXPECT_EQ(ctl({"import", "zuno.cfg"}, dir, document).exit_status, 0);
  const Bytes after = test_support::read_file(dir.file("zuno.cfg")).value();
  EXPECT_EQ(std::string(after.begin() + 226, after.begin() + 239),
            std::string("bull.txt\0jkl\0", 13));
  EXPECT_EQ(after[record::kReservedOffset + 3], 0);  // not the document's 5A
}

// The companion with the environment given, on top of the tests' own.
test_support::ProcessResult ctl_with(const std::vector<std::string>& variables,
                                     const std::vector<std::string>& args, const TempDir& dir,
                                     const std::string& input = "") {
  test_support::Launch launch;
  launch.in_child = [] { unsetenv("VOZODOR_CHARSET"); };
  launch.environment = variables;
  return test_support::run_companion(args, dir.path(), input, launch);
}

// LC_ALL goes before LC_CTYPE and LANG, so this one variable decides the character set whatever
// the caller's locale is.
const std::string kUtf8 = "LC_ALL=C.UTF-8";
const std::string kJoerg = "J\xc3\xb6rg";  // "Jörg" in UTF-8
const std::string kJoerg437 = "J\x94rg";   // and as the board stores it in code page 437

std::string name_bytes(const TempDir& dir, int entry) {
  const Bytes b = test_support::read_file(dir.file("zuno.cfg")).value();
  const record::TextField f = record::excluded_name(entry);
  const std::string field(b.begin() + static_cast<long>(f.offset),
                          b.begin() + static_cast<long>(f.offset + f.width));
  return field.substr(0, field.find('\0'));
}

std::string repeated(const std::string& text, int times) {
  // Repeats a text of several bytes, which the repeating constructor of std::string cannot do, as
  // it takes a single char.
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

// A template written by hand in UTF-8: no charset member, no raw member.
std::string template_with(const std::string& name, const std::string& charset_member = "") {
  // Starts from the exported document and takes out what a person would not write by hand. Without
  // the raw member the names are not accompanied by tails that belong to other texts.
  std::string d = document_of(walked());
  d.erase(d.find(",\n  \"raw\""), std::string::npos);
  d += "\n}\n";
  // The 7 characters are the name "Sysop" with its two quotes. The new name is inserted without
  // any escaping, so it must not hold a quote, a backslash or a control character.
  d.replace(d.find("\"Sysop\""), 7, "\"" + name + "\"");
  if (!charset_member.empty()) {
    // The 13 characters are the version member with its comma. The charset is placed directly
    // behind it, the place where export writes it.
    d.replace(d.find("\"version\": 1,"), 13,
              "\"version\": 1,\n  \"charset\": \"" + charset_member + "\",");
  }
  return d;
}

TEST(CtlCharset, NamesAreConvertedWhereTheOptionOrTheVariableAsks) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "the code pages are converted from and to UTF-8, which a Windows program's "
                    "text is only where the console's code page is 65001; under wine's pipes it "
                    "is the ANSI code page, and the names stay raw bytes";
  }
  const struct {
    std::string name;
    std::vector<std::string> variables;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string stored;  // excluded_names.1 afterwards
    std::string says;    // part of standard output, or of standard error when it fails
  } cases[] = {
      {"set",
       {kUtf8},
       {"set", "zuno.cfg", "excluded_names.1=" + kJoerg, "--charset=cp437"},
       "",
       0,
       kJoerg437,
       ""},
      {"set from the variable",
       {kUtf8, "VOZODOR_CHARSET=cp437"},
       {"set", "zuno.cfg", "excluded_names.1=" + kJoerg},
       "",
       0,
       kJoerg437,
       ""},
      {"set as today",
       {kUtf8},
       {"set", "zuno.cfg", "excluded_names.1=" + kJoerg},
       "",
       0,
       kJoerg,
       ""},
      // A code page named where the locale cannot show it is never dropped without a word.
      {"set under a locale that is not UTF-8",
       {"LC_ALL=C"},
       {"set", "--charset=cp437", "zuno.cfg", "excluded_names.1=" + kJoerg},
       "",
       2,
       "Sysop",
       "--charset=cp437: the names cannot be taken or shown in cp437 here, since the locale C is "
       "not UTF-8 (its character set is ANSI_X3.4-1968); set LC_ALL=C.UTF-8"},
      {"set under a locale that is not installed",
       {"LC_ALL=", "LC_CTYPE=", "LANG=fr_FR.UTF-8"},
       {"set", "--charset=cp437", "zuno.cfg", "excluded_names.1=" + kJoerg},
       "",
       2,
       "Sysop",
       "since the locale fr_FR.UTF-8 is not installed"},
      {"get under a locale that is not UTF-8",
       {"LC_ALL=C"},
       {"get", "--charset=cp437", "zuno.cfg", "excluded_names.1"},
       "",
       2,
       "Sysop",
       "--charset=cp437: the names cannot be taken or shown"},
      {"the variable under a locale that is not UTF-8: a warning",
       {"LC_ALL=C", "VOZODOR_CHARSET=cp437"},
       {"set", "zuno.cfg", "excluded_names.1=" + kJoerg},
       "",
       0,
       kJoerg,
       ""},
      {"set a character the code page lacks",
       {kUtf8},
       {"set", "--charset=cp437", "zuno.cfg", "excluded_names.1=" + kJoerg + "\xe2\x82\xac"},
       "",
       3,
       "Sysop",
       "excluded_names.1: \"J\xc3\xb6rg\xe2\x82\xac\" has a character that cp437 lacks"},
      {"set what is not UTF-8",
       {kUtf8},
       {"set", "--charset=cp850", "zuno.cfg", "excluded_names.1=J\xf6rg"},
       "",
       3,
       "Sysop",
       "is not UTF-8"},
      {"a single name in the code page",
       {kUtf8},
       {"set", "zuno.cfg", "--unexclude=Sysop", "--exclude=" + kJoerg, "--charset=cp437"},
       "",
       0,
       kJoerg437,
       ""},
      {"a single name with a character the code page lacks",
       {kUtf8},
       {"set", "--charset=cp437", "zuno.cfg", "--exclude=" + kJoerg + "\xe2\x82\xac"},
       "",
       3,
       "Sysop",
       "--exclude: \"J\xc3\xb6rg\xe2\x82\xac\" has a character that cp437 lacks"},
      {"a single name to import under a locale that is not UTF-8",
       {"LC_ALL=C"},
       {"import", "--partial", "--charset=cp437", "--exclude=" + kJoerg, "zuno.cfg"},
       "{\"format\": \"zuno-config\", \"version\": 1}",
       2,
       "Sysop",
       "--charset=cp437: the names cannot be taken or shown in cp437 here"},
      {"a path is never converted",
       {kUtf8},
       {"set", "--charset=cp437", "zuno.cfg", "user_file_path=/bbs/" + kJoerg},
       "",
       0,
       "Sysop",
       ""},
      {"an unknown charset",
       {kUtf8},
       {"get", "--charset=ascii", "zuno.cfg", "users_listed"},
       "",
       2,
       "Sysop",
       "--charset: no charset 'ascii' (raw, cp437, cp850 or latin1)"},
      {"an unknown variable",
       {kUtf8, "VOZODOR_CHARSET=437"},
       {"get", "zuno.cfg", "users_listed"},
       "",
       2,
       "Sysop",
       "VOZODOR_CHARSET: no charset '437'"},
      {"import a template in the named code page",
       {kUtf8},
       {"import", "--charset=cp437", "zuno.cfg"},
       template_with(kJoerg),
       0,
       kJoerg437,
       ""},
      {"import a template in the variable's",
       {"LC_ALL=C", "VOZODOR_CHARSET=cp437"},
       {"import", "zuno.cfg"},
       template_with(kJoerg),
       0,
       kJoerg437,
       ""},
      {"import a template as today",
       {kUtf8},
       {"import", "zuno.cfg"},
       template_with(kJoerg),
       0,
       kJoerg,
       ""},
      {"import a document that names its code page",
       {kUtf8},
       {"import", "zuno.cfg"},
       template_with(kJoerg, "cp437"),
       0,
       kJoerg437,
       ""},
      {"its own code page goes before the variable's",
       {kUtf8, "VOZODOR_CHARSET=cp850"},
       {"import", "zuno.cfg"},
       template_with("\xc3\xa6", "latin1"),  // "æ"
       0,
       "\xe6",
       ""},
      {"import a document in another code page than the option's",
       {kUtf8},
       {"import", "--charset=cp850", "zuno.cfg"},
       template_with(kJoerg, "cp437"),
       2,
       "Sysop",
       "charset: the document is in cp437, not in cp850 as --charset says"},
      {"import a document in no code page this program knows",
       {kUtf8},
       {"import", "zuno.cfg"},
       template_with(kJoerg, "utf-8"),
       2,
       "Sysop",
       "charset: \"utf-8\" is not raw, cp437, cp850 or latin1"},
      {"import a character the code page lacks",
       {kUtf8},
       {"import", "zuno.cfg"},
       template_with(kJoerg + "\xe2\x82\xac", "cp437"),
       3,
       "Sysop",
       "excluded_names.1: \"J\xc3\xb6rg\xe2\x82\xac\" has a character that cp437 lacks"},
      {"the length counts the stored bytes",
       {kUtf8},
       {"import", "--charset=cp437", "zuno.cfg"},
       template_with(repeated("\xc3\xb6", 30)),
       0,
       std::string(30, '\x94'),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    write_record(dir, "zuno.cfg", walked());
    const auto r = ctl_with(c.variables, c.args, dir, c.input);
    EXPECT_EQ(r.exit_status, c.status) << r.errors;
    EXPECT_EQ(name_bytes(dir, 1), c.stored);
    EXPECT_NE((c.status == 0 ? r.output : r.errors).find(c.says), std::string::npos) << r.errors;
    if (c.status != 0) {
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(walked()));
    }
  }
}

TEST(CtlCharset, ShowGetAndExportGiveTheCodePagesCharacters) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "the code pages are converted from and to UTF-8, which a Windows program's "
                    "text is only where the console's code page is 65001; under wine's pipes it "
                    "is the ANSI code page, and the names stay raw bytes";
  }
  const TempDir dir;
  record::ConfigRecord r = walked();
  r.set_text(record::excluded_name(1), kJoerg437);
  r.set_text(record::excluded_name(2), "\x1b[6n\x81");
  r.set_text(record::kBulletinPath, "bull\x94.txt");  // a path keeps its bytes
  write_record(dir, "zuno.cfg", r);
  const std::vector<std::string> cp437 = {kUtf8, "VOZODOR_CHARSET=cp437"};
  EXPECT_EQ(
      ctl_with(cp437, {"get", "zuno.cfg", "excluded_names.1", "excluded_names.2", "bulletin_path"},
               dir)
          .output,
      kJoerg + "\n\x1b[6n\xc3\xbc\nbull\x94.txt\n");
  EXPECT_EQ(ctl_with({kUtf8}, {"get", "zuno.cfg", "excluded_names.1"}, dir).output,
            kJoerg437 + "\n");
  // Where the locale cannot show it, the variable's code page is told unused; the bytes go out.
  const auto unused =
      ctl_with({"LC_ALL=C", "VOZODOR_CHARSET=cp437"}, {"get", "zuno.cfg", "excluded_names.1"}, dir);
  EXPECT_EQ(unused.output, kJoerg437 + "\n");
  EXPECT_EQ(unused.errors,
            "vozodorctl: warning: VOZODOR_CHARSET=cp437 is not used here, since the locale C is "
            "not UTF-8 (its character set is ANSI_X3.4-1968): the names are taken and shown as "
            "their bytes; set LC_ALL=C.UTF-8 (or install a UTF-8 locale) to use it\n");
  const auto shown = ctl_with(cp437, {"show", "zuno.cfg"}, dir);
  EXPECT_NE(shown.output.find("excluded_names.1         " + kJoerg + "\n"), std::string::npos);
  EXPECT_NE(shown.output.find("bulletin_path            bull\x94.txt\n"), std::string::npos);
  EXPECT_EQ(ctl_with(cp437, {"get", "--json", "zuno.cfg", "excluded_names.1"}, dir).output,
            "{\n  \"excluded_names.1\": \"" + kJoerg + "\"\n}\n");
  // The document is UTF-8 whatever the locale, and says its code page after its version.
  const auto exported = ctl_with({"LC_ALL=C"}, {"export", "--charset=cp437", "zuno.cfg"}, dir);
  EXPECT_EQ(exported.output.rfind(
                "{\n  \"format\": \"zuno-config\",\n  \"version\": 1,\n  \"charset\": \"cp437\",\n"
                "  \"users_listed\": 10,\n",
                0),
            0u);
  EXPECT_NE(exported.output.find("\"excluded_names\": [\n    \"" + kJoerg +
                                 "\",\n    \"\\u001b[6n\xc3\xbc\",\n"),
            std::string::npos);
  EXPECT_NE(exported.output.find("\"bulletin_path\": {\"hex\": \"62756c6c942e747874\"}"),
            std::string::npos);
  EXPECT_EQ(ctl_with(cp437, {"show", "--json", "zuno.cfg"}, dir).output, exported.output);
  // On a terminal the control bytes stay in caret notation.
  test_support::PtyOptions options;
  options.program = VOZODORCTL_BINARY;
  options.environment = cp437;
  test_support::PtySession get({"get", "zuno.cfg", "excluded_names.2"}, dir.path(), options);
  EXPECT_EQ(get.wait_exit().output, "^[[6n\xc3\xbc\r\n");
  EXPECT_NE(ctl({"--help"}, dir).output.find("--charset=NAME"), std::string::npos);
  // keys says which texts the option touches, and the completion offers its names.
  const auto listing = ctl({"keys"}, dir);
  EXPECT_NE(listing.output.find("\n\ncharsets of the excluded names (--charset=NAME or "
                                "VOZODOR_CHARSET; paths and colours are\nnever converted):\n"
                                "raw      "),
            std::string::npos);
  EXPECT_EQ(complete({"vozodorctl", "show", "--charset", "=", "cp"}), "cp437\ncp850\n");
  EXPECT_EQ(complete({"vozodorctl", "show", "--ch"}), "--charset=\n");
  // The colours end where the charsets begin.
  EXPECT_EQ(complete({"vozodorctl", "set", "zuno.cfg", "row_colours.end", "=", "t"}), "\n");
}

TEST(CtlCharset, RoundTripsAreByteExactInEveryCodePage) {
  std::mt19937 random(437850);
  for (const text::Charset charset :
       {text::Charset::kCp437, text::Charset::kCp850, text::Charset::kLatin1}) {
    const std::string name(text::charset_entry(charset).name);
    SCOPED_TRACE(name);
    // In-process over many records: the document in the code page reads back to the same bytes,
    // as create --from reads it and into the record itself, with no charset named.
    for (int i = 0; i < 1000; ++i) {
      const record::ConfigRecord r = generated(random);
      const std::string document = ctl::export_document(r, i % 2 == 0, charset);
      ctl::ImportOptions as_create;
      as_create.walk_settings_only = true;
      as_create.judge_always = true;
      as_create.allow_out_of_range = true;
      const ctl::ImportResult created =
          ctl::import_document(document, record::ConfigRecord(), as_create);
      ASSERT_TRUE(created.problems.empty()) << i << ": " << created.problems.front().message;
      ASSERT_EQ(created.record.bytes(), r.bytes()) << i << "\n" << document;
      ctl::ImportOptions named;
      named.charset = charset;
      named.charset_given = true;
      const ctl::ImportResult back = ctl::import_document(document, r, named);
      ASSERT_TRUE(back.problems.empty()) << i << ": " << back.problems.front().message;
      ASSERT_EQ(back.record.bytes(), r.bytes()) << i;
    }
    // Through the binaries, jq between them, for a few.
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const TempDir d;
      const record::ConfigRecord r = generated(random);
      write_record(d, "zuno.cfg", r);
      const std::string pipeline = "cd " + d.path() + " && " + test_support::companion_program() +
                                   " export --charset=" + name + " zuno.cfg | jq -c . | " +
                                   test_support::companion_program() +
                                   " import -q --exit-code --charset=" + name + " zuno.cfg";
      EXPECT_EQ(std::system(pipeline.c_str()), 0);
      EXPECT_EQ(test_support::read_file(d.file("zuno.cfg")), test_support::to_bytes(r));
    }
  }
}

using Names = std::vector<std::string>;

// The walked record with these five excluded names.
record::ConfigRecord with_names(const Names& names) {
  record::ConfigRecord r = walked();
  // There must be as many names as the record has entries, since the vector is indexed without a
  // check. An empty name over "Sysop" writes only the terminator and leaves "ysop" behind it, so
  // such records have hidden bytes too.
  for (int entry = 1; entry <= record::kExcludedNameEntries; ++entry) {
    r.set_text(record::excluded_name(entry), names[static_cast<std::size_t>(entry - 1)]);
  }
  return r;
}

Names names_in(const TempDir& dir) {
  // Gives one name for each entry, empty ones included, so a test sees not only which names are
  // there but also in which entry each one stands.
  Names names;
  for (int entry = 1; entry <= record::kExcludedNameEntries; ++entry) {
    names.push_back(name_bytes(dir, entry));
  }
  return names;
}

TEST(Ctl, SingleNamesAreTakenOutThenAddedIntoTheFirstEmptyEntries) {
  const Names base = {"A", "", "C", "", ""};
  const std::string partial = "{\"format\": \"zuno-config\", \"version\": 1}";
  const std::string long_name(31, 'n');
  const struct {
    std::string name;
    std::vector<std::string> args;  // after the command, --exit-code and the file
    std::string input;              // a document for import; set without one
    int status;
    Names after;       // empty: every byte of the file as it was
    std::string says;  // a part of standard error
  } cases[] = {
      {"into the first empty entry", {"--exclude=G"}, "", 1, {"A", "G", "C", "", ""}, ""},
      {"in the order given, a name there staying where it is",
       {"--exclude=C", "--exclude=G", "--exclude=H"},
       "",
       1,
       {"A", "G", "C", "H", ""},
       ""},
      {"a name that is there", {"--exclude=A"}, "", 0, {}, ""},
      {"the same name twice", {"--exclude=G", "--exclude=G"}, "", 1, {"A", "G", "C", "", ""}, ""},
      {"taken out", {"--unexclude=A"}, "", 1, {"", "", "C", "", ""}, ""},
      {"taken out of every entry that holds it",
       {"excluded_names.5=A", "--unexclude=A"},
       "",
       1,
       {"", "", "C", "", ""},
       ""},
      {"a name that is not there", {"--unexclude=Z"}, "", 0, {}, ""},
      {"taken out first, so that its entry is free",
       {"--exclude=G", "--exclude=H", "--exclude=I", "--unexclude=A"},
       "",
       1,
       {"G", "H", "C", "I", ""},
       ""},
      {"a sixth name",
       {"--exclude=G", "--exclude=H", "--exclude=I", "--exclude=J"},
       "",
       3,
       {},
       "zuno.cfg: --exclude: no empty entry is left for \"J\" (all 5 are taken)"},
      {"a name the editors refuse",
       {"--exclude=" + long_name},
       "",
       3,
       {},
       "zuno.cfg: --exclude: \"" + long_name + "\" is longer than 30 characters"},
      {"a name the editors refuse, allowed",
       {"--allow-out-of-range", "--exclude=" + long_name},
       "",
       1,
       {"A", long_name, "C", "", ""},
       ""},
      {"a name no entry can hold",
       {"--exclude=G", "--exclude=" + std::string(32, 'n')},
       "",
       2,
       {},
       "--exclude: 32 bytes do not fit"},
      {"a name in both", {"--exclude=G", "--unexclude=G"}, "", 2, {}, "both name \"G\""},
      {"an empty name", {"--unexclude="}, "", 2, {}, "--unexclude takes a name"},
      {"nothing to change",
       {},
       "",
       2,
       {},
       "set takes FILE and at least one KEY=VALUE, --exclude or --unexclude"},
      {"after the values",
       {"excluded_names.2=B", "--exclude=G", "users_listed=12"},
       "",
       1,
       {"A", "B", "C", "G", ""},
       ""},
      {"a refused value, and no name changes",
       {"--exclude=G", "users_listed=250"},
       "",
       3,
       {},
       "users_listed: 250 is outside"},
      {"a dry run", {"-n", "--exclude=G"}, "", 1, {}, ""},
      {"import, after the document",
       {"--partial", "--exclude=G"},
       partial,
       1,
       {"A", "G", "C", "", ""},
       ""},
      {"import, after a document of all five",
       {"--exclude=G"},
       document_of(with_names({"X", "", "", "", ""})),
       1,
       {"X", "G", "", "", ""},
       ""},
      {"import a sixth",
       {"--partial", "--exclude=G", "--exclude=H", "--exclude=I", "--exclude=J"},
       partial,
       3,
       {},
       "no empty entry is left for \"J\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    write_record(dir, "zuno.cfg", with_names(base));
    std::vector<std::string> args = {c.input.empty() ? "set" : "import", "--exit-code", "zuno.cfg"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = ctl(args, dir, c.input);
    EXPECT_EQ(r.exit_status, c.status) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    if (c.after.empty()) {
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")),
                test_support::to_bytes(with_names(base)));
    } else {
      EXPECT_EQ(names_in(dir), c.after);
    }
  }
}

// Six writers add a name each and two take one out, all at once on one file with room for five:
// every name whose writer ended with 0 is in the file, none of the others, and none taken out.
TEST(Ctl, SingleNamesOfManyWritersAtOnceAreNeverLost) {
  const Names adders = {"Ann", "Bob", "Cy", "Dee", "Eve", "Flo"};
  const Names taken_out = {"Pat", "Quin"};
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const TempDir dir;
    write_record(dir, "zuno.cfg", with_names({"Pat", "", "Quin", "", ""}));
    std::vector<std::string> options;
    for (const std::string& name : adders) {
      options.push_back("--exclude=" + name);
    }
    for (const std::string& name : taken_out) {
      options.push_back("--unexclude=" + name);
    }
    std::vector<test_support::ProcessResult> results(options.size());
    std::vector<std::thread> writers;
    for (std::size_t i = 0; i < options.size(); ++i) {
      writers.emplace_back([&, i] {
        results[i] = ctl({"set", "--print=both", "zuno.cfg", options[i]}, dir);
      });
    }
    for (std::thread& t : writers) {
      t.join();
    }
    std::set<std::string> added;
    for (std::size_t i = 0; i < adders.size(); ++i) {
      const test_support::ProcessResult& r = results[i];
      const std::string quoted = "\"" + adders[i] + "\"";
      if (r.exit_status == 0) {
        added.insert(adders[i]);
        // Its "after" holds the name, and its "before" is the record it was added to.
        EXPECT_NE(r.output.find(quoted, r.output.find("\"after\"")), std::string::npos);
        EXPECT_EQ(r.output.find(quoted), r.output.find(quoted, r.output.find("\"after\"")));
      } else {
        EXPECT_EQ(r.exit_status, 3) << r.errors;
        EXPECT_NE(r.errors.find("no empty entry is left for " + quoted), std::string::npos);
      }
    }
    for (std::size_t i = adders.size(); i < results.size(); ++i) {
      EXPECT_EQ(results[i].exit_status, 0) << results[i].errors;
    }
    // Three entries are empty from the start: at least three names go in.
    EXPECT_GE(added.size(), 3u);
    Names in_file = names_in(dir);
    std::set<std::string> there(in_file.begin(), in_file.end());
    there.erase("");
    EXPECT_EQ(there, added);
  }
}

}  // namespace
}  // namespace vozodor

namespace vozodor {
namespace {

// Splits a line at spaces. Several spaces in a row give no empty words, because a word is taken
// only when the end lies behind the start. Without a further space, find gives npos and min turns
// it into the end of the line.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) {
      words.push_back(line.substr(at, end - at));
    }
    at = end + 1;
  }
  return words;
}

TEST(Ctl, HelpUsageAndCompletionComeFromOneTableOfCommands) {
  const TempDir dir;
  const auto help = ctl({"--help"}, dir);
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(ctl({"help"}, dir).output, help.output);
  // help is offered by the completion as a command too, and has its help: the whole one.
  const auto help_help = ctl({"help", "help"}, dir);
  EXPECT_EQ(help_help.exit_status, 0) << help_help.errors;
  EXPECT_EQ(help_help.output, help.output);
  const auto version = ctl({"--version"}, dir);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, "vozodorctl " VOZODOR_VERSION_TEXT "\n");
  const auto table = ctl({"--completion-table"}, dir);
  ASSERT_EQ(table.exit_status, 0);
  std::size_t commands = 0;
  std::size_t at = 0;
  while (at < table.output.size()) {
    const std::size_t end = table.output.find('\n', at);
    const std::vector<std::string> line = words_of(table.output.substr(at, end - at));
    at = end + 1;
    const std::string& name = line.front();
    SCOPED_TRACE(name);
    ++commands;
    // The help lists it, and its own help begins with its usage line.
    EXPECT_NE(help.output.find("\n  " + name), std::string::npos);
    const auto own = ctl({"help", name}, dir);
    EXPECT_EQ(own.exit_status, 0);
    EXPECT_EQ(own.output.rfind("Usage: vozodorctl " + name, 0), 0u) << own.output;
    // The rest is what the tables make, the same in every build: in process, a run for each.
    EXPECT_EQ(in_process({name, "--help"}).output, own.output);
    // A malformed option, and an option it does not take, are usage errors.
    auto r = in_process({name, "--no-such-option"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.errors.find("unknown option '--no-such-option'"), std::string::npos);
    const std::string foreign = name == "import" ? "--json" : "--partial";
    r = in_process({name, foreign});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.errors.find(name + " takes no " + foreign), std::string::npos) << r.errors;
    // Every option it lists is one it takes: only the missing file or arguments may stop it.
    for (std::size_t i = 1; i < line.size(); ++i) {
      std::string option = line[i];
      if (option.back() == '=') {
        option += option == "--wait=" ? "0" : "x";
      }
      r = in_process({name, option});
      EXPECT_EQ(r.errors.find("unknown option"), std::string::npos) << option << r.errors;
      EXPECT_EQ(r.errors.find("takes no"), std::string::npos) << option << r.errors;
      EXPECT_NE(own.output.find(line[i].substr(0, line[i].find('='))), std::string::npos)
          << line[i];
    }
  }
  // The help lists no command that the completion lacks.
  const std::size_t listed_from = help.output.find("\nCommands:\n");
  const std::string listed =
      help.output.substr(listed_from, help.output.find("\nOptions:\n") - listed_from);
  std::size_t listed_commands = 0;
  for (std::size_t line = listed.find("\n  "); line != std::string::npos;
       line = listed.find("\n  ", line + 1)) {
    listed_commands += listed[line + 3] != ' ' ? 1 : 0;  // a wrapped synopsis is indented further
  }
  EXPECT_EQ(commands, listed_commands);
  // An option that lacks its value, and a value an option refuses.
  EXPECT_EQ(ctl({"set", "--wait"}, dir).exit_status, 2);
  EXPECT_EQ(ctl({"set", "--wait=soon", "zuno.cfg", "users_listed=3"}, dir).exit_status, 2);
  EXPECT_EQ(ctl({"show", "--color=sometimes", "zuno.cfg"}, dir).exit_status, 2);
}

// The integer kind holds no field of its own: a second integer setting, at other bytes with another
// range, is judged, stored and shown by the same descriptor.
TEST(Ctl, AnIntegerSettingIsItsRowNotItsKind) {
  // A descriptor put together by hand, not one from the table of settings. It lies in the reserved
  // area, so it shares no byte with users_listed, and its range includes negative numbers, which
  // users_listed does not allow.
  ctl::Field other;
  other.key = "other_integer";
  other.kind = settings::Kind::kInteger;
  other.integer = record::IntegerField{record::kReservedOffset};
  other.range = settings::IntegerRange{-3, 5};
  struct Case {
    const char* value;
    int status;  // 0 when stored
    const char* message;
    std::int16_t stored;
  };
  // Both ends of the range are allowed. 6 is a number the field could hold and is refused by the
  // range; 40000 is larger than 32767, the largest 16-bit integer, so it counts as a usage error
  // before the range is looked at.
  const Case cases[] = {
      {"-3", 0, "", -3},
      {"5", 0, "", 5},
      {"6", ctl::kRefused, "other_integer: 6 is outside -3..5", 0},
      {"40000", ctl::kUsage, "other_integer: 40000 does not fit a 16-bit integer", 0},
      {"x", ctl::kUsage, "other_integer: \"x\" is not an integer", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    record::ConfigRecord r;
    // A known value in the real users_listed. If the code for integers still wrote to that fixed
    // place, it would not be 10 afterwards.
    r.set_users_listed(10);
    const std::optional<ctl::Problem> p = ctl::assign(other, c.value, r, false, true);
    EXPECT_EQ(p ? p->status : 0, c.status);
    EXPECT_EQ(p ? p->message : "", c.message);
    // After a problem the field must still be 0, the value of the fresh record, so a refused
    // assignment leaves no trace.
    EXPECT_EQ(r.integer(other.integer), c.stored);
    EXPECT_EQ(r.users_listed(), 10);
    // Read back through the descriptor as well, so showing a value uses the same place as storing
    // it.
    EXPECT_EQ(ctl::get_text(other, r), std::to_string(c.stored));
  }
  EXPECT_EQ(ctl::range_text(other), "-3..5");
}

}  // namespace
}  // namespace vozodor
