// The JSON document's shape: written by hand so that every real is its exact shortest form, and
// read with nlohmann-json; each value is written and read by its kind's descriptor.
#include "ctl/document.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "ctl/document_text.hpp"
#include "ctl/document_value.hpp"
#include "io/text.hpp"

namespace vozodor::ctl {

namespace {

using nlohmann::json;

// Turns a config record into JSON text and back. Export walks fields() in order: Writer places
// brackets, commas and indents, and each kind's descriptor spells the value. Import runs in
// stages: unfit_shape scans the bytes, spell_negative_zeros prepares a copy, the JSON library
// parses it under a callback that watches for duplicate keys, and Reader applies the result to a
// copy of the base record. Reader stores numbers as it meets them, holds texts and tails back
// until all is read, and judges the given values last, against the finished record. Problems
// gather in ImportResult, to be looked at before the record is used.
constexpr std::string_view kFormat = "zuno-config";
constexpr int kVersion = 1;

std::string value_of(const Field& field, const record::ConfigRecord& record, Spacing sp,
                     text::Charset charset = text::Charset::kRaw) {
  return field.rules().document_value(field, record, sp, charset);
}

// Writes objects and arrays either pretty, one value a line, or on one line without blanks.
class Writer {
 public:
  Writer(bool compact, text::Charset charset) : compact_(compact), charset_(charset) {}
  // The bracket goes out where the writer stands, without a comma or line break of its own, so
  // inside another object or array key or item has to be called first.
  void open(char bracket) {
    out_.push_back(bracket);
    ++depth_;
    first_ = true;
  }
  // The depth drops before the line break so that the bracket lines up with the line that opened
  // it. An empty object stays "{}", since first_ is still set. Clearing first_ afterwards makes
  // the closed object count as a member of the one around it, so that the next key there gets its
  // comma.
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
  // Starts the next member or element: a comma after the one before, then the line break when
  // pretty. key calls it by itself; for array elements the caller does.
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
    // A value may itself be a small object, such as {"bits": ...}, which the descriptor writes
    // without knowing the writer's mode. The spacing handed over keeps it in step with the rest.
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
  // True from an opening bracket until something is written behind it.
  bool first_ = true;
  std::string out_;
};

// Gives the part of the key behind its first dot. A key without a dot comes back whole, because
// npos + 1 wraps to 0. The view points into the field's own key, so the field has to outlive it.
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
  std::size_t plain = 0;  // where the bytes not yet copied begin
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\' && i + 1 < text.size()) {
        ++i;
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
      p.text.append(text, plain, i + 2 - plain);
      ++i;
      p.insertions.push_back(p.text.size());
      p.text += ".0";
      plain = i + 1;
    }
  }
  p.text.append(text, plain, text.size() - plain);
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
  // In "ab\ncd" the 'd' is at offset 4 and the line break at 2, which gives column 2. Columns
  // count bytes, so a character of several bytes moves them by more than one.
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
        // Steps over the escaped byte, so that an escaped quote does not end the string. Brackets
        // inside a string do not count towards the depth.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      // Eight open brackets pass; the ninth is refused, at its own line and column.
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
  // The parser reports how many bytes it had read, the one it stopped at included, so the offset
  // is one less; 0 stays 0 instead of wrapping.
  const std::size_t at = byte > 0 ? byte - 1 : 0;
  std::size_t shift = 0;
  for (const std::size_t inserted : p.insertions) {
    if (inserted <= at) {
      // Takes off what was inserted up to this point. "[-0 x" was prepared as "[-0.0 x" with an
      // insertion at 3: the 'x' at 6 goes back by 2 to 4. A stop on the added point at 3 goes back
      // by 1, to the zero the writer of the document did type.
      shift += std::min<std::size_t>(2, at - inserted + 1);
    }
  }
  return line_and_column(given, std::min(at - shift, given.size()));
}

std::string type_name(const json& v) { return v.type_name(); }

// The members of a document's top object: its header, the general settings, the sections and
// the raw bytes.
constexpr std::string_view kTopMembers[] = {"format",      "version",        "charset",
                                            "row_colours", "excluded_names", "raw"};

bool is_top_key(std::string_view key) {
  return std::find(std::begin(kTopMembers), std::end(kTopMembers), key) != std::end(kTopMembers) ||
         std::any_of(settings::kGeneralSettings.begin(), settings::kGeneralSettings.end(),
                     [&](const settings::GeneralSetting& s) { return s.key == key; });
}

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
    for (const auto& [key, value] : doc.items()) {
      if (!is_top_key(key)) {
        fail(kUsage, "unknown key " + echoed(key));
      }
    }
    for (const Field& f : fields()) {
      if (f.is_general()) {
        if (doc.contains(f.key)) {
          read_value(f, doc.at(f.key));
        } else if (!options_.partial) {
          fail(kUsage, std::string(f.key) + ": missing");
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
    // Both members are looked at before the answer, so a document wrong in both gets two messages.
    // Comparing the counts tells whether either added one.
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
      // A version of 1.0 ends here too: it must be an integer, not a real of equal value.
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
    // A code page named by the caller does not override the document's own, since names encoded in
    // the wrong one would be stored as other bytes.
    if (options_.charset_given && *named != options_.charset) {
      fail(kUsage, "charset: the document is in " + c.get<std::string>() + ", not in " +
                       std::string(text::charset_entry(options_.charset).name) +
                       " as --charset says");
      return false;
    }
    charset_ = *named;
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
      if (f.section == Section::kRowColours) {
        const std::string member(member_of(f));
        known.insert(member);
        if (colours.contains(member)) {
          read_value(f, colours.at(member));
        } else if (required || options_.walk_settings_only) {
          fail(kUsage, std::string(f.key) + ": missing");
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
      if (f.section == Section::kExcludedNames) {
        read_value(f, names.at(static_cast<std::size_t>(f.entry - 1)));
      }
    }
  }

  void read_raw(const json& raw) {
    // Set before the type is checked: it says that the member was there, not that it could be
    // used.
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
        // Export trims the trailing zeros of this block, so shorter hex still stands for all of
        // it. Without the fill, the base's own bytes would remain behind the given ones.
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
      // An empty object counts as given too. From here on, a text field that it does not list is
      // taken to have no tail.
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

  // Each value is read by its kind; a number is stored at once, a text kept for the end.
  void read_value(const Field& f, const json& v) {
    DocumentRead read{result_.record, charset_, result_.problems, std::nullopt, std::nullopt};
    if (!f.rules().read_document(f, DocumentValue{v}, read)) {
      return;
    }
    if (read.typed) {
      typed_[&f] = *read.typed;
    }
    if (read.text) {
      texts_[&f] = *read.text;
    }
    // Values that could not be read have returned above, so they are not judged on top of their
    // own problem. The callers go through fields() in order, which gives this list its order.
    result_.given.push_back(&f);
  }

  // The texts go in last, with the tails when the document gave them. A tail is written as
  // given, right behind its text's terminator, so that a document is its bytes on any file. Only
  // the file's own tail, where it no longer fits behind its text (an exported document whose
  // text was made longer), leaves the text to be stored as the editor stores it, up to its
  // terminator. A whole document names every tail, an absent one as none; a partial one only
  // those it holds.
  void apply_texts() {
    for (const Field& f : fields()) {
      if (!f.rules().text_field) {
        continue;
      }
      const auto given = texts_.find(&f);
      const auto tail = tails_.find(&f);
      const bool tail_named = tails_given_ && (tail != tails_.end() || !options_.partial);
      if (given == texts_.end() && !tail_named) {
        continue;
      }
      StoredText t = given != texts_.end() ? given->second : read_text(result_.record, f.text);
      bool exact = tail_named;
      if (tail_named) {
        t.tail = tail == tails_.end() ? std::string() : tail->second;
        const std::size_t used = t.text.size() + (t.terminated ? 1 : 0);
        exact = used + t.tail.size() <= f.text.width || t.tail != read_text(base_, f.text).tail;
      }
      if (!write_text(result_.record, f.text, t, exact)) {
        fail(kUsage, "raw.tails." + std::string(f.key) + ": its " + std::to_string(t.tail.size()) +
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
  // The three maps are keyed by the field's address, which is stable because fields() returns one
  // static vector.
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
    if (f.section == Section::kRowColours) {
      w.key(member_of(f));
      w.value(f, record);
    }
  }
  w.close('}');
  w.key("excluded_names");
  w.open('[');
  for (const Field& f : fields()) {
    if (f.section == Section::kExcludedNames) {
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
    // The export ends with a line break, which would split the one line that the two documents are
    // put into.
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
  // The object is flat and follows the order of keys: a colour appears under its whole dotted key,
  // not nested under "row_colours" as in an exported document.
  for (const Field* f : keys) {
    w.key(f->key);
    w.value(*f, record);
  }
  w.close('}');
  return w.text();
}

ImportResult import_document(std::string_view bytes, const record::ConfigRecord& base,
                             const ImportOptions& options) {
  ImportResult result;
  result.record = base;
  const DocumentText document = document_text(bytes);
  if (document.why) {
    result.problems.push_back({kUsage, *document.why, ""});
    return result;
  }
  const std::string_view text = document.utf8;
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
