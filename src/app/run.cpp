// Start-up, loading, recovery, the hand-over to the pages, and every ending with its status.
#include "app/run.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "app/config_file.hpp"
#include "app/ending.hpp"
#include "app/pages.hpp"

namespace vozodor::app {

namespace {

// The options, as the command line takes them and the completion offers them.
constexpr std::string_view kCharsetOption = "--charset";
constexpr std::string_view kDoorOption = "--door";
constexpr std::array<std::string_view, 2> kHelpOptions = {"--help", "-h"};
constexpr std::array<std::string_view, 2> kVersionOptions = {"--version", "-V"};
constexpr std::string_view kEndOfOptions = "--";
// The hidden option that the bash completion reads the options and their values with.
constexpr std::string_view kCompletionValues = "--completion-values";

bool is_one_of(const std::string& argument, const std::array<std::string_view, 2>& options) {
  return argument == options[0] || argument == options[1];
}

// The usage line, with the options that the message is about in front of the file.
void print_usage_line(console::Console& console, const char* options = "") {
  console.print("USAGE: VOZODOR %s<cfgfile>\n", options);
}

constexpr const char* kCharsetUsage = "[--charset=NAME] ";

// A line of the options, then a line for the option that takes a value, with its values.
void print_completion_values(console::Console& console) {
  console.print("options %s= %s", std::string(kCharsetOption).c_str(),
                std::string(kDoorOption).c_str());
  for (const auto& options : {kHelpOptions, kVersionOptions}) {
    for (const std::string_view option : options) {
      console.print(" %s", std::string(option).c_str());
    }
  }
  console.print(" %s\n%s", std::string(kEndOfOptions).c_str(), std::string(kCharsetOption).c_str());
  for (const text::CharsetName& charset : text::kCharsets) {
    console.print(" %s", std::string(charset.name).c_str());
  }
  console.print("\n");
}

// Every message and status of an ending, on one screen.
int finish_run(console::Console& console, Ending ending, const std::string& path) {
  switch (ending) {
    case Ending::kNoArgument:
      console.print("Error: Not enough parameters!\n");
      print_usage_line(console);
      return kStatusNoArgument;
    case Ending::kGaveUp:
      return kStatusFileError;
    case Ending::kCannotRemove:
      console.print("Can't remove file %s! Terminating...\n", console.for_output(path).c_str());
      return kStatusFileError;
    case Ending::kCannotCreate:
      console.print("Can't open file %s for wb!\n", console.for_output(path).c_str());
      return kStatusFileError;
    case Ending::kSaved:
      return kStatusSaved;
    case Ending::kCannotWrite:
      console.print("Can't write file %s!\n", console.for_output(path).c_str());
      return kStatusFileError;
    case Ending::kAborted:
      return kStatusAborted;
    case Ending::kEndOfInput:
      console.print("\nEnd of input, nothing saved.\n");
      return kStatusAborted;
  }
  return kStatusFileError;
}

// Asks whether to give up on an unreadable file; the end of input counts as giving up.
bool operator_gives_up(console::Console& console, const std::string& path) {
  console.print(
      "An error occured when reading ZUNO configuration file %s: Press A to\nabort, any other "
      "key to DELETE it and continue\n",
      console.for_output(path).c_str());
  try {
    const unsigned char key = console.read_key();
    return key == 'A' || key == 'a';
  } catch (const console::EndOfInput&) {
    return true;
  }
}

Ending run_file(const std::string& path, console::Console& console, io::FileSystem& files,
                io::PathProbe& probe, text::Charset charset) {
  Session session{console, probe, {}, charset};
  bool first_run = false;
  std::optional<ConfigFile> file;
  if (const std::optional<int> fd = files.open_for_update(path)) {
    file.emplace(files, *fd, path);
    if (!file->load(session.record)) {
      if (operator_gives_up(console, path)) {
        return Ending::kGaveUp;
      }
      // Deleted under its lock, so nobody else can take the doomed file in between.
      if (!file->remove()) {
        return Ending::kCannotRemove;
      }
      // A discarded file starts the walk from a clear record, as a missing one does.
      session.record.clear();
      file.reset();
    }
  }
  if (!file) {
    const std::optional<int> fd = files.create(path);
    if (!fd) {
      return Ending::kCannotCreate;
    }
    file.emplace(files, *fd, path);
    first_run = true;
  }
  try {
    if (run_pages(session, first_run) == Ending::kAborted) {
      return Ending::kAborted;
    }
  } catch (const console::EndOfInput&) {
    return Ending::kEndOfInput;
  }
  return file->save(session.record) ? Ending::kSaved : Ending::kCannotWrite;
}

void print_usage(console::Console& console) {
  print_usage_line(console);
  console.print(
      "\n"
      "Edits the configuration file of the ZUNO bulletin generator, a record of 1206\n"
      "bytes; a missing file is created and every setting asked in turn (the first-run\n"
      "walk).\n\n"
      "VOZODOR --charset=NAME <cfgfile> shows and takes the excluded names in the\n"
      "board's code page NAME: %s.\n"
      "They are converted to and from UTF-8 when the locale is UTF-8; raw, the default,\n"
      "keeps their bytes as they are. %s names the code page when the\n"
      "option is absent. Paths and colours are never converted.\n\n"
      "VOZODOR --door <cfgfile> takes a board caller's telnet connection on standard\n"
      "input and output, a socket or a pty (Linux only); offer it to the sysop alone.\n\n"
      "Page 1: A-I edit a setting, 0 aborts, Enter shows the exclusion page, any other\n"
      "        key shows the colour page.\n"
      "Colour page: N-X choose a row's colour, 0 aborts, Enter shows the exclusion\n"
      "        page, any other key shows page 1.\n"
      "Exclusion page: A-E edit an excluded name, Enter saves and ends; there is no way\n"
      "        back.\n"
      "Ctrl-C ends at once without saving; a file created by this run then stays empty.\n\n"
      "Statuses: 0 saved, 1 bad command line, 3 aborted or input ended, 99 file error.\n"
      "The manual: " VOZODOR_MANUAL_OF ".\n",
      text::charset_choices().c_str(), text::kCharsetVariable, "vozodor");
}

// Takes "--charset=NAME" or "--charset NAME" from the front of the arguments.
std::optional<std::string> take_charset_option(std::vector<std::string>& rest) {
  constexpr std::string_view kOption = kCharsetOption;
  if (rest.empty() || rest.front().compare(0, kOption.size(), kOption) != 0) {
    return std::nullopt;
  }
  const std::string first = rest.front();
  if (first.size() > kOption.size() && first[kOption.size()] == '=') {
    rest.erase(rest.begin());
    return first.substr(kOption.size() + 1);
  }
  if (first.size() == kOption.size() && rest.size() > 1) {
    std::string name = rest[1];
    rest.erase(rest.begin(), rest.begin() + 2);
    return name;
  }
  return std::nullopt;  // "--charsetx", or "--charset" with nothing behind: an unknown option
}

// Takes "--door" from the front of the arguments.
bool take_door_option(std::vector<std::string>& rest) {
  if (rest.empty() || rest.front() != kDoorOption) {
    return false;
  }
  rest.erase(rest.begin());
  return true;
}

// The code page of the names: the one asked for when the locale is UTF-8, else raw, with a
// warning when the variable asked for it. Nothing when the name asked for is unknown, or named
// on the command line where the locale cannot show it; the message is then on the console.
std::optional<text::Charset> names_charset(const std::optional<std::string>& option,
                                           console::Console& console,
                                           const Surroundings& surroundings) {
  const text::CharsetRequest request = text::charset_request(option, surroundings.charset_variable);
  if (!request.charset) {
    console.print("Error: Unknown charset %s%s%s! It is one of %s.\n",
                  console.for_output(request.name).c_str(), request.from_option ? "" : " in ",
                  request.from_option ? "" : text::kCharsetVariable,
                  text::charset_choices().c_str());
    print_usage_line(console, kCharsetUsage);
    return std::nullopt;
  }
  const text::Charset in_effect =
      text::charset_in_effect(*request.charset, surroundings.locale_is_utf8);
  if (in_effect == *request.charset) {
    return in_effect;
  }
  // A code page that the locale cannot show is never dropped without a word: named on the
  // command line, it is an error; named by the variable, a warning.
  const std::string why = surroundings.why_not();
  const std::string how = surroundings.how_to();
  if (request.from_option) {
    console.print(
        "Error: Charset %s cannot be used here, since %s! Please %s, or leave --charset "
        "out to keep the names' bytes.\n",
        console.for_output(request.name).c_str(), console.for_output(why).c_str(),
        console.for_output(how).c_str());
    print_usage_line(console, kCharsetUsage);
    return std::nullopt;
  }
  console.print(
      "Warning: %s=%s is not used here, since %s: the names are shown and taken as "
      "their bytes. Please %s to use it.\n",
      text::kCharsetVariable, console.for_output(request.name).c_str(),
      console.for_output(why).c_str(), console.for_output(how).c_str());
  return in_effect;
}

}  // namespace

int run(const std::vector<std::string>& args, console::Console& console, io::FileSystem& files,
        io::PathProbe& probe, const Surroundings& surroundings) {
  std::vector<std::string> rest = args;
  bool door = take_door_option(rest);
  const std::optional<std::string> charset_option = take_charset_option(rest);
  door = take_door_option(rest) || door;
  // Further options in the first argument only; "--" ends them, and a lone "-" is a file's name.
  if (!rest.empty()) {
    const std::string& first = rest.front();
    if (is_one_of(first, kHelpOptions)) {
      print_usage(console);
      console.finish();
      return kStatusAnswered;
    }
    if (first == kCompletionValues) {
      print_completion_values(console);
      console.finish();
      return kStatusAnswered;
    }
    if (is_one_of(first, kVersionOptions)) {
      console.print("vozodor %s\n", VOZODOR_VERSION);
      console.finish();
      return kStatusAnswered;
    }
    if (first == kEndOfOptions) {
      rest.erase(rest.begin());
    } else if (first.size() > 1 && first[0] == '-') {
      // Quoted as typed: a first argument "/x" that the command line made "-x" is "/x".
      const bool as_switch = surroundings.switch_as_typed && first == args.front();
      console.print("Error: Unknown option %s!\n",
                    console.for_output(as_switch ? *surroundings.switch_as_typed : first).c_str());
      print_usage_line(console);
      console.finish();
      return kStatusNoArgument;
    }
  }
  // Before anything else reaches the caller, so that all of it goes out as the door sends it.
  if (door && !console.enter_door()) {
    console.print("Error: The door mode %s works on Linux only!\n",
                  std::string(kDoorOption).c_str());
    print_usage_line(console);
    console.finish();
    return kStatusNoArgument;
  }
  // Judged once help and version have been answered, which need no code page.
  const std::optional<text::Charset> charset = names_charset(charset_option, console, surroundings);
  if (!charset) {
    console.finish();
    return kStatusNoArgument;
  }
  const std::string path = rest.empty() ? std::string() : rest.front();
  const Ending ending =
      rest.empty() ? Ending::kNoArgument : run_file(path, console, files, probe, *charset);
  const int status = finish_run(console, ending, path);
  console.finish();
  return status;
}

}  // namespace vozodor::app
