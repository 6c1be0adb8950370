// The settings editors, run through the scripted console and checked on the record's bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "editors/name_editor.hpp"
#include "editors/number_editors.hpp"
#include "editors/path_editors.hpp"
#include "io/path_probe_posix.hpp"
#include "settings/values.hpp"
#include "support/drive.hpp"
#include "support/files.hpp"

namespace vozodor::editors {
namespace {

using console::Console;
using console::EndOfInput;
using record::ConfigRecord;
using test_support::ScriptedTerminal;

// The page-1 setting of a letter.
const settings::GeneralSetting& setting(char letter) {
  // The lookup's pointer is dereferenced unchecked, so the letter must be the key of a page-1
  // setting; the tests here pass 'A' to 'I'.
  return *settings::general_setting_of_key(static_cast<unsigned char>(letter));
}

// Runs one editor on a record with scripted input; gives the output.
template <typename Edit>
std::string drive(ConfigRecord& record, const std::string& input, Edit edit) {
  return test_support::drive(record, input, edit).output;
}

// Fixes the setting to 'A', so that the editor takes just the console and the record, as drive
// calls it.
void edit_users_listed(Console& console, ConfigRecord& record) {
  edit_integer(console, record, setting('A'));
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(ListSizeEditor, StoresTheFirstValueInRange) {
  // Each row holds the input lines, the number stored and how many lines are refused before it. In
  // the third row 0, 100, -5, the empty line and abc are refused, then 7 is stored. Numbers wrap
  // to 16 bits before the range test: 65537 becomes 1 and is stored, while 32867 becomes -32669
  // and is refused, so the 3 after it is taken.
  const struct {
    std::string lines;
    std::int16_t stored;
    std::size_t refusals;
  } cases[] = {
      {"1\n", 1, 0},         {"99\n", 99, 0},      {"0\n100\n-5\n\nabc\n7\n", 7, 5},
      {"12 users\n", 12, 0}, {"   12\n", 12, 0},   {"5.7\n", 5, 0},
      {"65537\n", 1, 0},     {"32867\n3\n", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    ConfigRecord r;
    const std::string out = drive(r, c.lines, edit_users_listed);
    EXPECT_EQ(r.users_listed(), c.stored);
    // The clear is part of the text counted, so a refusal counts only if the screen is cleared for
    // the next question.
    EXPECT_EQ(count(out, "\nInvalid value!\n\x1b[2J"), c.refusals);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the prompt.
    EXPECT_EQ(out.rfind("\x1b[2JHow many users will be listed? [1-99]\n", 0), 0u);
  }
}

// The 0 is refused and the input ends at the second prompt, so the 42 set beforehand must survive.
TEST(ListSizeEditor, EndOfInputStoresNothing) {
  ConfigRecord r;
  r.set_users_listed(42);
  const std::string out = drive(r, "0\n", edit_users_listed);
  EXPECT_EQ(r.users_listed(), 42);
  EXPECT_EQ(out,
            "\x1b[2JHow many users will be listed? [1-99]\n\nInvalid value!\n"
            "\x1b[2JHow many users will be listed? [1-99]\n<end>");
}

TEST(WeightEditors, RangeTestsOnTheSingleAndDoubleValue) {
  // Singles near 100 lie about 0.0000076 apart, so 100.000001 rounds to 100 and passes, while
  // 100.000004 rounds up to the next single and is refused. At zero, -1e-50 and 1e-50 become a
  // zero as singles and pass on either side. The -100 limit is tested on the double: -100.000001
  // is refused although its single is -100. Reading stops at the first character that does not
  // fit, so "2,5" gives 2, and d works as an exponent letter, so "1d1" gives 10.
  const struct {
    char key;
    std::string line;
    bool accepted;
    float stored;
  } cases[] = {
      {'B', "100", true, 100.0f},
      {'B', "100.000001", true, 100.0f},
      {'B', "100.000004", false, 0},
      {'B', "-0.1", false, 0},
      {'B', "1e400", false, 0},
      {'B', "2,5", true, 2.0f},
      {'B', "1d1", true, 10.0f},
      {'D', "", true, 0.0f},
      {'G', "letters", true, 0.0f},
      {'E', "0", true, 0.0f},
      {'E', "-1e-50", true, -0.0f},
      {'C', "-100", true, -100.0f},
      {'C', "-100.000001", false, 0},
      {'C', "0", true, 0.0f},
      {'C', "0.0000001", false, 0},
      {'F', "1e-50", true, 0.0f},
      {'F', "-1e400", false, 0},
      {'F', "-0.5", true, -0.5f},
      {'F', "-99.99999999", true, -100.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " \"" + c.line + "\"");
    EXPECT_EQ(settings::weight_accepted(setting(c.key).sign, settings::parse_real(c.line)),
              c.accepted);
    // A refused value ends with the range rule checked above; what the editor does on a refusal is
    // covered by the next test.
    if (!c.accepted) {
      continue;
    }
    ConfigRecord r;
    // A non-zero filler makes a stray write show up, even one that writes zeros.
    std::memset(r.bytes().data(), 0xAB, r.bytes().size());
    const ConfigRecord before = r;
    drive(r, c.line + "\n",
          [&](Console& con, ConfigRecord& rec) { edit_weight(con, rec, setting(c.key)); });
    // The order must follow the keys 'B' to 'G', because the key's distance from 'B' is the index:
    // 'D' gives 2, the points per call.
    const record::RealField fields[] = {record::kPointsPerKbUp,     record::kPointsPerKbDown,
                                        record::kPointsPerCall,     record::kPointsPerFileUp,
                                        record::kPointsPerFileDown, record::kPointsPerMessage};
    const record::RealField field = fields[c.key - 'B'];
    const float stored = r.real(field);
    // Comparing bytes tells -0.0 from 0.0, which == would treat as equal; the "-1e-50" row depends
    // on it.
    EXPECT_EQ(std::memcmp(&stored, &c.stored, 4), 0) << stored;
    // No byte outside the field changed.
    for (std::size_t i = 0; i < record::kRecordSize; ++i) {
      if (i < field.offset || i >= field.offset + 4) {
        ASSERT_EQ(r.bytes()[i], before.bytes()[i]) << "offset " << i;
      }
    }
  }
}

TEST(WeightEditors, RefusalClearsAndAsksAgainThenStoresTheBytes) {
  ConfigRecord r;
  const std::string out = drive(r, "101\n-0.5\n", [](Console& con, ConfigRecord& rec) {
    edit_weight(con, rec, setting('C'));
  });
  const std::string prompt =
      "\x1b[2J\nHow many points should user get of each downloaded KB? [-100.0-0.0]\n";
  EXPECT_EQ(out, prompt + "\nInvalid value!\n" + prompt);
  // The field of 'C' takes bytes 6 to 9. -0.5 as a single is 0xBF000000, stored with the lowest
  // byte first.
  EXPECT_EQ(std::vector<std::uint8_t>(r.bytes().begin() + 6, r.bytes().begin() + 10),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0xBF}));
}

TEST(WeightEditors, EndOfInputStoresNothing) {
  ConfigRecord r;
  r.set_real(record::kPointsPerCall, 7.0f);
  drive(r, "", [](Console& con, ConfigRecord& rec) { edit_weight(con, rec, setting('D')); });
  EXPECT_EQ(r.real(record::kPointsPerCall), 7.0f);
}

// Gives each test a fresh folder with one existing file and one name that is not there, and a
// record that both run helpers share. Runs within a test therefore build on each other's result
// unless the test clears the record in between.
class PathEditors : public ::testing::Test {
 protected:
  PathEditors() { test_support::write_file(existing_, {'u', 's', 'e', 'r', 's'}); }
  std::string run_user(const std::string& input) {
    return drive(record_, input, [this](Console& c, ConfigRecord& r) {
      edit_user_file_path(c, r, probe_, setting('H'));
    });
  }
  std::string run_bulletin(const std::string& input) {
    return drive(record_, input, [this](Console& c, ConfigRecord& r) {
      edit_bulletin_path(c, r, probe_, setting('I'));
    });
  }
  // Must stay above the two paths, since members are initialised in declaration order and both
  // paths are built from this folder.
  test_support::TempDir dir_;
  std::string existing_ = dir_.file("USERS.DAT");
  std::string missing_ = dir_.file("NOPE.DAT");
  io::PosixPathProbe probe_;
  ConfigRecord record_;
};

const std::string kUserPrompt =
    "\x1b[2J\nName and location of BBBS user file, max. 200 characters\n";
const std::string kBulletinPrompt =
    "\x1b[2J\nName and location of the bulletin file, max. 200 characters\n";

std::string missing_question(const std::string& path) {
  return "\nFile " + path + " doesn't exist!\n Press c to continue or any other key to re-enter.\n";
}
std::string overwrite_warning(const std::string& path) {
  return "\nFile " + path +
         " already exist!\nThis file will be overwritten NOW!\nPress c to continue or any other "
         "key to re-enter.\n";
}

TEST_F(PathEditors, UserFileThatExistsIsStoredAtOnce) {
  EXPECT_EQ(run_user(existing_ + "\n"), kUserPrompt);
  EXPECT_EQ(record_.text(record::kUserFilePath), existing_);
}

TEST_F(PathEditors, MissingUserFileIsKeptOnlyOnC) {
  // The key follows the path's line directly, with no line end of its own.
  for (const std::string key : {"c", "C"}) {
    record_.clear();
    EXPECT_EQ(run_user(missing_ + "\n" + key), kUserPrompt + missing_question(missing_));
    EXPECT_EQ(record_.text(record::kUserFilePath), missing_);
  }
  // Any of these keys brings the prompt back, where the input runs out with nothing stored.
  for (const std::string key : {"\r", "\x1b", "y", "n"}) {
    record_.clear();
    EXPECT_EQ(run_user(missing_ + "\n" + key),
              kUserPrompt + missing_question(missing_) + kUserPrompt + test_support::kEnded);
    EXPECT_EQ(record_.text(record::kUserFilePath), "");
  }
  // An empty line is asked about like a missing file, and c stores it. The path starts at byte 26,
  // so the terminator replaces the 'o' of "old" and the 'l' stays at byte 27.
  record_.set_text(record::kUserFilePath, "old");
  EXPECT_EQ(run_user("\nc"), kUserPrompt + missing_question(""));
  EXPECT_EQ(record_.text(record::kUserFilePath), "");
  EXPECT_EQ(record_.bytes()[27], 'l');
}

TEST_F(PathEditors, EndOfInputAtTheQuestionStoresNothing) {
  EXPECT_EQ(run_user(missing_ + "\n"),
            kUserPrompt + missing_question(missing_) + test_support::kEnded);
  EXPECT_EQ(record_.text(record::kUserFilePath), "");
}

TEST_F(PathEditors, LengthLimitLeavesRoomForTheTerminator) {
  const std::string folder = dir_.path() + "/";
  // The field has 200 bytes, 26 to 225, including the terminating zero, so 199 characters is the
  // longest path stored.
  for (const std::size_t length : {199u, 200u, 201u, 5000u}) {
    SCOPED_TRACE(length);
    record_.clear();
    // The folder's own name must be shorter than the smallest length here, or the unsigned
    // subtraction would wrap.
    const std::string path = folder + std::string(length - folder.size(), 'p');
    // The c answers the missing-file question, which a path that is too long never reaches.
    const std::string out = run_user(path + "\n" + (length <= 199 ? "c" : ""));
    if (length <= 199) {
      EXPECT_EQ(out, kUserPrompt + missing_question(path));
      EXPECT_EQ(record_.text(record::kUserFilePath), path);
    } else {
      EXPECT_EQ(out, kUserPrompt + "\nName is too long!\n" + kUserPrompt + test_support::kEnded);
      EXPECT_EQ(record_.text(record::kUserFilePath), "");
      EXPECT_EQ(record_.bytes()[226], 0);  // the bulletin path is untouched
    }
  }
}

TEST_F(PathEditors, MissingBulletinIsCreatedEmpty) {
  EXPECT_EQ(run_bulletin(missing_ + "\n"), kBulletinPrompt);
  EXPECT_EQ(record_.text(record::kBulletinPath), missing_);
  // The fixture never writes this file, so the editor made it, without asking first.
  EXPECT_EQ(test_support::read_file(missing_), test_support::Bytes{});
}

TEST_F(PathEditors, ExistingBulletinIsWarnedAboutAndKeptUnchanged) {
  EXPECT_EQ(run_bulletin(existing_ + "\nC"), kBulletinPrompt + overwrite_warning(existing_));
  EXPECT_EQ(record_.text(record::kBulletinPath), existing_);
  // Accepting the warning stores the path and leaves the file's five bytes alone.
  EXPECT_EQ(test_support::read_file(existing_), (test_support::Bytes{'u', 's', 'e', 'r', 's'}));
  record_.clear();
  EXPECT_EQ(run_bulletin(existing_ + "\nx"), kBulletinPrompt + overwrite_warning(existing_) +
                                                 kBulletinPrompt + test_support::kEnded);
  EXPECT_EQ(record_.text(record::kBulletinPath), "");
}

TEST_F(PathEditors, BulletinThatCannotBeCreatedIsAskedAgain) {
  const std::string in_missing_folder = dir_.file("no/such/BULLETIN.TXT");
  // Two failures in one run: the empty name, which leaves a gap in the message, then a file whose
  // parent folder does not exist.
  EXPECT_EQ(run_bulletin("\n" + in_missing_folder + "\n"),
            kBulletinPrompt + "\nCan't create file !" + kBulletinPrompt + "\nCan't create file " +
                in_missing_folder + "!" + kBulletinPrompt + test_support::kEnded);
  EXPECT_EQ(record_.text(record::kBulletinPath), "");
}

TEST_F(PathEditors, StoringAShorterPathKeepsTheOldTail) {
  record_.set_text(record::kBulletinPath, std::string(50, 'L'));
  run_bulletin(existing_ + "\nc");
  EXPECT_EQ(record_.text(record::kBulletinPath), existing_);
  // The first byte after the new terminator still belongs to the old 50 letters. This needs
  // existing_ to be at most 48 characters long, so the temporary folder's path must be short.
  EXPECT_EQ(record_.bytes()[226 + existing_.size() + 1], 'L');
  EXPECT_EQ(record_.bytes()[226 + 50], 0);
}

TEST_F(PathEditors, FormatDirectivesInAPathAreShownAsTyped) {
  // The name would change or break the output if it were ever used as a format string.
  const std::string path = dir_.file("%s%n%x");
  EXPECT_EQ(run_user(path + "\nc"), kUserPrompt + missing_question(path));
  EXPECT_EQ(record_.text(record::kUserFilePath), path);
}

const std::string kNamePrompt =
    "Enter name of person to exclude, enter to clear, max. 30 characters.\n";

TEST(NameEditor, StoresUpToThirtyCharacters) {
  ConfigRecord r;
  const std::string thirty(30, 'n');
  EXPECT_EQ(
      drive(r, thirty + "\n", [](Console& c, ConfigRecord& rec) { edit_excluded_name(c, rec, 2); }),
      kNamePrompt);
  EXPECT_EQ(r.text(record::excluded_name(2)), thirty);
  // The names on either side must stay empty, which shows that the write stayed within its own
  // slot.
  EXPECT_EQ(r.text(record::excluded_name(1)), "");
  EXPECT_EQ(r.text(record::excluded_name(3)), "");
}

TEST(NameEditor, LongerNameIsRefusedBelowWithoutAClear) {
  ConfigRecord r;
  r.set_text(record::excluded_name(1), "Keep");
  const std::string long_name(31, 'm');
  const std::string out = drive(
      r, long_name + "\n", [](Console& c, ConfigRecord& rec) { edit_excluded_name(c, rec, 1); });
  // The refusal repeats the whole name, and the prompt follows it directly with no clear sequence
  // between them.
  EXPECT_EQ(out, kNamePrompt + "Name " + long_name +
                     " is longer than 30 characters! Please re-enter.\n" + kNamePrompt +
                     test_support::kEnded);
  EXPECT_EQ(r.text(record::excluded_name(1)), "Keep");
}

TEST(NameEditor, ShorterNameKeepsTheOldTailAndBlanksAreAName) {
  ConfigRecord r;
  r.set_text(record::excluded_name(5), "Alexander");
  drive(r, "Bob\n", [](Console& c, ConfigRecord& rec) { edit_excluded_name(c, rec, 5); });
  // The explicit length keeps the zeros inside the literal. "Bob" and its terminator cover the
  // four letters "Alex", leaving "ander" and the old terminator: 4 + 5 + 1 = 10 bytes.
  const std::string expected("Bob\0ander\0", 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes().data()) + 1174, 10), expected);

  drive(r, "   \n", [](Console& c, ConfigRecord& rec) { edit_excluded_name(c, rec, 5); });
  EXPECT_EQ(r.text(record::excluded_name(5)), "   ");

  drive(r, "\n", [](Console& c, ConfigRecord& rec) { edit_excluded_name(c, rec, 5); });
  EXPECT_EQ(r.text(record::excluded_name(5)), "");
  // Clearing writes just the terminator at byte 1174, so the second of the three blanks stays
  // behind it.
  EXPECT_EQ(r.bytes()[1175], ' ');
}

}  // namespace
}  // namespace vozodor::editors
