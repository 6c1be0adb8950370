// The keys of the record, and the descriptor of each kind: the exact forms of its values in
// arguments and documents, and the editors' judgement of them.
#include "ctl/fields.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "colour/palette.hpp"
#include "ctl/document_value.hpp"
#include "io/text.hpp"
#include "settings/values.hpp"

namespace vozodor::ctl {

namespace {

int rank(int status) {
  switch (status) {
    case kUsage:
      return 0;
    case kMissing:
      return 1;
    case kBusy:
      return 2;
    case kRefused:
      return 3;
    case kIoError:
      return 4;
    default:
      return 5;
  }
}

std::vector<Field> make_fields() {
  std::vector<Field> all;
  for (const settings::GeneralSetting& s : settings::kGeneralSettings) {
    Field f;
    f.key = std::string(s.key);
    f.kind = s.kind;
    f.general = &s;
    f.integer = s.integer;
    f.range = s.range;
    f.real = s.real;
    f.sign = s.sign;
    f.text = s.text;
    all.push_back(f);
  }
  for (int slot = 1; slot <= record::kRowColourSlots; ++slot) {
    Field f;
    f.key =
        "row_colours." + std::string(settings::kColourRows[static_cast<std::size_t>(slot - 1)].key);
    f.kind = settings::Kind::kColour;
    f.text = record::row_colour(slot);
    f.slot = slot;
    all.push_back(f);
  }
  for (int entry = 1; entry <= record::kExcludedNameEntries; ++entry) {
    Field f;
    f.key = "excluded_names." +
            std::string(settings::kNameEntries[static_cast<std::size_t>(entry - 1)].key);
    f.kind = settings::Kind::kName;
    f.text = record::excluded_name(entry);
    f.entry = entry;
    all.push_back(f);
  }
  return all;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A whole argument that is a decimal real as the editors read it, with nothing before or after
// it: the editors' own scanner, which must take every byte.
bool is_decimal_real(std::string_view text) {
  const settings::RealScan scan = settings::scan_real(text);
  return scan.begin == 0 && scan.any_digit && scan.end == text.size();
}

// A whole argument that is a decimal integer; its value when it is one.
std::optional<long> whole_integer(std::string_view text) {
  std::size_t i = text.size() > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size() || text.size() - i > 12 ||
      !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), is_digit)) {
    return std::nullopt;
  }
  long value = 0;
  for (; i < text.size(); ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -value : value;
}

std::string quoted(std::string_view text) {
  std::string q = "\"";
  for (const char c : text.substr(0, io::kLongestEcho)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      q += "\\x";
      q.push_back(kHex[b >> 4]);
      q.push_back(kHex[b & 15]);
    } else if (c == '"' || c == '\\') {
      q.push_back('\\');
      q.push_back(c);
    } else {
      q.push_back(c);
    }
  }
  return q + (text.size() > io::kLongestEcho ? "...\"" : "\"");
}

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
    return Problem{kRefused, f.key + ": " + *why};
  }
  return std::nullopt;
}

}  // namespace

int worst_status(const std::vector<Problem>& problems) {
  int worst = kDone;
  for (const Problem& p : problems) {
    if (worst == kDone || rank(p.status) < rank(worst)) {
      worst = p.status;
    }
  }
  return worst;
}

const std::vector<Field>& fields() {
  static const std::vector<Field> all = make_fields();
  return all;
}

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
  t.terminated = t.text.size() < field.width;
  if (t.terminated) {
    const auto* start = reinterpret_cast<const char*>(record.bytes().data()) + field.offset;
    t.tail = trim_zeros(std::string(start + t.text.size() + 1, field.width - t.text.size() - 1));
  }
  return t;
}

std::optional<std::string> text_misfit(const StoredText& text, record::TextField field) {
  if (text.text.find('\0') != std::string::npos) {
    return "a text holds no zero byte";
  }
  const std::size_t used = text.text.size() + (text.terminated ? 1 : 0);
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
  if (text_misfit(text, field) || (write_tail && used + text.tail.size() > field.width)) {
    return false;
  }
  auto* start = reinterpret_cast<char*>(record.bytes().data()) + field.offset;
  std::copy(text.text.begin(), text.text.end(), start);
  if (text.terminated) {
    start[text.text.size()] = '\0';
  }
  if (write_tail) {
    std::fill(start + used, start + field.width, '\0');
    std::copy(text.tail.begin(), text.tail.end(), start + used);
  }
  return true;
}

std::optional<std::string> real_text(float value) {
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  char buffer[64];
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, shortest.ptr);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  if (std::bit_cast<std::uint32_t>(static_cast<float>(back)) !=
      std::bit_cast<std::uint32_t>(value)) {
    // Its shortest form rounds twice on the way back: write the value itself, which a double
    // holds exactly.
    const auto exact = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
    text.assign(buffer, exact.ptr);
  }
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

std::optional<std::string_view> colour_name(std::string_view stored) {
  const std::int16_t n = colour::palette_number(stored);
  if (n == 0) {
    return std::nullopt;
  }
  return n == settings::kLastColour ? colour::kNoColourName
                                    : colour::colour_palette[static_cast<std::size_t>(n - 1)].name;
}

ColourChoice parse_colour(std::string_view value) {
  ColourChoice choice;
  if (const std::optional<long> n = whole_integer(value)) {
    if (*n >= settings::kFirstColour && *n <= settings::kLastColour) {
      choice.sequence = colour::palette_lookup(static_cast<std::int16_t>(*n));
    } else {
      choice.number_outside = *n;
    }
    return choice;
  }
  // Names in any case: "BOLD-WHITE" is "bold-white".
  const auto same_name = [&](std::string_view name) {
    return name.size() == value.size() &&
           std::equal(name.begin(), name.end(), value.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  };
  if (same_name(colour::kNoColourName)) {
    choice.sequence = std::string_view();
  }
  for (const colour::PaletteEntry& e : colour::colour_palette) {
    if (same_name(e.name)) {
      choice.sequence = e.sequence;
    }
  }
  return choice;
}

std::string range_text(const Field& field) { return field.rules().range(field); }

std::string get_text(const Field& field, const record::ConfigRecord& record) {
  return field.rules().exact(field, record);
}

std::optional<std::string> why_refused(const Field& field, const record::ConfigRecord& record) {
  return field.rules().refused(field, record, std::nullopt, named_number(field, record));
}

std::optional<Problem> judge_change(const Field& field, const record::ConfigRecord& before,
                                    const record::ConfigRecord& after, bool allow_out_of_range,
                                    bool judge_always, std::optional<double> typed) {
  return verdict_on_change(field, before, after, allow_out_of_range, judge_always, typed,
                           named_number(field, after));
}

std::optional<Problem> assign(const Field& field, std::string_view value,
                              record::ConfigRecord& record, bool allow_out_of_range,
                              bool judge_always) {
  const record::ConfigRecord before = record;
  std::optional<double> typed;
  if (std::optional<Problem> malformed = field.rules().parse(field, value, record, typed)) {
    return malformed;
  }
  std::optional<Problem> problem = verdict_on_change(field, before, record, allow_out_of_range,
                                                     judge_always, typed, std::string(value));
  if (problem) {
    record = before;
  }
  return problem;
}

std::string json_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }
std::string echoed(std::string_view text) { return json_string(io::cut(text)); }
std::string echoed_value(const nlohmann::json& value) { return io::cut(value.dump()); }

std::string to_hex(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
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
    const auto parsed = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (parsed.ec != std::errc{} || parsed.ptr != hex.data() + i + 2) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

std::string trim_zeros(std::string bytes) {
  while (!bytes.empty() && bytes.back() == '\0') {
    bytes.pop_back();
  }
  return bytes;
}

// ----- the rules of each kind -----

namespace {

Problem malformed(const Field& field, std::string_view value, const std::string& what) {
  return Problem{kUsage, field.key + ": " + quoted(value) + " is not " + what};
}

// The texts' judgement, whatever their kind: a terminator first, then the kind's own test.
template <typename KindTest>
std::optional<std::string> text_refused(const Field& f, const record::ConfigRecord& r,
                                        KindTest kind_test) {
  const StoredText t = read_text(r, f.text);
  if (!t.terminated) {
    return "has no terminator";
  }
  return kind_test(t.text);
}

std::string longer_than(std::string_view text, std::size_t limit) {
  return quoted(text) + " is longer than " + std::to_string(limit) + " characters";
}

bool same_text(const Field& f, const record::ConfigRecord& a, const record::ConfigRecord& b) {
  const StoredText x = read_text(a, f.text);
  const StoredText y = read_text(b, f.text);
  return x.text == y.text && x.terminated == y.terminated;
}

// A path or name as given: its bytes, when the field holds them and their terminator.
std::optional<Problem> parse_text(const Field& field, std::string_view value,
                                  record::ConfigRecord& record, std::optional<double>&) {
  StoredText given;
  given.text = std::string(value);
  if (const std::optional<std::string> misfit = text_misfit(given, field.text)) {
    return Problem{kUsage, field.key + ": " + *misfit};
  }
  record.set_text(field.text, value);
  return std::nullopt;
}

// Stores a whole number, as a message names it; its problem when int16 does not hold it.
std::optional<Problem> store_integer(const Field& field, long long n, const std::string& given,
                                     record::ConfigRecord& record) {
  if (n < INT16_MIN || n > INT16_MAX) {
    return Problem{kUsage, field.key + ": " + given + " does not fit a 16-bit integer"};
  }
  record.set_integer(field.integer, static_cast<std::int16_t>(n));
  return std::nullopt;
}

// Stores a real given by its bits ("7fc00001"); false when they are not 8 hex digits.
bool store_bits(const Field& field, std::string_view hex, record::ConfigRecord& record,
                std::optional<double>& typed) {
  const std::optional<std::uint32_t> bits = bits_from_text(hex);
  if (!bits) {
    return false;
  }
  record.set_real_bits(field.real, *bits);
  typed = static_cast<double>(std::bit_cast<float>(*bits));
  return true;
}

std::optional<std::string> no_warning(io::PathProbe&, const std::string&) { return std::nullopt; }

// The document's forms.

void fail(DocumentRead& read, int status, const std::string& message) {
  read.problems.push_back({status, message, ""});
}

// A text as the document has it: a string when it is valid UTF-8 with a terminator, else an
// object with its text or hex and whether it is unterminated.
std::string text_value(const StoredText& t, bool as_colour, Spacing sp) {
  if (as_colour && t.terminated) {
    if (const std::optional<std::string_view> name = colour_name(t.text)) {
      return json_string(*name);
    }
  }
  const bool utf8 = text::is_utf8(t.text);
  if (!as_colour && utf8 && t.terminated) {
    return json_string(t.text);
  }
  std::string v = utf8 ? "{\"text\"" + std::string(sp.colon) + json_string(t.text)
                       : "{\"hex\"" + std::string(sp.colon) + "\"" + to_hex(t.text) + "\"";
  if (!t.terminated) {
    v += std::string(sp.comma) + "\"unterminated\"" + sp.colon + "true";
  }
  return v + "}";
}

// A text from a string or an object with "text" or "hex" and "unterminated"; the texts of the
// code page's kind are converted from the document's characters.
std::optional<StoredText> read_text_value(const Field& f, const nlohmann::json& v,
                                          DocumentRead& read) {
  // A name's text from the document in the code page's bytes; false, with the problem, when it
  // holds a character that the code page lacks.
  const auto to_code_page = [&](std::string& text) {
    if (!f.rules().in_code_page) {
      return true;
    }
    const std::optional<std::string> bytes = text::encode(read.charset, text);
    if (!bytes) {
      fail(read, kRefused,
           f.key + ": " + echoed(text) + " has a character that " +
               std::string(text::charset_entry(read.charset).name) + " lacks");
      return false;
    }
    text = *bytes;
    return true;
  };
  StoredText t;
  if (v.is_string()) {
    t.text = v.get<std::string>();
    if (!to_code_page(t.text)) {
      return std::nullopt;
    }
    return t;
  }
  if (!v.is_object()) {
    fail(read, kUsage, f.key + ": " + std::string(v.type_name()) + " where a text belongs");
    return std::nullopt;
  }
  const bool has_text = v.contains("text");
  const bool has_hex = v.contains("hex");
  for (const auto& [key, member] : v.items()) {
    if (key != "text" && key != "hex" && key != "unterminated") {
      fail(read, kUsage, f.key + ": unknown key " + echoed(key));
      return std::nullopt;
    }
  }
  if (has_text == has_hex) {
    fail(read, kUsage, f.key + ": an object with either \"text\" or \"hex\"");
    return std::nullopt;
  }
  if (has_text && v.at("text").is_string()) {
    t.text = v.at("text").get<std::string>();
    if (!to_code_page(t.text)) {
      return std::nullopt;
    }
  } else if (has_hex && v.at("hex").is_string()) {
    const std::optional<std::string> bytes = from_hex(v.at("hex").get<std::string>());
    if (!bytes) {
      fail(read, kUsage, f.key + ": not hex");
      return std::nullopt;
    }
    t.text = *bytes;
  } else {
    fail(read, kUsage, f.key + ": \"text\" and \"hex\" take a string");
    return std::nullopt;
  }
  if (v.contains("unterminated")) {
    if (!v.at("unterminated").is_boolean()) {
      fail(read, kUsage, f.key + ": \"unterminated\" takes true or false");
      return std::nullopt;
    }
    t.terminated = !v.at("unterminated").get<bool>();
  }
  return t;
}

// A text read from the document, kept for the end when it fits its field.
bool keep_text(const Field& f, std::optional<StoredText> t, DocumentRead& read) {
  if (!t) {
    return false;
  }
  if (const std::optional<std::string> misfit = text_misfit(*t, f.text)) {
    fail(read, kUsage, f.key + ": " + *misfit);
    return false;
  }
  read.text = std::move(t);
  return true;
}

// The integers.

std::string integer_range(const Field& f) {
  return std::to_string(f.range.least) + ".." + std::to_string(f.range.most);
}
std::string integer_exact(const Field& f, const record::ConfigRecord& r) {
  return std::to_string(r.integer(f.integer));
}
std::string integer_display(const Field& f, const record::ConfigRecord& r, const ShowSettings&) {
  return integer_exact(f, r);
}
std::optional<Problem> parse_integer(const Field& field, std::string_view value,
                                     record::ConfigRecord& record, std::optional<double>&) {
  const std::optional<long> n = whole_integer(value);
  if (!n) {
    return malformed(field, value, "an integer");
  }
  return store_integer(field, *n, std::string(value), record);
}
std::optional<std::string> integer_refused(const Field& f, const record::ConfigRecord& r,
                                           std::optional<double>, const std::string& named_as) {
  if (!settings::integer_accepted(f.range, r.integer(f.integer))) {
    return named_as + " is outside " + range_text(f);
  }
  return std::nullopt;
}
bool same_integer(const Field& f, const record::ConfigRecord& a, const record::ConfigRecord& b) {
  return a.integer(f.integer) == b.integer(f.integer);
}
std::string integer_document(const Field& f, const record::ConfigRecord& r, Spacing,
                             text::Charset) {
  return integer_exact(f, r);
}
bool read_integer(const Field& f, const DocumentValue& value, DocumentRead& read) {
  const nlohmann::json& v = value.json;
  // "-0" arrives as the real -0.0 (the document reader spells it so), and is the integer 0 all
  // the same.
  if (v.is_number_float() && v.get<double>() == 0.0) {
    read.record.set_integer(f.integer, 0);
    return true;
  }
  if (!v.is_number_integer()) {
    fail(read, kUsage, f.key + ": " + echoed_value(v) + " is not an integer");
    return false;
  }
  // Beyond what a long long holds is beyond 16 bits all the same.
  const long long n = v.is_number_unsigned()
                          ? static_cast<long long>(std::min<std::uint64_t>(
                                v.get<std::uint64_t>(), static_cast<std::uint64_t>(INT64_MAX)))
                          : static_cast<long long>(v.get<std::int64_t>());
  if (std::optional<Problem> p = store_integer(f, n, echoed_value(v), read.record)) {
    read.problems.push_back(*p);
    return false;
  }
  return true;
}

// The weights: reals.

std::string weight_range(const Field& field) {
  return field.sign == settings::Sign::kPositive
             ? "0.0.." + settings::format_real(static_cast<float>(settings::kWeightLimit))
             : settings::format_real(static_cast<float>(-settings::kWeightLimit)) + "..0.0";
}
std::string weight_exact(const Field& f, const record::ConfigRecord& r) {
  return real_argument(r.real_bits(f.real));
}
// The editor's one decimal, and the exact value beside it where the two differ.
std::string weight_display(const Field& f, const record::ConfigRecord& r, const ShowSettings&) {
  const std::uint32_t bits = r.real_bits(f.real);
  std::string value = settings::format_real(std::bit_cast<float>(bits));
  if (real_argument(bits) != value) {
    value += " (stored " + real_argument(bits) + ")";
  }
  return value;
}
std::optional<Problem> parse_weight(const Field& field, std::string_view value,
                                    record::ConfigRecord& record, std::optional<double>& typed) {
  if (value.substr(0, 5) == "bits:") {
    if (!store_bits(field, value.substr(5), record, typed)) {
      return malformed(field, value, "a real (bits: takes 8 hex digits)");
    }
    return std::nullopt;
  }
  if (!is_decimal_real(value)) {
    return malformed(field, value, "a real");
  }
  typed = settings::parse_real(value);
  // The editor's parser reads "-0.0" as 0.0; here it is the negative zero that get prints, so
  // that a value given back stores the bytes it was printed from.
  const float stored = *typed == 0.0 && value.front() == '-' ? -0.0f : static_cast<float>(*typed);
  record.set_real(field.real, stored);
  return std::nullopt;
}
std::optional<std::string> weight_refused(const Field& f, const record::ConfigRecord& r,
                                          std::optional<double> typed,
                                          const std::string& named_as) {
  const double d = typed.value_or(static_cast<double>(r.real(f.real)));
  if (!settings::weight_accepted(f.sign, d)) {
    return named_as + " is outside " + range_text(f);
  }
  return std::nullopt;
}
bool same_weight(const Field& f, const record::ConfigRecord& a, const record::ConfigRecord& b) {
  return a.real_bits(f.real) == b.real_bits(f.real);
}
std::string weight_document(const Field& f, const record::ConfigRecord& r, Spacing sp,
                            text::Charset) {
  const std::uint32_t bits = r.real_bits(f.real);
  if (const std::optional<std::string> text = real_text(std::bit_cast<float>(bits))) {
    return *text;
  }
  return "{\"bits\"" + std::string(sp.colon) + "\"" + bits_text(bits) + "\"}";
}
bool read_weight(const Field& f, const DocumentValue& value, DocumentRead& read) {
  const nlohmann::json& v = value.json;
  if (v.is_number()) {
    const double d = v.get<double>();
    read.typed = d;
    read.record.set_real(f.real, static_cast<float>(d));
  } else if (v.is_object() && v.size() == 1 && v.contains("bits") && v.at("bits").is_string()) {
    if (!store_bits(f, v.at("bits").get<std::string>(), read.record, read.typed)) {
      fail(read, kUsage, f.key + ": \"bits\" takes 8 hex digits");
      return false;
    }
  } else {
    fail(read, kUsage, f.key + ": " + std::string(v.type_name()) + " where a real belongs");
    return false;
  }
  return true;
}

// The two paths.

std::string path_range(const Field&) {
  return "at most " + std::to_string(settings::kPathRoom) + " characters";
}
std::string text_exact(const Field& f, const record::ConfigRecord& r) {
  return read_text(r, f.text).text;
}
std::string path_display(const Field& f, const record::ConfigRecord& r, const ShowSettings& how) {
  return io::for_stream(read_text(r, f.text).text, how.terminal);
}
std::optional<std::string> path_refused(const Field& f, const record::ConfigRecord& r,
                                        std::optional<double>, const std::string&) {
  return text_refused(f, r, [](const std::string& path) -> std::optional<std::string> {
    if (!settings::path_fits(path)) {
      return longer_than(path, settings::kPathRoom);
    }
    return std::nullopt;
  });
}
// The user file is only opened and closed; the bulletin is not created.
std::optional<std::string> user_file_warning(io::PathProbe& probe, const std::string& path) {
  return probe.can_open_for_reading(path) ? std::nullopt
                                          : std::optional<std::string>("cannot be opened");
}
std::optional<std::string> bulletin_warning(io::PathProbe& probe, const std::string& path) {
  return probe.exists(path) ? std::nullopt : std::optional<std::string>("does not exist");
}
std::string text_document(const Field& f, const record::ConfigRecord& r, Spacing sp,
                          text::Charset) {
  return text_value(read_text(r, f.text), false, sp);
}
bool read_text_document(const Field& f, const DocumentValue& value, DocumentRead& read) {
  const nlohmann::json& v = value.json;
  return keep_text(f, read_text_value(f, v, read), read);
}

// The row colours.

std::string colour_range(const Field&) {
  return std::to_string(settings::kFirstColour) + ".." + std::to_string(settings::kLastColour) +
         " or a name";
}
// By name, or the stored bytes when they are no palette entry.
std::string colour_exact(const Field& f, const record::ConfigRecord& r) {
  const StoredText t = read_text(r, f.text);
  if (const auto name = colour_name(t.text); name && t.terminated) {
    return std::string(*name);
  }
  return t.text;
}
// By name, in its own colour where the colours are shown.
std::string colour_display(const Field& f, const record::ConfigRecord& r, const ShowSettings& how) {
  const StoredText t = read_text(r, f.text);
  const std::optional<std::string_view> name = colour_name(t.text);
  if (name && t.terminated) {
    return how.colour && !t.text.empty() ? t.text + std::string(*name) + "\x1b[0m"
                                         : std::string(*name);
  }
  return io::for_stream(t.text, how.terminal);
}
std::optional<Problem> parse_colour_value(const Field& field, std::string_view value,
                                          record::ConfigRecord& record, std::optional<double>&) {
  const ColourChoice choice = parse_colour(value);
  if (choice.number_outside) {
    return Problem{kRefused,
                   field.key + ": " + std::string(value) + " is outside " + range_text(field)};
  }
  if (!choice.sequence) {
    return malformed(field, value, "a colour number or name");
  }
  record.set_text(field.text, *choice.sequence);
  return std::nullopt;
}
std::optional<std::string> colour_refused(const Field& f, const record::ConfigRecord& r,
                                          std::optional<double>, const std::string&) {
  return text_refused(f, r, [](std::string_view sequence) -> std::optional<std::string> {
    if (!colour_name(sequence)) {
      return quoted(sequence) + " is not a palette colour";
    }
    return std::nullopt;
  });
}
// By name, or as a text when it is no palette entry.
std::string colour_document(const Field& f, const record::ConfigRecord& r, Spacing sp,
                            text::Charset) {
  return text_value(read_text(r, f.text), true, sp);
}
// By name, by number as set and the editor take it (12 or "12"), or as a text.
bool read_colour_document(const Field& f, const DocumentValue& value, DocumentRead& read) {
  const nlohmann::json& v = value.json;
  if (v.is_number_integer()) {
    const ColourChoice choice = parse_colour(echoed_value(v));
    if (!choice.sequence) {
      fail(read, kRefused, f.key + ": " + echoed_value(v) + " is outside " + range_text(f));
      return false;
    }
    StoredText t;
    t.text = std::string(*choice.sequence);
    return keep_text(f, t, read);
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    const ColourChoice choice = parse_colour(s);
    if (choice.number_outside) {
      fail(read, kRefused, f.key + ": " + echoed(s) + " is outside " + range_text(f));
      return false;
    }
    if (!choice.sequence) {
      fail(read, kUsage, f.key + ": " + echoed(s) + " is not a colour number or name");
      return false;
    }
    StoredText t;
    t.text = std::string(*choice.sequence);
    return keep_text(f, t, read);
  }
  return read_text_document(f, value, read);
}

// The excluded names.

std::string name_range(const Field&) {
  return "at most " + std::to_string(settings::kLongestName) + " characters";
}
std::string name_display(const Field& f, const record::ConfigRecord& r, const ShowSettings& how) {
  return text::name_for_stream(how.names, read_text(r, f.text).text, how.terminal);
}
std::optional<std::string> name_refused(const Field& f, const record::ConfigRecord& r,
                                        std::optional<double>, const std::string&) {
  return text_refused(f, r, [](const std::string& name) -> std::optional<std::string> {
    if (!settings::name_accepted(name)) {
      return longer_than(name, settings::kLongestName);
    }
    return std::nullopt;
  });
}
// In a code page, its characters, which every byte has: always a string unless it is
// unterminated.
std::string name_document(const Field& f, const record::ConfigRecord& r, Spacing sp,
                          text::Charset charset) {
  StoredText t = read_text(r, f.text);
  if (charset != text::Charset::kRaw) {
    t.text = text::decode(charset, t.text);
  }
  return text_value(t, false, sp);
}

// In the order of settings::Kind.
constexpr KindRules kKindRules[] = {
    {settings::Kind::kInteger, "integer", false, false, integer_range, integer_exact,
     integer_display, parse_integer, integer_refused, same_integer, no_warning, integer_document,
     read_integer},
    {settings::Kind::kWeight, "real", false, false, weight_range, weight_exact, weight_display,
     parse_weight, weight_refused, same_weight, no_warning, weight_document, read_weight},
    {settings::Kind::kUserFile, "text", true, false, path_range, text_exact, path_display,
     parse_text, path_refused, same_text, user_file_warning, text_document, read_text_document},
    {settings::Kind::kBulletin, "text", true, false, path_range, text_exact, path_display,
     parse_text, path_refused, same_text, bulletin_warning, text_document, read_text_document},
    {settings::Kind::kColour, "colour", true, false, colour_range, colour_exact, colour_display,
     parse_colour_value, colour_refused, same_text, no_warning, colour_document,
     read_colour_document},
    {settings::Kind::kName, "text", true, true, name_range, text_exact, name_display, parse_text,
     name_refused, same_text, no_warning, name_document, read_text_document},
};
static_assert(settings::in_kind_order(kKindRules),
              "kKindRules lists the kinds in the order of settings::Kind");

}  // namespace

const KindRules& rules_of(settings::Kind kind) {
  return kKindRules[static_cast<std::size_t>(kind)];
}

const KindRules& Field::rules() const { return rules_of(kind); }

}  // namespace vozodor::ctl
