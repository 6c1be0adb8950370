// The companion's reporting context: what every command works with (the platform, the output
// gathered for standard output, the options of the command line) and how it tells what it
// found: problems, usage errors and notes to standard errors, outside text made safe for the
// stream it goes to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/fields.hpp"
#include "ctl/record_file.hpp"
#include "io/output.hpp"
#include "text/charset.hpp"
#include "text/surroundings.hpp"

namespace vozodor::ctl {

inline constexpr const char* kProgram = "vozodorctl";

// A command's arguments, after its name.
using Arguments = std::vector<std::string>;

// Every option of the command line, as the commands' rows name those they take. Its row in the
// command line's table of options says how it is written, what the help says of it and where
// its value lands in `Options`.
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
  kColour,
  kPrint,
  kBackup,
  kExclude,
  kUnexclude,
  kCharset,
  kEnd,  // no option: the count of those above
};

// The options as the command line gave them, and the code page they came to.
struct Options {
  bool help = false;
  bool version = false;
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
  std::string colour = "auto";
  std::string print;  // "", "after" (plain --print) or "both"
  std::string backup;
  // Single excluded names to add and to take out, as given, in the locale's characters.
  std::vector<std::string> exclude;
  std::vector<std::string> unexclude;
  std::optional<std::string> charset_option;
  // The code page of the excluded names: `charset` in documents always, `charset_in_effect` in
  // arguments and printed values, which is `charset` only when the locale is UTF-8.
  text::Charset charset = text::Charset::kRaw;
  text::Charset charset_in_effect = text::Charset::kRaw;
  std::vector<Opt> given;  // the options given that not every command takes, for the check
};

// The file that a writing command changed or created, and which of the two, so that a failure
// of the output after it says so.
struct Done {
  std::string file;
  const char* what = nullptr;  // "changed" or "created", or nothing
};

// What every command works with: the platform, its surroundings, its gathered output and the
// options; and where a writing command tells what it did.
struct Context {
  Platform& platform;
  const text::Surroundings& surroundings;
  io::Output& out;
  Options options;
  Done& done;

  // Outside text (values, document texts, file names) as it may go to standard output.
  std::string for_output(std::string_view text) const;
  // A JSON document to standard output; on a terminal with its DEL and C1 controls escaped, which
  // JSON leaves as they are, so that the same document is shown rather than obeyed there.
  void write_document(const std::string& document) const;
  // A whole line to standard errors, with its outside texts shown rather than obeyed there.
  void tell(const std::string& line) const;
};

void tell_problem(const Context& c, const std::string& file, const Problem& p);
// Tells each problem, as about `file` where it names no place of its own; gives the worst status.
int report(const Context& c, const std::string& file, const std::vector<Problem>& problems);
// A usage error and the hint to the help; gives the usage status.
int usage_error(const Context& c, const std::string& message);

// A document's source as messages name it: "standard input" for "-".
std::string source_name(const std::string& source);
// Marks the problems of a document as its own.
std::vector<Problem> attributed_to(std::vector<Problem> problems, const std::string& source);

// A name as show and get print it: in the code page's characters when one is in effect.
std::string name_for_output(const Context& c, const std::string& bytes);
// The note that an editor holds the lock, unless --quiet.
void note_held(const Context& c, const std::string& file, const Loaded& loaded);
// How many bytes follow the record: "12", or "more than 65536" where they were not all read.
std::string tail_size(const Loaded& loaded);
// The warning that bytes follow the record, unless --quiet.
void note_tail(const Context& c, const std::string& file, const Loaded& loaded);

}  // namespace vozodor::ctl
