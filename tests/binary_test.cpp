// The built binary with redirected input, on real files in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/process.hpp"

namespace vozodor {
namespace {

using test_support::Bytes;
using test_support::TempDir;

// A run without arguments reads no input and opens nothing. The message and the usage both go to
// standard output, so the output is compared whole and the error stream has to stay empty.
TEST(Binary, NoArgumentGivesTheUsageAndStatus1) {
  const TempDir dir;
  const auto r = test_support::run_binary({}, "", dir.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.output, "Error: Not enough parameters!\nUSAGE: VOZODOR <cfgfile>\n");
  EXPECT_EQ(r.errors, "");
}

TEST(Binary, OptionsAreNotFileNames) {
  // A status of 3 marks the rows where the argument was taken as a file name: the editor starts on
  // a missing file, asks its first question, meets the end of the empty input and leaves the new
  // file behind. The other rows stop at the command line, with 0 for help and version and 1 for an
  // error.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output_start;
    std::string created;  // the one file the run leaves, if any
  } cases[] = {
      {{"--help"}, 0, "USAGE: VOZODOR <cfgfile>\n\nEdits the configuration file", ""},
      {{"-h", "zuno.cfg"}, 0, "USAGE: VOZODOR <cfgfile>\n", ""},
      {{"--version"}, 0, "vozodor 1.0.0\n", ""},
      {{"-V"}, 0, "vozodor 1.0.0\n", ""},
      {{"-x"}, 1, "Error: Unknown option -x!\nUSAGE: VOZODOR <cfgfile>\n", ""},
      {{"--helpme", "zuno.cfg"}, 1, "Error: Unknown option --helpme!\n", ""},
      {{"--"}, 1, "Error: Not enough parameters!\n", ""},
      // "--" ends the options; a lone "-" is a name like any other.
      {{"--", "-h"}, 3, "\x1b[2JHow many users will be listed?", "-h"},
      {{"-"}, 3, "\x1b[2JHow many users will be listed?", "-"},
      {{"zuno.cfg", "--help"}, 3, "\x1b[2JHow many users will be listed?", "zuno.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    // A new folder for each row, so that the count below sees only what this run created.
    const TempDir dir;
    const auto r = test_support::run_binary(c.args, "", dir.path());
    EXPECT_EQ(r.exit_status, c.status);
    // rfind with position 0 can match only at the very start, so this is a prefix test that does
    // not scan the rest of the output.
    EXPECT_EQ(r.output.rfind(c.output_start, 0), 0u) << r.output;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      // Where the row expects no file, created is empty and no entry's name can equal it, so a
      // stray file fails here by its name as well as in the count.
      EXPECT_EQ(e.path().filename().string(), c.created);
      ++files;
    }
    EXPECT_EQ(files, c.created.empty() ? 0 : 1);
  }
}

TEST(Binary, OnlyTheFirstArgumentIsUsed) {
  const TempDir dir;
  const Bytes original = test_support::pattern_bytes(record::kRecordSize, 8);
  test_support::write_file(dir.file("a.cfg"), original);
  // The two returns leave the two pages and save. Saving an unedited record must give back the
  // same bytes, so the comparison below also shows that a.cfg went through a load and a store
  // unharmed.
  const auto r = test_support::run_binary({"a.cfg", "b.cfg"}, "\r\r", dir.path());
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(test_support::read_file(dir.file("a.cfg")), original);
  EXPECT_FALSE(test_support::file_exists(dir.file("b.cfg")));
}

TEST(Binary, FirstRunWalkFromAMissingFileToASavedOne) {
  const TempDir dir;
  // The user file is put there before the walk names it, while BULL.TXT is left missing: the walk
  // has to create it, which the last check of this test looks for.
  test_support::write_file(dir.file("USERS.DAT"), {1});
  // The answers for the whole walk, then one return for each of the two pages that follow it, the
  // second of which saves.
  const std::string input = test_support::walk_input("USERS.DAT", "BULL.TXT") + "\r\r";
  const auto r = test_support::run_binary({"zuno.cfg"}, input, dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(r.errors, "");

  // The walk asks in its own order and shows no page until the end.
  const char* prompts[] = {"How many users will be listed? [1-99]\n",
                           "uploaded KB? [0.0-100.0]\n",
                           "downloaded KB? [-100.0-0.0]\n",
                           "each call? [0.0-100.0]\n",
                           "written message? [0.0-100.0]\n",
                           "uploaded file? [0.0-100.0]\n",
                           "downloaded file? [-100.0-0.0]\n",
                           "BBBS user file, max. 200 characters\n",
                           "the bulletin file, max. 200 characters\n",
                           "Now we begin the last part",
                           "Fup-row [1-31] :",
                           "separator lines [1-31] :",
                           "remain after bulletin has been viewed:\n",
                           "\nColorconfiguration has been completed!\n\x1b[2J\n\nYour previous "
                           "ZUNO configuration is this:",
                           "A) Users listed: 12\n",
                           "G) Points given for each written message: 4.0\n",
                           "H) BBBS user file: USERS.DAT\nI) Bulletin name: BULL.TXT\n",
                           "These persons will NOT be listed"};
  // Each search starts where the previous prompt was found, so the list checks the order as well
  // as the presence. A prompt printed too early is not found again from there and fails.
  std::size_t at = 0;
  for (const char* p : prompts) {
    SCOPED_TRACE(p);
    const std::size_t found = r.output.find(p, at);
    ASSERT_NE(found, std::string::npos);
    at = found;
  }
  // The first mention of the heading anywhere must be the one right behind the walk. The offset is
  // the length of the text searched for: 40 characters for the message with its two line ends, 4
  // for the clear and 2 for the empty lines make 46.
  EXPECT_EQ(r.output.find("Your previous ZUNO configuration"),
            r.output.find("\nColorconfiguration has been completed!\n\x1b[2J\n\n") + 46);

  // The file is compared whole with the expected record, so a byte changed outside the answered
  // fields fails too.
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")),
            test_support::to_bytes(test_support::walked_record("USERS.DAT", "BULL.TXT")));
  // The palette's first entries, as the walk's answers 1 to 11 chose them.
  EXPECT_EQ(test_support::walked_record("", "").text(record::row_colour(9)), "\x1b[1;34m");
  EXPECT_EQ(test_support::read_file(dir.file("BULL.TXT")), Bytes{});
}

TEST(Binary, AbortedWalkLeavesAnEmptyFileAndTheCreatedBulletin) {
  const TempDir dir;
  // This input stops before the walk is complete, so the run ends by end of input and not by a
  // key.
  const std::string input = test_support::general_walk_input("/dev/null", "BULL.TXT");
  const auto r = test_support::run_binary({"zuno.cfg"}, input, dir.path());
  EXPECT_EQ(r.exit_status, 3);
  // The message is 28 characters between two line ends, 30 in all, and nothing may follow it.
  EXPECT_EQ(r.output.substr(r.output.size() - 30), "\nEnd of input, nothing saved.\n");
  // An empty file, not a missing one: opening creates zuno.cfg, and the aborted walk writes no
  // record into it.
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), Bytes{});
  EXPECT_EQ(test_support::read_file(dir.file("BULL.TXT")), Bytes{});
}

TEST(Binary, StatusesAndFilesAfterEachEnding) {
  // The sizes sit around the record's length. 1206 bytes load, 1205 are one too few and lead to
  // the recovery prompt, and 1306 load with 100 bytes behind the record that a save must keep.
  const struct {
    std::string name;
    std::optional<Bytes> start;
    std::string input;
    int status;
    std::optional<Bytes> after;  // nothing: the start bytes
  } cases[] = {
      {"abort on page 1", test_support::pattern_bytes(1206, 1), "0", 3, std::nullopt},
      {"save", test_support::pattern_bytes(1306, 2), "\r\r", 0, std::nullopt},
      {"give up on a short file", Bytes(1205, 7), "a", 99, std::nullopt},
      {"end of input at the recovery prompt", Bytes(3, 7), "", 99, std::nullopt},
      {"discard, then end of input", Bytes(0), "q", 3, Bytes{}},
      {"end of input on a page", test_support::pattern_bytes(1206, 3), "zz", 3, std::nullopt},
      {"missing file, end of input", std::nullopt, "", 3, Bytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    // Without start bytes nothing is written, and the run meets a missing file.
    if (c.start) {
      test_support::write_file(dir.file("zuno.cfg"), *c.start);
    }
    const auto r = test_support::run_binary({"zuno.cfg"}, c.input, dir.path());
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.errors, "");
    // An empty optional in after stands for unchanged bytes, never for a missing file. The row
    // that starts without a file therefore has to spell out Bytes{}, or the fallback to start
    // would expect no file at all.
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), c.after ? c.after : c.start);
  }
}

TEST(Binary, AFileHeldByAnotherProcessIsLeftAlone) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP()
        << "Windows keeps other programs out by the sharing mode, which a Linux flock does "
           "not set; windows_test.cpp holds the file with a Windows editor";
  }
  const TempDir dir;
  const Bytes original = test_support::pattern_bytes(1206, 6);
  test_support::write_file(dir.file("zuno.cfg"), original);
  // A flock belongs to the open file description, so the lock taken through this descriptor
  // conflicts with the one the binary gets from its own open.
  const int holder = open(dir.file("zuno.cfg").c_str(), O_RDWR);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const auto r = test_support::run_binary({"zuno.cfg"}, "\r\r", dir.path());
  EXPECT_EQ(r.exit_status, 99);
  EXPECT_EQ(r.output, "Can't open file zuno.cfg for wb!\n");
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), original);
  // Closing the descriptor releases the lock. The run after it uses the same file and path, which
  // shows that the lock alone caused the refusal.
  close(holder);
  EXPECT_EQ(test_support::run_binary({"zuno.cfg"}, "b2.5\n\r\r", dir.path()).exit_status, 0);
  // The value is a little-endian float in bytes 2 to 5, so byte 5 is its highest one: 2.5 is
  // 0x40200000.
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")).value()[5], 0x40);  // 2.5 is 00 00 20 40
}

TEST(Binary, PathInAMissingFolder) {
  const TempDir dir;
  const auto r = test_support::run_binary({"nowhere/zuno.cfg"}, "", dir.path());
  EXPECT_EQ(r.exit_status, 99);
  EXPECT_EQ(r.output, "Can't open file nowhere/zuno.cfg for wb!\n");
  // The missing folder is not made on the way to the file.
  EXPECT_FALSE(test_support::file_exists(dir.file("nowhere")));
}

TEST(Binary, PipedOutputHasNoTerminalExtras) {
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), Bytes(1206, 0));
  // The key 0 on the first page ends the run without saving, so the output is one page and the
  // closing clear.
  const auto r = test_support::run_binary({"zuno.cfg"}, "0", dir.path());
  // Cursor home, colour reset and carriage return are what a terminal or a door would get in
  // addition; a pipe gets the plain clear and bare line feeds.
  EXPECT_EQ(r.output.find("\x1b[H"), std::string::npos);
  EXPECT_EQ(r.output.find("\x1b[0m"), std::string::npos);
  EXPECT_EQ(r.output.find('\r'), std::string::npos);
  EXPECT_EQ(r.output.substr(r.output.size() - 4), "\x1b[2J");
}

// A door on pipes is a door as on a socket: the telnet stream, CR LF line ends, a homed clear;
// on Windows, which has no door, the option is refused and nothing is opened.
TEST(Binary, TheDoorIsLinuxs) {
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), Bytes(1206, 0));
  // The second list puts another option first, so --door must be recognised behind it too. Both
  // runs use the same file, which neither may change.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--door", "zuno.cfg"},
        std::vector<std::string>{"--charset=raw", "--door", "zuno.cfg"}}) {
    SCOPED_TRACE(args.front());
    const auto r = test_support::run_binary(args, "x\r\n0", dir.path());
    if (test_support::programs_are_windows()) {
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_NE(r.output.find("Error: The door mode --door works on Linux only!"),
                std::string::npos)
          << r.output;
      continue;
    }
    EXPECT_EQ(r.exit_status, 3);
    // The first six bytes are two telnet commands, IAC WILL ECHO and IAC WILL SUPPRESS-GO-AHEAD;
    // they must come before any text of the page.
    EXPECT_EQ(r.output.rfind("\xff\xfb\x01\xff\xfb\x03\x1b[2J\x1b[H\r\n\r\nYour previous ZUNO", 0),
              0u)
        << r.output;
    // The colour page, then 0: the line end behind the key x was part of it.
    EXPECT_NE(r.output.find("display previous page.\x1b[2J\x1b[H\x1b[0m"), std::string::npos)
        << r.output;
    // Walks over all line feeds, since a single bare one would break the line ends of the stream.
    for (std::size_t at = r.output.find('\n'); at != std::string::npos;
         at = r.output.find('\n', at + 1)) {
      EXPECT_EQ(r.output[at - 1], '\r') << at;
    }
  }
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), Bytes(1206, 0));
}

TEST(Binary, ZeroOnTheExclusionPageRedrawsAndATwoCodeKeyIsTwoKeys) {
  const test_support::TempDir dir;
  const Bytes original = test_support::pattern_bytes(record::kRecordSize, 12);
  test_support::write_file(dir.file("zuno.cfg"), original);
  // The first return leads to the exclusion page, the character 0 draws it again, and the last
  // return saves.
  const auto saved = test_support::run_binary({"zuno.cfg"}, "\r0\r", dir.path());
  EXPECT_EQ(saved.exit_status, 0);
  const std::string heading = "These persons will NOT be listed in KORVALD bulletin:";
  // Looks for a second heading behind the first. Were there none at all, npos + 1 would wrap to 0,
  // and the outer search would still find nothing.
  EXPECT_NE(saved.output.find(heading, saved.output.find(heading) + 1), std::string::npos);
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), original);

  // 0 then 80 ("P"): the colour page, then the colour editor for slot 3.
  const auto turned =
      test_support::run_binary({"zuno.cfg"}, std::string("\0P5\n\r\r", 6), dir.path());
  // The input above begins with a NUL byte, so its length of 6 is passed along; without it the
  // string would end before its first character.
  EXPECT_EQ(turned.exit_status, 0);
  // The NUL byte is not the character 0, which would have ended the run on this page. It counts as
  // a key of its own, and P is then read by the colour page.
  EXPECT_NE(turned.output.find("\nChoose the color for Bup-row [1-31] :"), std::string::npos);
  const Bytes after = test_support::read_file(dir.file("zuno.cfg")).value();
  // Eight bytes: the seven of the colour sequence that the answer 5 chose, and the NUL that ends
  // the text in its field.
  EXPECT_EQ(std::string(after.begin() + 866, after.begin() + 874), std::string("\x1b[0;35m\0", 8));
}

TEST(Binary, ReadOnlyFileIsNeitherOpenedNorEmptied) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root may write a read-only file; the permission case needs another user";
  }
  const test_support::TempDir dir;
  const Bytes original = test_support::pattern_bytes(record::kRecordSize, 14);
  test_support::write_file(dir.file("zuno.cfg"), original);
  // Reading stays allowed and only writing is taken away, so the refusal must come from opening
  // the file for writing.
  chmod(dir.file("zuno.cfg").c_str(), 0444);
  const auto r = test_support::run_binary({"zuno.cfg"}, "\r\r", dir.path());
  EXPECT_EQ(r.exit_status, 99);
  // This is the whole output: the failure is told before any page is drawn, and the two returns in
  // the input are not used.
  EXPECT_EQ(r.output, "Can't open file zuno.cfg for wb!\n");
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), original);
}

}  // namespace
}  // namespace vozodor
