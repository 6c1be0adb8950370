// The companion's command line: the table of options and the table of commands, and what is
// made from them: the parse, the help, the usage errors and the completion's listings; then the
// run of the command on the context, and the check of the output at the end.
#include "ctl/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "colour/palette.hpp"
#include "ctl/context.hpp"
#include "ctl/fields.hpp"
#include "ctl/listing.hpp"
#include "ctl/reading.hpp"
#include "ctl/writing.hpp"
#include "io/output.hpp"
#include "io/text.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl {
namespace {

// The help's lines fit a terminal of this many columns.
constexpr std::size_t kHelpWidth = 80;
// When --color shows colour names in their colour.
constexpr std::array<std::string_view, 3> kColourWhens = {"auto", "always", "never"};
// What --print=WHAT prints: the resulting document, or the one before the change and it.
constexpr std::array<std::string_view, 2> kPrintWhats = {"after", "both"};
// The code pages that --charset names, which the completion offers.
constexpr std::array<std::string_view, text::kCharsets.size()> kCharsetNames = [] {
  std::array<std::string_view, text::kCharsets.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    names[i] = text::kCharsets[i].name;
  }
  return names;
}();

// The usage error of a value that is none of the option's own: "--print takes after or both",
// from the option's row; nothing when it is one of them.
std::optional<std::string> unknown_value(Opt id, std::string_view given);
// "--backup": the option as its row names it.
std::string long_name(Opt id);

// What takes an option's argument (nullptr where an optional one was left out) into the options;
// gives what the usage error says when the argument is no value of the option.
using Setter = std::optional<std::string> (*)(Options& o, const char* argument);

// Where an option's value lands: the switch that it turns on, or the setter of its argument.
struct Landing {
  constexpr Landing(bool Options::*on) : flag(on) {}  // NOLINT: a row names the member
  constexpr Landing(Setter setter) : set(setter) {}   // NOLINT: or the setter
  bool Options::*flag = nullptr;
  Setter set = nullptr;
};

// A decimal number of seconds, as 2, 0.5 or 1e-3: no sign, no blank on either side, no hex.
std::optional<std::string> set_wait(Options& o, const char* argument) {
  const std::string_view given(argument);
  const bool decimal =
      !given.empty() &&
      (std::isdigit(static_cast<unsigned char>(given[0])) != 0 || given[0] == '.') &&
      given.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
  char* end = nullptr;
  o.wait = decimal ? std::strtod(argument, &end) : 0;
  const std::string longest = std::to_string(static_cast<int>(kLongestWait));
  if (!decimal || *end != '\0') {
    return "--wait takes a number of seconds from 0 to " + longest + ", not '" + io::cut(argument) +
           "'";
  }
  if (!(o.wait <= kLongestWait)) {
    return "--wait takes at most " + longest + " seconds, not '" + io::cut(argument) + "'";
  }
  return std::nullopt;
}

std::optional<std::string> set_from(Options& o, const char* argument) {
  o.from = argument;
  return std::nullopt;
}

std::optional<std::string> set_colour(Options& o, const char* argument) {
  o.colour = argument != nullptr ? argument : "always";
  return unknown_value(Opt::kColour, o.colour);
}

std::optional<std::string> set_print(Options& o, const char* argument) {
  o.print = argument != nullptr ? argument : std::string(kPrintWhats[0]);
  return unknown_value(Opt::kPrint, o.print);
}

std::optional<std::string> set_backup(Options& o, const char* argument) {
  if (*argument == '\0') {
    return long_name(Opt::kBackup) + " takes the path of a new file";
  }
  o.backup = argument;
  return std::nullopt;
}

// A single name of --exclude or --unexclude, after those that the option gave before.
std::optional<std::string> add_name(std::vector<std::string>& names, Opt option,
                                    const char* argument) {
  if (*argument == '\0') {
    return long_name(option) + " takes a name";
  }
  names.emplace_back(argument);
  return std::nullopt;
}

std::optional<std::string> set_exclude(Options& o, const char* argument) {
  return add_name(o.exclude, Opt::kExclude, argument);
}

std::optional<std::string> set_unexclude(Options& o, const char* argument) {
  return add_name(o.unexclude, Opt::kUnexclude, argument);
}

std::optional<std::string> set_charset(Options& o, const char* argument) {
  o.charset_option = argument;
  return std::nullopt;
}

// Every option once: what parses it, what the synopses and the help say, what the completion
// offers, and where its value lands.
struct OptionSpec {
  Opt id;
  const char* name;   // the long name, or nullptr
  char letter;        // the short one, or 0
  int argument;       // no_argument, required_argument or optional_argument
  const char* value;  // what its argument is, as the synopsis names it
  bool everywhere;    // every command takes it
  bool listed;        // in the synopses, the help and the completion (not an alias)
  const char* help;
  Landing lands;
  std::span<const std::string_view> values{};  // the few values it takes, which completion offers
};

constexpr OptionSpec kOptions[] = {
    {Opt::kHelp, "help", 'h', no_argument, nullptr, true, true, "this help, or one command's",
     &Options::help},
    {Opt::kVersion, "version", 'V', no_argument, nullptr, true, true, "the program's version",
     &Options::version},
    {Opt::kVerbose, "verbose", 'v', no_argument, nullptr, true, true,
     "each key changed or unchanged", &Options::verbose},
    {Opt::kQuiet, "quiet", 'q', no_argument, nullptr, true, true, "no notes or warnings",
     &Options::quiet},
    {Opt::kJson, "json", 0, no_argument, nullptr, false, true, "a JSON document instead",
     &Options::json},
    {Opt::kCompact, "compact", 0, no_argument, nullptr, false, true, "the document on one line",
     &Options::compact},
    {Opt::kNul, nullptr, 'z', no_argument, nullptr, false, true, "values ended by a zero byte",
     &Options::nul},
    {Opt::kDryRun, "dry-run", 'n', no_argument, nullptr, false, true, "change nothing",
     &Options::dry_run},
    {Opt::kExitCode, "exit-code", 0, no_argument, nullptr, false, true,
     "status 1 when the file changed (or would)", &Options::exit_code},
    {Opt::kWait, kWaitOption, 0, required_argument, "SECONDS", false, true,
     "wait that long for an editor's lock", set_wait},
    {Opt::kCreate, "create", 0, no_argument, nullptr, false, true, "a missing file is created",
     &Options::create},
    {Opt::kPartial, "partial", 0, no_argument, nullptr, false, true,
     "the document may give any of the keys", &Options::partial},
    {Opt::kAllowOutOfRange, "allow-out-of-range", 0, no_argument, nullptr, false, true,
     "store values the editors would refuse", &Options::allow_out_of_range},
    {Opt::kFrom, "from", 0, required_argument, "SRC", false, true,
     "the settings from a document (- for standard input)", set_from},
    {Opt::kColour, "color", 0, optional_argument, "WHEN", false, true,
     "colour names in their colour: auto, always or never", set_colour, kColourWhens},
    {Opt::kColour, "colour", 0, optional_argument, "WHEN", false, false, nullptr, set_colour,
     kColourWhens},
    {Opt::kPrint, "print", 0, optional_argument, "WHAT", false, true,
     "the resulting document on standard output (with -n: the one that would result); =both: "
     "the one read before the change too, in one object",
     set_print, kPrintWhats},
    {Opt::kBackup, "backup", 0, required_argument, "PATH", false, true,
     "before a change, the old bytes to the new file PATH", set_backup},
    {Opt::kExclude, "exclude", 0, required_argument, "NAME", false, true,
     "NAME into the first empty excluded entry unless one holds it; may be given again",
     set_exclude},
    {Opt::kUnexclude, "unexclude", 0, required_argument, "NAME", false, true,
     "every excluded entry that holds NAME emptied, before --exclude; may be given again",
     set_unexclude},
    // Every command takes it, as every command sees the variable.
    {Opt::kCharset, "charset", 0, required_argument, "NAME", true, true,
     "the excluded names in the board's code page NAME", set_charset, kCharsetNames},
};

// Whether every option has its row, so that option_spec always finds one.
constexpr bool every_option_has_a_row() {
  for (int id = 0; id < static_cast<int>(Opt::kEnd); ++id) {
    if (std::none_of(std::begin(kOptions), std::end(kOptions),
                     [&](const OptionSpec& o) { return o.id == static_cast<Opt>(id); })) {
      return false;
    }
  }
  return true;
}
static_assert(every_option_has_a_row(), "every Opt has its row in kOptions");

// The first row of the option: the one listed, before an alias.
constexpr const OptionSpec& option_spec(Opt id) {
  const OptionSpec* row = std::begin(kOptions);
  while (row->id != id) {
    ++row;
  }
  return *row;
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
      lines += '\n';
      lines.append(indent, ' ');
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

// The options of a command's row, as many as a command takes.
class OptList {
 public:
  constexpr OptList(std::initializer_list<Opt> ids) {
    for (const Opt id : ids) {
      ids_[count_++] = id;
    }
  }
  constexpr const Opt* begin() const { return ids_.data(); }
  constexpr const Opt* end() const { return ids_.data() + count_; }

 private:
  std::array<Opt, std::size(kOptions)> ids_{};
  std::size_t count_ = 0;
};

// When a command takes or shows excluded names in the locale's characters (beside --exclude and
// --unexclude, which every writing command takes so).
enum class NamesInLocale {
  kNever,
  kAlways,      // its KEY=VALUE arguments
  kUnlessFrom,  // its arguments, unless --from gives the values
  kUnlessJson,  // its plain output, unless --json
};

struct CommandSpec {
  const char* name;
  int (*run)(const Context& c, const Arguments& args);
  OptList options;        // beyond those that every command takes
  const char* arguments;  // as the synopsis names them
  std::size_t fewest;     // how many arguments it takes
  std::size_t most;
  const char* arity;  // how many, as the usage error says it: "takes two files"
  bool writes;
  const char* what;
  // Whether the names of its arguments and plain output are the locale's characters, so that a
  // code page that cannot be honoured there is never dropped without a word.
  NamesInLocale names_in_locale = NamesInLocale::kNever;
};

constexpr std::size_t kAny = SIZE_MAX;

// The commands, in the order the help lists them.
constexpr CommandSpec kCommands[] = {
    {
        .name = "show",
        .run = show,
        .options = {Opt::kJson, Opt::kColour},
        .arguments = "FILE",
        .fewest = 1,
        .most = 1,
        .arity = "takes one FILE",
        .writes = false,
        .what =
            "every setting for people: the value as the editor shows it, the exact value where it "
            "differs, colours by name, and a note on each value the editors would refuse",
        .names_in_locale = NamesInLocale::kUnlessJson,
    },
    {
        .name = "get",
        .run = get,
        .options = {Opt::kNul, Opt::kJson},
        .arguments = "FILE KEY...",
        .fewest = 2,
        .most = kAny,
        .arity = "takes FILE and at least one KEY",
        .writes = false,
        .what = "the exact value of each key, one a line",
        .names_in_locale = NamesInLocale::kUnlessJson,
    },
    {
        .name = "set",
        .run = set,
        .options = {Opt::kDryRun, Opt::kExitCode, Opt::kWait, Opt::kCreate, Opt::kAllowOutOfRange,
                    Opt::kPrint, Opt::kBackup, Opt::kExclude, Opt::kUnexclude},
        .arguments = "FILE [KEY=VALUE...]",
        .fewest = 2,
        .most = kAny,
        .arity = "takes FILE and at least one KEY=VALUE, --exclude or --unexclude",
        .writes = true,
        .what =
            "changes the values, and with --exclude and --unexclude single excluded names, all or "
            "nothing",
        .names_in_locale = NamesInLocale::kAlways,
    },
    {
        .name = "export",
        .run = export_record,
        .options = {Opt::kCompact},
        .arguments = "FILE",
        .fewest = 1,
        .most = 1,
        .arity = "takes one FILE",
        .writes = false,
        .what = "the record as a JSON document on standard output",
    },
    {
        .name = "import",
        .run = import,
        .options = {Opt::kDryRun, Opt::kExitCode, Opt::kWait, Opt::kCreate, Opt::kPartial,
                    Opt::kAllowOutOfRange, Opt::kPrint, Opt::kBackup, Opt::kExclude,
                    Opt::kUnexclude},
        .arguments = "FILE [SRC]",
        .fewest = 1,
        .most = 2,
        .arity = "takes FILE and at most one SRC",
        .writes = true,
        .what = "the record from a JSON document (SRC, or - or nothing for standard input), then "
                "--unexclude and --exclude",
    },
    {
        .name = "check",
        .run = check,
        .options = {},
        .arguments = "FILE...",
        .fewest = 1,
        .most = kAny,
        .arity = "takes at least one FILE",
        .writes = false,
        .what =
            "lists every value the editors would refuse, every text without terminator and every "
            "colour that is no palette entry",
    },
    {
        .name = "diff",
        .run = diff,
        .options = {},
        .arguments = "FILE1 FILE2",
        .fewest = 2,
        .most = 2,
        .arity = "takes two files",
        .writes = false,
        .what = "the fields that differ, hidden bytes and bytes after the record included",
    },
    {
        .name = "create",
        .run = create,
        .options = {Opt::kDryRun, Opt::kExitCode, Opt::kWait, Opt::kAllowOutOfRange, Opt::kFrom,
                    Opt::kPrint},
        .arguments = "FILE [KEY=VALUE...]",
        .fewest = 1,
        .most = kAny,
        .arity = "takes FILE",
        .writes = true,
        .what = "a new file with every setting of the first-run walk given, as arguments or --from",
        .names_in_locale = NamesInLocale::kUnlessFrom,
    },
    {
        .name = "keys",
        .run = keys,
        .options = {Opt::kJson},
        .arguments = "",
        .fewest = 0,
        .most = 0,
        .arity = "takes no arguments",
        .writes = false,
        .what = "every key with its type and accepted range, and the colour names",
    },
    {
        .name = "schema",
        .run = schema,
        .options = {},
        .arguments = "",
        .fewest = 0,
        .most = 0,
        .arity = "takes no arguments",
        .writes = false,
        .what = "the JSON Schema of the document that export writes and import reads",
    },
};

constexpr std::span<const CommandSpec> commands() { return kCommands; }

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
    if (!o.listed) {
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
  std::string statuses = "Statuses:";
  for (const StatusMeaning& s : kStatusMeanings) {
    statuses += (s.status == kDone ? " " : ", ") + std::to_string(s.status) + " " + s.meaning;
  }
  c.out.print("\n%s", wrapped("", statuses + ".", 0).c_str());
  c.out.print("\n'%s help COMMAND' tells more of one command;\n" VOZODOR_MANUAL_OF
              " has the manual.\n",
              kProgram, kProgram);
}

// The options every command takes, as its help and the completion list them.
bool taken_everywhere(const OptionSpec& o) {
  return o.everywhere && o.listed && o.id != Opt::kVersion;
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
    std::vector<Opt> taken(command.options.begin(), command.options.end());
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
    c.out.print(" %s", f.key.data());
  }
  c.out.print("\ncolour");
  for (const colour::PaletteEntry& entry : colour::colour_palette) {
    c.out.print(" %s", std::string(entry.name).c_str());
  }
  c.out.print(" %s\n", std::string(colour::kNoColourName).c_str());
  for (const OptionSpec& o : kOptions) {
    if (!o.values.empty()) {
      c.out.print("--%s", o.name);
      for (const std::string_view value : o.values) {
        c.out.print(" %s", std::string(value).c_str());
      }
      c.out.print("\n");
    }
  }
  return kDone;
}

// Lands an option's value; gives a status when the run ends here.
std::optional<int> take_option(Context& c, const OptionSpec& chosen, const char* argument) {
  Options& o = c.options;
  if (!chosen.everywhere) {
    o.given.push_back(chosen.id);
  }
  if (chosen.lands.flag != nullptr) {
    o.*chosen.lands.flag = true;
  } else if (const std::optional<std::string> wrong = chosen.lands.set(o, argument)) {
    return usage_error(c, *wrong);
  }
  if (o.version) {
    c.out.print("%s %s\n", kProgram, VOZODOR_VERSION);
    return kDone;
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

// The message of an option that is not in the table, quoting it as it was typed (`shown`):
// a long one that begins more than one option's name says which.
std::string unknown_option(std::string_view given, std::string_view shown) {
  std::string_view name = given.substr(std::min<std::size_t>(2, given.size()));
  name = name.substr(0, name.find('='));
  std::vector<std::string> candidates;
  for (const OptionSpec& o : kOptions) {
    if (o.name != nullptr && o.listed && std::string_view(o.name).substr(0, name.size()) == name) {
      candidates.push_back(std::string("--") + o.name);
    }
  }
  if (given.substr(0, 2) != "--" || name.empty() || candidates.size() < 2) {
    return "unknown option '" + io::cut(shown) + "'";
  }
  std::string choices;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    choices += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
  }
  return "option '--" + io::cut(name) + "' is ambiguous: it may be " + choices;
}

std::string long_name(Opt id) { return std::string("--") + option_spec(id).name; }

std::optional<std::string> unknown_value(Opt id, std::string_view given) {
  const OptionSpec& o = option_spec(id);
  if (std::find(o.values.begin(), o.values.end(), given) != o.values.end()) {
    return std::nullopt;
  }
  std::string message = long_name(id) + " takes ";
  for (std::size_t i = 0; i < o.values.size(); ++i) {
    message += i == 0 ? "" : i + 1 == o.values.size() ? " or " : ", ";
    message += o.values[i];
  }
  return message;
}

// How many of the options have a long name, and how many letters and colons their short names
// take.
constexpr std::size_t kLongOptions = [] {
  std::size_t n = 0;
  for (const OptionSpec& o : kOptions) {
    n += o.name != nullptr ? 1 : 0;
  }
  return n;
}();
constexpr std::size_t kShortRoom = [] {
  std::size_t n = 0;
  for (const OptionSpec& o : kOptions) {
    n += o.letter == 0 ? 0 : o.argument == required_argument ? 2 : 1;
  }
  return n;
}();

// getopt_long's table of long options, from the one table of options, with the completion's
// hidden ones and the end.
constexpr std::array<option, kLongOptions + 3> kLongTable = [] {
  std::array<option, kLongOptions + 3> longs{};
  std::size_t i = 0;
  for (std::size_t o = 0; o < std::size(kOptions); ++o) {
    // An alias has the code of its option's first row, so that a prefix of both is no choice.
    if (kOptions[o].name != nullptr) {
      longs[i++] = {kOptions[o].name, kOptions[o].argument, nullptr,
                    kFirstLongCode + static_cast<int>(&option_spec(kOptions[o].id) - kOptions)};
    }
  }
  longs[i++] = {kCompletionTable, no_argument, nullptr, kCompletionCode};
  longs[i++] = {kCompletionValues, no_argument, nullptr, kCompletionValuesCode};
  longs[i] = {nullptr, 0, nullptr, 0};
  return longs;
}();

// getopt_long's short options: options anywhere, also under POSIXLY_CORRECT (see below), then
// each letter, with a colon where it takes an argument; ended by a zero byte.
constexpr std::array<char, kShortRoom + 2> kShortOptions = [] {
  std::array<char, kShortRoom + 2> shorts{};
  std::size_t i = 0;
  shorts[i++] = '-';
  for (const OptionSpec& o : kOptions) {
    if (o.letter != 0) {
      shorts[i++] = o.letter;
      if (o.argument == required_argument) {
        shorts[i++] = ':';
      }
    }
  }
  return shorts;
}();

// Parses the command line into the options and the arguments; gives a status when the run ends
// here (help, version, a usage error).
std::optional<int> parse_options(Context& c, const Arguments& args, Arguments& arguments) {
  const option* longs = kLongTable.data();
  const char* shorts = kShortOptions.data();
  // getopt_long takes the arguments unconst: it may reorder this vector, which is ours, but never
  // writes an argument itself.
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  arguments.reserve(args.size());
  argv.push_back(const_cast<char*>(kProgram));
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;
  opterr = 0;
  optind = 0;  // a fresh scan, also when a run follows another in the same process
  int code = 0;
  // The leading "-" hands each argument over in its place (as code 1); "--" ends the options.
  while ((code = getopt_long(argc, argv.data(), shorts, longs, nullptr)) != -1) {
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
      if (const std::optional<int> ended = take_option(c, *chosen, optarg)) {
        return ended;
      }
    } else {
      const std::string unknown = optopt > 0 && optopt < 256
                                      ? "-" + std::string(1, static_cast<char>(optopt))
                                      : argv[static_cast<std::size_t>(optind - 1)];
      // Quoted as typed: a first argument "/x" that the command line made "-x" is "/x".
      const bool first_as_switch =
          c.surroundings.switch_as_typed && optind == 2 && unknown == argv[1];
      return usage_error(
          c, unknown_option(unknown, first_as_switch ? *c.surroundings.switch_as_typed : unknown));
    }
  }
  for (int i = optind; i < argc; ++i) {
    arguments.emplace_back(argv[static_cast<std::size_t>(i)]);
  }
  return std::nullopt;
}

// The code page of the names, from --charset or the variable, and the one in effect where the
// locale cannot honour it; gives a status when the run ends here.
std::optional<int> take_charset(Context& c, const CommandSpec& command, bool names_given) {
  const text::CharsetRequest request =
      text::charset_request(c.options.charset_option, c.surroundings.charset_variable);
  if (!request.charset) {
    return usage_error(c, std::string(request.from_option ? "--charset" : text::kCharsetVariable) +
                              ": no charset '" + io::cut(request.name) + "' (" +
                              text::charset_choices() + ")");
  }
  c.options.charset = *request.charset;
  // The names of arguments and of plain output are the locale's characters: a code page that
  // cannot be honoured there is never dropped without a word.
  const NamesInLocale names = command.names_in_locale;
  const bool names_in_locale = names_given || names == NamesInLocale::kAlways ||
                               (names == NamesInLocale::kUnlessFrom && !c.options.from) ||
                               (names == NamesInLocale::kUnlessJson && !c.options.json);
  if (c.options.charset != text::Charset::kRaw && names_in_locale && !c.surroundings.utf8()) {
    const std::string asked = request.from_option
                                  ? "--charset=" + request.name
                                  : std::string(text::kCharsetVariable) + "=" + request.name;
    if (request.from_option) {
      return usage_error(c, asked + ": the names cannot be taken or shown in " + request.name +
                                " here, since " + c.surroundings.why_not() + "; " +
                                c.surroundings.how_to() +
                                ", or leave --charset out to keep the names' bytes");
    }
    if (!c.options.quiet) {
      c.tell(std::string(kProgram) + ": warning: " + asked + " is not used here, since " +
             c.surroundings.why_not() + ": the names are taken and shown as their bytes; " +
             c.surroundings.how_to() + " to use it");
    }
  }
  c.options.charset_in_effect =
      text::charset_in_effect(c.options.charset, c.surroundings.locale_is_utf8);
  return std::nullopt;
}

int run_command(Context& c, const Arguments& command_line) {
  Arguments args;
  if (const std::optional<int> ended = parse_options(c, command_line, args)) {
    return *ended;
  }
  if (args.empty() || args.front() == "help") {
    // help's own help is the whole help, which tells how to ask for one command's.
    if (args.size() > 1 && args[1] != "help") {
      return print_command_help(c, args[1]);
    }
    if (args.empty() && !c.options.help) {
      return usage_error(c, "no command given");
    }
    print_help(c);
    return kDone;
  }
  const CommandSpec* command = find_command(args.front());
  if (command == nullptr) {
    return usage_error(c, "no command '" + io::cut(args.front()) + "'");
  }
  if (c.options.help) {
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
  // Single names to add or take out, given on the command line.
  const bool names_given = !c.options.exclude.empty() || !c.options.unexclude.empty();
  if (const std::optional<int> ended = take_charset(c, *command, names_given)) {
    return *ended;
  }
  args.erase(args.begin());
  // A single name to add or take out is a change of its own: with one, the FILE is enough.
  const std::size_t fewest =
      names_given ? std::min<std::size_t>(command->fewest, 1) : command->fewest;
  if (args.size() < fewest || args.size() > command->most) {
    return usage_error(c, std::string(command->name) + " " + command->arity);
  }
  return command->run(c, args);
}

}  // namespace

int run(const std::vector<std::string>& args, Platform& platform,
        const text::Surroundings& surroundings) {
  io::Output out(platform.streams);
  Done done;
  Context c{platform, surroundings, out, {}, done};
  const int status = run_command(c, args);
  // Output that never arrived is a failure, whatever the command found: a backup made with
  // `export > file` on a full disk must not look made.
  if (!out.flush()) {
    c.tell(std::string(kProgram) + ": " +
           (done.what != nullptr ? done.file + ": " + done.what + ", but standard output failed: "
                                 : std::string("write error: ")) +
           io::describe(out.error()));
    return kIoError;
  }
  return status;
}

}  // namespace vozodor::ctl
