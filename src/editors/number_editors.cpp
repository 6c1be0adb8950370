// Prompts, range tests and storing of the numeric settings of page 1.
#include "editors/number_editors.hpp"

#include <array>
#include <cassert>

#include "console/parse.hpp"

namespace vozodor::editors {

namespace {

enum class Sign { kPositive, kNegative };

struct WeightEditor {
  record::RealField field;
  const char* prompt;
  Sign sign;
};

// Keys B to G in page order; the fields follow the record.
constexpr std::array<WeightEditor, 6> kWeightEditors{{
    {record::kPointsPerKbUp, "\nHow many points should user get of each uploaded KB? [0.0-100.0]\n",
     Sign::kPositive},
    {record::kPointsPerKbDown,
     "\nHow many points should user get of each downloaded KB? [-100.0-0.0]\n", Sign::kNegative},
    {record::kPointsPerCall, "\nHow many points should user get of each call? [0.0-100.0]\n",
     Sign::kPositive},
    {record::kPointsPerFileUp,
     "\nHow many points should user get of each uploaded file? [0.0-100.0]\n", Sign::kPositive},
    {record::kPointsPerFileDown,
     "\nHow many points should user get of each downloaded file? [-100.0-0.0]\n", Sign::kNegative},
    {record::kPointsPerMessage,
     "\nHow many points should user get of each written message? [0.0-100.0]\n", Sign::kPositive},
}};

const WeightEditor& weight_editor(char key) {
  assert(key >= 'B' && key <= 'G');
  return kWeightEditors[static_cast<std::size_t>(key - 'B')];
}

}  // namespace

void edit_users_listed(console::Console& console, record::ConfigRecord& record) {
  for (;;) {
    console.clear_screen();
    console.print("How many users will be listed? [1-99]\n");
    const std::int16_t n = console::parse_int(console.read_line());
    if (n >= 1 && n <= 99) {
      record.set_users_listed(n);
      return;
    }
    console.print("\nInvalid value!\n");
  }
}

bool weight_accepted(char key, double d) {
  // The stored value is the single-precision one; the bounds look at it, except the lower bound
  // of a negative weight, which looks at the value as typed.
  if (weight_editor(key).sign == Sign::kPositive) {
    const auto s = static_cast<float>(d);
    return s >= 0.0f && s <= 100.0f;
  }
  if (d < -100.0) {
    return false;
  }
  return static_cast<float>(d) <= 0.0f;
}

void edit_weight(console::Console& console, record::ConfigRecord& record, char key) {
  const WeightEditor& editor = weight_editor(key);
  for (;;) {
    console.clear_screen();
    console.write(editor.prompt);
    const double d = console::parse_real(console.read_line());
    if (weight_accepted(key, d)) {
      record.set_real(editor.field, static_cast<float>(d));
      return;
    }
    console.print("\nInvalid value!\n");
  }
}

}  // namespace vozodor::editors
