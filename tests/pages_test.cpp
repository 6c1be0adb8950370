// The three pages: their texts, the key dispatch, the first-run walk's order, long sessions.
#include "app/pages.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "app/run.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe_posix.hpp"
#include "support/drive.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"

namespace vozodor::app {
namespace {

using test_support::Bytes;
using test_support::kClear;
using test_support::TempDir;

// Runs the whole program in process on a string of scripted keys, then checks the screens it
// wrote, its exit status and the file it left behind. A run usually starts from the bytes of one
// shared sample record in a fresh temporary directory, so no case sees another's saved file. The
// output is cut at the screen clears, which lets a test index a single screen, and the key
// dispatch tests go one step further and reduce the last screen to the name of its page. The
// expected texts are spelled out in full, so a changed character on a page has to be changed here
// too.
const std::string kPage1Heading = "\n\nYour previous ZUNO configuration is this:\n\n";
const std::string kColourHeading = "\nYour previous ZUNO color configuration is this:\n\n";
const std::string kExclusionHeading =
    "\n\n\nThese persons will NOT be listed in KORVALD bulletin:\n\n";

// The values sit on edges of the display: ties and a negative near zero for rounding, a NaN, a
// path that looks like a format string, and a gap between excluded names 1 and 3. Several tests
// quote the results literally, so a change here moves their expected text.
record::ConfigRecord sample_record() {
  record::ConfigRecord r;
  r.set_users_listed(10);
  r.set_real(record::kPointsPerKbUp, 0.25f);
  r.set_real(record::kPointsPerKbDown, -0.04f);
  r.set_real(record::kPointsPerCall, 0.75f);
  r.set_real(record::kPointsPerFileUp, std::numeric_limits<float>::quiet_NaN());
  r.set_real(record::kPointsPerFileDown, -100.0f);
  r.set_real(record::kPointsPerMessage, -2.75f);
  r.set_text(record::kUserFilePath, "C:\\BBBS\\USERS.DAT");
  r.set_text(record::kBulletinPath, "%s%n");
  r.set_text(record::row_colour(1), "\x1b[0;34m");
  r.set_text(record::row_colour(11), "\x1b[1;5;37m");
  r.set_text(record::excluded_name(1), "Sysop");
  r.set_text(record::excluded_name(3), "Bob");
  return r;
}

// Splits the output at the screen clears, so each screen can be compared whole. The clear
// after a key and the next screen's own clear count as one.
std::vector<std::string> screens(const std::string& output) {
  // Expects output that begins with a clear, because the search for the next one skips that many
  // characters first. For clear, page 1, clear, clear, colour page, clear it gives three parts:
  // page 1, the colour page and a bare clear.
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t next = output.find(kClear, at + kClear.size());
    std::string part = output.substr(at, next - at);
    // A bare clear is dropped only when another clear follows it. At the very end it is kept,
    // since it shows that the program left an empty screen.
    if (part != kClear || next == std::string::npos) {
      parts.push_back(std::move(part));
    }
    if (next == std::string::npos) {
      break;
    }
    at = next;
  }
  return parts;
}

TEST(Pages, Page1ShowsEveryFieldAsStored) {
  const TempDir dir;
  const auto out = test_support::run_in_process(dir, "0", test_support::to_bytes(sample_record()));
  const auto parts = screens(out.output);
  ASSERT_EQ(parts.size(), 2u);
  // One decimal is shown, and the stored values are exact ties: 0.25 goes to the even digit as
  // 0.2, while 0.75 becomes 0.8 and -2.75 becomes -2.8. The -0.04 rounds to zero and must lose its
  // minus sign. The bulletin name must come out as typed, not be taken as a format.
  EXPECT_EQ(parts[0],
            kClear + kPage1Heading +
                "A) Users listed: 10\n"
                "B) Points given for each KB uploaded: 0.2\n"
                "C) Points taken for each KB downloaded: 0.0\n"
                "D) Points given for each call to BBS: 0.8\n"
                "E) Points given for each file uploaded: nan\n"
                "F) Points taken for each file downloaded: -100.0\n"
                "G) Points given for each written message: -2.8\n"
                "H) BBBS user file: C:\\BBBS\\USERS.DAT\n"
                "I) Bulletin name: %s%n\n"
                "\n\nPress letters A-I to change, 0 to abort, enter to save or any other key\nto "
                "display next page.\n");
  EXPECT_EQ(parts[1], kClear);
}

TEST(Pages, ColourPageShowsEachLineInItsSlotsColour) {
  const TempDir dir;
  const auto out = test_support::run_in_process(dir, "z0", test_support::to_bytes(sample_record()));
  const auto parts = screens(out.output);
  ASSERT_EQ(parts.size(), 3u);
  // Each line starts with a reset so that the colour of the line above cannot run into its letter.
  // Slots 2 to 10 are empty in the sample and add nothing between letter and text.
  EXPECT_EQ(
      parts[1],
      kClear + kColourHeading +
          "\x1b[0mN) \x1b[0;34mThis is the color used in FUP-row\n"
          "\x1b[0mO) This is the color used in FDOWN-row\n"
          "\x1b[0mP) This is the color used in BUP-row\n"
          "\x1b[0mQ) This is the color used in BDOWN-row\n"
          "\x1b[0mR) This is the color used in CALLS-row\n"
          "\x1b[0mS) This is the color used in MSG-row\n"
          "\x1b[0mT) This is the color used in NAME-row\n"
          "\x1b[0mU) This is the color used in RANK-row\n"
          "\x1b[0mV) This is the color used in LINE-row\n"
          "\x1b[0mW) This is the color used in POINTS-row\n"
          "\x1b[0mX) \x1b[1;5;37mThis is the color used as END-color\n\n"
          "\n\nPress letters N-X to change, 0 to abort, enter to quit&save or\n any other key "
          "to display previous page.");
}

TEST(Pages, ExclusionPageShowsTheNames) {
  const TempDir dir;
  const auto out =
      test_support::run_in_process(dir, "\r\r", test_support::to_bytes(sample_record()));
  const auto parts = screens(out.output);
  ASSERT_EQ(parts.size(), 3u);
  // An empty entry keeps its line, so Bob stays at C, the letter that edits entry 3.
  EXPECT_EQ(parts[1], kClear + kExclusionHeading +
                          "A) Sysop\nB) \nC) Bob\nD) \nE) \n\n"
                          "\nPress letters A-E to change or enter to quit&save\n");
  EXPECT_EQ(parts[2], kClear);
  EXPECT_EQ(out.status, kStatusSaved);
}

// Which page each key leads to, seen by the heading of the next screen.
std::string heading_after(const std::string& keys) {
  const TempDir dir;
  const auto out = test_support::run_in_process(dir, keys, test_support::to_bytes(sample_record()));
  const auto parts = screens(out.output);
  if (parts.size() < 2) {
    return "none";
  }
  const std::string& last = parts[parts.size() - 1];
  // The heading must stand directly behind the clear; finding it further down the screen does not
  // count. A bare clear, left when the keys ended the program, falls through to "other".
  if (last.find(kPage1Heading) == kClear.size()) {
    return "page 1";
  }
  if (last.find(kColourHeading) == kClear.size()) {
    return "colour page";
  }
  if (last.find(kExclusionHeading) == kClear.size()) {
    return "exclusion page";
  }
  return "other";
}

TEST(Pages, KeysThatMeanNothingTurnThePage) {
  // Covers every byte value, including NUL and those above 127. Line feed is among the keys that
  // turn the page; only carriage return counts as Enter here.
  for (int key = 0; key < 256; ++key) {
    const auto c = static_cast<char>(key);
    const std::string k(1, c);
    // Each page exempts only its own letters: 'n' still turns page 1, and 'a' still turns the
    // colour page.
    const bool page1_letter = (c >= 'a' && c <= 'i') || (c >= 'A' && c <= 'I');
    const bool colour_letter = (c >= 'n' && c <= 'x') || (c >= 'N' && c <= 'X');
    SCOPED_TRACE(key);
    if (!page1_letter && c != '0' && c != '\r') {
      ASSERT_EQ(heading_after(k), "colour page");
    }
    if (!colour_letter && c != '0' && c != '\r') {
      ASSERT_EQ(heading_after("z" + k), "page 1");
    }
  }
}

TEST(Pages, EnterLeadsToTheExclusionPageWhichOnlyEnterLeaves) {
  EXPECT_EQ(heading_after("\r"), "exclusion page");
  EXPECT_EQ(heading_after("z\r"), "exclusion page");
  EXPECT_EQ(heading_after("\r0"), "exclusion page");
  EXPECT_EQ(heading_after("\rz"), "exclusion page");
  EXPECT_EQ(heading_after("\r\n"), "exclusion page");
}

TEST(Pages, ZeroAbortsFromBothPagesWithACleanScreen) {
  for (const std::string keys : {"0", "z0", "zz0"}) {
    const TempDir dir;
    const Bytes original = test_support::to_bytes(sample_record());
    const auto out = test_support::run_in_process(dir, keys, original);
    EXPECT_EQ(out.status, kStatusAborted);
    EXPECT_EQ(screens(out.output).back(), kClear);
    // An abort must leave the file byte for byte as it was.
    EXPECT_EQ(out.file, original);
  }
}

TEST(Pages, LettersOpenTheirEditorsInEitherCase) {
  const struct {
    std::string keys;
    std::string prompt;
  } cases[] = {
      {"a", "How many users will be listed? [1-99]\n"},
      {"G", "\nHow many points should user get of each written message? [0.0-100.0]\n"},
      {"h", "\nName and location of BBBS user file, max. 200 characters\n"},
      {"zP", "\nChoose the color for Bup-row [1-31] :"},
      {"zx", "\nChoose the color which will remain after bulletin has been viewed:\n"},
      {"\rc", "Enter name of person to exclude, enter to clear, max. 30 characters.\n"},
      // A key sent as two codes is two keys: 0 turns the page, P then opens slot 3.
      {std::string("\0P", 2), "\nChoose the color for Bup-row [1-31] :"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const TempDir dir;
    const auto out =
        test_support::run_in_process(dir, c.keys, test_support::to_bytes(sample_record()));
    // The keys stop right after the letter, so the editor's first read meets the end of input. The
    // prompt followed by that message therefore proves which editor was open.
    const std::string tail = c.prompt + "\nEnd of input, nothing saved.\n";
    // Without this check a shorter output would make the unsigned subtraction below wrap, and
    // substr would throw instead of the test failing cleanly.
    ASSERT_GE(out.output.size(), tail.size());
    EXPECT_EQ(out.output.substr(out.output.size() - tail.size()), tail);
  }
}

TEST(Pages, EditorsFromPage1ComeBackToPage1WithTheNewValue) {
  const TempDir dir;
  const auto out =
      test_support::run_in_process(dir, "g42\n0", test_support::to_bytes(sample_record()));
  const auto parts = screens(out.output);
  // Page 1, the editor, page 1 again and the final clear.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_NE(parts[2].find("G) Points given for each written message: 42.0\n"), std::string::npos);
  // A neighbouring value is checked as well, to show that the edit touched only its own field.
  EXPECT_NE(parts[2].find("B) Points given for each KB uploaded: 0.2\n"), std::string::npos);
}

// A dispatch that nested one call deeper for each page turn would risk running out of stack here.
TEST(Pages, AMillionPageTurnsEndWithTheAbort) {
  const TempDir dir;
  const std::string path = dir.file("zuno.cfg");
  test_support::write_file(path, test_support::to_bytes(sample_record()));
  std::string keys(1000000, 'z');
  keys.push_back('0');
  test_support::ScriptedTerminal terminal(keys);
  // Keeping the output would mean storing about a million screens; this test needs only the
  // counters.
  terminal.set_keep_output(false);
  console::Console console(terminal);
  io::PosixFileSystem files;
  io::PosixPathProbe probe;
  EXPECT_EQ(run({path}, console, files, probe), kStatusAborted);
  EXPECT_EQ(terminal.input_left(), 0u);
  // The total is one write for the first page, one for each of the 1000000 turns and one for the
  // closing clear.
  EXPECT_EQ(terminal.write_count(), 1000002u);
}

TEST(Pages, ExclusionLettersEditTheirEntryAndEnterSaves) {
  // The first Enter reaches the exclusion page, the letter opens an entry, the line feed ends the
  // name and the last Enter saves. In the last case the empty line clears entry 1, which held
  // Sysop.
  const struct {
    std::string keys;
    int entry;
    std::string name;
  } cases[] = {{"\rcAlexander\n\r", 3, "Alexander"},
               {"\rCBob\n\r", 3, "Bob"},
               {"\reJo\n\r", 5, "Jo"},
               {"\rA\n\r", 1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const test_support::TempDir dir;
    const auto out =
        test_support::run_in_process(dir, c.keys, test_support::to_bytes(sample_record()));
    // Has to stop the test on failure, because the file is dereferenced below.
    ASSERT_EQ(out.status, kStatusSaved);
    record::ConfigRecord saved;
    std::copy(out.file->begin(), out.file->end(), saved.bytes().begin());
    EXPECT_EQ(saved.text(record::excluded_name(c.entry)), c.name);
    // The page is drawn again with the new name before the save.
    const std::string line =
        std::string(1, static_cast<char>('A' + c.entry - 1)) + ") " + c.name + "\n";
    EXPECT_NE(out.output.rfind(line), std::string::npos);
  }
}

}  // namespace
}  // namespace vozodor::app
