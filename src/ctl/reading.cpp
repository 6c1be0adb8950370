// The companion's reading commands: show, get, export, check, diff, keys and schema.
#include "ctl/reading.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "colour/palette.hpp"
#include "ctl/document.hpp"
#include "ctl/fields.hpp"
#include "ctl/listing.hpp"
#include "io/text.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl {
namespace {

// An explicit "always" or "never" wins over the surroundings. Otherwise colour needs a terminal, a
// no_color that is unset or empty, and a term that is not "dumb"; an unset term does not stand in
// the way.
bool use_colour(const Context& c) {
  if (c.options.colour == "always") {
    return true;
  }
  if (c.options.colour == "never") {
    return false;
  }
  const std::optional<std::string>& no_color = c.surroundings.no_color;
  const std::optional<std::string>& term = c.surroundings.term;
  return c.platform.streams.output_is_terminal() && (!no_color || no_color->empty()) &&
         (!term || *term != "dumb");
}

// Every item of a record that a comparison shows: each key's value and each hidden part.
std::vector<std::pair<std::string, std::string>> compared_items(const record::ConfigRecord& r) {
  // Which items there are, and in what order, depends on the field table alone and never on the
  // record's contents. diff relies on this when it pairs two such lists by index.
  std::vector<std::pair<std::string, std::string>> all;
  for (const Field& f : fields()) {
    all.emplace_back(f.key, document_value(f, r));
  }
  const auto* bytes = reinterpret_cast<const char*>(r.bytes().data());
  // The hidden parts compare as the document's strings: in double quotes.
  const auto in_double_quotes = [](std::string text) {
    text.insert(text.begin(), '"');
    text.push_back('"');
    return text;
  };
  all.emplace_back("raw.reserved", in_double_quotes(to_hex(trim_zeros(std::string(
                                       bytes + record::kReservedOffset, record::kReservedSize)))));
  for (const Field& f : fields()) {
    if (f.rules().text_field) {
      all.emplace_back("raw.tails." + std::string(f.key),
                       in_double_quotes(to_hex(read_text(r, f.text).tail)));
    }
  }
  return all;
}

}  // namespace

int show(const Context& c, const Arguments& args) {
  const std::string& file = args[0];
  const Loaded loaded = read_record(c.platform, file);
  if (!loaded.record) {
    return report(c, file, loaded.problems);
  }
  note_held(c, file, loaded);
  const record::ConfigRecord& r = *loaded.record;
  if (c.options.json) {
    // The false stands where export_record passes the compact option, so that option has no effect
    // on show.
    c.write_document(export_document(r, false, c.options.charset));
    return kDone;
  }
  ShowSettings how;
  how.terminal = c.platform.streams.output_is_terminal();
  how.colour = use_colour(c);
  how.names = c.options.charset_in_effect;
  for (const Field& f : fields()) {
    std::string value = f.rules().display(f, r, how);
    // A refused value is still shown, with the reason beside it, and the status stays kDone; check
    // is the command that turns a refusal into an answer of no.
    if (const std::optional<std::string> why = why_refused(f, r)) {
      value += "  (the editors would refuse this: " + c.for_output(*why) + ")";
    }
    // %s reads up to a NUL while f.key carries its own length, so the keys in the field table must
    // be NUL-terminated.
    c.out.print("%-24s %s\n", f.key.data(), value.c_str());
  }
  return kDone;
}

// All keys are looked up before the file is read, so a misspelt key is reported without touching
// the file, and several of them are reported in one run.
int get(const Context& c, const Arguments& args) {
  std::vector<Problem> problems;
  std::vector<const Field*> keys;
  // The first argument is the file; the keys start at the second.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const Field* f = find_field(args[i]);
    if (f == nullptr) {
      problems.push_back(
          {kUsage, "no key '" + io::cut(args[i]) + "' (see '" + kProgram + " keys')"});
    }
    // An unknown key puts a null pointer in here as well. It is never followed, because the test
    // after the loop returns as soon as there is one problem.
    keys.push_back(f);
  }
  if (!problems.empty()) {
    return report(c, "", problems);
  }
  const Loaded loaded = read_record(c.platform, args[0]);
  if (!loaded.record) {
    return report(c, args[0], loaded.problems);
  }
  note_held(c, args[0], loaded);
  if (c.options.json) {
    c.write_document(values_object(*loaded.record, keys, c.options.charset));
    return kDone;
  }
  for (const Field* f : keys) {
    // The stored bytes exactly, for scripts; a terminal is shown its control bytes, not sent them.
    const std::string stored = get_text(*f, *loaded.record);
    // Only texts held in a code page go through name_for_output; the other values, paths among
    // them, are not converted from one.
    const std::string value =
        f->rules().in_code_page ? name_for_output(c, stored) : c.for_output(stored);
    c.out.write(value);
    // The length is given because a string_view made from "\0" alone would stop at the NUL and be
    // empty, leaving the values unseparated.
    c.out.write(c.options.nul ? std::string_view("\0", 1) : std::string_view("\n"));
  }
  return kDone;
}

int export_record(const Context& c, const Arguments& args) {
  const std::string& file = args[0];
  const Loaded loaded = read_record(c.platform, file);
  if (!loaded.record) {
    return report(c, file, loaded.problems);
  }
  note_held(c, file, loaded);
  // The document is made from the record alone, so bytes that follow the record in the file do not
  // get into it.
  note_tail(c, file, loaded);
  c.write_document(export_document(*loaded.record, c.options.compact, c.options.charset));
  return kDone;
}

int check(const Context& c, const Arguments& files) {
  // Standard input can be read through only once; a second "-" would find nothing left.
  if (std::count(files.begin(), files.end(), "-") > 1) {
    return usage_error(c, "check reads standard input for one file only");
  }
  std::vector<Problem> all;
  for (const std::string& file : files) {
    const Loaded loaded = read_record(c.platform, file);
    if (!loaded.record) {
      // The status that report returns is dropped here: the problems are collected in all, so that
      // the remaining files are still checked and the worst status is picked at the end.
      report(c, file, loaded.problems);
      all.insert(all.end(), loaded.problems.begin(), loaded.problems.end());
      continue;
    }
    note_held(c, file, loaded);
    note_tail(c, file, loaded);
    for (const Field& f : fields()) {
      if (const std::optional<std::string> why = why_refused(f, *loaded.record)) {
        c.out.print("%s: %s: %s\n", c.for_output(file).c_str(), f.key.data(),
                    c.for_output(*why).c_str());
        // The message is empty because the line has just been printed; the entry only carries its
        // status to worst_status.
        all.push_back({kAnswerNo, ""});
      }
    }
  }
  return worst_status(all);
}

int diff(const Context& c, const Arguments& files) {
  if (files[0] == "-" && files[1] == "-") {
    return usage_error(c, "diff reads standard input for one file only");
  }
  // Both files are read before either is reported on, so one run names the problems of both. No
  // comparison is made unless both records are there.
  const Loaded a = read_record(c.platform, files[0]);
  const Loaded b = read_record(c.platform, files[1]);
  std::vector<Problem> problems;
  if (!a.record) {
    report(c, files[0], a.problems);
    problems.insert(problems.end(), a.problems.begin(), a.problems.end());
  }
  if (!b.record) {
    report(c, files[1], b.problems);
    problems.insert(problems.end(), b.problems.begin(), b.problems.end());
  }
  if (!problems.empty()) {
    return worst_status(problems);
  }
  note_held(c, files[0], a);
  note_held(c, files[1], b);
  const auto left = compared_items(*a.record);
  const auto right = compared_items(*b.record);
  bool differ = false;
  // Both lists have the same length and the same names at the same places, so one index serves
  // both and only the values need comparing.
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i].second != right[i].second) {
      c.out.print("%s: %s -> %s\n", left[i].first.c_str(), c.for_output(left[i].second).c_str(),
                  c.for_output(right[i].second).c_str());
      differ = true;
    }
  }
  // The bytes after the record count too: a longer file is not the same file.
  if (a.after != b.after || a.after_cut != b.after_cut) {
    // Where the sizes differ, they tell the story. Where they are equal, printing them would show
    // the same figure twice, so the other message says that the bytes themselves differ.
    if (a.after.size() != b.after.size() || a.after_cut != b.after_cut) {
      c.out.print("after the record: %s bytes in %s, %s in %s\n", tail_size(a).c_str(),
                  c.for_output(files[0]).c_str(), tail_size(b).c_str(),
                  c.for_output(files[1]).c_str());
    } else {
      c.out.print("after the record: the %s bytes that follow in each differ\n",
                  tail_size(a).c_str());
    }
    differ = true;
  }
  // As in check, a difference found is an answer of no and not an error.
  return differ ? kAnswerNo : kDone;
}

// The plain form and keys_listing walk the same tables separately, so a change to what one shows
// has to be made in the other too.
int keys(const Context& c, const Arguments& /*args*/) {
  if (c.options.json) {
    c.out.write(keys_listing());
    return kDone;
  }
  for (const Field& f : fields()) {
    c.out.print("%-24s %-8s %s\n", f.key.data(), f.rules().type_name, range_text(f).c_str());
  }
  c.out.print("\ncolours:\n");
  for (std::size_t i = 0; i < colour::colour_palette.size(); ++i) {
    // The name is copied into a string because %s needs a terminator, which a view does not
    // promise. Numbers start at 1, as in the JSON listing.
    c.out.print("%2zu %s\n", i + 1, std::string(colour::colour_palette[i].name).c_str());
  }
  c.out.print("%2d %s\n", settings::kLastColour, std::string(colour::kNoColourName).c_str());
  c.out.print(
      "\ncharsets of the excluded names (--charset=NAME or %s; paths and colours are\n"
      "never converted):\n",
      text::kCharsetVariable);
  for (const text::CharsetName& charset : text::kCharsets) {
    c.out.print("%-8s %s\n", std::string(charset.name).c_str(), charset.about);
  }
  return kDone;
}

int schema(const Context& c, const Arguments& /*args*/) {
  c.out.write(document_schema());
  return kDone;
}

}  // namespace vozodor::ctl
