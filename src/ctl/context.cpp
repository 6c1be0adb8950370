// The companion's reporting context: problems, usage errors and notes told on standard errors,
// outside text made safe for the stream it goes to.
#include "ctl/context.hpp"

#include "ctl/document.hpp"
#include "io/text.hpp"

namespace vozodor::ctl {

std::string Context::for_output(std::string_view text) const {
  return io::for_stream(text, platform.streams.output_is_terminal());
}

void Context::write_document(const std::string& document) const {
  out.write(platform.streams.output_is_terminal() ? escape_controls(document) : document);
}

// The line comes without its newline, which is added after the conversion and so is not treated as
// outside text.
void Context::tell(const std::string& line) const {
  platform.streams.write_errors(io::for_stream(line, platform.streams.errors_are_terminal()) +
                                "\n");
}

void tell_problem(const Context& c, const std::string& file, const Problem& p) {
  // A problem's own place wins over `file`. With "standard input" as its place the line starts
  // "vozodorctl: standard input: "; with both empty it is just "vozodorctl: " and the message.
  const std::string& about = p.where.empty() ? file : p.where;
  c.tell(std::string(kProgram) + ": " + about + (about.empty() ? "" : ": ") + p.message);
}

std::string source_name(const std::string& source) {
  return source == "-" ? "standard input" : source;
}

// Overwrites any place already set, so that `tell_problem` later names this source instead of its
// `file` argument.
std::vector<Problem> attributed_to(std::vector<Problem> problems, const std::string& source) {
  for (Problem& p : problems) {
    p.where = source_name(source);
  }
  return problems;
}

// Problems are told in the order given; an empty list prints nothing, and the status is still
// `worst_status` of it.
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

// Fitted to standard output, so the result belongs there and not in `tell`, which looks at
// standard errors.
std::string name_for_output(const Context& c, const std::string& bytes) {
  return text::name_for_stream(c.options.charset_in_effect, bytes,
                               c.platform.streams.output_is_terminal());
}

void note_held(const Context& c, const std::string& file, const Loaded& loaded) {
  if (loaded.held_by_another && !c.options.quiet) {
    c.tell(std::string(kProgram) + ": " + file +
           ": note: locked by an editor, which may still change it");
  }
}

std::string tail_size(const Loaded& loaded) {
  // When `after_cut` is set, the size counts only the bytes kept, hence a lower bound.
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

}  // namespace vozodor::ctl
