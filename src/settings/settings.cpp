// The range tests of the settings and the lookups by key.
#include "settings/settings.hpp"

namespace vozodor::settings {

namespace {

// Gives a key's row counted from 1, not 0: on page 1 'c' becomes 'C', and 'C' - 'A' + 1 = 3. This
// subtraction is right only while a table's letters have no gap, which the assertion below holds
// for the three tables used here.
template <typename Table>
std::optional<int> row_of_key(const Table& table, unsigned char key) {
  const char letter = letter_in(key, table.front().letter, table.back().letter);
  if (letter == '\0') {
    return std::nullopt;
  }
  return letter - table.front().letter + 1;
}

// The tables' letters follow one another, so that a key's row is its distance from the first.
template <typename Table>
constexpr bool letters_follow(const Table& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].letter != static_cast<char>(table.front().letter + static_cast<int>(i))) {
      return false;
    }
  }
  return true;
}
static_assert(letters_follow(kGeneralSettings) && letters_follow(kColourRows) &&
              letters_follow(kNameEntries));

// Nine steps, each from 1 to 9 and none repeated, must cover all nine, so `walk_order` fills every
// place and leaves no null pointer. `seen` has one element more than the table so that a step is
// its own index.
constexpr bool walk_steps_are_a_permutation() {
  std::array<bool, kGeneralSettings.size() + 1> seen{};
  for (const GeneralSetting& s : kGeneralSettings) {
    // The range tests come first, since they keep the step from indexing outside `seen`.
    if (s.walk_step < 1 || s.walk_step > static_cast<int>(kGeneralSettings.size()) ||
        seen[static_cast<std::size_t>(s.walk_step)]) {
      return false;
    }
    seen[static_cast<std::size_t>(s.walk_step)] = true;
  }
  return true;
}
static_assert(walk_steps_are_a_permutation(), "every general setting has its own walk step");

// The prompts keep the editors' words, ranges included: each range they write is the one that
// its constants hold. A number as the prompts write it, and a text made of such pieces.
struct PromptText {
  // Appending tests no bound: these texts are built only while compiling, where a write past the
  // end is an error.
  std::array<char, 48> bytes{};
  std::size_t size = 0;
  constexpr PromptText& operator<<(std::string_view text) {
    for (const char c : text) {
      bytes[size++] = c;
    }
    return *this;
  }
  // Digits come out lowest first and are copied backwards: -100 writes "-", gathers 0, 0, 1 and
  // appends "100". The do loop runs once even for 0, which gives "0".
  constexpr PromptText& operator<<(long n) {
    if (n < 0) {
      *this << "-";
      n = -n;
    }
    char digits[20]{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count > 0) {
      bytes[size++] = digits[--count];
    }
    return *this;
  }
  constexpr std::string_view view() const { return std::string_view(bytes.data(), size); }
};

constexpr bool mentions(std::string_view prompt, const PromptText& part) {
  return prompt.find(part.view()) != std::string_view::npos;
}

constexpr long kWholeWeightLimit = static_cast<long>(kWeightLimit);
// A limit with a fraction would be cut by the cast, and the prompts would be compared with the
// wrong number.
static_assert(kWholeWeightLimit == kWeightLimit);

constexpr bool general_prompts_name_their_ranges() {
  for (const GeneralSetting& s : kGeneralSettings) {
    PromptText range;
    if (s.kind == Kind::kInteger) {
      range << "[" << s.range.least << "-" << s.range.most << "]";
    } else if (s.kind == Kind::kWeight && s.sign == Sign::kPositive) {
      range << "[0.0-" << kWholeWeightLimit << ".0]";
    } else if (s.kind == Kind::kWeight) {
      range << "[" << -kWholeWeightLimit << ".0-0.0]";
    } else {
      // The prompt's number is the field's width, its terminator's byte counted.
      range << "max. " << static_cast<long>(s.text.width) << " characters";
    }
    if (!mentions(s.prompt, range)) {
      return false;
    }
  }
  return true;
}
static_assert(general_prompts_name_their_ranges(),
              "each prompt of page 1 writes the range its setting accepts");

constexpr bool colour_prompts_name_the_palette() {
  PromptText range;
  range << "[" << kFirstColour << "-" << kLastColour << "]";
  for (const ColourRow& row : kColourRows) {
    // A prompt without '[' passes, as that of row X does.
    if (std::string_view(row.prompt).find('[') != std::string_view::npos &&
        !mentions(row.prompt, range)) {
      return false;
    }
  }
  return true;
}
static_assert(colour_prompts_name_the_palette(),
              "each colour prompt that writes a range writes the palette's numbers");

}  // namespace

bool integer_accepted(IntegerRange range, std::int16_t n) {
  return n >= range.least && n <= range.most;
}

bool list_size_accepted(std::int16_t n) { return integer_accepted(kListSizes, n); }

// A positive weight is judged after rounding, so 100.000001 passes as 100.0f. For a negative one
// -100.000001 is refused before rounding would hide the excess. NaN fails in both branches, as its
// comparisons are false.
bool weight_accepted(Sign sign, double d) {
  if (sign == Sign::kPositive) {
    const auto s = static_cast<float>(d);
    return s >= 0.0f && s <= static_cast<float>(kWeightLimit);
  }
  if (d < -kWeightLimit) {
    return false;
  }
  return static_cast<float>(d) <= 0.0f;
}

// 199 bytes pass and 200 do not, which leaves room for the zero byte that `set_text` writes. An
// empty path passes.
bool path_fits(std::string_view path) { return path.size() <= kPathRoom; }

bool name_accepted(std::string_view name) { return name.size() <= kLongestName; }

bool colour_accepted(std::int16_t number) {
  return number >= kFirstColour && number <= kLastColour;
}

// The pointer leads into the constant table, so it stays valid and the caller frees nothing; null
// means the key has no setting.
const GeneralSetting* general_setting_of_key(unsigned char key) {
  const std::optional<int> row = row_of_key(kGeneralSettings, key);
  return row ? &kGeneralSettings[static_cast<std::size_t>(*row - 1)] : nullptr;
}

// Steps count from 1 and places from 0: G, step 5, lands in place 4, ahead of E, step 6, in place
// 5.
std::array<const GeneralSetting*, kGeneralSettings.size()> walk_order() {
  std::array<const GeneralSetting*, kGeneralSettings.size()> order{};
  for (const GeneralSetting& s : kGeneralSettings) {
    order[static_cast<std::size_t>(s.walk_step - 1)] = &s;
  }
  return order;
}

// 'n' gives 1 and 'X' gives 11, the numbers that `record::row_colour` takes.
std::optional<int> colour_slot_of_key(unsigned char key) { return row_of_key(kColourRows, key); }

std::optional<int> name_entry_of_key(unsigned char key) { return row_of_key(kNameEntries, key); }

}  // namespace vozodor::settings
