// The row colours: a palette entry's sequence, or nothing, by number or by name.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "colour/palette.hpp"
#include "ctl/kinds/shared.hpp"
#include "io/text.hpp"
#include "settings/settings.hpp"

namespace vozodor::ctl::kinds {

namespace {

std::string colour_range(const Field&) {
  return std::to_string(settings::kFirstColour) + ".." + std::to_string(settings::kLastColour) +
         " or a name";
}

// By name, or the stored bytes when they are no palette entry.
std::string colour_exact(const Field& f, const record::ConfigRecord& r) {
  const StoredText t = read_text(r, f.text);
  // same_text counts the terminator as part of the value, so a palette sequence that lacks one is
  // given as its bytes and not under a name, which stands for a terminated text.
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
    // The stored sequence itself turns the colour on before the name, and the reset after it keeps
    // the colour from running on into what is printed next. An empty text turns nothing on and
    // needs no reset.
    return how.colour && !t.text.empty() ? t.text + std::string(*name) + "\x1b[0m"
                                         : std::string(*name);
  }
  return io::for_stream(t.text, how.terminal);
}

std::optional<Problem> parse_colour_value(const Field& field, std::string_view value,
                                          record::ConfigRecord& record, std::optional<double>&) {
  const ColourChoice choice = parse_colour(value);
  // This comes before the test of the sequence, because a number outside the range has no sequence
  // either: "32" must end as kRefused here, not as a malformed value below. The record is
  // untouched in both cases.
  if (choice.number_outside) {
    return Problem{kRefused, std::string(field.key) + ": " + std::string(value) + " is outside " +
                                 range_text(field)};
  }
  // Asks whether there is a sequence, not whether it has any bytes: the name for no colour gives
  // an empty one, which is stored like the others.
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
  // With `true`, a text that has no colour name becomes an object with "text" or "hex" even when
  // it is valid UTF-8. A plain string would be read back by read_colour_document as a number or a
  // name, and turned down.
  return text_value(read_text(r, f.text), true, sp);
}

// By name, by number as set and the editor take it (12 or "12"), or as a text.
bool read_colour_document(const Field& f, const DocumentValue& value, DocumentRead& read) {
  const nlohmann::json& v = value.json;
  if (v.is_number_integer()) {
    const ColourChoice choice = parse_colour(echoed_value(v));
    // Tests the sequence and not number_outside, since whole_integer takes at most 12 digits:
    // 10000000000000 comes back with neither, yet is outside the range all the same.
    if (!choice.sequence) {
      fail(read, kRefused,
           std::string(f.key) + ": " + echoed_value(v) + " is outside " + range_text(f));
      return false;
    }
    StoredText t;
    t.text = std::string(*choice.sequence);
    // The record does not change yet: keep_text checks that the sequence fits and leaves it in
    // read.text, to be stored after the rest.
    return keep_text(f, t, read);
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    const ColourChoice choice = parse_colour(s);
    if (choice.number_outside) {
      fail(read, kRefused, std::string(f.key) + ": " + echoed(s) + " is outside " + range_text(f));
      return false;
    }
    if (!choice.sequence) {
      fail(read, kUsage, std::string(f.key) + ": " + echoed(s) + " is not a colour number or name");
      return false;
    }
    StoredText t;
    t.text = std::string(*choice.sequence);
    return keep_text(f, t, read);
  }
  // Objects are left, and the types that read_text_value turns down with kUsage: 12.5 is "number
  // where a text belongs".
  return read_text_document(f, value, read);
}

void colour_limits(const Field&, ListingEntry& entry) {
  entry.json["minimum"] = settings::kFirstColour;
  entry.json["maximum"] = settings::kLastColour;
}

// The numbers 1 to 31 as a string, as `set` takes them: the pattern is written for that range.
static_assert(settings::kFirstColour == 1 && settings::kLastColour == 31);
// The sign and the zeros are there because whole_integer takes them: "+07" matches as 7, while
// "0", "32" and "-5" do not.
constexpr const char* kColourNumberPattern = "^[+]?0*([1-9]|[12][0-9]|3[01])$";

// A colour: its name, or its number as a number or a string, as `set` takes it.
void colour_schema(const Field& f, ListingEntry& schema) {
  Json names = Json::array();
  for (const colour::PaletteEntry& e : colour::colour_palette) {
    names.push_back(e.name);
  }
  // The name for no colour is kept apart from the palette's rows, so the loop does not bring it.
  names.push_back(colour::kNoColourName);
  const Json number{
      {"type", "integer"}, {"minimum", settings::kFirstColour}, {"maximum", settings::kLastColour}};
  Json forms = text_forms(f, {{"type", "string"}, {"enum", std::move(names)}});
  // A "oneOf" wants exactly one form to match, so the four must stay apart: a palette name made of
  // digits alone could match both the list of names and the number pattern.
  forms["oneOf"].push_back(number);
  forms["oneOf"].push_back({{"type", "string"}, {"pattern", kColourNumberPattern}});
  schema.json = std::move(forms);
}

}  // namespace

// Filled in at compile time, as constinit demands, so code that runs during static initialization
// finds it complete. The designated initializers have to follow the order of KindRules's members.
template <>
constinit const KindRules Descriptor<settings::Kind::kColour>::rules{
    .type_name = "colour",
    .text_field = true,
    .in_code_page = false,
    .range = colour_range,
    .exact = colour_exact,
    .display = colour_display,
    .parse = parse_colour_value,
    .refused = colour_refused,
    .same = same_text,
    .path_warning = no_warning,
    .document_value = colour_document,
    .read_document = read_colour_document,
    .limits = colour_limits,
    .schema = colour_schema,
};

}  // namespace vozodor::ctl::kinds

namespace vozodor::ctl {

using kinds::whole_integer;

// Palette numbers start at 1 and 0 means no match, so number 1 is row 0 of the table. The last
// number, 31, is answered with the name for no colour and never indexes the table.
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
    // The range is checked on the long, before the cast: 65537 cut down to 16 bits would be 1 and
    // pass for the first colour.
    if (*n >= settings::kFirstColour && *n <= settings::kLastColour) {
      choice.sequence = colour::palette_lookup(static_cast<std::int16_t>(*n));
    } else {
      choice.number_outside = *n;
    }
    return choice;
  }
  // Names in any case: "BOLD-WHITE" is "bold-white".
  const auto same_name = [&](std::string_view name) {
    // The sizes must be compared first, as std::equal would read past the end of a shorter
    // `value`. The casts are needed because std::tolower is undefined for a negative char.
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
  // With neither member set, the value was no whole number and no known name, which the callers
  // report as malformed.
  return choice;
}

}  // namespace vozodor::ctl
