// What the kinds' descriptors share.
#include "ctl/kinds/shared.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "io/text.hpp"
#include "settings/values.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl::kinds {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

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

// Its control bytes stay, so that a terminal is shown them in caret notation as in every
// message, and a script gets them as they are.
std::string quoted(std::string_view text) {
  std::string q = "\"";
  for (const char c : text.substr(0, io::kLongestEcho)) {
    if (c == '"' || c == '\\') {
      q.push_back('\\');
      q.push_back(c);
    } else {
      q.push_back(c);
    }
  }
  return q + (text.size() > io::kLongestEcho ? "...\"" : "\"");
}

Problem malformed(const Field& field, std::string_view value, const std::string& what) {
  return Problem{kUsage, std::string(field.key) + ": " + quoted(value) + " is not " + what};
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
    return Problem{kUsage, std::string(field.key) + ": " + *misfit};
  }
  record.set_text(field.text, value);
  return std::nullopt;
}

// Stores a whole number, as a message names it; its problem when int16 does not hold it.
std::optional<Problem> store_integer(const Field& field, long long n, const std::string& given,
                                     record::ConfigRecord& record) {
  if (n < INT16_MIN || n > INT16_MAX) {
    return Problem{kUsage,
                   std::string(field.key) + ": " + given + " does not fit a 16-bit integer"};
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
           std::string(f.key) + ": " + echoed(text) + " " +
               text::lacking_character(text::charset_entry(read.charset).name));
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
    fail(read, kUsage,
         std::string(f.key) + ": " + std::string(v.type_name()) + " where a text belongs");
    return std::nullopt;
  }
  const bool has_text = v.contains("text");
  const bool has_hex = v.contains("hex");
  for (const auto& [key, member] : v.items()) {
    if (key != "text" && key != "hex" && key != "unterminated") {
      fail(read, kUsage, std::string(f.key) + ": unknown key " + echoed(key));
      return std::nullopt;
    }
  }
  if (has_text == has_hex) {
    fail(read, kUsage, std::string(f.key) + ": an object with either \"text\" or \"hex\"");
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
      fail(read, kUsage, std::string(f.key) + ": not hex");
      return std::nullopt;
    }
    t.text = *bytes;
  } else {
    fail(read, kUsage, std::string(f.key) + ": \"text\" and \"hex\" take a string");
    return std::nullopt;
  }
  if (v.contains("unterminated")) {
    if (!v.at("unterminated").is_boolean()) {
      fail(read, kUsage, std::string(f.key) + ": \"unterminated\" takes true or false");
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
    fail(read, kUsage, std::string(f.key) + ": " + *misfit);
    return false;
  }
  read.text = std::move(t);
  return true;
}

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

std::string text_document(const Field& f, const record::ConfigRecord& r, Spacing sp,
                          text::Charset) {
  return text_value(read_text(r, f.text), false, sp);
}

bool read_text_document(const Field& f, const DocumentValue& value, DocumentRead& read) {
  const nlohmann::json& v = value.json;
  return keep_text(f, read_text_value(f, v, read), read);
}

// The hex digits of bytes, at most `bytes` of them.
Json hex_string(std::size_t bytes) {
  return Json{{"type", "string"}, {"pattern", "^([0-9a-fA-F]{2})*$"}, {"maxLength", 2 * bytes}};
}

// A text field's forms: a string, or an object with its text or hex and whether it is
// unterminated.
Json text_forms(const Field& f, Json as_string) {
  Json object{{"type", "object"},
              {"properties",
               {{"text", {{"type", "string"}, {"maxLength", f.text.width}}},
                {"hex", hex_string(f.text.width)},
                {"unterminated", {{"type", "boolean"}}}}},
              {"oneOf", Json::array({{{"required", {"text"}}}, {{"required", {"hex"}}}})},
              {"additionalProperties", false}};
  return Json{{"oneOf", Json::array({std::move(as_string), std::move(object)})}};
}

void text_limits(std::size_t longest, const Field& f, ListingEntry& entry) {
  entry.json["longest"] = longest;
  entry.json["bytes"] = f.text.width;
}

void text_schema(const Field& f, ListingEntry& schema) {
  schema.json = text_forms(f, {{"type", "string"}, {"maxLength", f.text.width - 1}});
}

void path_limits(const Field& f, ListingEntry& entry) {
  text_limits(settings::kPathRoom, f, entry);
}

}  // namespace vozodor::ctl::kinds
