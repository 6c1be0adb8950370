// The keys of the record, the forms of texts and reals that every kind shares, the judgement of
// a value by its kind's descriptor, and the descriptors gathered in the order of the kinds.
#include "ctl/fields.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "colour/palette.hpp"
#include "ctl/document_value.hpp"
#include "ctl/kinds/shared.hpp"
#include "io/text.hpp"
#include "settings/values.hpp"

namespace vozodor::ctl {

namespace {

// The place of a status in kStatusPrecedence; past its end for the others.
std::size_t rank(int status) {
  return static_cast<std::size_t>(
      std::find(kStatusPrecedence.begin(), kStatusPrecedence.end(), status) -
      kStatusPrecedence.begin());
}

// The keys' texts, each ended by a zero byte: a general setting's key is its field's name, a row
// colour's and an excluded name's their section's name, a dot and their member.
constexpr std::size_t kFieldCount = settings::kGeneralSettings.size() +
                                    settings::kColourRows.size() + settings::kNameEntries.size();
constexpr std::size_t kKeyRoom = 32;
struct KeyText {
  std::array<char, kKeyRoom> bytes{};
  std::size_t size = 0;
};

constexpr KeyText key_text(std::string_view section, std::string_view member) {
  KeyText t;
  for (const char c : section) {
    t.bytes[t.size++] = c;
  }
  if (!section.empty()) {
    t.bytes[t.size++] = '.';
  }
  for (const char c : member) {
    t.bytes[t.size++] = c;
  }
  return t;
}

constexpr std::array<KeyText, kFieldCount> kKeyTexts = [] {
  std::array<KeyText, kFieldCount> all{};
  std::size_t i = 0;
  for (const settings::GeneralSetting& s : settings::kGeneralSettings) {
    all[i++] = key_text("", s.key);
  }
  for (const settings::ColourRow& row : settings::kColourRows) {
    all[i++] = key_text("row_colours", row.key);
  }
  for (const settings::NameEntry& name : settings::kNameEntries) {
    all[i++] = key_text("excluded_names", name.key);
  }
  return all;
}();
static_assert(std::all_of(kKeyTexts.begin(), kKeyTexts.end(),
                          [](const KeyText& t) { return t.size < kKeyRoom; }),
              "every key and its zero byte fit kKeyRoom");

constexpr std::string_view key_of(std::size_t i) {
  return std::string_view(kKeyTexts[i].bytes.data(), kKeyTexts[i].size);
}

constexpr std::array<Field, kFieldCount> kFields = [] {
  std::array<Field, kFieldCount> all{};
  std::size_t i = 0;
  for (const settings::GeneralSetting& s : settings::kGeneralSettings) {
    Field& f = all[i];
    f.key = key_of(i++);
    f.kind = s.kind;
    f.section = Section::kGeneral;
    f.general = &s;
    f.integer = s.integer;
    f.range = s.range;
    f.real = s.real;
    f.sign = s.sign;
    f.text = s.text;
  }
  for (int slot = 1; slot <= record::kRowColourSlots; ++slot) {
    Field& f = all[i];
    f.key = key_of(i++);
    f.kind = settings::Kind::kColour;
    f.section = Section::kRowColours;
    f.text = record::row_colour(slot);
    f.slot = slot;
  }
  for (int entry = 1; entry <= record::kExcludedNameEntries; ++entry) {
    Field& f = all[i];
    f.key = key_of(i++);
    f.kind = settings::Kind::kName;
    f.section = Section::kExcludedNames;
    f.text = record::excluded_name(entry);
    f.entry = entry;
  }
  return all;
}();

// A number as a message names it; texts are quoted by their kind's refusal itself.
std::string named_number(const Field& f, const record::ConfigRecord& r) {
  return f.rules().text_field ? std::string() : f.rules().exact(f, r);
}

// The editors' judgement of a changed value; an unchanged one is not judged unless
// `judge_always`.
std::optional<Problem> verdict_on_change(const Field& f, const record::ConfigRecord& before,
                                         const record::ConfigRecord& after, bool allow_out_of_range,
                                         bool judge_always, std::optional<double> typed,
                                         const std::string& named_as) {
  if ((!judge_always && f.rules().same(f, before, after)) || allow_out_of_range) {
    return std::nullopt;
  }
  if (const std::optional<std::string> why = f.rules().refused(f, after, typed, named_as)) {
    return Problem{kRefused, std::string(f.key) + ": " + *why};
  }
  return std::nullopt;
}

}  // namespace

int worst_status(const std::vector<Problem>& problems) {
  int worst = kDone;
  for (const Problem& p : problems) {
    // The first problem is taken whatever its rank; a later one replaces it when its rank is
    // smaller. With one kRefused and one kUsage the answer is kUsage, in either order. An empty
    // list gives kDone.
    if (worst == kDone || rank(p.status) < rank(worst)) {
      worst = p.status;
    }
  }
  return worst;
}

std::span<const Field> fields() { return kFields; }

const Field* find_field(std::string_view key) {
  for (const Field& f : fields()) {
    if (f.key == key) {
      return &f;
    }
  }
  return nullptr;
}

StoredText read_text(const record::ConfigRecord& record, record::TextField field) {
  StoredText t;
  t.text = std::string(record.text(field));
  // A text that fills the whole width has no room for a zero byte, so it is unterminated and has
  // no tail.
  t.terminated = t.text.size() < field.width;
  if (t.terminated) {
    const auto* start = reinterpret_cast<const char*>(record.bytes().data()) + field.offset;
    // In an 8-byte field holding "ab", a zero, "cd" and three zeros, the text is "ab" and the 5
    // bytes behind the terminator are trimmed to the tail "cd".
    t.tail = trim_zeros(std::string(start + t.text.size() + 1, field.width - t.text.size() - 1));
  }
  return t;
}

std::optional<std::string> text_misfit(const StoredText& text, record::TextField field) {
  // A zero byte inside would end the text there when it is read back, and turn the rest into a
  // tail.
  if (text.text.find('\0') != std::string::npos) {
    return "a text holds no zero byte";
  }
  const std::size_t used = text.text.size() + (text.terminated ? 1 : 0);
  // An 8-byte field takes a terminated text of at most 7 bytes, and an unterminated one of exactly
  // 8: a shorter one would be ended by whatever zero byte came next.
  if (used > field.width || (!text.terminated && text.text.size() != field.width)) {
    return std::to_string(text.text.size()) +
           (text.terminated ? " bytes do not fit its " : " bytes do not fill its ") +
           std::to_string(field.width) + "-byte field";
  }
  return std::nullopt;
}

bool write_text(record::ConfigRecord& record, record::TextField field, const StoredText& text,
                bool write_tail) {
  const std::size_t used = text.text.size() + (text.terminated ? 1 : 0);
  // Everything is checked before the first byte is written, so false leaves the record as it was.
  if (text_misfit(text, field) || (write_tail && used + text.tail.size() > field.width)) {
    return false;
  }
  auto* start = reinterpret_cast<char*>(record.bytes().data()) + field.offset;
  std::copy(text.text.begin(), text.text.end(), start);
  if (text.terminated) {
    // Without write_tail nothing behind this byte changes: "abc" written over "hello" leaves the
    // 'o' behind the new terminator, where read_text finds it as the tail.
    start[text.text.size()] = '\0';
  }
  if (write_tail) {
    // Tails are kept without their trailing zeros, so the rest of the field is cleared first;
    // otherwise old bytes would show behind a shorter tail.
    std::fill(start + used, start + field.width, '\0');
    std::copy(text.tail.begin(), text.tail.end(), start + used);
  }
  return true;
}

// The text must give the same float when it is read as a double and then narrowed, which is how
// read_weight takes it from a document. Infinities and NaNs have no decimal form and give nothing;
// the callers fall back on bits_text.
std::optional<std::string> real_text(float value) {
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  char buffer[64];
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, shortest.ptr);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  // The bits are compared, not the values, so that a lost sign of zero would be noticed: -0.0 ==
  // 0.0 holds.
  if (std::bit_cast<std::uint32_t>(static_cast<float>(back)) !=
      std::bit_cast<std::uint32_t>(value)) {
    // Its shortest form rounds twice on the way back: write the value itself, which a double
    // holds exactly.
    const auto exact = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
    text.assign(buffer, exact.ptr);
  }
  // 3 comes out of to_chars as "3" and becomes "3.0"; "1e+20" has its 'e' and stays. Without the
  // point, a JSON reader would take the number for an integer, and "-0" would lose its sign.
  if (text.find_first_of(".e") == std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string bits_text(std::uint32_t bits) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
  std::string hex(buffer, end.ptr);
  return std::string(8 - hex.size(), '0') + hex;
}

std::string real_argument(std::uint32_t bits) {
  const std::optional<std::string> text = real_text(std::bit_cast<float>(bits));
  return text ? *text : "bits:" + bits_text(bits);
}

std::optional<std::uint32_t> bits_from_text(std::string_view hex) {
  if (hex.size() != 8) {
    return std::nullopt;
  }
  std::uint32_t bits = 0;
  const auto parsed = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
  if (parsed.ec != std::errc{} || parsed.ptr != hex.data() + hex.size()) {
    return std::nullopt;
  }
  return bits;
}

std::string range_text(const Field& field) { return field.rules().range(field); }

std::string get_text(const Field& field, const record::ConfigRecord& record) {
  return field.rules().exact(field, record);
}

std::optional<std::string> why_refused(const Field& field, const record::ConfigRecord& record) {
  // No typed value exists for a record as it stands, so a real is judged by the float it stores.
  return field.rules().refused(field, record, std::nullopt, named_number(field, record));
}

std::optional<Problem> judge_change(const Field& field, const record::ConfigRecord& before,
                                    const record::ConfigRecord& after, bool allow_out_of_range,
                                    bool judge_always, std::optional<double> typed) {
  // The value is named as it stands after the change, unlike in assign, which repeats the argument
  // as it was typed.
  return verdict_on_change(field, before, after, allow_out_of_range, judge_always, typed,
                           named_number(field, after));
}

std::optional<Problem> assign(const Field& field, std::string_view value,
                              record::ConfigRecord& record, bool allow_out_of_range,
                              bool judge_always) {
  // The parse function writes straight into record, and the judgement compares the two states, so
  // the old one has to be copied first. It is also what a refused value is rolled back to.
  const record::ConfigRecord before = record;
  std::optional<double> typed;
  if (std::optional<Problem> malformed = field.rules().parse(field, value, record, typed)) {
    // Nothing to undo here: the parse functions of the kinds store only after their own checks
    // have passed.
    return malformed;
  }
  std::optional<Problem> problem = verdict_on_change(field, before, record, allow_out_of_range,
                                                     judge_always, typed, std::string(value));
  if (problem) {
    record = before;
  }
  return problem;
}

std::string to_hex(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Shifting a negative char would give a negative index into the digits, so the byte is made
    // unsigned: 0xAB gives 10 and 11, "ab".
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 15]);
  }
  return hex;
}

std::optional<std::string> from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    // Each pair must be used up whole: "0x" stops after the zero and is refused, and so is a pair
    // with a blank or a sign in it.
    const auto parsed = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (parsed.ec != std::errc{} || parsed.ptr != hex.data() + i + 2) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

std::string trim_zeros(std::string bytes) {
  const std::size_t last = bytes.find_last_not_of('\0');
  bytes.resize(last == std::string::npos ? 0 : last + 1);
  return bytes;
}

namespace {

// Every kind's descriptor, in the order of settings::Kind.
template <std::size_t... kind>
constexpr std::array<const KindRules*, settings::kKindCount> descriptors(
    std::index_sequence<kind...>) {
  return {&kinds::Descriptor<static_cast<settings::Kind>(kind)>::rules...};
}
constexpr std::array<const KindRules*, settings::kKindCount> kKindRules =
    descriptors(std::make_index_sequence<settings::kKindCount>());

}  // namespace

const KindRules& rules_of(settings::Kind kind) {
  return *kKindRules[static_cast<std::size_t>(kind)];
}

// Looked up by kind on each call, so a Field can be copied freely and holds no pointer to its
// rules.
const KindRules& Field::rules() const { return rules_of(kind); }

}  // namespace vozodor::ctl
