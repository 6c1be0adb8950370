// The length test and the file tests of the two path editors.
#include "editors/path_editors.hpp"

#include <string>

namespace vozodor::editors {

namespace {

// Asks for the two paths in two stages: a shared loop returns only a path that fits its field,
// then each editor probes the file system and may ask for a confirming key. Any refusal starts
// again at the prompt, and the record is written last, so it keeps its old path until a new one is
// accepted.
bool is_continue_key(unsigned char key) { return key == 'c' || key == 'C'; }

// Clears, prompts and reads until the typed path fits its field.
std::string read_fitting_path(console::Console& console, const char* prompt) {
  for (;;) {
    console.clear_screen();
    console.write(prompt);
    std::string path = console.read_line();
    if (settings::path_fits(path)) {
      return path;
    }
    console.print("\nName is too long!\n");
  }
}

}  // namespace

void edit_user_file_path(console::Console& console, record::ConfigRecord& record,
                         io::PathProbe& probe, const settings::GeneralSetting& setting) {
  for (;;) {
    const std::string path = read_fitting_path(console, setting.prompt);
    if (!probe.can_open_for_reading(path)) {
      console.print(
          "\nFile %s doesn't exist!\n Press c to continue or any other key to re-enter.\n",
          console.for_output(path).c_str());
      // A readable file skips this question; any key but c or C goes back to the prompt with
      // nothing stored.
      if (!is_continue_key(console.read_key())) {
        continue;
      }
    }
    record.set_text(setting.text, path);
    return;
  }
}

void edit_bulletin_path(console::Console& console, record::ConfigRecord& record,
                        io::PathProbe& probe, const settings::GeneralSetting& setting) {
  for (;;) {
    const std::string path = read_fitting_path(console, setting.prompt);
    // A failed open does not prove that the name is free: a file that exists but cannot be read
    // also goes on to the creation attempt.
    if (probe.can_open_for_reading(path)) {
      console.print(
          "\nFile %s already exist!\nThis file will be overwritten NOW!\nPress c to continue or "
          "any other key to re-enter.\n",
          console.for_output(path).c_str());
      if (!is_continue_key(console.read_key())) {
        continue;
      }
    } else if (!probe.create_empty(path)) {
      console.print("\nCan't create file %s!", console.for_output(path).c_str());
      continue;
    }
    record.set_text(setting.text, path);
    return;
  }
}

}  // namespace vozodor::editors
