// Every setting of the record once: its key (the record's field name), its letter, its page text,
// its editor's prompt, its accepted range and its place in the first-run walk. Page 1, the colour
// page, the exclusion page, the dispatch, the walk, the editors and the companion command read
// these tables; the range tests are plain functions, callable without a console.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "record/config_record.hpp"

namespace vozodor::settings {

// Every kind of setting, the one list of them: each has its editor, its page text, its range
// and its forms in the companion's arguments and documents. A setting of a kind is a row of the
// tables below; a new kind is a line here (before kEnd), its row of the editor's table of kinds,
// which the compiler checks for its order, and its descriptor's file in ctl/kinds/, without
// which the companion does not link.
enum class Kind {
  kInteger,   // an integer that int16 holds, in its setting's range
  kWeight,    // a real, stored in single precision
  kUserFile,  // a path that should name a file that exists
  kBulletin,  // a path where the bulletin is written
  kColour,    // a row colour: a palette entry's sequence, or nothing
  kName,      // an excluded user name
  kEnd,       // no kind: the count of those above
};
inline constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::kEnd);

// Whether a table by kind lists the kinds in the order of Kind, each once.
template <typename Table>
constexpr bool in_kind_order(const Table& table) {
  std::size_t i = 0;
  for (const auto& row : table) {
    if (static_cast<std::size_t>(row.kind) != i++) {
      return false;
    }
  }
  return i == kKindCount;
}

// A weight gives points (0.0 to 100.0) or takes them (-100.0 to 0.0).
enum class Sign { kPositive, kNegative };

// The values an integer setting accepts, both included.
struct IntegerRange {
  std::int16_t least;
  std::int16_t most;
};

// The accepted values, each tested by one function that the editors and the companion call.
inline constexpr std::int16_t kFewestUsers = 1;
inline constexpr std::int16_t kMostUsers = 99;
inline constexpr IntegerRange kListSizes{kFewestUsers, kMostUsers};

struct GeneralSetting {
  char letter;           // its line and key on page 1
  std::string_view key;  // the record's field name
  const char* label;     // page 1's line after "A) " up to the value
  const char* prompt;    // what its editor asks
  Kind kind;
  int walk_step;                   // 1 to 9: when the first-run walk asks it
  record::IntegerField integer{};  // an integer's field
  IntegerRange range{};            // an integer's accepted values
  record::RealField real{};        // a weight's field
  Sign sign = Sign::kPositive;     // a weight's sign
  record::TextField text{};        // a path's field
};

// The nine general settings in record order, which is page 1's order.
inline constexpr std::array<GeneralSetting, 9> kGeneralSettings{{
    {.letter = 'A',
     .key = "users_listed",
     .label = "Users listed: ",
     .prompt = "How many users will be listed? [1-99]\n",
     .kind = Kind::kInteger,
     .walk_step = 1,
     .integer = record::kUsersListed,
     .range = kListSizes},
    {.letter = 'B',
     .key = "points_per_kb_up",
     .label = "Points given for each KB uploaded: ",
     .prompt = "\nHow many points should user get of each uploaded KB? [0.0-100.0]\n",
     .kind = Kind::kWeight,
     .walk_step = 2,
     .real = record::kPointsPerKbUp,
     .sign = Sign::kPositive},
    {.letter = 'C',
     .key = "points_per_kb_down",
     .label = "Points taken for each KB downloaded: ",
     .prompt = "\nHow many points should user get of each downloaded KB? [-100.0-0.0]\n",
     .kind = Kind::kWeight,
     .walk_step = 3,
     .real = record::kPointsPerKbDown,
     .sign = Sign::kNegative},
    {.letter = 'D',
     .key = "points_per_call",
     .label = "Points given for each call to BBS: ",
     .prompt = "\nHow many points should user get of each call? [0.0-100.0]\n",
     .kind = Kind::kWeight,
     .walk_step = 4,
     .real = record::kPointsPerCall,
     .sign = Sign::kPositive},
    {.letter = 'E',
     .key = "points_per_file_up",
     .label = "Points given for each file uploaded: ",
     .prompt = "\nHow many points should user get of each uploaded file? [0.0-100.0]\n",
     .kind = Kind::kWeight,
     .walk_step = 6,
     .real = record::kPointsPerFileUp,
     .sign = Sign::kPositive},
    {.letter = 'F',
     .key = "points_per_file_down",
     .label = "Points taken for each file downloaded: ",
     .prompt = "\nHow many points should user get of each downloaded file? [-100.0-0.0]\n",
     .kind = Kind::kWeight,
     .walk_step = 7,
     .real = record::kPointsPerFileDown,
     .sign = Sign::kNegative},
    {.letter = 'G',
     .key = "points_per_message",
     .label = "Points given for each written message: ",
     .prompt = "\nHow many points should user get of each written message? [0.0-100.0]\n",
     .kind = Kind::kWeight,
     .walk_step = 5,
     .real = record::kPointsPerMessage,
     .sign = Sign::kPositive},
    {.letter = 'H',
     .key = "user_file_path",
     .label = "BBBS user file: ",
     .prompt = "\nName and location of BBBS user file, max. 200 characters\n",
     .kind = Kind::kUserFile,
     .walk_step = 8,
     .text = record::kUserFilePath},
    {.letter = 'I',
     .key = "bulletin_path",
     .label = "Bulletin name: ",
     .prompt = "\nName and location of the bulletin file, max. 200 characters\n",
     .kind = Kind::kBulletin,
     .walk_step = 9,
     .text = record::kBulletinPath},
}};

struct ColourRow {
  char letter;            // its line and key on the colour page
  std::string_view key;   // "row_colours." and this
  const char* label;      // the row's name in the bulletin
  const char* page_text;  // the colour page's line behind the colour
  const char* prompt;     // what the colour editor asks
};

// The eleven row colours in slot order: slot k is row k - 1.
inline constexpr std::array<ColourRow, record::kRowColourSlots> kColourRows{{
    {'N', "fup", "FUP", "This is the color used in FUP-row\n",
     "\nChoose the color for Fup-row [1-31] :"},
    {'O', "fdown", "FDOWN", "This is the color used in FDOWN-row\n",
     "\nChoose the color for Fdown-row [1-31] :"},
    {'P', "bup", "BUP", "This is the color used in BUP-row\n",
     "\nChoose the color for Bup-row [1-31] :"},
    {'Q', "bdown", "BDOWN", "This is the color used in BDOWN-row\n",
     "\nChoose the color for Bdown-row [1-31] :"},
    {'R', "calls", "CALLS", "This is the color used in CALLS-row\n",
     "\nChoose the color for Calls-row [1-31] :"},
    {'S', "msg", "MSG", "This is the color used in MSG-row\n",
     "\nChoose the color for Msgs-row [1-31] :"},
    {'T', "name", "NAME", "This is the color used in NAME-row\n",
     "\nChoose the color for Name-row [1-31] :"},
    {'U', "rank", "RANK", "This is the color used in RANK-row\n",
     "\nChoose the color for Rank-row [1-31] :"},
    {'V', "line", "LINE", "This is the color used in LINE-row\n",
     "\nChoose the color for separator lines [1-31] :"},
    {'W', "points", "POINTS", "This is the color used in POINTS-row\n",
     "\nChoose the color for Points-row [1-31] :"},
    {'X', "end", "END", "This is the color used as END-color\n\n",
     "\nChoose the color which will remain after bulletin has been viewed:\n"},
}};

struct NameEntry {
  char letter;           // its line and key on the exclusion page
  std::string_view key;  // "excluded_names." and this
};

// The five excluded names in entry order: entry k is row k - 1.
inline constexpr std::array<NameEntry, record::kExcludedNameEntries> kNameEntries{{
    {'A', "1"},
    {'B', "2"},
    {'C', "3"},
    {'D', "4"},
    {'E', "5"},
}};

// The largest magnitude of a weight.
inline constexpr double kWeightLimit = 100.0;
// A path field holds this many characters and its terminator; both paths have the same room.
inline constexpr std::size_t kPathRoom = record::kUserFilePath.width - 1;
static_assert(record::kBulletinPath.width == record::kUserFilePath.width);
inline constexpr std::size_t kLongestName = 30;
inline constexpr std::int16_t kFirstColour = 1;
inline constexpr std::int16_t kLastColour = 31;  // the one number without a sequence: none

bool integer_accepted(IntegerRange range, std::int16_t n);
bool list_size_accepted(std::int16_t n);  // the range of `users_listed`
// `d` is the value as parsed in double precision; the stored value is its single-precision
// rounding. The bounds look at that, except the lower bound of a negative weight, which looks
// at the value as typed.
bool weight_accepted(Sign sign, double d);
bool path_fits(std::string_view path);
bool name_accepted(std::string_view name);
bool colour_accepted(std::int16_t number);

// Gives the upper-case letter when the key is a letter from `first` to `last` in either case.
constexpr char letter_in(unsigned char key, char first, char last) {
  const auto upper = static_cast<char>(key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key);
  return upper >= first && upper <= last ? upper : '\0';
}

// The general setting of a page-1 key in either case, if it has one.
const GeneralSetting* general_setting_of_key(unsigned char key);

// The general settings in the order the first-run walk asks them.
std::array<const GeneralSetting*, kGeneralSettings.size()> walk_order();

// The row colour slot (1 to 11) of a colour-page key in either case, if it has one.
std::optional<int> colour_slot_of_key(unsigned char key);

// The excluded-name entry (1 to 5) of an exclusion-page key in either case, if it has one.
std::optional<int> name_entry_of_key(unsigned char key);

}  // namespace vozodor::settings
