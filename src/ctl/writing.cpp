// The companion's writing commands: set, import and create.
#include "ctl/writing.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ctl/document.hpp"
#include "ctl/fields.hpp"
#include "io/text.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl {
namespace {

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
      c.tell(std::string(kProgram) + ": " + file + ": warning: " + std::string(f.key) + ": " +
             path + " " + *warning);
    }
  }
}

void tell_changes(const Context& c, const record::ConfigRecord& before,
                  const record::ConfigRecord& after, const std::vector<const Field*>& given) {
  if (!c.options.verbose) {
    return;
  }
  // A dry run writes nothing: what it would change is told as that.
  const std::string changed = c.options.dry_run ? "would change: " : "changed: ";
  for (const Field* f : given) {
    const std::string old_value = document_value(*f, before);
    const std::string new_value = document_value(*f, after);
    if (old_value == new_value) {
      c.tell("unchanged: " + std::string(f->key));
    } else {
      c.tell(changed + std::string(f->key) + ": " + old_value + " -> " + new_value);
    }
  }
}

void append(std::vector<Problem>& problems, const std::vector<Problem>& more) {
  problems.insert(problems.end(), more.begin(), more.end());
}

// The settings of the first-run walk that `given` leaves out, each a usage problem: a new file
// needs them all, as the editors refuse a file without them, and none has a default.
std::vector<Problem> missing_from_walk(const std::vector<const Field*>& given) {
  std::vector<Problem> problems;
  for (const Field& f : fields()) {
    if (f.in_walk() && std::find(given.begin(), given.end(), &f) == given.end()) {
      problems.push_back(
          {kUsage, std::string(f.key) +
                       ": missing (a new file needs every setting of the first-run walk)"});
    }
  }
  return problems;
}

struct Assignment {
  const Field* field;
  std::string value;
};

// The problems of the values that need no file: those malformed whatever the file holds, found
// on a scratch record; when there are any, the values the editors would refuse come with them,
// so that one run lists every problem of the command line.
std::vector<Problem> problems_without_file(const std::vector<Assignment>& assignments,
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
        std::string(a.field->key) + ": \"" + io::cut(text::visible(a.value)) + "\" " +
            (text::is_utf8(a.value) ? text::lacking_character(text::charset_entry(charset).name)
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
      // Appended piece by piece: GCC 12 on 32-bit x86 takes "'" + cut + "..." for an overlapping
      // copy and refuses it.
      std::string message(1, '\'');
      message += io::cut(a);
      message += "' is not KEY=VALUE";
      problems.push_back({kUsage, message, ""});
    } else if (f == nullptr) {
      problems.push_back(
          {kUsage, "no key '" + io::cut(a.substr(0, equals)) + "' (see '" + kProgram + " keys')",
           ""});
    } else {
      Assignment assignment{f, a.substr(equals + 1)};
      if (std::optional<Problem> p = name_to_code_page(assignment, o.charset_in_effect)) {
        problems.push_back(*p);
      } else {
        all.push_back(assignment);
      }
    }
  }
  // The values of the keys that exist are looked at too, so that every problem is listed.
  if (!problems.empty()) {
    const std::vector<Problem> values = problems_without_file(all, o.allow_out_of_range);
    problems.insert(problems.end(), values.begin(), values.end());
    return std::nullopt;
  }
  return all;
}

// The single names of --unexclude and --exclude, as given and in the code page's bytes.
struct SingleName {
  std::string given;
  std::string bytes;
};
struct NameChanges {
  std::vector<SingleName> unexclude;
  std::vector<SingleName> exclude;
  bool empty() const { return unexclude.empty() && exclude.empty(); }
};

// The entries of the excluded names, in record order.
std::vector<const Field*> name_entries() {
  std::vector<const Field*> entries;
  for (const Field& f : fields()) {
    if (f.section == Section::kExcludedNames) {
      entries.push_back(&f);
    }
  }
  return entries;
}

// An entry of the excluded names as a message about a name of the option calls it, so that the
// names' kind judges the single name as it judges an entry's value.
Field entry_named(const char* option) {
  Field f = *name_entries().front();
  f.key = option;
  return f;
}

const Field& entry_named_by(bool exclude) {
  static const Field kNamed[2] = {entry_named("--unexclude"), entry_named("--exclude")};
  return kNamed[exclude ? 1 : 0];
}

std::string quoted_name(const std::string& given) {
  std::string quoted(1, '"');
  quoted += io::cut(text::visible(given));
  return quoted + '"';
}

// The names of --unexclude and --exclude in the code page's bytes. The problems that need no
// file go to `problems`, as do those of a name of --exclude that no entry could hold (2) or that
// the editors would refuse (3) when there are any; a name in both options is a usage error.
std::optional<NameChanges> parse_names(const Options& o, std::vector<Problem>& problems) {
  NameChanges names;
  std::vector<Assignment> judged;
  const std::size_t before = problems.size();
  for (const bool exclude : {false, true}) {
    for (const std::string& given : exclude ? o.exclude : o.unexclude) {
      Assignment a{&entry_named_by(exclude), given};
      if (std::optional<Problem> p = name_to_code_page(a, o.charset_in_effect)) {
        problems.push_back(*p);
        continue;
      }
      (exclude ? names.exclude : names.unexclude).push_back({given, a.value});
      if (exclude) {
        judged.push_back(a);
      }
    }
  }
  for (const std::string& given : o.exclude) {
    if (std::find(o.unexclude.begin(), o.unexclude.end(), given) != o.unexclude.end()) {
      problems.push_back({kUsage, "--exclude and --unexclude both name " + quoted_name(given)});
    }
  }
  const std::vector<Problem> values = problems_without_file(judged, o.allow_out_of_range);
  problems.insert(problems.end(), values.begin(), values.end());
  if (problems.size() != before) {
    return std::nullopt;
  }
  return names;
}

// The names taken out and added, after every other change of the command: each entry that holds
// a name of --unexclude is emptied, then each name of --exclude that no entry holds goes into the
// first empty entry; no other entry moves. A name for which no entry is left empty, and one that
// the editors would refuse, are refused (3).
std::vector<Problem> apply_names(const NameChanges& names, record::ConfigRecord& r,
                                 const Options& o) {
  std::vector<Problem> problems;
  const std::vector<const Field*> entries = name_entries();
  const auto holding = [&](const std::string& bytes) {
    return std::find_if(entries.begin(), entries.end(), [&](const Field* f) {
      const StoredText t = read_text(r, f->text);
      return t.terminated && t.text == bytes;
    });
  };
  for (const SingleName& name : names.unexclude) {
    for (auto entry = holding(name.bytes); entry != entries.end(); entry = holding(name.bytes)) {
      if (std::optional<Problem> p = assign(**entry, "", r, o.allow_out_of_range, false)) {
        problems.push_back(*p);
        break;
      }
    }
  }
  for (const SingleName& name : names.exclude) {
    if (holding(name.bytes) != entries.end()) {
      continue;
    }
    record::ConfigRecord scratch;
    if (std::optional<Problem> p =
            assign(entry_named_by(true), name.bytes, scratch, o.allow_out_of_range, true)) {
      problems.push_back(*p);
      continue;
    }
    const auto empty = holding("");
    if (empty == entries.end()) {
      problems.push_back({kRefused, "--exclude: no empty entry is left for " +
                                        quoted_name(name.given) + " (all " +
                                        std::to_string(entries.size()) + " are taken)"});
      continue;
    }
    if (std::optional<Problem> p = assign(**empty, name.bytes, r, o.allow_out_of_range, true)) {
      problems.push_back(*p);
    }
  }
  return problems;
}

// The keys that -v tells of: those given, and with single names every entry of the names.
std::vector<const Field*> with_entries(std::vector<const Field*> given, const NameChanges& names) {
  if (!names.empty()) {
    for (const Field* f : name_entries()) {
      if (std::find(given.begin(), given.end(), f) == given.end()) {
        given.push_back(f);
      }
    }
  }
  return given;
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
    c.done.file = file;
    c.done.what = result.created ? "created" : "changed";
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
  if (result.held_by_another && !c.options.quiet) {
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

}  // namespace

int set(const Context& c, const Arguments& args) {
  const Options& o = c.options;
  std::vector<Problem> problems;
  const auto assignments =
      parse_assignments(std::vector<std::string>(args.begin() + 1, args.end()), o, problems);
  const std::optional<NameChanges> names = parse_names(o, problems);
  if (!assignments || !names) {
    return report(c, "", problems);
  }
  const std::string& file = args[0];
  // Malformed values are found without the file, so that a broken command line changes nothing
  // and says everything at once.
  problems = problems_without_file(*assignments, o.allow_out_of_range);
  if (!problems.empty()) {
    return report(c, "", problems);
  }
  std::vector<const Field*> given;
  for (const Assignment& a : *assignments) {
    given.push_back(a.field);
  }
  // A new file (--create) is judged as create judges one: every value, and every setting of
  // the walk given.
  const auto change = [&](bool new_file) -> Change {
    return [&, new_file](record::ConfigRecord& r) {
      std::vector<Problem> found = apply(*assignments, r, o, new_file);
      if (new_file) {
        append(found, missing_from_walk(given));
      }
      append(found, apply_names(*names, r, o));
      return found;
    };
  };
  UpdateOptions update = update_options(o);
  update.new_file = change(true);
  const UpdateResult result = update_record(c.platform, file, update, change(false));
  return finish_update(c, file, result, with_entries(given, *names));
}

int import(const Context& c, const Arguments& args) {
  const Options& o = c.options;
  const std::string& file = args[0];
  const std::string source = args.size() == 2 ? args[1] : "-";
  std::vector<Problem> problems;
  const std::optional<NameChanges> names = parse_names(o, problems);
  if (!names) {
    return report(c, "", problems);
  }
  const std::optional<std::string> text = read_document(c.platform, source, problems);
  if (!text) {
    return report(c, source_name(source), problems);
  }
  ImportOptions io = import_options(o);
  io.partial = o.partial;
  std::vector<const Field*> given;
  // A new file (--create) is judged as create --from judges one: every value, and every setting
  // of the walk in the document, also a partial one.
  const auto change = [&](bool new_file) -> Change {
    return [&, new_file](record::ConfigRecord& r) {
      ImportOptions read = io;
      read.judge_always = new_file;
      ImportResult imported = import_document(*text, r, read);
      if (new_file) {
        append(imported.problems, missing_from_walk(imported.given));
      }
      if (!imported.problems.empty()) {
        return attributed_to(imported.problems, source);
      }
      r = imported.record;
      given = imported.given;
      return apply_names(*names, r, o);
    };
  };
  UpdateOptions update = update_options(o);
  update.new_file = change(true);
  const UpdateResult result = update_record(c.platform, file, update, change(false));
  return finish_update(c, file, result, with_entries(given, *names));
}

int create(const Context& c, const Arguments& args) {
  const Options& o = c.options;
  if (o.from && args.size() > 1) {
    return usage_error(c, "create takes either KEY=VALUE arguments or --from, not both");
  }
  const std::string& file = args[0];
  const record::ConfigRecord zero;
  record::ConfigRecord r;
  std::vector<Problem> problems;
  if (o.from) {
    // A template that is missing or may not be read is a mistake of the command line: never the
    // 4 that says the file is there already.
    const std::optional<std::string> text = read_document(c.platform, *o.from, problems, kUsage);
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
    std::vector<const Field*> given;
    for (const Assignment& a : *assignments) {
      given.push_back(a.field);
    }
    append(problems, missing_from_walk(given));
  }
  // A dangling symbolic link is no file: its target is made, as the editor makes it.
  if (name_is_taken(c.platform, file)) {
    problems.push_back({kAlreadyThere, "already exists"});
  }
  if (!problems.empty()) {
    return report(c, file, problems);
  }
  warn_about_paths(c, file, zero, r);
  if (!o.dry_run) {
    bool linked = false;
    const std::vector<Problem> made = create_record(c.platform, file, r, linked);
    if (linked) {
      c.done.file = file;
      c.done.what = "created";
    }
    if (!made.empty()) {
      return report(c, file, made);
    }
  }
  print_result(c, std::nullopt, r, true);
  return o.exit_code ? kAnswerNo : kDone;
}

}  // namespace vozodor::ctl
