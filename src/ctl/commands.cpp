// The companion's commands: the configuration record from scripts. Shows, gets, sets, exports,
// imports, checks, compares and creates it, under the editor's rules and lock, on the platform
// layer's files and streams.
#include "ctl/commands.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "colour/palette.hpp"
#include "ctl/document.hpp"
#include "ctl/fields.hpp"
#include "ctl/listing.hpp"
#include "ctl/record_file.hpp"
#include "io/output.hpp"
#include "io/text.hpp"
#include "text/charset.hpp"
#include "text/locale.hpp"

namespace vozodor::ctl {
namespace {

constexpr const char* kProgram = "vozodorctl";
// The help's lines fit a terminal of this many columns.
constexpr std::size_t kHelpWidth = 80;
// When --color shows colour names in their colour.
constexpr std::array<std::string_view, 3> kColorWhens = {"auto", "always", "never"};
// What --print=WHAT prints: the resulting document, or the one before the change and it.
constexpr std::array<std::string_view, 2> kPrintWhats = {"after", "both"};

// Every option once: what parses it, what the synopses and the help say, what the completion
// offers. The option's value lands in `Options` through its id.
enum class Opt {
  kHelp,
  kVersion,
  kVerbose,
  kQuiet,
  kJson,
  kCompact,
  kNul,
  kDryRun,
  kExitCode,
  kWait,
  kCreate,
  kPartial,
  kAllowOutOfRange,
  kFrom,
  kColor,
  kPrint,
  kBackup,
  kCharset,
};

struct OptionSpec {
  Opt id;
  const char* name;   // the long name, or nullptr
  char letter;        // the short one, or 0
  int argument;       // no_argument, required_argument or optional_argument
  const char* value;  // what its argument is, as the synopsis names it
  bool everywhere;    // every command takes it
  bool shown;         // in the synopses, the help and the completion (not an alias)
  const char* help;
};

constexpr OptionSpec kOptions[] = {
    {Opt::kHelp, "help", 'h', no_argument, nullptr, true, true, "this help, or one command's"},
    {Opt::kVersion, "version", 'V', no_argument, nullptr, true, true, "the program's version"},
    {Opt::kVerbose, "verbose", 'v', no_argument, nullptr, true, true,
     "each key changed or unchanged"},
    {Opt::kQuiet, "quiet", 'q', no_argument, nullptr, true, true, "no notes or warnings"},
    {Opt::kJson, "json", 0, no_argument, nullptr, false, true, "a JSON document instead"},
    {Opt::kCompact, "compact", 0, no_argument, nullptr, false, true, "the document on one line"},
    {Opt::kNul, nullptr, 'z', no_argument, nullptr, false, true, "values ended by a zero byte"},
    {Opt::kDryRun, "dry-run", 'n', no_argument, nullptr, false, true, "change nothing"},
    {Opt::kExitCode, "exit-code", 0, no_argument, nullptr, false, true,
     "status 1 when the file changed (or would)"},
    {Opt::kWait, "wait", 0, required_argument, "SECONDS", false, true,
     "wait that long for an editor's lock"},
    {Opt::kCreate, "create", 0, no_argument, nullptr, false, true, "a missing file is created"},
    {Opt::kPartial, "partial", 0, no_argument, nullptr, false, true,
     "the document may give any of the keys"},
    {Opt::kAllowOutOfRange, "allow-out-of-range", 0, no_argument, nullptr, false, true,
     "store values the editors would refuse"},
    {Opt::kFrom, "from", 0, required_argument, "SRC", false, true,
     "the settings from a document (- for standard input)"},
    {Opt::kColor, "color", 0, optional_argument, "WHEN", false, true,
     "colour names in their colour: auto, always or never"},
    {Opt::kColor, "colour", 0, optional_argument, "WHEN", false, false, nullptr},
    {Opt::kPrint, "print", 0, optional_argument, "WHAT", false, true,
     "the resulting document on standard output\n"
     "                               (with -n: the one that would result); =both: the\n"
     "                               one read before the change too, in one object"},
    {Opt::kBackup, "backup", 0, required_argument, "PATH", false, true,
     "before a change, the old bytes to the new file PATH"},
    // Every command takes it, as every command sees the variable.
    {Opt::kCharset, "charset", 0, required_argument, "NAME", true, true,
     "the excluded names in the board's code page NAME"},
};

const OptionSpec& option_spec(Opt id) {
  for (const OptionSpec& o : kOptions) {
    if (o.id == id) {
      return o;
    }
  }
  return kOptions[0];
}

// What follows an option's long name: "=SECONDS", "[=WHEN]", or nothing.
std::string argument_suffix(const OptionSpec& o) {
  if (o.argument == required_argument) {
    return std::string("=") + o.value;
  }
  if (o.argument == optional_argument) {
    return std::string("[=") + o.value + "]";
  }
  return "";
}

// The option as a synopsis writes it: "-n", "--json", "--wait=SECONDS", "--color[=WHEN]".
std::string option_synopsis(const OptionSpec& o) {
  if (o.letter != 0 && (o.argument == no_argument || o.name == nullptr)) {
    return std::string("-") + o.letter;
  }
  return std::string("--") + o.name + argument_suffix(o);
}

// The words of `text` after `first`, in lines of at most kHelpWidth columns, each line after the
// first indented by `indent` spaces; a word wider than a line stands on a line of its own.
std::string wrapped(std::string first, std::string_view text, std::size_t indent) {
  std::string lines = std::move(first);
  std::size_t line_start = lines.rfind('\n') == std::string::npos ? 0 : lines.rfind('\n') + 1;
  bool line_has_word = lines.size() > line_start && lines.back() != ' ';
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) {
      continue;
    }
    const bool room =
        lines.size() - line_start + (line_has_word ? 1 : 0) + word.size() <= kHelpWidth;
    if (line_has_word && !room) {
      lines += "\n" + std::string(indent, ' ');
      line_start = lines.size() - indent;
    } else if (line_has_word) {
      lines += ' ';
    }
    lines += word;
    line_has_word = true;
  }
  while (!lines.empty() && lines.back() == ' ') {
    lines.pop_back();
  }
  return lines + "\n";
}

struct Options {
  bool json = false;
  bool compact = false;
  bool nul = false;
  bool dry_run = false;
  bool exit_code = false;
  double wait = 0;
  bool verbose = false;
  bool quiet = false;
  bool create = false;
  bool partial = false;
  bool allow_out_of_range = false;
  std::optional<std::string> from;
  std::string color = "auto";
  std::string print;  // "", "after" (plain --print) or "both"
  std::string backup;
  std::optional<std::string> charset_option;
  // The code page of the excluded names: in documents always, in arguments and printed values
  // only when the locale is UTF-8.
  text::Charset charset = text::Charset::kRaw;
  text::Charset shown_charset = text::Charset::kRaw;
  std::vector<Opt> given;  // the options given that not every command takes, for the check
};

// What every command works with: the platform, its gathered output and the options.
struct Context {
  Platform& platform;
  io::Output& out;
  Options options;
  // The file that a writing command changed or created, and which of the two, so that a failure
  // of the output after it says so: "changed" or "created", or nothing.
  mutable std::string done_to;
  mutable const char* done = nullptr;

  // Outside text (values, document texts, file names) as it may go to standard output.
  std::string for_output(std::string_view text) const {
    return io::for_stream(text, platform.streams.output_is_terminal());
  }
  // A JSON document to standard output; on a terminal with its DEL and C1 controls escaped, which
  // JSON leaves as they are, so that the same document is shown rather than obeyed there.
  void write_document(const std::string& document) const {
    out.write(platform.streams.output_is_terminal() ? escape_controls(document) : document);
  }
  // A whole line to standard errors, with its outside texts shown rather than obeyed there.
  void tell(const std::string& line) const {
    platform.streams.write_errors(io::for_stream(line, platform.streams.errors_are_terminal()) +
                                  "\n");
  }
};

void tell_problem(const Context& c, const std::string& file, const Problem& p) {
  const std::string& about = p.where.empty() ? file : p.where;
  c.tell(std::string(kProgram) + ": " + about + (about.empty() ? "" : ": ") + p.message);
}

std::string source_name(const std::string& source) {
  return source == "-" ? "standard input" : source;
}

// Marks the problems of a document as its own.
std::vector<Problem> attributed_to(std::vector<Problem> problems, const std::string& source) {
  for (Problem& p : problems) {
    p.where = source_name(source);
  }
  return problems;
}

int report(const Context& c, const std::string& file, const std::vector<Problem>& problems) {
  for (const Problem& p : problems) {
    tell_problem(c, file, p);
  }
  return worst_status(problems);
}

int usage_error(const Context& c, const std::string& message) {
  c.tell(std::string(kProgram) + ": " + message);
  c.tell(std::string("Try '") + kProgram + " --help'.");
  return kUsage;
}

// A name as show and get print it: in the code page's characters when one is in effect.
std::string name_for_output(const Context& c, const std::string& bytes) {
  return text::shown(c.options.shown_charset, bytes, c.platform.streams.output_is_terminal());
}

void note_held(const Context& c, const std::string& file, const Loaded& loaded) {
  if (loaded.held_by_another && !c.options.quiet) {
    c.tell(std::string(kProgram) + ": " + file +
           ": note: locked by another program; an editor may still change it");
  }
}

// How many bytes follow the record: "12", or "more than 65536" where they were not all read.
std::string tail_size(const Loaded& loaded) {
  return (loaded.after_cut ? "more than " : "") + std::to_string(loaded.after.size());
}

// The bytes after the record are neither shown nor exported: the editor and the generator read
// the record alone.
void note_tail(const Context& c, const std::string& file, const Loaded& loaded) {
  if (!loaded.after.empty() && !c.options.quiet) {
    c.tell(std::string(kProgram) + ": " + file + ": warning: " + tail_size(loaded) +
           " bytes follow the record; they are not part of it");
  }
}

// ----- the read-only commands -----

bool use_colour(const Context& c) {
  if (c.options.color == "always") {
    return true;
  }
  if (c.options.color == "never") {
    return false;
  }
  const char* no_color = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return c.platform.streams.output_is_terminal() && (no_color == nullptr || *no_color == '\0') &&
         (term == nullptr || std::string_view(term) != "dumb");
}

int show(const Context& c, const std::string& file) {
  const Loaded loaded = read_record(c.platform, file);
  if (!loaded.record) {
    return report(c, file, loaded.problems);
  }
  note_held(c, file, loaded);
  const record::ConfigRecord& r = *loaded.record;
  if (c.options.json) {
    c.write_document(export_document(r, false, c.options.charset));
    return kDone;
  }
  ShowSettings how;
  how.terminal = c.platform.streams.output_is_terminal();
  how.colour = use_colour(c);
  how.names = c.options.shown_charset;
  for (const Field& f : fields()) {
    std::string value = f.rules().shown(f, r, how);
    if (const std::optional<std::string> why = why_refused(f, r)) {
      value += "  (the editors would refuse this: " + c.for_output(*why) + ")";
    }
    c.out.print("%-24s %s\n", f.key.c_str(), value.c_str());
  }
  return kDone;
}

int get(const Context& c, const std::vector<std::string>& args) {
  std::vector<Problem> problems;
  std::vector<const Field*> keys;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const Field* f = find_field(args[i]);
    if (f == nullptr) {
      problems.push_back(
          {kUsage, "no key '" + io::cut(args[i]) + "' (see '" + kProgram + " keys')"});
    }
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
    const std::string value =
        f->rules().in_code_page ? name_for_output(c, stored) : c.for_output(stored);
    c.out.write(value);
    c.out.write(c.options.nul ? std::string_view("\0", 1) : std::string_view("\n"));
  }
  return kDone;
}

int export_command(const Context& c, const std::string& file) {
  const Loaded loaded = read_record(c.platform, file);
  if (!loaded.record) {
    return report(c, file, loaded.problems);
  }
  note_held(c, file, loaded);
  note_tail(c, file, loaded);
  c.write_document(export_document(*loaded.record, c.options.compact, c.options.charset));
  return kDone;
}

int check(const Context& c, const std::vector<std::string>& files) {
  std::vector<Problem> all;
  for (const std::string& file : files) {
    const Loaded loaded = read_record(c.platform, file);
    if (!loaded.record) {
      report(c, file, loaded.problems);
      all.insert(all.end(), loaded.problems.begin(), loaded.problems.end());
      continue;
    }
    note_held(c, file, loaded);
    note_tail(c, file, loaded);
    for (const Field& f : fields()) {
      if (const std::optional<std::string> why = why_refused(f, *loaded.record)) {
        c.out.print("%s: %s: %s\n", c.for_output(file).c_str(), f.key.c_str(),
                    c.for_output(*why).c_str());
        all.push_back({kAnswerNo, ""});
      }
    }
  }
  return worst_status(all);
}

// Every item of a record that a comparison shows: each key's value and each hidden part.
std::vector<std::pair<std::string, std::string>> compared_items(const record::ConfigRecord& r) {
  std::vector<std::pair<std::string, std::string>> all;
  for (const Field& f : fields()) {
    all.emplace_back(f.key, document_value(f, r));
  }
  const auto* bytes = reinterpret_cast<const char*>(r.bytes().data());
  const auto quoted = [](std::string text) {
    text.insert(text.begin(), '"');
    text.push_back('"');
    return text;
  };
  all.emplace_back("raw.reserved", quoted(to_hex(trim_zeros(std::string(
                                       bytes + record::kReservedOffset, record::kReservedSize)))));
  for (const Field& f : fields()) {
    if (f.rules().text_field) {
      all.emplace_back("raw.tails." + f.key, quoted(to_hex(read_text(r, f.text).tail)));
    }
  }
  return all;
}

int diff(const Context& c, const std::vector<std::string>& files) {
  if (files[0] == "-" && files[1] == "-") {
    return usage_error(c, "diff reads standard input for one file only");
  }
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
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i].second != right[i].second) {
      c.out.print("%s: %s -> %s\n", left[i].first.c_str(), c.for_output(left[i].second).c_str(),
                  c.for_output(right[i].second).c_str());
      differ = true;
    }
  }
  // The bytes after the record count too: a longer file is not the same file.
  if (a.after != b.after || a.after_cut != b.after_cut) {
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
  return differ ? kAnswerNo : kDone;
}

int keys(const Context& c) {
  if (c.options.json) {
    c.out.write(keys_listing());
    return kDone;
  }
  for (const Field& f : fields()) {
    c.out.print("%-24s %-8s %s\n", f.key.c_str(), f.rules().type_name, range_text(f).c_str());
  }
  c.out.print("\ncolours:\n");
  for (std::size_t i = 0; i < colour::colour_palette.size(); ++i) {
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

// ----- the writing commands -----

// The paths are only looked at: the bulletin is not created, the user file not required.
void warn_about_paths(const Context& c, const std::string& file, const record::ConfigRecord& before,
                      const record::ConfigRecord& after) {
  if (c.options.quiet) {
    return;
  }
  for (const Field& f : fields()) {
    if (!f.rules().text_field || before.text(f.text) == after.text(f.text)) {
      continue;
    }
    const std::string path(after.text(f.text));
    if (const std::optional<std::string> warning = f.rules().path_warning(c.platform.probe, path)) {
      c.tell(std::string(kProgram) + ": " + file + ": warning: " + f.key + ": " + path + " " +
             *warning);
    }
  }
}

void tell_changes(const Context& c, const record::ConfigRecord& before,
                  const record::ConfigRecord& after, const std::vector<const Field*>& given) {
  if (!c.options.verbose) {
    return;
  }
  for (const Field* f : given) {
    const std::string old_value = document_value(*f, before);
    const std::string new_value = document_value(*f, after);
    if (old_value == new_value) {
      c.tell("unchanged: " + f->key);
    } else {
      c.tell("changed: " + f->key + ": " + old_value + " -> " + new_value);
    }
  }
}

struct Assignment {
  const Field* field;
  std::string value;
};

// The values that are malformed whatever the file holds, found on a scratch record; when there
// are any, the values the editors would refuse come with them, so that one run lists every
// problem of the command line.
std::vector<Problem> malformed(const std::vector<Assignment>& assignments,
                               bool allow_out_of_range) {
  std::vector<Problem> problems;
  std::vector<Problem> refused;
  record::ConfigRecord scratch;
  for (const Assignment& a : assignments) {
    const std::optional<Problem> p = assign(*a.field, a.value, scratch, allow_out_of_range, true);
    if (p) {
      (p->status == kUsage ? problems : refused).push_back(*p);
    }
  }
  if (!problems.empty()) {
    problems.insert(problems.end(), refused.begin(), refused.end());
  }
  return problems;
}

// A name as given on the command line, in the code page's bytes; a problem (3) when it cannot
// be, as the editor refuses such a line.
std::optional<Problem> name_to_code_page(Assignment& a, text::Charset charset) {
  if (!a.field->rules().in_code_page) {
    return std::nullopt;
  }
  const std::optional<std::string> bytes = text::encode(charset, a.value);
  if (!bytes) {
    return Problem{
        kRefused,
        a.field->key + ": \"" + io::cut(io::visible(a.value)) + "\" " +
            (text::is_utf8(a.value) ? "has a character that " +
                                          std::string(text::charset_entry(charset).name) + " lacks"
                                    : std::string("is not UTF-8"))};
  }
  a.value = *bytes;
  return std::nullopt;
}

std::optional<std::vector<Assignment>> parse_assignments(const std::vector<std::string>& args,
                                                         const Options& o,
                                                         std::vector<Problem>& problems) {
  std::vector<Assignment> all;
  for (const std::string& a : args) {
    const std::size_t equals = a.find('=');
    const Field* f = equals == std::string::npos ? nullptr : find_field(a.substr(0, equals));
    if (equals == std::string::npos) {
      problems.push_back({kUsage, "'" + io::cut(a) + "' is not KEY=VALUE", ""});
    } else if (f == nullptr) {
      problems.push_back(
          {kUsage, "no key '" + io::cut(a.substr(0, equals)) + "' (see '" + kProgram + " keys')",
           ""});
    } else {
      Assignment assignment{f, a.substr(equals + 1)};
      if (std::optional<Problem> p = name_to_code_page(assignment, o.shown_charset)) {
        problems.push_back(*p);
      } else {
        all.push_back(assignment);
      }
    }
  }
  // The values of the keys that exist are looked at too, so that every problem is listed.
  if (!problems.empty()) {
    const std::vector<Problem> values = malformed(all, o.allow_out_of_range);
    problems.insert(problems.end(), values.begin(), values.end());
    return std::nullopt;
  }
  return all;
}

std::vector<Problem> apply(const std::vector<Assignment>& assignments, record::ConfigRecord& r,
                           const Options& o, bool judge_always) {
  std::vector<Problem> problems;
  for (const Assignment& a : assignments) {
    if (std::optional<Problem> p =
            assign(*a.field, a.value, r, o.allow_out_of_range, judge_always)) {
      problems.push_back(*p);
    }
  }
  return problems;
}

// With --print, the resulting record (or with -n the one that would result) as its document;
// with --print=both, the record as read before the change too, and whether it changed.
void print_result(const Context& c, const std::optional<record::ConfigRecord>& before,
                  const record::ConfigRecord& after, bool changed) {
  if (c.options.print == "after") {
    c.write_document(export_document(after, false, c.options.charset));
  } else if (c.options.print == "both") {
    c.write_document(before_and_after_document(before, after, changed, c.options.charset));
  }
}

int finish_update(const Context& c, const std::string& file, const UpdateResult& result,
                  const std::vector<const Field*>& given) {
  if (result.written) {
    c.done_to = file;
    c.done = result.created ? "created" : "changed";
  }
  if (result.judged) {
    const record::ConfigRecord before = result.before.value_or(record::ConfigRecord{});
    tell_changes(c, before, result.after, given);
    warn_about_paths(c, file, before, result.after);
  }
  const int status = report(c, file, result.problems);
  if (status != kDone) {
    return status;
  }
  if (result.held_by_editor && !c.options.quiet) {
    c.tell(std::string(kProgram) + ": " + file +
           ": note: locked by an editor, which may still change it");
  }
  print_result(c, result.before, result.after, result.changed);
  return c.options.exit_code && result.changed ? kAnswerNo : kDone;
}

// What a document is read with, as the options give it.
ImportOptions import_options(const Options& o) {
  ImportOptions io;
  io.charset = o.charset;
  io.charset_given = o.charset_option.has_value();
  io.allow_out_of_range = o.allow_out_of_range;
  return io;
}

UpdateOptions update_options(const Options& o) {
  UpdateOptions u;
  u.wait_seconds = o.wait;
  u.dry_run = o.dry_run;
  u.create_if_missing = o.create;
  u.backup_path = o.backup;
  return u;
}

int set(const Context& c, const std::vector<std::string>& args) {
  const Options& o = c.options;
  std::vector<Problem> problems;
  const auto assignments =
      parse_assignments(std::vector<std::string>(args.begin() + 1, args.end()), o, problems);
  if (!assignments) {
    return report(c, "", problems);
  }
  const std::string& file = args[0];
  // Malformed values are found without the file, so that a broken command line changes nothing
  // and says everything at once.
  problems = malformed(*assignments, o.allow_out_of_range);
  if (!problems.empty()) {
    return report(c, "", problems);
  }
  std::vector<const Field*> given;
  for (const Assignment& a : *assignments) {
    given.push_back(a.field);
  }
  const UpdateResult result =
      update_record(c.platform, file, update_options(o),
                    [&](record::ConfigRecord& r) { return apply(*assignments, r, o, false); });
  return finish_update(c, file, result, given);
}

int import(const Context& c, const std::vector<std::string>& args) {
  const Options& o = c.options;
  const std::string& file = args[0];
  const std::string source = args.size() == 2 ? args[1] : "-";
  std::vector<Problem> problems;
  const std::optional<std::string> text = read_document(c.platform, source, problems);
  if (!text) {
    return report(c, source_name(source), problems);
  }
  ImportOptions io = import_options(o);
  io.partial = o.partial;
  std::vector<const Field*> given;
  const UpdateResult result =
      update_record(c.platform, file, update_options(o), [&](record::ConfigRecord& r) {
        ImportResult imported = import_document(*text, r, io);
        if (imported.problems.empty()) {
          r = imported.record;
          given = imported.given;
        }
        return attributed_to(imported.problems, source);
      });
  return finish_update(c, file, result, given);
}

int create(const Context& c, const std::vector<std::string>& args) {
  const Options& o = c.options;
  if (o.from && args.size() > 1) {
    return usage_error(c, "create takes either KEY=VALUE arguments or --from, not both");
  }
  const std::string& file = args[0];
  const record::ConfigRecord zero;
  record::ConfigRecord r;
  std::vector<Problem> problems;
  if (o.from) {
    const std::optional<std::string> text = read_document(c.platform, *o.from, problems);
    if (!text) {
      return report(c, source_name(*o.from), problems);
    }
    ImportOptions io = import_options(o);
    io.walk_settings_only = true;
    io.judge_always = true;
    ImportResult imported = import_document(*text, zero, io);
    problems = attributed_to(imported.problems, *o.from);
    r = imported.record;
  } else {
    const auto assignments =
        parse_assignments(std::vector<std::string>(args.begin() + 1, args.end()), o, problems);
    if (!assignments) {
      return report(c, "", problems);
    }
    problems = apply(*assignments, r, o, true);
    for (const Field& f : fields()) {
      const bool given = std::any_of(assignments->begin(), assignments->end(),
                                     [&](const Assignment& a) { return a.field == &f; });
      if (f.in_walk() && !given) {
        problems.push_back({kUsage, f.key + ": missing (a new file needs every setting of the "
                                            "first-run walk)"});
      }
    }
  }
  // A dangling symbolic link is no file: its target is made, as the editor makes it.
  if (c.platform.probe.exists(file)) {
    problems.push_back({kMissing, "already exists"});
  }
  if (!problems.empty()) {
    return report(c, file, problems);
  }
  warn_about_paths(c, file, zero, r);
  if (!o.dry_run) {
    bool linked = false;
    const std::vector<Problem> made = create_record(c.platform, file, r, linked);
    if (linked) {
      c.done_to = file;
      c.done = "created";
    }
    if (!made.empty()) {
      return report(c, file, made);
    }
  }
  print_result(c, std::nullopt, r, true);
  return o.exit_code ? kAnswerNo : kDone;
}

// ----- the command line -----

using Arguments = std::vector<std::string>;

struct CommandSpec {
  const char* name;
  int (*run)(const Context& c, const Arguments& args);
  std::vector<Opt> options;  // beyond those that every command takes
  const char* arguments;     // as the synopsis names them
  std::size_t fewest;        // how many arguments it takes
  std::size_t most;
  const char* arity;  // how many, as the usage error says it: "takes two files"
  bool writes;
  const char* what;
};

constexpr std::size_t kAny = SIZE_MAX;

// The commands, in the order the help lists them.
const std::vector<CommandSpec>& commands() {
  static const std::vector<CommandSpec> all = {
      {"show",
       [](const Context& c, const Arguments& a) { return show(c, a[0]); },
       {Opt::kJson, Opt::kColor},
       "FILE",
       1,
       1,
       "takes one FILE",
       false,
       "every setting for people: the value as the editor shows it, the exact value where it "
       "differs, colours by name, and a note on each value the editors would refuse"},
      {"get",
       get,
       {Opt::kNul, Opt::kJson},
       "FILE KEY...",
       2,
       kAny,
       "takes FILE and at least one KEY",
       false,
       "the exact value of each key, one a line"},
      {"set",
       set,
       {Opt::kDryRun, Opt::kExitCode, Opt::kWait, Opt::kCreate, Opt::kAllowOutOfRange, Opt::kPrint,
        Opt::kBackup},
       "FILE KEY=VALUE...",
       2,
       kAny,
       "takes FILE and at least one KEY=VALUE",
       true,
       "changes the values, all or nothing"},
      {"export",
       [](const Context& c, const Arguments& a) { return export_command(c, a[0]); },
       {Opt::kCompact},
       "FILE",
       1,
       1,
       "takes one FILE",
       false,
       "the record as a JSON document on standard output"},
      {"import",
       import,
       {Opt::kDryRun, Opt::kExitCode, Opt::kWait, Opt::kCreate, Opt::kPartial,
        Opt::kAllowOutOfRange, Opt::kPrint, Opt::kBackup},
       "FILE [SRC]",
       1,
       2,
       "takes FILE and at most one SRC",
       true,
       "the record from a JSON document (SRC, or - or nothing for standard input)"},
      {"check",
       check,
       {},
       "FILE...",
       1,
       kAny,
       "takes at least one FILE",
       false,
       "lists every value the editors would refuse, every text without terminator and every "
       "colour that is no palette entry"},
      {"diff",
       diff,
       {},
       "FILE1 FILE2",
       2,
       2,
       "takes two files",
       false,
       "the fields that differ, hidden bytes and bytes after the record included"},
      {"create",
       create,
       {Opt::kDryRun, Opt::kExitCode, Opt::kWait, Opt::kAllowOutOfRange, Opt::kFrom, Opt::kPrint},
       "FILE [KEY=VALUE...]",
       1,
       kAny,
       "takes FILE",
       true,
       "a new file with every setting of the first-run walk given, as arguments or --from"},
      {"keys",
       [](const Context& c, const Arguments&) { return keys(c); },
       {Opt::kJson},
       "",
       0,
       0,
       "takes no arguments",
       false,
       "every key with its type and accepted range, and the colour names"},
      {"schema",
       [](const Context& c, const Arguments&) {
         c.out.write(document_schema());
         return kDone;
       },
       {},
       "",
       0,
       0,
       "takes no arguments",
       false,
       "the JSON Schema of the document that export writes and import reads"},
  };
  return all;
}

const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& command : commands()) {
    if (name == command.name) {
      return &command;
    }
  }
  return nullptr;
}

// A command's synopsis after its name: its options and its arguments.
std::string synopsis(const CommandSpec& command) {
  std::string text;
  for (const Opt id : command.options) {
    text += " [" + option_synopsis(option_spec(id)) + "]";
  }
  if (*command.arguments != '\0') {
    text += std::string(" ") + command.arguments;
  }
  return text;
}

// One option of the help: "  -n, --dry-run      change nothing", its text wrapped below itself.
void print_option(const Context& c, const OptionSpec& o) {
  constexpr std::size_t kNamesWidth = 28;
  std::string names = o.letter != 0 ? std::string("-") + o.letter : "";
  if (o.name != nullptr) {
    names += std::string(o.letter != 0 ? ", " : "") + "--" + o.name;
  }
  names += argument_suffix(o);
  names.resize(std::max(names.size(), kNamesWidth), ' ');
  c.out.print("%s", wrapped("  " + names + " ", o.help, kNamesWidth + 3).c_str());
}

void print_help(const Context& c) {
  c.out.print("Usage: %s COMMAND [OPTIONS] ARGS...\n", kProgram);
  c.out.print("%s", wrapped("",
                            "Shows, checks, exports, imports and changes the configuration file of "
                            "the ZUNO bulletin generator, byte for byte, under the rules and the "
                            "lock of the vozodor editor.",
                            0)
                        .c_str());
  c.out.print("\nCommands:\n");
  for (const CommandSpec& command : commands()) {
    const std::string name = std::string("  ") + command.name + " ";
    c.out.print("%s", wrapped(name, synopsis(command), name.size()).c_str());
  }
  c.out.print("\nOptions:\n");
  for (const OptionSpec& o : kOptions) {
    if (!o.shown) {
      continue;
    }
    print_option(c, o);
  }
  c.out.print("\n%s",
              wrapped("",
                      std::string("--charset=NAME (or ") + text::kCharsetVariable +
                          ") names the code page of the excluded names, one of " +
                          text::charset_choices() + "; raw, the default, keeps their bytes. '" +
                          kProgram + " keys' says which texts it touches.",
                      0)
                  .c_str());
  c.out.print("\n%s", wrapped("",
                              "Statuses: 0 done, 1 a \"no\" (diff differs, check found something, "
                              "--exit-code and a change), 2 usage or syntax, 3 a value the editors "
                              "refuse, 4 the file missing or short (for create: there already), 5 "
                              "locked by an editor or another program, 99 an I/O error.",
                              0)
                          .c_str());
  c.out.print("\n'%s help COMMAND' tells more of one command;\n'man %s' has the manual.\n",
              kProgram, kProgram);
}

// The options every command takes, as its help and the completion list them.
bool taken_everywhere(const OptionSpec& o) {
  return o.everywhere && o.shown && o.id != Opt::kVersion;
}

int print_command_help(const Context& c, const std::string& name) {
  const CommandSpec* command = find_command(name);
  if (command == nullptr) {
    return usage_error(c, "no command '" + io::cut(name) + "'");
  }
  std::string what = command->what;
  what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
  const std::string usage = std::string("Usage: ") + kProgram + " " + command->name + " ";
  c.out.print("%s", wrapped(usage, synopsis(*command), usage.size()).c_str());
  c.out.print("%s", wrapped("", what + ".", 0).c_str());
  if (command->writes) {
    c.out.print("A writing command: with -n it judges everything and writes nothing.\n");
  }
  for (const Opt id : command->options) {
    print_option(c, option_spec(id));
  }
  for (const OptionSpec& o : kOptions) {
    if (taken_everywhere(o)) {
      print_option(c, o);
    }
  }
  return kDone;
}

// What the bash completion reads: each command on a line with the options it takes, its own
// and those of every command.
int print_completion_table(const Context& c) {
  for (const CommandSpec& command : commands()) {
    c.out.print("%s", command.name);
    std::vector<Opt> taken = command.options;
    for (const OptionSpec& o : kOptions) {
      if (taken_everywhere(o)) {
        taken.push_back(o.id);
      }
    }
    for (const Opt id : taken) {
      const OptionSpec& o = option_spec(id);
      // An option whose value may be left out is offered both ways.
      if (o.name != nullptr && o.argument != required_argument) {
        c.out.print(" --%s", o.name);
      }
      if (o.name != nullptr && o.argument != no_argument) {
        c.out.print(" --%s=", o.name);
      }
      if (o.letter != 0) {
        c.out.print(" -%c", o.letter);
      }
    }
    c.out.print("\n");
  }
  return kDone;
}

// What the bash completion offers as values: a line for each word that a value follows, with the
// values it takes: "key" for the keys, "colour" for a row colour's names, and each option that
// takes one of a few names, by its long name.
int print_completion_values(const Context& c) {
  c.out.print("key");
  for (const Field& f : fields()) {
    c.out.print(" %s", f.key.c_str());
  }
  c.out.print("\ncolour");
  for (const colour::PaletteEntry& entry : colour::colour_palette) {
    c.out.print(" %s", std::string(entry.name).c_str());
  }
  c.out.print(" %s\n", std::string(colour::kNoColourName).c_str());
  for (const OptionSpec& o : kOptions) {
    if (o.id == Opt::kCharset || o.id == Opt::kColor || o.id == Opt::kPrint) {
      c.out.print("--%s", o.name);
      if (o.id == Opt::kCharset) {
        for (const text::CharsetName& charset : text::kCharsets) {
          c.out.print(" %s", std::string(charset.name).c_str());
        }
      } else {
        using Names = std::span<const std::string_view>;
        for (const std::string_view when :
             o.id == Opt::kColor ? Names(kColorWhens) : Names(kPrintWhats)) {
          c.out.print(" %s", std::string(when).c_str());
        }
      }
      c.out.print("\n");
    }
  }
  return kDone;
}

// Stores an option's value; gives a status when the run ends here.
std::optional<int> take_option(Context& c, const OptionSpec& chosen, const char* argument,
                               bool& help) {
  Options& o = c.options;
  if (!chosen.everywhere) {
    o.given.push_back(chosen.id);
  }
  switch (chosen.id) {
    case Opt::kHelp:
      help = true;
      break;
    case Opt::kVersion:
      c.out.print("%s %s\n", kProgram, VOZODOR_VERSION);
      return kDone;
    case Opt::kVerbose:
      o.verbose = true;
      break;
    case Opt::kQuiet:
      o.quiet = true;
      break;
    case Opt::kJson:
      o.json = true;
      break;
    case Opt::kCompact:
      o.compact = true;
      break;
    case Opt::kNul:
      o.nul = true;
      break;
    case Opt::kDryRun:
      o.dry_run = true;
      break;
    case Opt::kExitCode:
      o.exit_code = true;
      break;
    case Opt::kWait: {
      char* end = nullptr;
      o.wait = std::strtod(argument, &end);
      if (end == argument || *end != '\0' || !(o.wait >= 0 && o.wait <= kLongestWait)) {
        return usage_error(c, "--wait takes a number of seconds, not '" + io::cut(argument) + "'");
      }
      break;
    }
    case Opt::kCreate:
      o.create = true;
      break;
    case Opt::kPartial:
      o.partial = true;
      break;
    case Opt::kAllowOutOfRange:
      o.allow_out_of_range = true;
      break;
    case Opt::kFrom:
      o.from = argument;
      break;
    case Opt::kPrint:
      o.print = argument != nullptr ? argument : std::string(kPrintWhats[0]);
      if (std::find(kPrintWhats.begin(), kPrintWhats.end(), o.print) == kPrintWhats.end()) {
        return usage_error(c, "--print takes after or both");
      }
      break;
    case Opt::kBackup:
      if (*argument == '\0') {
        return usage_error(c, "--backup takes the path of a new file");
      }
      o.backup = argument;
      break;
    case Opt::kCharset:
      o.charset_option = argument;
      break;
    case Opt::kColor:
      o.color = argument != nullptr ? argument : "always";
      if (std::find(kColorWhens.begin(), kColorWhens.end(), o.color) == kColorWhens.end()) {
        return usage_error(c, "--color takes auto, always or never");
      }
      break;
  }
  return std::nullopt;
}

// The hidden options that the completion reads the command table and the values with.
constexpr const char* kCompletionTable = "completion-table";
constexpr int kCompletionCode = 999;
constexpr const char* kCompletionValues = "completion-values";
constexpr int kCompletionValuesCode = 998;
// getopt_long's codes of the long options: their place in kOptions, past every letter.
constexpr int kFirstLongCode = 1000;

// Parses the command line into the options and the arguments; gives a status when the run ends
// here (help, version, a usage error).
std::optional<int> parse_options(Context& c, Arguments args, Arguments& arguments, bool& help) {
  // getopt_long's table and short options, from the one table of options.
  std::vector<option> longs;
  std::string shorts = "-";  // options anywhere, also under POSIXLY_CORRECT: see below
  for (const OptionSpec& o : kOptions) {
    if (o.name != nullptr) {
      longs.push_back(
          {o.name, o.argument, nullptr, kFirstLongCode + static_cast<int>(&o - kOptions)});
    }
    if (o.letter != 0) {
      shorts += o.letter;
      shorts += o.argument == required_argument ? ":" : "";
    }
  }
  longs.push_back({kCompletionTable, no_argument, nullptr, kCompletionCode});
  longs.push_back({kCompletionValues, no_argument, nullptr, kCompletionValuesCode});
  longs.push_back({nullptr, 0, nullptr, 0});
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(kProgram));
  for (std::string& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;
  opterr = 0;
  optind = 0;  // a fresh scan, also when a run follows another in the same process
  int code = 0;
  // The leading "-" hands each argument over in its place (as code 1); "--" ends the options.
  while ((code = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr)) != -1) {
    const OptionSpec* chosen = nullptr;
    if (code >= kFirstLongCode && code < kFirstLongCode + static_cast<int>(std::size(kOptions))) {
      chosen = &kOptions[code - kFirstLongCode];
    } else {
      for (const OptionSpec& o : kOptions) {
        chosen = o.letter != 0 && o.letter == code ? &o : chosen;
      }
    }
    if (code == 1) {
      arguments.emplace_back(optarg);
    } else if (code == kCompletionCode) {
      return print_completion_table(c);
    } else if (code == kCompletionValuesCode) {
      return print_completion_values(c);
    } else if (chosen != nullptr) {
      if (const std::optional<int> ended = take_option(c, *chosen, optarg, help)) {
        return ended;
      }
    } else {
      return usage_error(
          c, optopt > 0 && optopt < 256
                 ? "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'"
                 : "unknown option '" + io::cut(argv[static_cast<std::size_t>(optind - 1)]) + "'");
    }
  }
  for (int i = optind; i < argc; ++i) {
    arguments.emplace_back(argv[static_cast<std::size_t>(i)]);
  }
  return std::nullopt;
}

int run_command(Context& c, const Arguments& command_line) {
  Arguments args;
  bool help = false;
  if (const std::optional<int> ended = parse_options(c, command_line, args, help)) {
    return *ended;
  }
  if (args.empty() || args.front() == "help") {
    if (args.size() > 1) {
      return print_command_help(c, args[1]);
    }
    if (args.empty() && !help) {
      return usage_error(c, "no command given");
    }
    print_help(c);
    return kDone;
  }
  const CommandSpec* command = find_command(args.front());
  if (command == nullptr) {
    return usage_error(c, "no command '" + io::cut(args.front()) + "'");
  }
  if (help) {
    return print_command_help(c, command->name);
  }
  for (const Opt id : c.options.given) {
    if (std::find(command->options.begin(), command->options.end(), id) == command->options.end()) {
      const OptionSpec& o = option_spec(id);
      return usage_error(
          c, std::string(command->name) + " takes no " +
                 (o.name != nullptr ? std::string("--") + o.name : std::string("-") + o.letter));
    }
  }
  const text::CharsetRequest request =
      text::charset_request(c.options.charset_option, text::charset_variable());
  if (!request.charset) {
    return usage_error(c, std::string(request.from_option ? "--charset" : text::kCharsetVariable) +
                              ": no charset '" + io::cut(request.name) + "' (" +
                              text::charset_choices() + ")");
  }
  c.options.charset = *request.charset;
  // The names of arguments and of plain output are the locale's characters: a code page that
  // cannot be honoured there is never dropped without a word.
  const bool names_in_locale =
      command->name == std::string_view("set") ||
      (command->name == std::string_view("create") && !c.options.from) ||
      ((command->name == std::string_view("show") || command->name == std::string_view("get")) &&
       !c.options.json);
  if (c.options.charset != text::Charset::kRaw && names_in_locale && !text::locale_is_utf8()) {
    const std::string asked = request.from_option
                                  ? "--charset=" + request.name
                                  : std::string(text::kCharsetVariable) + "=" + request.name;
    if (request.from_option) {
      return usage_error(c, asked + ": the names cannot be taken or shown in " + request.name +
                                " here, since " + text::why_not_utf8() + "; " +
                                text::how_to_get_utf8() +
                                ", or leave --charset out to keep the names' bytes");
    }
    if (!c.options.quiet) {
      c.tell(std::string(kProgram) + ": warning: " + asked + " is not used here, since " +
             text::why_not_utf8() + ": the names are taken and shown as their bytes; " +
             text::how_to_get_utf8() + " to use it");
    }
  }
  c.options.shown_charset = text::shown_charset(c.options.charset, text::locale_is_utf8);
  args.erase(args.begin());
  if (args.size() < command->fewest || args.size() > command->most) {
    return usage_error(c, std::string(command->name) + " " + command->arity);
  }
  return command->run(c, args);
}

}  // namespace

int run(const std::vector<std::string>& args, Platform& platform) {
  io::Output out(platform.streams);
  Context c{platform, out, {}, {}, nullptr};
  const int status = run_command(c, args);
  // Output that never arrived is a failure, whatever the command found: a backup made with
  // `export > file` on a full disk must not look made.
  if (!out.flush()) {
    c.tell(std::string(kProgram) + ": " +
           (c.done != nullptr ? c.done_to + ": " + c.done + ", but standard output failed: "
                              : std::string("write error: ")) +
           io::describe(out.error()));
    return kIoError;
  }
  return status;
}

}  // namespace vozodor::ctl
