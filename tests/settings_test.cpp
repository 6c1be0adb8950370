// The settings tables and their range tests, checked against the record and the editors' rules
// as stated, not as the code writes them.
#include "settings/settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace vozodor::settings {
namespace {

// Row i of the table is held against row i of the record layout, so both must keep the same order.
// The letter follows from the position too: row 6 must carry 'A' + 6, which is 'G'.
TEST(Settings, KeysAreTheRecordsFieldNamesInRecordOrder) {
  for (std::size_t i = 0; i < kGeneralSettings.size(); ++i) {
    SCOPED_TRACE(kGeneralSettings[i].key);
    EXPECT_EQ(kGeneralSettings[i].key, record::kLayout[i].name);
    EXPECT_EQ(kGeneralSettings[i].letter, static_cast<char>('A' + i));
    // The kind picks which member holds the offset; a kind other than integer or weight is read as
    // text. Comparing offsets as well as names catches a row with the right key that reads or
    // writes another field.
    const std::size_t offset =
        kGeneralSettings[i].kind == Kind::kInteger  ? kGeneralSettings[i].integer.offset
        : kGeneralSettings[i].kind == Kind::kWeight ? kGeneralSettings[i].real.offset
                                                    : kGeneralSettings[i].text.offset;
    EXPECT_EQ(offset, record::kLayout[i].offset);
  }
  std::set<std::string> colour_keys;
  for (const ColourRow& row : kColourRows) {
    colour_keys.insert(std::string(row.key));
    // A colour's key must be its label in lower case. The cast to unsigned char is needed because
    // std::tolower is undefined for negative char values.
    EXPECT_EQ(row.key, [&] {
      std::string lower(row.label);
      for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      return lower;
    }());
  }
  // A set drops duplicates, so a key used twice would leave fewer than eleven.
  EXPECT_EQ(colour_keys.size(), 11u);
}

TEST(Settings, TheWalkAsksGBeforeEAndF) {
  std::string letters;
  for (const GeneralSetting* s : walk_order()) {
    letters.push_back(s->letter);
  }
  // Only the order of asking differs from the table: G comes straight after D, while the rows
  // themselves stay in record order.
  EXPECT_EQ(letters, "ABCDGEFHI");
}

TEST(Settings, KeysFindTheirRowsInEitherCase) {
  EXPECT_EQ(general_setting_of_key('g')->key, "points_per_message");
  EXPECT_EQ(general_setting_of_key('I')->key, "bulletin_path");
  EXPECT_EQ(general_setting_of_key('J'), nullptr);
  EXPECT_EQ(general_setting_of_key('0'), nullptr);
  // The colour letters are tested at both ends: N is slot 1, X ten letters later is slot 11, and M
  // just before N has none.
  EXPECT_EQ(colour_slot_of_key('n'), 1);
  EXPECT_EQ(colour_slot_of_key('X'), 11);
  EXPECT_EQ(colour_slot_of_key('M'), std::nullopt);
  // Name entries count from 1, so E is entry 5 and F is already past the end.
  EXPECT_EQ(name_entry_of_key('e'), 5);
  EXPECT_EQ(name_entry_of_key('F'), std::nullopt);
  // 0xC1 is 'A' with the high bit set, so a lookup that dropped that bit would wrongly find an
  // entry.
  EXPECT_EQ(name_entry_of_key(0xC1), std::nullopt);  // an 8-bit letter is no letter here
}

TEST(Settings, RangeTests) {
  const float below_100 = std::nextafter(100.0f, 0.0f);
  const double inf = std::numeric_limits<double>::infinity();
  // Floats next above 100 lie about 0.0000076 apart, so 100.000001 rounds back to 100 while
  // 100.000004, past the halfway point, rounds up and is refused. 1e-50 is too small for a float
  // and becomes zero, but 0.0000001 stays above it.
  const struct {
    std::string name;
    bool accepted;
    bool expected;
  } cases[] = {
      {"list size 1", list_size_accepted(1), true},
      {"list size 99", list_size_accepted(99), true},
      {"list size 0", list_size_accepted(0), false},
      {"list size 100", list_size_accepted(100), false},
      {"list size -5", list_size_accepted(-5), false},
      {"positive 100.000001 rounds to 100", weight_accepted(Sign::kPositive, 100.000001), true},
      {"positive 100.000004", weight_accepted(Sign::kPositive, 100.000004), false},
      {"positive just below 100", weight_accepted(Sign::kPositive, below_100), true},
      {"positive -0.0", weight_accepted(Sign::kPositive, -0.0), true},
      {"positive -1e-50 rounds to -0", weight_accepted(Sign::kPositive, -1e-50), true},
      {"positive -0.1", weight_accepted(Sign::kPositive, -0.1), false},
      {"positive infinity", weight_accepted(Sign::kPositive, inf), false},
      {"negative -100", weight_accepted(Sign::kNegative, -100.0), true},
      {"negative -100.000001 is tested as typed", weight_accepted(Sign::kNegative, -100.000001),
       false},
      {"negative 1e-50 rounds to 0", weight_accepted(Sign::kNegative, 1e-50), true},
      {"negative 0.0000001", weight_accepted(Sign::kNegative, 0.0000001), false},
      {"negative -infinity", weight_accepted(Sign::kNegative, -inf), false},
      {"path of 199", path_fits(std::string(199, 'p')), true},
      {"path of 200", path_fits(std::string(200, 'p')), false},
      {"empty path", path_fits(""), true},
      {"name of 30", name_accepted(std::string(30, 'n')), true},
      {"name of 31", name_accepted(std::string(31, 'n')), false},
      {"colour 1", colour_accepted(1), true},
      {"colour 31", colour_accepted(31), true},
      {"colour 0", colour_accepted(0), false},
      {"colour 32", colour_accepted(32), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.accepted, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vozodor::settings
