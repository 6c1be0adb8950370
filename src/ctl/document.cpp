// The JSON document, written by hand so that every real is its exact shortest form, and read
// with nlohmann-json, the one place that includes it.
#include "ctl/document.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "colour/palette.hpp"
#include "io/text.hpp"

namespace vozodor::ctl {

namespace {

using nlohmann::json;

constexpr std::string_view kFormat = "zuno-config";
constexpr int kVersion = 1;

std::string json_string(std::string_view text) { return json(std::string(text)).dump(); }

// A text or value of the document as a message echoes it: cut after io::kLongestEcho bytes.
std::string echoed(std::string_view text) { return json_string(io::cut(text)); }
std::string echoed_value(const json& value) { return io::cut(value.dump()); }

// How a one-line object inside a value is spaced: {"bits": "7fc00001"}, or without blanks in a
// compact document.
struct Spacing {
  const char* colon;
  const char* comma;
};
constexpr Spacing kSpaced{": ", ", "};
constexpr Spacing kTight{":", ","};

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

std::string real_value(float f, Spacing sp) {
  if (const std::optional<std::string> text = real_text(f)) {
    return *text;
  }
  return "{\"bits\"" + std::string(sp.colon) + "\"" + bits_text(f) + "\"}";
}

// A name in a code page: its characters, which every byte has, so always a string unless it is
// unterminated.
std::string name_value(const StoredText& t, text::Charset charset, Spacing sp) {
  StoredText decoded = t;
  decoded.text = text::decode(charset, t.text);
  return text_value(decoded, false, sp);
}

// How each kind is written, in the order of settings::Kind.
using WriteValue = std::string (*)(const Field& field, const record::ConfigRecord& record,
                                   Spacing sp, text::Charset charset);

std::string write_integer(const Field&, const record::ConfigRecord& record, Spacing,
                          text::Charset) {
  return std::to_string(record.users_listed());
}
std::string write_real(const Field& field, const record::ConfigRecord& record, Spacing sp,
                       text::Charset) {
  return real_value(record.real(field.real), sp);
}
std::string write_path(const Field& field, const record::ConfigRecord& record, Spacing sp,
                       text::Charset) {
  return text_value(read_text(record, field.text), false, sp);
}
std::string write_colour(const Field& field, const record::ConfigRecord& record, Spacing sp,
                         text::Charset) {
  return text_value(read_text(record, field.text), true, sp);
}
std::string write_name(const Field& field, const record::ConfigRecord& record, Spacing sp,
                       text::Charset charset) {
  return charset != text::Charset::kRaw ? name_value(read_text(record, field.text), charset, sp)
                                        : write_path(field, record, sp, charset);
}

constexpr WriteValue kWrites[] = {write_integer, write_real,   write_path,
                                  write_path,    write_colour, write_name};
static_assert(std::size(kWrites) == settings::kKindCount);

std::string value_of(const Field& field, const record::ConfigRecord& record, Spacing sp,
                     text::Charset charset = text::Charset::kRaw) {
  return kWrites[static_cast<std::size_t>(field.kind)](field, record, sp, charset);
}

// Writes objects and arrays either pretty, one value a line, or on one line without blanks.
class Writer {
 public:
  Writer(bool compact, text::Charset charset) : compact_(compact), charset_(charset) {}
  void open(char bracket) {
    out_.push_back(bracket);
    ++depth_;
    first_ = true;
  }
  void close(char bracket) {
    --depth_;
    if (!first_) {
      newline();
    }
    out_.push_back(bracket);
    first_ = false;
  }
  void key(std::string_view name) {
    item();
    out_ += json_string(name);
    out_ += compact_ ? ":" : ": ";
  }
  void item() {
    if (!first_) {
      out_.push_back(',');
    }
    newline();
    first_ = false;
  }
  void value(const std::string& v) {
    out_ += v;
    first_ = false;
  }
  // A field's value, spaced as the document is.
  void value(const Field& field, const record::ConfigRecord& record) {
    value(value_of(field, record, compact_ ? kTight : kSpaced, charset_));
  }
  std::string text() const { return out_ + "\n"; }

 private:
  void newline() {
    if (!compact_) {
      out_.push_back('\n');
      out_.append(static_cast<std::size_t>(2 * depth_), ' ');
    }
  }
  bool compact_;
  text::Charset charset_;
  int depth_ = 0;
  bool first_ = true;
  std::string out_;
};

std::string_view member_of(const Field& f) {
  return std::string_view(f.key).substr(f.key.find('.') + 1);
}

// Gives the position of each inserted text so that error places refer to the document as given.
struct Prepared {
  std::string text;
  std::vector<std::size_t> insertions;  // offsets in the prepared text where ".0" was added
};

// A "-0" that another tool wrote for negative zero would be read as the integer 0, which has no
// sign: it becomes "-0.0".
Prepared spell_negative_zeros(std::string_view text) {
  Prepared p;
  p.text.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    p.text.push_back(c);
    if (in_string) {
      if (c == '\\' && i + 1 < text.size()) {
        p.text.push_back(text[++i]);
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '0' &&
               (i + 2 >= text.size() ||
                std::string_view(".eE0123456789").find(text[i + 2]) == std::string_view::npos)) {
      p.text.push_back('0');
      ++i;
      p.insertions.push_back(p.text.size());
      p.text += ".0";
    }
  }
  return p;
}

// The deepest nesting of objects and arrays that a document of a record has (a text given as an
// object inside "excluded_names", say, is at depth 3), with room for a mistake to be named.
constexpr int kDeepestNesting = 8;

// Line and column (from 1) of the byte at `offset` of the text.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t line_start = before.rfind('\n');
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t column =
      line_start == std::string_view::npos ? offset + 1 : offset - line_start;
  return {line, column};
}

// Finds what no document of a record holds before the parser sees it, so that nothing recurses
// on it: a zero byte, or nesting deeper than the document's own shape.
std::optional<std::string> unfit_shape(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto where = [&] {
      const auto [line, column] = line_and_column(text, i);
      return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    };
    if (c == '\0') {
      return where() + "a zero byte, which no document holds";
    }
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kDeepestNesting) {
        return where() + "nested deeper than any document of a record";
      }
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return std::nullopt;
}

// Line and column (from 1) in the text as given of where the parser stopped in the prepared one.
std::pair<std::size_t, std::size_t> place(std::string_view given, const Prepared& p,
                                          std::size_t byte) {
  const std::size_t at = byte > 0 ? byte - 1 : 0;
  std::size_t shift = 0;
  for (const std::size_t inserted : p.insertions) {
    if (inserted <= at) {
      shift += std::min<std::size_t>(2, at - inserted + 1);
    }
  }
  return line_and_column(given, std::min(at - shift, given.size()));
}

std::string type_name(const json& v) { return v.type_name(); }

class Reader {
 public:
  Reader(const record::ConfigRecord& base, const ImportOptions& options, ImportResult& result)
      : base_(base), options_(options), result_(result) {}

  void read(const json& doc) {
    if (!doc.is_object()) {
      fail(kUsage, "the document is not a JSON object");
      return;
    }
    if (!check_header(doc) || !read_charset(doc)) {
      return;  // a document of another kind or version: its keys mean nothing here
    }
    static const std::set<std::string> kTop = [] {
      std::set<std::string> keys{"format",      "version",        "charset",
                                 "row_colours", "excluded_names", "raw"};
      for (const settings::GeneralSetting& s : settings::kGeneralSettings) {
        keys.insert(std::string(s.key));
      }
      return keys;
    }();
    for (const auto& [key, value] : doc.items()) {
      if (kTop.count(key) == 0) {
        fail(kUsage, "unknown key " + echoed(key));
      }
    }
    for (const Field& f : fields()) {
      if (f.is_general()) {
        if (doc.contains(f.key)) {
          read_value(f, doc.at(f.key));
        } else if (!options_.partial) {
          fail(kUsage, f.key + ": missing");
        }
      }
    }
    read_colours(doc);
    read_names(doc);
    if (doc.contains("raw")) {
      read_raw(doc.at("raw"));
    }
    apply_texts();
    for (const Field* f : result_.given) {
      const auto typed = typed_.find(f);
      if (std::optional<Problem> p = judge_change(
              *f, base_, result_.record, options_.allow_out_of_range, options_.judge_always,
              typed == typed_.end() ? std::nullopt : std::optional<double>(typed->second))) {
        result_.problems.push_back(*p);
      }
    }
  }

 private:
  void fail(int status, const std::string& message) {
    result_.problems.push_back({status, message, ""});
  }

  bool check_header(const json& doc) {
    const std::size_t before = result_.problems.size();
    if (!doc.contains("format")) {
      fail(kUsage, "format: missing");
    } else if (!doc.at("format").is_string() || doc.at("format").get<std::string>() != kFormat) {
      fail(kUsage, "format: " + echoed_value(doc.at("format")) + " is not \"" +
                       std::string(kFormat) + "\"");
    }
    if (!doc.contains("version")) {
      fail(kUsage, "version: missing");
    } else if (!doc.at("version").is_number_integer() ||
               doc.at("version").get<long long>() != kVersion) {
      fail(kUsage,
           "version: " + echoed_value(doc.at("version")) + " is not a version this program knows");
    }
    return result_.problems.size() == before;
  }

  // The code page of the document's names: its own "charset", else the one given.
  bool read_charset(const json& doc) {
    charset_ = options_.charset;
    if (!doc.contains("charset")) {
      return true;
    }
    const json& c = doc.at("charset");
    const std::optional<text::Charset> named =
        c.is_string() ? text::charset_named(c.get<std::string>()) : std::nullopt;
    if (!named) {
      fail(kUsage, "charset: " + echoed_value(c) + " is not " + text::charset_choices());
      return false;
    }
    if (options_.charset_given && *named != options_.charset) {
      fail(kUsage, "charset: the document is in " + c.get<std::string>() + ", not in " +
                       std::string(text::charset_entry(options_.charset).name) +
                       " as --charset says");
      return false;
    }
    charset_ = *named;
    return true;
  }

  // A name's text from the document in the code page's bytes; false, with the problem, when it
  // holds a character that the code page lacks.
  bool to_code_page(const Field& f, std::string& text) {
    if (!f.rules().in_code_page) {
      return true;
    }
    const std::optional<std::string> bytes = text::encode(charset_, text);
    if (!bytes) {
      fail(kRefused, f.key + ": " + echoed(text) + " has a character that " +
                         std::string(text::charset_entry(charset_).name) + " lacks");
      return false;
    }
    text = *bytes;
    return true;
  }

  void read_colours(const json& doc) {
    const bool required = !options_.partial;
    if (!doc.contains("row_colours")) {
      if (required) {
        fail(kUsage, "row_colours: missing");
      }
      return;
    }
    const json& colours = doc.at("row_colours");
    if (!colours.is_object()) {
      fail(kUsage, "row_colours: " + type_name(colours) + " where an object belongs");
      return;
    }
    std::set<std::string> known;
    for (const Field& f : fields()) {
      if (f.kind == settings::Kind::kColour) {
        const std::string member(member_of(f));
        known.insert(member);
        if (colours.contains(member)) {
          read_value(f, colours.at(member));
        } else if (required || options_.walk_settings_only) {
          fail(kUsage, f.key + ": missing");
        }
      }
    }
    for (const auto& [key, value] : colours.items()) {
      if (known.count(key) == 0) {
        fail(kUsage, "row_colours: unknown key " + echoed(key));
      }
    }
  }

  void read_names(const json& doc) {
    if (!doc.contains("excluded_names")) {
      if (!options_.partial && !options_.walk_settings_only) {
        fail(kUsage, "excluded_names: missing");
      }
      return;
    }
    const json& names = doc.at("excluded_names");
    if (!names.is_array() ||
        names.size() != static_cast<std::size_t>(record::kExcludedNameEntries)) {
      fail(kUsage, "excluded_names: not an array of " +
                       std::to_string(record::kExcludedNameEntries) + " names");
      return;
    }
    for (const Field& f : fields()) {
      if (f.kind == settings::Kind::kName) {
        read_value(f, names.at(static_cast<std::size_t>(f.entry - 1)));
      }
    }
  }

  void read_raw(const json& raw) {
    result_.raw_given = true;
    if (!raw.is_object()) {
      fail(kUsage, "raw: " + type_name(raw) + " where an object belongs");
      return;
    }
    for (const auto& [key, value] : raw.items()) {
      if (key != "reserved" && key != "tails") {
        fail(kUsage, "raw: unknown key " + echoed(key));
      }
    }
    if (raw.contains("reserved")) {
      const json& r = raw.at("reserved");
      const std::optional<std::string> bytes =
          r.is_string() ? from_hex(r.get<std::string>()) : std::nullopt;
      if (!bytes || bytes->size() > record::kReservedSize) {
        fail(kUsage, "raw.reserved: not hex of at most " + std::to_string(record::kReservedSize) +
                         " bytes");
      } else {
        auto* start = result_.record.bytes().data() + record::kReservedOffset;
        std::fill(start, start + record::kReservedSize, 0);
        std::copy(bytes->begin(), bytes->end(), start);
      }
    }
    if (raw.contains("tails")) {
      const json& tails = raw.at("tails");
      if (!tails.is_object()) {
        fail(kUsage, "raw.tails: " + type_name(tails) + " where an object belongs");
        return;
      }
      tails_given_ = true;
      for (const auto& [key, value] : tails.items()) {
        const Field* f = find_field(key);
        const std::optional<std::string> bytes =
            value.is_string() ? from_hex(value.get<std::string>()) : std::nullopt;
        if (f == nullptr || !f->rules().text_field) {
          fail(kUsage, "raw.tails: " + echoed(key) + " is not a text field");
        } else if (!bytes) {
          fail(kUsage, "raw.tails." + key + ": not hex");
        } else {
          tails_[f] = *bytes;
        }
      }
    }
  }

  // A text or colour from a string or an object with "text" or "hex" and "unterminated".
  std::optional<StoredText> read_text_value(const Field& f, const json& v) {
    StoredText t;
    // A colour by its number, as set and the editor take it: 12 or "12".
    if (f.kind == settings::Kind::kColour && v.is_number_integer()) {
      const ColourChoice choice = parse_colour(echoed_value(v));
      if (!choice.sequence) {
        fail(kRefused, f.key + ": " + echoed_value(v) + " is outside " + range_text(f));
        return std::nullopt;
      }
      t.text = std::string(*choice.sequence);
      return t;
    }
    if (v.is_string()) {
      const std::string s = v.get<std::string>();
      if (f.kind == settings::Kind::kColour) {
        const ColourChoice choice = parse_colour(s);
        if (choice.number_outside) {
          fail(kRefused, f.key + ": " + echoed(s) + " is outside " + range_text(f));
          return std::nullopt;
        }
        if (!choice.sequence) {
          fail(kUsage, f.key + ": " + echoed(s) + " is not a colour number or name");
          return std::nullopt;
        }
        t.text = std::string(*choice.sequence);
      } else {
        t.text = s;
        if (!to_code_page(f, t.text)) {
          return std::nullopt;
        }
      }
      return t;
    }
    if (!v.is_object()) {
      fail(kUsage, f.key + ": " + type_name(v) + " where a text belongs");
      return std::nullopt;
    }
    const bool has_text = v.contains("text");
    const bool has_hex = v.contains("hex");
    for (const auto& [key, member] : v.items()) {
      if (key != "text" && key != "hex" && key != "unterminated") {
        fail(kUsage, f.key + ": unknown key " + echoed(key));
        return std::nullopt;
      }
    }
    if (has_text == has_hex) {
      fail(kUsage, f.key + ": an object with either \"text\" or \"hex\"");
      return std::nullopt;
    }
    if (has_text && v.at("text").is_string()) {
      t.text = v.at("text").get<std::string>();
      if (!to_code_page(f, t.text)) {
        return std::nullopt;
      }
    } else if (has_hex && v.at("hex").is_string()) {
      const std::optional<std::string> bytes = from_hex(v.at("hex").get<std::string>());
      if (!bytes) {
        fail(kUsage, f.key + ": not hex");
        return std::nullopt;
      }
      t.text = *bytes;
    } else {
      fail(kUsage, f.key + ": \"text\" and \"hex\" take a string");
      return std::nullopt;
    }
    if (v.contains("unterminated")) {
      if (!v.at("unterminated").is_boolean()) {
        fail(kUsage, f.key + ": \"unterminated\" takes true or false");
        return std::nullopt;
      }
      t.terminated = !v.at("unterminated").get<bool>();
    }
    return t;
  }

  using ReadValue = bool (Reader::*)(const Field& f, const json& v);

  void read_value(const Field& f, const json& v) {
    // How each kind is read, in the order of settings::Kind; false, with the problem, when the
    // value is refused.
    static constexpr ReadValue kReads[] = {&Reader::read_integer,    &Reader::read_real,
                                           &Reader::read_text_field, &Reader::read_text_field,
                                           &Reader::read_text_field, &Reader::read_text_field};
    static_assert(std::size(kReads) == settings::kKindCount);
    if ((this->*kReads[static_cast<std::size_t>(f.kind)])(f, v)) {
      result_.given.push_back(&f);
    }
  }

  bool read_integer(const Field& f, const json& v) {
    // "-0" arrives as the real -0.0 (see spell_negative_zeros), and is the integer 0 all the same.
    if (v.is_number_float() && v.get<double>() == 0.0) {
      result_.record.set_users_listed(0);
      return true;
    }
    if (!v.is_number_integer()) {
      fail(kUsage, f.key + ": " + echoed_value(v) + " is not an integer");
      return false;
    }
    const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT16_MAX
                                             : v.get<std::int64_t>() >= INT16_MIN &&
                                                   v.get<std::int64_t>() <= INT16_MAX;
    if (!fits) {
      fail(kUsage, f.key + ": " + echoed_value(v) + " does not fit a 16-bit integer");
      return false;
    }
    result_.record.set_users_listed(static_cast<std::int16_t>(v.get<std::int64_t>()));
    return true;
  }

  bool read_real(const Field& f, const json& v) {
    if (v.is_number()) {
      const double d = v.get<double>();
      typed_[&f] = d;
      result_.record.set_real(f.real, static_cast<float>(d));
    } else if (v.is_object() && v.size() == 1 && v.contains("bits") && v.at("bits").is_string()) {
      const std::optional<float> bits = float_from_bits(v.at("bits").get<std::string>());
      if (!bits) {
        fail(kUsage, f.key + ": \"bits\" takes 8 hex digits");
        return false;
      }
      result_.record.set_real(f.real, *bits);
    } else {
      fail(kUsage, f.key + ": " + type_name(v) + " where a real belongs");
      return false;
    }
    return true;
  }

  bool read_text_field(const Field& f, const json& v) {
    std::optional<StoredText> t = read_text_value(f, v);
    if (!t) {
      return false;
    }
    if (t->text.find('\0') != std::string::npos) {
      fail(kUsage, f.key + ": a text holds no zero byte");
      return false;
    }
    const std::size_t used = t->text.size() + (t->terminated ? 1 : 0);
    if (used > f.text.width || (!t->terminated && t->text.size() != f.text.width)) {
      fail(kUsage, f.key + ": " + std::to_string(t->text.size()) +
                       (t->terminated ? " bytes do not fit its " : " bytes do not fill its ") +
                       std::to_string(f.text.width) + "-byte field");
      return false;
    }
    texts_[&f] = *t;
    return true;
  }

  // The texts go in last, with the tails when the document gave them.
  void apply_texts() {
    for (const Field& f : fields()) {
      if (!f.rules().text_field) {
        continue;
      }
      const auto given = texts_.find(&f);
      if (given == texts_.end() && !tails_given_) {
        continue;
      }
      StoredText t = given != texts_.end() ? given->second : read_text(result_.record, f.text);
      bool exact = tails_given_;
      if (tails_given_) {
        const auto tail = tails_.find(&f);
        t.tail = tail == tails_.end() ? std::string() : tail->second;
        // A tail as the file has it (an exported document, edited): the text is stored as the
        // editor stores it, only up to its terminator, whatever its new length.
        exact = t.tail != read_text(base_, f.text).tail;
      }
      if (!write_text(result_.record, f.text, t, exact)) {
        fail(kUsage, "raw.tails." + f.key + ": its " + std::to_string(t.tail.size()) +
                         " bytes do not fit behind the " + std::to_string(t.text.size()) +
                         "-byte text in the " + std::to_string(f.text.width) +
                         "-byte field; it is not the file's tail, so it is written as given "
                         "(give the file's, or leave raw out, to store the text as the editor "
                         "stores it)");
      }
    }
  }

  const record::ConfigRecord& base_;
  const ImportOptions& options_;
  ImportResult& result_;
  std::map<const Field*, double> typed_;
  std::map<const Field*, StoredText> texts_;
  std::map<const Field*, std::string> tails_;
  bool tails_given_ = false;
  text::Charset charset_ = text::Charset::kRaw;
};

}  // namespace

std::string document_value(const Field& field, const record::ConfigRecord& record) {
  return value_of(field, record, kSpaced);
}

std::string export_document(const record::ConfigRecord& record, bool compact,
                            text::Charset charset) {
  Writer w(compact, charset);
  w.open('{');
  w.key("format");
  w.value(json_string(kFormat));
  w.key("version");
  w.value(std::to_string(kVersion));
  if (charset != text::Charset::kRaw) {
    w.key("charset");
    w.value(json_string(text::charset_entry(charset).name));
  }
  for (const Field& f : fields()) {
    if (f.is_general()) {
      w.key(f.key);
      w.value(f, record);
    }
  }
  w.key("row_colours");
  w.open('{');
  for (const Field& f : fields()) {
    if (f.kind == settings::Kind::kColour) {
      w.key(member_of(f));
      w.value(f, record);
    }
  }
  w.close('}');
  w.key("excluded_names");
  w.open('[');
  for (const Field& f : fields()) {
    if (f.kind == settings::Kind::kName) {
      w.item();
      w.value(f, record);
    }
  }
  w.close(']');
  w.key("raw");
  w.open('{');
  w.key("reserved");
  const auto* bytes = reinterpret_cast<const char*>(record.bytes().data());
  w.value(json_string(
      to_hex(trim_zeros(std::string(bytes + record::kReservedOffset, record::kReservedSize)))));
  w.key("tails");
  w.open('{');
  for (const Field& f : fields()) {
    if (f.rules().text_field) {
      const StoredText t = read_text(record, f.text);
      if (!t.tail.empty()) {
        w.key(f.key);
        w.value(json_string(to_hex(t.tail)));
      }
    }
  }
  w.close('}');
  w.close('}');
  w.close('}');
  return w.text();
}

std::string escape_controls(std::string_view document) {
  std::string out;
  out.reserve(document.size());
  const auto escape = [&](unsigned c) {
    char code[8];
    std::snprintf(code, sizeof code, "\\u%04x", c);
    out += code;
  };
  for (std::size_t i = 0; i < document.size(); ++i) {
    const auto byte = static_cast<unsigned char>(document[i]);
    const unsigned next =
        i + 1 < document.size() ? static_cast<unsigned char>(document[i + 1]) : 0u;
    if (byte == 0x7F) {
      escape(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
      escape(next);  // U+0080 to U+009F in UTF-8
      ++i;
    } else {
      out.push_back(document[i]);
    }
  }
  return out;
}

std::string before_and_after_document(const std::optional<record::ConfigRecord>& before,
                                      const record::ConfigRecord& after, bool changed,
                                      text::Charset charset) {
  const auto on_one_line = [&](const record::ConfigRecord& r) {
    std::string text = export_document(r, true, charset);
    while (!text.empty() && text.back() == '\n') {
      text.pop_back();
    }
    return text;
  };
  return std::string("{\"changed\":") + (changed ? "true" : "false") +
         ",\"before\":" + (before ? on_one_line(*before) : std::string("null")) +
         ",\"after\":" + on_one_line(after) + "}\n";
}

std::string values_object(const record::ConfigRecord& record, const std::vector<const Field*>& keys,
                          text::Charset charset) {
  Writer w(false, charset);
  w.open('{');
  for (const Field* f : keys) {
    w.key(f->key);
    w.value(*f, record);
  }
  w.close('}');
  return w.text();
}

ImportResult import_document(std::string_view text, const record::ConfigRecord& base,
                             const ImportOptions& options) {
  ImportResult result;
  result.record = base;
  if (const std::optional<std::string> unfit = unfit_shape(text)) {
    result.problems.push_back({kUsage, *unfit, ""});
    return result;
  }
  const Prepared prepared = spell_negative_zeros(text);
  // Duplicate keys are refused at every depth; the library would keep the last.
  std::vector<std::set<std::string>> open_objects;
  const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == json::parse_event_t::object_end && !open_objects.empty()) {
      open_objects.pop_back();
    } else if (event == json::parse_event_t::key && !open_objects.empty() &&
               !open_objects.back().insert(parsed.get<std::string>()).second) {
      result.problems.push_back({kUsage, "duplicate key " + echoed_value(parsed), ""});
    }
    return true;
  };
  json doc;
  try {
    doc = json::parse(prepared.text, watch);
  } catch (const json::parse_error& e) {
    const auto [line, column] = place(text, prepared, e.byte);
    std::string what = e.what();
    const std::size_t detail = what.find(": ", what.find("column"));
    what = detail == std::string::npos ? what : what.substr(detail + 2);
    result.problems.push_back(
        {kUsage,
         "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what, ""});
    return result;
  } catch (const json::exception& e) {
    // A number beyond what a double holds, for one.
    const std::string what = e.what();
    const std::size_t detail = what.find("] ");
    result.problems.push_back(
        {kUsage, detail == std::string::npos ? what : what.substr(detail + 2), ""});
    return result;
  }
  if (!result.problems.empty()) {
    return result;
  }
  try {
    Reader(base, options, result).read(doc);
  } catch (const json::exception& e) {
    result.problems.push_back({kUsage, e.what(), ""});  // a type the checks above let through
  }
  return result;
}

}  // namespace vozodor::ctl
