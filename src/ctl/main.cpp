// vozodorctl: the configuration record from scripts. Shows, gets, sets, exports, imports,
// checks, compares and creates it, under the editor's rules and lock.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "colour/palette.hpp"
#include "console/console.hpp"
#include "ctl/document.hpp"
#include "ctl/fields.hpp"
#include "ctl/record_file.hpp"
#include "text/charset.hpp"
#include "text/locale_posix.hpp"

namespace vozodor::ctl {
namespace {

constexpr const char* kProgram = "vozodorctl";

struct Command {
  const char* name;
  const char* synopsis;
  const char* what;
  const char* options;  // the long options it takes, as "|json|compact|"
};

const Command kCommands[] = {
    {"show", "show [--json] [--color=WHEN] FILE",
     "every setting for people: the value as the editor shows it, the exact value where it\n"
     "differs, colours by name, and a note on each value the editors would refuse",
     "|json|color|"},
    {"get", "get [-z] [--json] FILE KEY...", "the exact value of each key, one a line", "|json|z|"},
    {"set",
     "set [-n] [--exit-code] [--wait=SECONDS] [--create] [--allow-out-of-range] FILE KEY=VALUE...",
     "changes the values, all or nothing", "|dry-run|exit-code|wait|create|allow-out-of-range|"},
    {"export", "export [--compact] FILE", "the record as a JSON document on standard output",
     "|compact|"},
    {"import",
     "import [-n] [--exit-code] [--wait=SECONDS] [--create] [--partial] [--allow-out-of-range] "
     "FILE [SRC]",
     "the record from a JSON document (SRC, or - or nothing for standard input)",
     "|dry-run|exit-code|wait|create|partial|allow-out-of-range|"},
    {"check", "check FILE...",
     "lists every value the editors would refuse, every text without terminator and every\n"
     "colour that is no palette entry",
     "||"},
    {"diff", "diff FILE1 FILE2", "the fields that differ, hidden bytes included", "||"},
    {"create", "create [-n] [--exit-code] [--allow-out-of-range] FILE [KEY=VALUE... | --from=SRC]",
     "a new file with every setting of the first-run walk given",
     "|dry-run|exit-code|wait|allow-out-of-range|from|"},
    {"keys", "keys", "every key with its type and accepted range, and the colour names", "||"},
};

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
  std::vector<std::string> given;  // the long names of the options given, for the check
  std::optional<std::string> charset_option;
  // The code page of the excluded names: in documents always, in arguments and printed values
  // only when the locale is UTF-8.
  text::Charset charset = text::Charset::kRaw;
  text::Charset shown_charset = text::Charset::kRaw;
};

void say(const std::string& file, const Problem& p) {
  const std::string& about = p.where.empty() ? file : p.where;
  std::fprintf(stderr, "%s: %s%s%s\n", kProgram, about.c_str(), about.empty() ? "" : ": ",
               p.message.c_str());
}

std::string source_name(const std::string& source) {
  return source == "-" ? "standard input" : source;
}

// Marks the problems of a document as its own.
std::vector<Problem> about(std::vector<Problem> problems, const std::string& source) {
  for (Problem& p : problems) {
    p.where = source_name(source);
  }
  return problems;
}

int report(const std::string& file, const std::vector<Problem>& problems) {
  for (const Problem& p : problems) {
    say(file, p);
  }
  return worst_status(problems);
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgram, message.c_str(), kProgram);
  return kUsage;
}

void print_help() {
  std::printf(
      "Usage: %s COMMAND [OPTIONS] ARGS...\n"
      "Shows, checks, exports, imports and changes the configuration file of the ZUNO\n"
      "bulletin generator, byte for byte, under the rules and the lock of the vozodor editor.\n\n"
      "Commands:\n",
      kProgram);
  for (const Command& c : kCommands) {
    std::printf("  %s\n", c.synopsis);
  }
  std::printf(
      "\nOptions of the writing commands: -n, --dry-run: change nothing; --exit-code: status 1\n"
      "when the file changed (or would); --wait=SECONDS: wait for an editor's lock; -v: each\n"
      "key changed or unchanged; -q: no notes or warnings.\n\n"
      "--charset=NAME (or %s): the excluded names in the board's code page NAME,\n"
      "one of %s, converted to and from UTF-8; raw, the default,\n"
      "keeps their bytes. '%s keys' says which texts it touches.\n\n"
      "Statuses: 0 done, 1 a \"no\" (diff differs, check found something, --exit-code and a\n"
      "change), 2 usage or syntax, 3 a value the editors refuse, 4 the file missing or short\n"
      "(for create: there already), 5 locked by another program, 99 an I/O error.\n\n"
      "'%s help COMMAND' tells more of one command; 'man %s' has the manual.\n",
      text::kCharsetVariable, text::charset_choices().c_str(), kProgram, kProgram, kProgram);
}

const Command* find_command(std::string_view name) {
  for (const Command& c : kCommands) {
    if (name == c.name) {
      return &c;
    }
  }
  return nullptr;
}

int print_command_help(const std::string& name) {
  const Command* c = find_command(name);
  if (c == nullptr) {
    return usage_error("no command '" + name + "'");
  }
  std::string what = c->what;
  what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
  std::printf("Usage: %s %s\n%s.\n", kProgram, c->synopsis, what.c_str());
  return kDone;
}

bool to_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

// Control bytes shown visibly on a terminal, as the editor shows them.
std::string for_screen(const std::string& text) {
  return to_terminal() ? console::visible(text) : text;
}

// A name as show and get print it: in the code page's characters when one is in effect.
std::string name_for_screen(const std::string& bytes, const Options& o) {
  return text::shown(o.shown_charset, bytes, to_terminal());
}

void note_held(const std::string& file, const Loaded& loaded, const Options& o) {
  if (loaded.held_by_another && !o.quiet) {
    std::fprintf(stderr, "%s: %s: note: locked by another program; an editor may still change it\n",
                 kProgram, file.c_str());
  }
}

// ----- the read-only commands -----

bool use_colour(const Options& o) {
  if (o.color == "always") {
    return true;
  }
  if (o.color == "never") {
    return false;
  }
  const char* no_color = std::getenv("NO_COLOR");
  return to_terminal() && (no_color == nullptr || *no_color == '\0');
}

int show(const std::string& file, const Options& o) {
  const Loaded loaded = read_record(file);
  if (!loaded.record) {
    return report(file, loaded.problems);
  }
  note_held(file, loaded, o);
  const record::ConfigRecord& r = *loaded.record;
  if (o.json) {
    std::fputs(export_document(r, false, o.charset).c_str(), stdout);
    return kDone;
  }
  const bool colour = use_colour(o);
  for (const Field& f : fields()) {
    std::string value;
    switch (f.type) {
      case Type::kInteger:
        value = std::to_string(r.users_listed());
        break;
      case Type::kReal: {
        const float v = r.real(f.real);
        value = shown_real(v);
        if (real_argument(v) != value) {
          value += " (stored " + real_argument(v) + ")";
        }
        break;
      }
      case Type::kColour: {
        const StoredText t = read_text(r, f.text);
        const std::optional<std::string_view> name = colour_name(t.text);
        if (name && t.terminated) {
          value = colour && !t.text.empty() ? t.text + std::string(*name) + "\x1b[0m"
                                            : std::string(*name);
        } else {
          value = for_screen(t.text);
        }
        break;
      }
      case Type::kPath:
        value = for_screen(read_text(r, f.text).text);
        break;
      case Type::kName:
        value = name_for_screen(read_text(r, f.text).text, o);
        break;
    }
    if (const std::optional<std::string> why = refusal(f, r)) {
      value += "  (the editors would refuse this: " + for_screen(*why) + ")";
    }
    std::printf("%-24s %s\n", f.key.c_str(), value.c_str());
  }
  return kDone;
}

int get(const std::vector<std::string>& args, const Options& o) {
  if (args.size() < 2) {
    return usage_error("get takes FILE and at least one KEY");
  }
  std::vector<Problem> problems;
  std::vector<const Field*> keys;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const Field* f = find_field(args[i]);
    if (f == nullptr) {
      problems.push_back({kUsage, "no key '" + args[i] + "' (see '" + kProgram + " keys')"});
    }
    keys.push_back(f);
  }
  if (!problems.empty()) {
    return report("", problems);
  }
  const Loaded loaded = read_record(args[0]);
  if (!loaded.record) {
    return report(args[0], loaded.problems);
  }
  note_held(args[0], loaded, o);
  if (o.json) {
    std::fputs(values_object(*loaded.record, keys, o.charset).c_str(), stdout);
    return kDone;
  }
  for (const Field* f : keys) {
    // The stored bytes exactly, for scripts; a terminal is shown its control bytes, not sent them.
    const std::string stored = get_text(*f, *loaded.record);
    const std::string value =
        f->type == Type::kName ? name_for_screen(stored, o) : for_screen(stored);
    std::fwrite(value.data(), 1, value.size(), stdout);
    std::fputc(o.nul ? '\0' : '\n', stdout);
  }
  return kDone;
}

int export_command(const std::string& file, const Options& o) {
  const Loaded loaded = read_record(file);
  if (!loaded.record) {
    return report(file, loaded.problems);
  }
  note_held(file, loaded, o);
  std::fputs(export_document(*loaded.record, o.compact, o.charset).c_str(), stdout);
  return kDone;
}

int check(const std::vector<std::string>& files, const Options& o) {
  if (files.empty()) {
    return usage_error("check takes at least one FILE");
  }
  std::vector<Problem> all;
  for (const std::string& file : files) {
    const Loaded loaded = read_record(file);
    if (!loaded.record) {
      report(file, loaded.problems);
      all.insert(all.end(), loaded.problems.begin(), loaded.problems.end());
      continue;
    }
    note_held(file, loaded, o);
    for (const Field& f : fields()) {
      if (const std::optional<std::string> why = refusal(f, *loaded.record)) {
        std::printf("%s: %s: %s\n", file.c_str(), f.key.c_str(), for_screen(*why).c_str());
        all.push_back({kNo, ""});
      }
    }
  }
  return worst_status(all);
}

// Every item of a record that a comparison shows: each key's value and each hidden part.
std::vector<std::pair<std::string, std::string>> items(const record::ConfigRecord& r) {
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
    if (f.type != Type::kInteger && f.type != Type::kReal) {
      all.emplace_back("raw.tails." + f.key, quoted(to_hex(read_text(r, f.text).tail)));
    }
  }
  return all;
}

int diff(const std::vector<std::string>& files, const Options& o) {
  if (files.size() != 2) {
    return usage_error("diff takes two files");
  }
  const Loaded a = read_record(files[0]);
  const Loaded b = read_record(files[1]);
  std::vector<Problem> problems;
  if (!a.record) {
    report(files[0], a.problems);
    problems.insert(problems.end(), a.problems.begin(), a.problems.end());
  }
  if (!b.record) {
    report(files[1], b.problems);
    problems.insert(problems.end(), b.problems.begin(), b.problems.end());
  }
  if (!problems.empty()) {
    return worst_status(problems);
  }
  note_held(files[0], a, o);
  note_held(files[1], b, o);
  const auto left = items(*a.record);
  const auto right = items(*b.record);
  bool differ = false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i].second != right[i].second) {
      std::printf("%s: %s -> %s\n", left[i].first.c_str(), for_screen(left[i].second).c_str(),
                  for_screen(right[i].second).c_str());
      differ = true;
    }
  }
  return differ ? kNo : kDone;
}

int keys() {
  for (const Field& f : fields()) {
    const char* type = f.type == Type::kInteger  ? "integer"
                       : f.type == Type::kReal   ? "real"
                       : f.type == Type::kColour ? "colour"
                                                 : "text";
    std::printf("%-24s %-8s %s\n", f.key.c_str(), type, range_text(f).c_str());
  }
  std::printf("\ncolours:\n");
  for (std::size_t i = 0; i < colour::colour_palette.size(); ++i) {
    std::printf("%2zu %s\n", i + 1, std::string(colour::colour_palette[i].name).c_str());
  }
  std::printf("%2d %s\n", settings::kLastColour, std::string(colour::kNoColourName).c_str());
  std::printf(
      "\ncharsets of the excluded names (--charset=NAME or %s; paths and colours are\n"
      "never converted):\n",
      text::kCharsetVariable);
  for (const text::CharsetName& c : text::kCharsets) {
    std::printf("%-8s %s\n", std::string(c.name).c_str(), c.about);
  }
  return kDone;
}

// ----- the writing commands -----

// The paths are only looked at: the bulletin is not created, the user file not required.
void warn_about_paths(const std::string& file, const record::ConfigRecord& before,
                      const record::ConfigRecord& after, const Options& o) {
  if (o.quiet) {
    return;
  }
  for (const Field& f : fields()) {
    if (f.type != Type::kPath || before.text(f.text) == after.text(f.text)) {
      continue;
    }
    const std::string path(after.text(f.text));
    if (f.general->kind == settings::Kind::kUserFile) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) {
        std::fprintf(stderr, "%s: %s: warning: %s: %s cannot be opened\n", kProgram, file.c_str(),
                     f.key.c_str(), for_screen(path).c_str());
      } else {
        ::close(fd);
      }
    } else {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "%s: %s: warning: %s: %s does not exist\n", kProgram, file.c_str(),
                     f.key.c_str(), for_screen(path).c_str());
      }
    }
  }
}

void tell_changes(const record::ConfigRecord& before, const record::ConfigRecord& after,
                  const std::vector<const Field*>& given, const Options& o) {
  if (!o.verbose) {
    return;
  }
  for (const Field* f : given) {
    const std::string old_value = document_value(*f, before);
    const std::string new_value = document_value(*f, after);
    if (old_value == new_value) {
      std::fprintf(stderr, "unchanged: %s\n", f->key.c_str());
    } else {
      std::fprintf(stderr, "changed: %s: %s -> %s\n", f->key.c_str(), old_value.c_str(),
                   new_value.c_str());
    }
  }
}

struct Assignment {
  const Field* field;
  std::string value;
};

// The values that are malformed whatever the file holds, found on a scratch record.
std::vector<Problem> malformed(const std::vector<Assignment>& assignments) {
  std::vector<Problem> problems;
  record::ConfigRecord scratch;
  for (const Assignment& a : assignments) {
    const std::optional<Problem> p = assign(*a.field, a.value, scratch, true, true);
    if (p && p->status == kUsage) {
      problems.push_back(*p);
    }
  }
  return problems;
}

// A name as given on the command line, in the code page's bytes; a problem (3) when it cannot
// be, as the editor refuses such a line.
std::optional<Problem> name_to_code_page(Assignment& a, text::Charset charset) {
  if (a.field->type != Type::kName) {
    return std::nullopt;
  }
  const std::optional<std::string> bytes = text::encode(charset, a.value);
  if (!bytes) {
    return Problem{
        kRefused,
        a.field->key + ": \"" + console::visible(a.value) + "\" " +
            (text::is_utf8(a.value) ? "has a character that " +
                                          std::string(text::charset_entry(charset).name) + " lacks"
                                    : std::string("is not UTF-8"))};
  }
  a.value = *bytes;
  return std::nullopt;
}

std::optional<std::vector<Assignment>> parse_assignments(const std::vector<std::string>& args,
                                                         std::vector<Problem>& problems,
                                                         text::Charset charset) {
  std::vector<Assignment> all;
  for (const std::string& a : args) {
    const std::size_t equals = a.find('=');
    const Field* f = equals == std::string::npos ? nullptr : find_field(a.substr(0, equals));
    if (equals == std::string::npos) {
      problems.push_back({kUsage, "'" + a + "' is not KEY=VALUE", ""});
    } else if (f == nullptr) {
      problems.push_back(
          {kUsage, "no key '" + a.substr(0, equals) + "' (see '" + kProgram + " keys')", ""});
    } else {
      Assignment assignment{f, a.substr(equals + 1)};
      if (std::optional<Problem> p = name_to_code_page(assignment, charset)) {
        problems.push_back(*p);
      } else {
        all.push_back(assignment);
      }
    }
  }
  // The values of the keys that exist are looked at too, so that every problem is listed.
  if (!problems.empty()) {
    const std::vector<Problem> values = malformed(all);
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

int finish_update(const std::string& file, const UpdateResult& result, const Options& o) {
  const int status = report(file, result.problems);
  if (status != kDone) {
    return status;
  }
  return o.exit_code && result.changed ? kNo : kDone;
}

UpdateOptions update_options(const Options& o) {
  UpdateOptions u;
  u.wait_seconds = o.wait;
  u.dry_run = o.dry_run;
  u.create_if_missing = o.create;
  return u;
}

int set(const std::vector<std::string>& args, const Options& o) {
  if (args.size() < 2) {
    return usage_error("set takes FILE and at least one KEY=VALUE");
  }
  std::vector<Problem> problems;
  const auto assignments = parse_assignments(std::vector<std::string>(args.begin() + 1, args.end()),
                                             problems, o.shown_charset);
  if (!assignments) {
    return report("", problems);
  }
  const std::string& file = args[0];
  // Malformed values are found without the file, so that a broken command line changes nothing
  // and says everything at once.
  problems = malformed(*assignments);
  if (!problems.empty()) {
    return report("", problems);
  }
  std::vector<const Field*> given;
  for (const Assignment& a : *assignments) {
    given.push_back(a.field);
  }
  const UpdateResult result = update_record(file, update_options(o), [&](record::ConfigRecord& r) {
    const record::ConfigRecord before = r;
    std::vector<Problem> found = apply(*assignments, r, o, false);
    if (found.empty()) {
      tell_changes(before, r, given, o);
      warn_about_paths(file, before, r, o);
    }
    return found;
  });
  return finish_update(file, result, o);
}

int import(const std::vector<std::string>& args, const Options& o) {
  if (args.empty() || args.size() > 2) {
    return usage_error("import takes FILE and at most one SRC");
  }
  const std::string& file = args[0];
  const std::string source = args.size() == 2 ? args[1] : "-";
  std::vector<Problem> problems;
  const std::optional<std::string> text = read_all(source, problems);
  if (!text) {
    return report(source_name(source), problems);
  }
  ImportOptions io;
  io.charset = o.charset;
  io.charset_given = o.charset_option.has_value();
  io.partial = o.partial;
  io.allow_out_of_range = o.allow_out_of_range;
  const UpdateResult result = update_record(file, update_options(o), [&](record::ConfigRecord& r) {
    ImportResult imported = import_document(*text, r, io);
    if (imported.problems.empty()) {
      tell_changes(r, imported.record, imported.given, o);
      warn_about_paths(file, r, imported.record, o);
      r = imported.record;
    }
    return about(imported.problems, source);
  });
  return finish_update(file, result, o);
}

int create(const std::vector<std::string>& args, const Options& o) {
  if (args.empty()) {
    return usage_error("create takes FILE");
  }
  if (o.from && args.size() > 1) {
    return usage_error("create takes either KEY=VALUE arguments or --from, not both");
  }
  const std::string& file = args[0];
  const record::ConfigRecord zero;
  record::ConfigRecord r;
  std::vector<Problem> problems;
  if (o.from) {
    const std::optional<std::string> text = read_all(*o.from, problems);
    if (!text) {
      return report(source_name(*o.from), problems);
    }
    ImportOptions io;
    io.charset = o.charset;
    io.charset_given = o.charset_option.has_value();
    io.walk_settings_only = true;
    io.allow_out_of_range = o.allow_out_of_range;
    io.judge_always = true;
    ImportResult imported = import_document(*text, zero, io);
    problems = about(imported.problems, *o.from);
    r = imported.record;
  } else {
    const auto assignments = parse_assignments(
        std::vector<std::string>(args.begin() + 1, args.end()), problems, o.shown_charset);
    if (!assignments) {
      return report("", problems);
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
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) {
    problems.push_back({kMissing, "already exists"});
  }
  if (!problems.empty()) {
    return report(file, problems);
  }
  warn_about_paths(file, zero, r, o);
  if (!o.dry_run) {
    const std::vector<Problem> made = create_record(file, r);
    if (!made.empty()) {
      return report(file, made);
    }
  }
  return o.exit_code ? kNo : kDone;
}

// ----- the command line -----

bool allowed(const Command& c, const std::string& option) {
  return std::string(c.options).find("|" + option + "|") != std::string::npos;
}

int run(int argc, char** argv) {
  enum {
    kJson = 1000,
    kCompact,
    kExitCode,
    kWait,
    kCreate,
    kPartial,
    kAllow,
    kFrom,
    kColor,
    kCharset
  };
  static const option kLong[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"json", no_argument, nullptr, kJson},
      {"compact", no_argument, nullptr, kCompact},
      {"dry-run", no_argument, nullptr, 'n'},
      {"exit-code", no_argument, nullptr, kExitCode},
      {"wait", required_argument, nullptr, kWait},
      {"verbose", no_argument, nullptr, 'v'},
      {"quiet", no_argument, nullptr, 'q'},
      {"create", no_argument, nullptr, kCreate},
      {"partial", no_argument, nullptr, kPartial},
      {"allow-out-of-range", no_argument, nullptr, kAllow},
      {"from", required_argument, nullptr, kFrom},
      {"color", optional_argument, nullptr, kColor},
      {"colour", optional_argument, nullptr, kColor},
      {"charset", required_argument, nullptr, kCharset},
      {nullptr, 0, nullptr, 0},
  };
  Options o;
  bool help = false;
  opterr = 0;
  int c = 0;
  // Options anywhere: getopt_long moves them in front of the arguments; "--" ends them.
  while ((c = getopt_long(argc, argv, "hVnvqz", kLong, nullptr)) != -1) {
    switch (c) {
      case 'h':
        help = true;
        break;
      case 'V':
        std::printf("%s %s\n", kProgram, VOZODOR_VERSION);
        return kDone;
      case kJson:
        o.json = true;
        o.given.push_back("json");
        break;
      case kCompact:
        o.compact = true;
        o.given.push_back("compact");
        break;
      case 'z':
        o.nul = true;
        o.given.push_back("z");
        break;
      case 'n':
        o.dry_run = true;
        o.given.push_back("dry-run");
        break;
      case kExitCode:
        o.exit_code = true;
        o.given.push_back("exit-code");
        break;
      case kWait: {
        char* end = nullptr;
        o.wait = std::strtod(optarg, &end);
        if (end == optarg || *end != '\0' || !(o.wait >= 0 && o.wait <= 86400)) {
          return usage_error("--wait takes a number of seconds, not '" + std::string(optarg) + "'");
        }
        o.given.push_back("wait");
        break;
      }
      case 'v':
        o.verbose = true;
        break;
      case 'q':
        o.quiet = true;
        break;
      case kCreate:
        o.create = true;
        o.given.push_back("create");
        break;
      case kPartial:
        o.partial = true;
        o.given.push_back("partial");
        break;
      case kAllow:
        o.allow_out_of_range = true;
        o.given.push_back("allow-out-of-range");
        break;
      case kFrom:
        o.from = optarg;
        o.given.push_back("from");
        break;
      case kColor:
        o.color = optarg != nullptr ? optarg : "always";
        if (o.color != "auto" && o.color != "always" && o.color != "never") {
          return usage_error("--color takes auto, always or never");
        }
        o.given.push_back("color");
        break;
      case kCharset:  // every command takes it, as every command sees the variable
        o.charset_option = optarg;
        break;
      default:
        return usage_error(optopt > 0 && optopt < 256
                               ? "unknown option '-" + std::string(1, static_cast<char>(optopt)) +
                                     "'"
                               : "unknown option '" + std::string(argv[optind - 1]) + "'");
    }
  }
  std::vector<std::string> args(argv + optind, argv + argc);
  if (args.empty()) {
    if (help) {
      print_help();
      return kDone;
    }
    return usage_error("no command given");
  }
  const std::string name = args.front();
  args.erase(args.begin());
  if (name == "help") {
    if (args.empty()) {
      print_help();
      return kDone;
    }
    return print_command_help(args.front());
  }
  const Command* command = find_command(name);
  if (command == nullptr) {
    return usage_error("no command '" + name + "'");
  }
  if (help) {
    return print_command_help(name);
  }
  for (const std::string& option : o.given) {
    if (!allowed(*command, option)) {
      return usage_error(name + " takes no " + (option.size() == 1 ? "-" : "--") + option);
    }
  }
  const text::CharsetRequest request =
      text::charset_request(o.charset_option, text::charset_variable());
  if (!request.charset) {
    return usage_error(std::string(request.from_option ? "--charset" : text::kCharsetVariable) +
                       ": no charset '" + request.name + "' (" + text::charset_choices() + ")");
  }
  o.charset = *request.charset;
  // The locale is asked only for a code page, so that a run without one spends nothing on it.
  if (o.charset != text::Charset::kRaw && text::locale_is_utf8()) {
    o.shown_charset = o.charset;
  }
  if (name == "show" || name == "export") {
    if (args.size() != 1) {
      return usage_error(name + " takes one FILE");
    }
    return name == "show" ? show(args[0], o) : export_command(args[0], o);
  }
  if (name == "get") {
    return get(args, o);
  }
  if (name == "set") {
    return set(args, o);
  }
  if (name == "import") {
    return import(args, o);
  }
  if (name == "check") {
    return check(args, o);
  }
  if (name == "diff") {
    return diff(args, o);
  }
  if (name == "create") {
    return create(args, o);
  }
  if (!args.empty()) {
    return usage_error("keys takes no arguments");
  }
  return keys();
}

}  // namespace
}  // namespace vozodor::ctl

int main(int argc, char** argv) { return vozodor::ctl::run(argc, argv); }
